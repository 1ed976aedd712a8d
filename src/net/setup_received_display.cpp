// What a client shows of the host's record: the game type (loaded here, with the host's option values), the
// level's facts, the slots with their names and the races.
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/saved_game.h"

#include <algorithm>
#include <cstdio>

namespace {

void SetText(CDialog* dialog, int32_t id, const std::string& text)
{
    CControl* control = dialog ? dialog->GetItem(id) : nullptr;
    if (control)
        control->SetText(text.c_str());
    SetTextWithToolTip(control, text.c_str());
}

} // namespace

// Takes its present and changed bits from changes. The game type and the level are reloaded only
// on a change or a forced redraw; options, slots, races and the random positions box are set on
// each call. Type and level come first, because the later parts read gameTypeScript and
// currentLevel.
void GameSetupState::ShowReceivedSetup(CDialog* dialog, const MultiplayerGameInfo& record, int32_t changes)
{
    CFileSystem& fs = CFileSystem::Global();
    const bool redraw = (SetupFlags & kSetupChanged) != 0;
    const plat::Guid none{};
    const plat::Guid& type = record.guids.size() > 0 ? record.guids[0] : none;
    const plat::Guid& mission = record.guids.size() > 1 ? record.guids[1] : none;
    if ((changes & kSetupTypeChanged) || redraw) {
        // The old game type goes before the new one is looked for, so a type that isn't here
        // leaves an empty text instead of the last one's.
        ReleaseGameType();
        std::string text;
        if (changes & kSetupTypePresent) {
            const std::string name = fs.GetNameByGuid(type);
            gameTypeModule = name.empty() ? nullptr : CScriptModule::Load(name.c_str());
            if (gameTypeModule) {
                gameTypeScript = CScriptObject::Create(gameTypeModule, nullptr);
                // Event 2 is called before the host's words are written further down, so these
                // replace what the script set in them itself.
                if (gameTypeScript)
                    gameTypeScript->CallEvent(2);
                CFileEntry entry;
                fs.FindFile(name, entry);
                text = SetupFileText(name, entry);
                if (std::find(officialGameTypes.begin(), officialGameTypes.end(), type) == officialGameTypes.end())
                    text = "<0xff0000ff>*<*>" + text;
            }
        }
        SetText(dialog, kSetupGameTypeCombo, text);
    }
    const bool levelHere = (changes & kSetupMissionPresent) && (changes & kSetupLandPresent);
    if ((changes & kSetupLevelChanged) || redraw) {
        MissionInfo info;
        if (levelHere && ReadMissionInfo(mission, info, 0)) {
            currentLevel = info;
            std::string name = info.descriptor.name.IsEmpty() ? std::string()
                                                               : TranslateKey(info.descriptor.name.c_str()).c_str();
            if (name.empty())
                name = SetupFileText(fs.GetNameByGuid(mission), CFileEntry{});
            SetText(dialog, kSetupLevelList, name);
            SetText(dialog, kSetupSurfaceText,
                    TranslateKey(SetupFileText(info.terrainName.c_str(), CFileEntry{}).c_str()).c_str());
            // The longer side decides, and each limit belongs to the smaller class: 192 by 128 is
            // large, 193 by 128 extra large, 96 by 96 small.
            const uint32_t size = std::max(info.descriptor.width, info.descriptor.height);
            SetText(dialog, kSetupSizeText,
                    TranslateKey(size > 192   ? "translateEditorNewExtraLarge"
                                 : size > 160 ? "translateEditorNewLarge"
                                 : size > 96  ? "translateEditorNewMedium"
                                              : "translateEditorNewSmall")
                        .c_str());
            SetResourcesText(dialog, info);
            char count[16];
            std::snprintf(count, sizeof count, "%i", int(CountActiveSlots(info.descriptor)));
            SetText(dialog, kSetupMaxPlayersText, count);
        } else {
            // Emptied so that the slot code below, which counts from currentLevel, doesn't use the
            // last level when this one can't be read.
            currentLevel = MissionInfo{};
            for (int32_t id : {kSetupLevelList, kSetupSurfaceText, kSetupSizeText, kSetupResourcesText,
                               kSetupMaxPlayersText})
                SetText(dialog, id, "");
        }
    }
    // The host's option values travel as the instance's variables.
    int32_t row = 0;
    if (gameTypeScript && gameTypeModule) {
        const uint32_t words = gameTypeModule->GetInstanceSize() / 4;
        // Only data of exactly the instance's size is taken, which keeps the byte reads in range;
        // otherwise the script keeps its own values.
        if (record.scriptData.size() == size_t(gameTypeModule->GetInstanceSize()))
            for (uint32_t w = 0; w < words; ++w) {
                const uint8_t* b = record.scriptData.data() + 4 * w;
                // The lowest byte comes first: 10 27 00 00 in hexadecimal gives 0x2710, or 10000.
                // The last byte is made unsigned before its shift, as 128 or more would run into
                // the sign of an int.
                gameTypeScript->WriteDataWord(w, uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24));
            }
        // Events 4 to 9 can each be an option. The row moves on only for one that is shown, so
        // handlers for 4 and 7 alone fill rows 0 and 1 without a gap.
        for (uint32_t r = 4; r <= 9 && row < kSetupOptionCount; ++r) {
            if (!gameTypeModule->GetEventHandler(r))
                continue;
            const int32_t current = gameTypeModule->GetCommandState(r, gameTypeScript->GetData());
            if (current < 0)
                continue;
            ShowSetupItem(dialog, kSetupFirstOptionLabel + row, true);
            ShowSetupItem(dialog, kSetupFirstOptionCombo + row, true);
            SetText(dialog, kSetupFirstOptionLabel + row, gameTypeModule->GetCommandText(r));
            const char* state = gameTypeModule->GetCommandStateTextAt(r, uint32_t(current));
            SetText(dialog, kSetupFirstOptionCombo + row, state ? state : "");
            ++row;
        }
    }
    // Rows left over lose their label. Their boxes are hidden too when a game type is loaded, and
    // otherwise just emptied.
    for (; row < kSetupOptionCount; ++row) {
        ShowSetupItem(dialog, kSetupFirstOptionLabel + row, false);
        if (gameTypeScript)
            ShowSetupItem(dialog, kSetupFirstOptionCombo + row, false);
        else
            SetText(dialog, kSetupFirstOptionCombo + row, "");
    }
    // Slots need both the level and the game type; without either the count is 0, and the loop
    // below hides all slot and race boxes.
    const int32_t slots = levelHere && gameTypeScript ? std::min(CountActiveSlots(currentLevel.descriptor), kSetupSlots)
                                                      : 0;
    const bool races = RacesSelectable() != 0;
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        ShowSetupItem(dialog, kSetupFirstSlotCombo + k, k < slots);
        ShowSetupItem(dialog, kSetupFirstRaceCombo + k, k < slots);
        // With the slots shown after this, they decide which race box is the player's to change: disabled here
        // first, his own box would close its open list with every record and lose the race he was picking.
        if (slots == 0)
            EnableSetupItem(dialog, kSetupFirstRaceCombo + k, false);
        CComboBox* combo = SetupCombo(dialog, kSetupFirstRaceCombo + k);
        if (!combo || k >= slots)
            continue;
        const uint32_t word = currentLevel.descriptor.slots[size_t(k)].word;
        // When races can be selected, the record's race is taken and kSetupNoRace becomes -1.
        // Otherwise bits 2 and 3 of the slot's word give it: 13 is 1101 in binary, so 13 >> 2 & 3
        // is 3.
        combo->SetCurSel(races ? (record.races[k] == kSetupNoRace ? -1 : int32_t(record.races[k]))
                               : int32_t(word >> 2 & 3));
    }
    if (CButton* box = dynamic_cast<CButton*>(dialog ? dialog->GetItem(kSetupRandomPositionsBox) : nullptr))
        box->SetCheck((record.flags & kSetupRandomPositions) ? 1 : 0);
    SetupFlags &= ~kSetupChanged;
}
