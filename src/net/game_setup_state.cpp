/*
 * Fills the game setup dialog, follows the choices made in it and turns them into start settings
 * with their script instances. FillLists comes first: it gathers computer players, game types and
 * levels from the file system and selects the first game type, whose script rows 4 to 9 drive the
 * option combos. The other steps use combo and list positions directly as indexes into those
 * vectors, so both sides must keep the same order. The game type's function 9 decides whether the
 * level's races are locked. BuildStartSettings finally moves the script instances into start,
 * which owns them until EmptyStart.
 */
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "platform/clock.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/saved_game.h"
#include "shell/session_console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kGameTypeKind = 14;
constexpr uint32_t kMaxOptionStates = 64;

// Visits only files whose entry can be found and has a guid, which is why the visitors below
// dereference entry.guid without a test. A negative handle means there was no match, and then
// there is nothing to close.
template <typename Visit> void ForEachFile(const std::string& pattern, Visit visit)
{
    CFileSystem& fs = CFileSystem::Global();
    std::string name;
    const int handle = fs.FindFirst(pattern, name);
    if (handle < 0)
        return;
    do {
        CFileEntry entry;
        if (fs.FindFile(name, entry) && entry.guid)
            visit(name, entry);
    } while (fs.FindNext(handle, name) == 0);
    fs.FindClose(handle);
}

// Splits the translated text at semicolons, so "a;b;c" gives three items and an empty text gives
// one empty item. The order matters, because an item's position in the combo is the race number
// that ResolveRace receives.
std::vector<std::string> RaceItems()
{
    std::vector<std::string> items;
    const std::string text = TranslateKey("translateInterfaceRaces").c_str();
    size_t start = 0;
    for (;;) {
        const size_t semicolon = text.find(';', start);
        items.push_back(text.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
        if (semicolon == std::string::npos)
            break;
        start = semicolon + 1;
    }
    return items;
}

bool Contains(const std::vector<plat::Guid>& list, const plat::Guid& guid)
{
    return std::find(list.begin(), list.end(), guid) != list.end();
}

// Turns a race combo position into a definite race from 1 to 3. Position 0 picks among all three:
// a first draw of 5000 gives 1, while 20000 followed by 9000 gives 3. Positions 4 to 6 pick
// between two races, and 1 falls to the default along with unknown values. The number of draws
// varies with the position, so the order of calls affects the results that follow from a seed.
int32_t ResolveRace(int32_t selection, SetupRandom& random)
{
    switch (selection) {
    case -1:
        return 1;
    case 0:
        if (random.Next() < 10922)
            return 1;
        return random.Next() < 16384 ? 3 : 2;
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        return random.Next() < 16384 ? 3 : 2;
    case 5:
        return random.Next() < 16384 ? 3 : 1;
    case 6:
        return random.Next() < 16384 ? 1 : 2;
    default:
        return 1;
    }
}

} // namespace

// A file's list text: its entry's title translated, else its name without folder and extension.
std::string SetupFileText(const std::string& name, const CFileEntry& entry)
{
    // Callers that pass an empty CFileEntry skip this branch and get the text made from the name.
    if (!entry.title.empty())
        return TranslateKey(entry.title.c_str()).c_str();
    // Only the last dot counts: "maps\a.b.x" becomes "a.b".
    std::string text = name.substr(name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1);
    if (const size_t dot = text.rfind('.'); dot != std::string::npos)
        text.erase(dot);
    return text;
}

// Bit 0 of a slot's word marks it as in play. The result can exceed kSetupSlots, so SelectLevel
// caps it.
int32_t CountActiveSlots(const CLevelInfo& info)
{
    return int32_t(std::count_if(info.slots.begin(), info.slots.end(), [](const LevelSlot& s) { return s.word & 1; }));
}

// Reads one GUID per line and skips lines that do not parse, without giving up on the rest. Text
// after a complete GUID is ignored, duplicates are kept, and a last line without a newline still
// counts.
std::vector<plat::Guid> ParseOfficialGameTypes(const std::string& text)
{
    std::vector<plat::Guid> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t\r\n");
        // The limit applies to the line before trimming, so surrounding blanks count towards it.
        if (first == std::string::npos || line.size() > kOfficialLineLimit)
            continue;
        line = line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
        unsigned v[11] = {};
        if (std::sscanf(line.c_str(), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]) != 11)
            continue;
        plat::Guid guid;
        guid.data1 = v[0];
        guid.data2 = uint16_t(v[1]);
        guid.data3 = uint16_t(v[2]);
        // The last eight fields fill data4 in order: a line ending in "0405-060708090a0b" gives
        // the bytes 4 to 11.
        for (int i = 0; i < 8; ++i)
            guid.data4[i] = uint8_t(v[3 + i]);
        out.push_back(guid);
    }
    return out;
}

GameSetupState::GameSetupState() = default;

// The script instances and the module are held by raw pointers, so they must be given up
// explicitly here.
GameSetupState::~GameSetupState()
{
    EmptyLists();
    ReleaseGameType();
}

GameSetupState& TheGameSetupState()
{
    static GameSetupState state;
    return state;
}

// The instance goes before the module it was created from. Each pointer is nulled before its
// object is let go, so a repeated call does nothing.
void GameSetupState::ReleaseGameType()
{
    if (CScriptObject* instance = std::exchange(gameTypeScript, nullptr))
        CScriptObject::Destroy(instance);
    if (CScriptModule* module = std::exchange(gameTypeModule, nullptr))
        module->Release();
}

void GameSetupState::EmptyLists()
{
    levelCache.clear();
    levels.clear();
    gameTypes.clear();
    officialGameTypes.clear();
    computerPlayers.clear();
    slotNames.clear();
    EmptyStart();
}

// Destroys the instances that start owns and leaves start.settings alone. Null entries are
// skipped, so it can run on a start that was never built.
void GameSetupState::EmptyStart()
{
    if (CScriptObject* instance = std::exchange(start.gameType, nullptr))
        CScriptObject::Destroy(instance);
    for (CScriptObject*& instance : start.computer)
        if (CScriptObject* held = std::exchange(instance, nullptr))
            CScriptObject::Destroy(held);
}

void GameSetupState::ReadOfficialGameTypes()
{
    // Cleared before the file is opened, so a missing file leaves an empty list and FillLists then
    // marks every game type as not official.
    officialGameTypes.clear();
    const CString name = LoadResString(5126, nullptr, nullptr);
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByName(name.c_str(), kStreamRead));
    if (!file)
        return;
    // A list of GUID lines is small; anything past this is not one.
    constexpr int32_t kMaxFile = 256 * 1024;
    std::string text;
    char chunk[512];
    for (;;) {
        const int32_t got = file->ReadAvailable(chunk, sizeof chunk);
        // The size is tested before appending, so the text can pass kMaxFile by at most one chunk.
        // What was gathered up to then is still parsed.
        if (got <= 0 || text.size() > size_t(kMaxFile))
            break;
        text.append(chunk, size_t(got));
    }
    officialGameTypes = ParseOfficialGameTypes(text);
}

// Asks the loaded game type through function 9. Without a script the answer is 0, which makes
// ApplyLevelRaces lock the races to those of the level.
int32_t GameSetupState::RacesSelectable()
{
    return gameTypeScript ? int32_t(gameTypeScript->CallFunction(9)) : 0;
}

// Gives an index that can be used on levels directly, or -1 when there is no list, no selection or
// a row past the end of levels.
int32_t GameSetupState::SelectedLevel(CDialog* dialog)
{
    CListBox* list = SetupList(dialog, kSetupLevelList);
    const int32_t index = list ? list->GetCurSel() : -1;
    return index >= 0 && size_t(index) < levels.size() ? index : -1;
}

int32_t GameSetupState::FillLists(CDialog* dialog, int32_t network)
{
    // The order of slotNames differs by mode: a network game has none, closed, local player,
    // computers; otherwise it is none, computers, local player.
    slotNames.clear();
    slotNames.push_back(TranslateKey("translateInterfacePlayerNone").c_str());
    const std::string local = SetupLocalPlayerName();
    if (network) {
        slotNames.push_back(TranslateKey("translateMultiplayerSlotClosed").c_str());
        slotNames.push_back(local);
    }
    computerCount = 0;
    computerPlayers.clear();
    ForEachFile(LoadResString(6150, nullptr, nullptr).c_str(), [&](const std::string& name, const CFileEntry& entry) {
        slotNames.push_back(SetupFileText(name, entry));
        computerPlayers.push_back(*entry.guid);
        ++computerCount;
    });
    // Added last so that its position is computerCount + 1, which is how BuildStartSettings tells
    // the local player from a computer.
    if (!network)
        slotNames.push_back(local);

    ReadOfficialGameTypes();
    gameTypes.clear();
    std::vector<std::string> typeTexts;
    ForEachFile(LoadResString(network ? 6147 : 6148, nullptr, "*").c_str(),
                [&](const std::string& name, const CFileEntry& entry) {
                    if (entry.tag != kGameTypeKind)
                        return;
                    std::string text = SetupFileText(name, entry);
                    if (!Contains(officialGameTypes, *entry.guid))
                        text = "<0xff0000ff>*<*>" + text;
                    // The text and guid are pushed together, so a combo position is also the index
                    // into gameTypes that SelectGameType expects.
                    typeTexts.push_back(text);
                    gameTypes.push_back(*entry.guid);
                });
    // Without a game type there is nothing to set up, so the call fails before the combos and the
    // level list are touched.
    if (gameTypes.empty())
        return 0;
    CComboBox* typeCombo = SetupCombo(dialog, kSetupGameTypeCombo);
    SetComboItems(typeCombo, typeTexts);
    if (typeCombo)
        typeCombo->SetCurSel(0);
    const std::vector<std::string> races = RaceItems();
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        SetComboItems(SetupCombo(dialog, kSetupFirstRaceCombo + k), races);
        SetComboItems(SetupCombo(dialog, kSetupFirstSlotCombo + k), slotNames);
    }
    SelectGameType(dialog, 0);

    std::fill(std::begin(slotValues), std::end(slotValues), 0);
    levelCache.clear();
    levels.clear();
    std::vector<std::pair<std::string, plat::Guid>> found;
    ForEachFile(LoadResString(4866, nullptr, "*").c_str(), [&](const std::string& name, const CFileEntry& entry) {
        if (name.find('!') != std::string::npos)
            return;
        MissionInfo info;
        // A level needs at least two active slots to be offered. Those that pass are cached below,
        // so selecting one does not read it again.
        if (!ReadMissionInfo(*entry.guid, info, 0) || CountActiveSlots(info.descriptor) < 2)
            return;
        std::string text = info.descriptor.name.IsEmpty() ? SetupFileText(name, CFileEntry{})
                                                          : TranslateKey(info.descriptor.name.c_str()).c_str();
        found.emplace_back(text, *entry.guid);
        levelCache[*entry.guid] = info;
    });
    // Byte order, and among equal texts the one found first.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
    std::vector<std::string> levelTexts;
    // Texts and guids are separated only after the sort, so row i of the list box belongs to
    // levels[i].
    for (const auto& [text, guid] : found) {
        levelTexts.push_back(text);
        levels.push_back(guid);
    }
    if (CListBox* list = SetupList(dialog, kSetupLevelList)) {
        list->ResetContent();
        for (const std::string& text : levelTexts)
            list->InsertItem(list->GetCount(), text.c_str(), 0);
    }
    return 1;
}

// Replaces the loaded game type and rebuilds the option rows from its script. An index out of
// range or a failed load leaves no script, and then all option rows are hidden.
void GameSetupState::SelectGameType(CDialog* dialog, int32_t index)
{
    ReleaseGameType();
    if (index >= 0 && size_t(index) < gameTypes.size()) {
        const std::string name = CFileSystem::Global().GetNameByGuid(gameTypes[size_t(index)]);
        gameTypeModule = name.empty() ? nullptr : CScriptModule::Load(name.c_str());
        if (gameTypeModule) {
            gameTypeScript = CScriptObject::Create(gameTypeModule, nullptr);
            // Event 2 is sent before the rows are read, so the states queried below are those the
            // script has after handling it.
            if (gameTypeScript)
                gameTypeScript->CallEvent(2);
        }
    }
    int32_t k = 0;
    if (gameTypeModule && gameTypeScript)
        for (uint32_t row = 4; row <= 9 && k < kSetupOptionCount; ++row) {
            // Rows without a handler or with a negative state take no place in the dialog, so k
            // advances only for rows shown. If rows 4, 6 and 7 qualify, they become options 0, 1
            // and 2.
            if (!gameTypeModule->GetEventHandler(row))
                continue;
            const int32_t current = gameTypeModule->GetCommandState(row, gameTypeScript->GetData());
            if (current < 0)
                continue;
            ShowSetupItem(dialog, kSetupFirstOptionLabel + k, true);
            ShowSetupItem(dialog, kSetupFirstOptionCombo + k, true);
            if (CControl* label = dialog ? dialog->GetItem(kSetupFirstOptionLabel + k) : nullptr)
                label->SetText(gameTypeModule->GetCommandText(row));
            std::vector<std::string> states;
            // A row without a state list answers its one text for every state: a repeat ends the list too.
            for (uint32_t s = 0; s < kMaxOptionStates; ++s) {
                const char* text = gameTypeModule->GetCommandStateTextAt(row, s);
                if (!text || (!states.empty() && states.back() == text))
                    break;
                states.push_back(text);
            }
            CComboBox* combo = SetupCombo(dialog, kSetupFirstOptionCombo + k);
            SetComboItems(combo, states);
            if (combo)
                combo->SetCurSel(current);
            // Passes the displayed state to the script as if it had been chosen, so the script and
            // the combo start from the same value.
            gameTypeScript->CallEvent1(row, uint32_t(current));
            ++k;
        }
    for (; k < kSetupOptionCount; ++k) {
        ShowSetupItem(dialog, kSetupFirstOptionLabel + k, false);
        ShowSetupItem(dialog, kSetupFirstOptionCombo + k, false);
    }
    // The new script may answer function 9 differently, so the race combos of an already chosen
    // level have to be set again.
    if (SelectedLevel(dialog) >= 0)
        ApplyLevelRaces(dialog);
}

void GameSetupState::SetGameOption(CDialog* dialog, int32_t option, int32_t selection)
{
    if (!gameTypeScript || !gameTypeModule || option < 0 || option >= kSetupOptionCount)
        return;
    // The option's own row: rows without a state are not shown, so option k need not be row 4 + k.
    const int32_t row = OptionRow(option);
    if (row < 0)
        return;
    gameTypeScript->CallEvent1(uint32_t(row), uint32_t(selection));
    // The option may change whether races can be chosen, so the level's races and resource text
    // are refreshed after the event, not before.
    if (SelectedLevel(dialog) >= 0) {
        ApplyLevelRaces(dialog);
        SetResourcesText(dialog, currentLevel);
    }
    // One option can alter the state of another, so every shown combo is read back from the
    // script. The row tests must match those in SelectGameType, or values would land in the wrong
    // combos.
    int32_t k = 0;
    for (uint32_t row = 4; row <= 9 && k < kSetupOptionCount; ++row) {
        if (!gameTypeModule->GetEventHandler(row))
            continue;
        const int32_t current = gameTypeModule->GetCommandState(row, gameTypeScript->GetData());
        if (current < 0)
            continue;
        if (CComboBox* combo = SetupCombo(dialog, kSetupFirstOptionCombo + k))
            combo->SetCurSel(current);
        ++k;
    }
}

// Finds the script row behind a dialog option by counting the rows that are shown: with rows 4, 6
// and 7 shown, option 1 is row 6. Returns -1 when there is no script or no such option.
int32_t GameSetupState::OptionRow(int32_t option)
{
    if (!gameTypeScript || !gameTypeModule)
        return -1;
    int32_t k = 0;
    for (uint32_t row = 4; row <= 9; ++row) {
        if (!gameTypeModule->GetEventHandler(row) ||
            gameTypeModule->GetCommandState(row, gameTypeScript->GetData()) < 0)
            continue;
        if (k++ == option)
            return int32_t(row);
    }
    return -1;
}

// Works on currentLevel, so SelectLevel must have set it. When races can be chosen it only enables
// the combos and keeps their selections.
void GameSetupState::ApplyLevelRaces(CDialog* dialog)
{
    if (RacesSelectable()) {
        for (int32_t k = 0; k < kSetupSlots; ++k)
            EnableSetupItem(dialog, kSetupFirstRaceCombo + k, true);
        return;
    }
    int32_t k = 0;
    for (const LevelSlot& slot : currentLevel.descriptor.slots) {
        // Race combos are numbered by active slots, not level slots: with slots 0 and 2 active,
        // slot 2 uses combo 1.
        if (!(slot.word & 1) || k >= kSetupSlots)
            continue;
        // Bits 2 and 3 of the word hold the race: a word of 13 has bit 0 set and gives race 3.
        if (CComboBox* combo = SetupCombo(dialog, kSetupFirstRaceCombo + k))
            combo->SetCurSel(int32_t(slot.word >> 2 & 3));
        EnableSetupItem(dialog, kSetupFirstRaceCombo + k, false);
        ++k;
    }
}

// Makes a level current, shows its details and resets the slots to its player count. An index out
// of range leaves the present level and the dialog as they are.
void GameSetupState::SelectLevel(CDialog* dialog, int32_t index)
{
    if (index < 0 || size_t(index) >= levels.size())
        return;
    const plat::Guid& guid = levels[size_t(index)];
    if (auto found = levelCache.find(guid); found != levelCache.end()) {
        currentLevel = found->second;
    } else {
        currentLevel = MissionInfo{};
        ReadMissionInfo(guid, currentLevel, 0);
        levelCache[guid] = currentLevel;
    }
    // The level names its terrain by file; the surface type is that file's name.
    const CString surface = TranslateKey(SetupFileText(currentLevel.terrainName.c_str(), CFileEntry{}).c_str());
    if (dialog)
        dialog->SetItemText(kSetupSurfaceText, surface.c_str());
    SetTextWithToolTip(dialog ? dialog->GetItem(kSetupSurfaceText) : nullptr, surface.c_str());
    // The longer side decides, and each limit belongs to the smaller class: 160 by 64 is medium,
    // 161 by 64 is large.
    const uint32_t size = std::max(currentLevel.descriptor.width, currentLevel.descriptor.height);
    const char* sizeKey = size > 192   ? "translateEditorNewExtraLarge"
                          : size > 160 ? "translateEditorNewLarge"
                          : size > 96  ? "translateEditorNewMedium"
                                       : "translateEditorNewSmall";
    if (dialog)
        dialog->SetItemText(kSetupSizeText, TranslateKey(sizeKey).c_str());
    SetResourcesText(dialog, currentLevel);
    const int32_t n = std::min(CountActiveSlots(currentLevel.descriptor), kSetupSlots);
    // Slots the level offers start at value 0, meaning nobody. The rest get -1, which
    // BuildStartSettings relies on to find where the usable slots end.
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        if (k < n) {
            if (CComboBox* race = SetupCombo(dialog, kSetupFirstRaceCombo + k))
                race->SetCurSel(0);
            if (CComboBox* slot = SetupCombo(dialog, kSetupFirstSlotCombo + k))
                slot->SetCurSel(0);
            ShowSetupItem(dialog, kSetupFirstSlotCombo + k, true);
            slotValues[k] = 0;
        } else {
            ShowSetupItem(dialog, kSetupFirstSlotCombo + k, false);
            slotValues[k] = -1;
        }
        ShowSetupItem(dialog, kSetupFirstRaceCombo + k, false);
    }
    // Must follow the loop, which sets the race combos back to 0 and would wipe out the level's
    // races.
    ApplyLevelRaces(dialog);
}

// Builds start from the slot values and combos. With shuffle set, the level comes from the list
// and the random generator is seeded anew; otherwise levelGuid names the level and is read
// directly. Each failure returns 0 before EmptyStart, so an earlier start survives it.
int32_t GameSetupState::BuildStartSettings(CDialog* dialog, int32_t localValue, int32_t network, int32_t shuffle,
                                           const plat::Guid& levelGuid, const std::vector<std::string>& names)
{
    plat::Guid guid = levelGuid;
    MissionInfo info;
    if (shuffle) {
        const int32_t index = SelectedLevel(dialog);
        if (index < 0)
            return 0;
        guid = levels[size_t(index)];
        if (auto found = levelCache.find(guid); found != levelCache.end())
            info = found->second;
        else if (ReadMissionInfo(guid, info, 0))
            levelCache[guid] = info;
        else
            return 0;
    } else if (!ReadMissionInfo(guid, info, 0)) {
        return 0;
    }

    // Both answers are fetched while gameTypeScript is still set, since the instance is handed to
    // start below.
    const int32_t f9 = gameTypeScript ? int32_t(gameTypeScript->CallFunction(9)) : 0;
    const int32_t f8 = gameTypeScript ? int32_t(gameTypeScript->CallFunction(8)) : 0;
    EmptyStart();
    start.settings = GameStartSettings{};
    // The world's argument keeps its full resources; the game type's choice rides in the low flags.
    SetGameStartMission(start.settings, guid, 15, f8 == 0 ? 15 : 0, f9 != 0, network != 0);
    start.gameType = std::exchange(gameTypeScript, nullptr);

    // One module reference per listed computer player: two slots with the same player share the
    // loaded module but get separate instances. The references are dropped when the function
    // returns.
    std::vector<CScriptModuleRef> modules(computerPlayers.size());
    auto computerScript = [&](int32_t index) -> CScriptObject* {
        // A value that names no listed script leaves the slot without one.
        if (index < 0 || size_t(index) >= computerPlayers.size())
            return nullptr;
        CScriptModuleRef& module = modules[size_t(index)];
        if (!module) {
            const std::string name = CFileSystem::Global().GetNameByGuid(computerPlayers[size_t(index)]);
            if (CScriptModule* loaded = name.empty() ? nullptr : CScriptModule::Load(name.c_str())) {
                module = loaded;
                // Gives back the reference that came from Load, leaving the one held in modules.
                loaded->Release();
            }
        }
        return module ? CScriptObject::Create(module.Get(), nullptr) : nullptr;
    };

    CButton* randomBox = dynamic_cast<CButton*>(dialog ? dialog->GetItem(kSetupRandomPositionsBox) : nullptr);
    const bool randomPositions = randomBox && randomBox->IsChecked();
    if (shuffle) {
        random.Seed(seedSource ? seedSource() : plat::TickCountMs());
        if (randomPositions) {
            int32_t used = 0;
            // Counts the leading slots in use; the first -1 ends the count.
            while (used < kSetupSlots && slotValues[used] >= 0)
                ++used;
            // Five used slots get two swaps. A single used slot gets none, which also keeps the
            // search for a different y from running forever.
            for (int32_t i = 0; i < used / 2; ++i) {
                const int32_t x = random.Next() % used;
                int32_t y = random.Next() % used;
                while (y == x)
                    y = random.Next() % used;
                std::swap(slotValues[x], slotValues[y]);
                CComboBox* a = SetupCombo(dialog, kSetupFirstRaceCombo + x);
                CComboBox* b = SetupCombo(dialog, kSetupFirstRaceCombo + y);
                // The race selection moves along with the slot value, so a player keeps the chosen
                // race in the new position.
                const int32_t raceX = ComboSelection(a), raceY = ComboSelection(b);
                if (a)
                    a->SetCurSel(raceY);
                if (b)
                    b->SetCurSel(raceX);
            }
        }
    }
    // With locked races the swaps above have moved the level's races between combos, so they are
    // taken from the slot words instead.
    const bool mapRaces = f9 == 0 && randomPositions;

    int32_t k = 0;
    for (int32_t s = 0; s < 16; ++s) {
        const uint32_t word = s < 15 ? info.descriptor.slots[size_t(s)].word : 0;
        // Here s runs over level slots and k over dialog slots. Inactive slots, and active ones
        // beyond kSetupSlots, are written as empty without advancing k.
        if (!(word & 1) || k >= kSetupSlots) {
            SetGameStartSlot(start.settings, s, kSlotEmpty, 1, 0, nullptr, nullptr);
            continue;
        }
        const int32_t v = slotValues[k];
        int32_t kind = kSlotEmpty, local = 0;
        const char* name = nullptr;
        CScriptObject* script = nullptr;
        if (network) {
            // Values from 256 stand for human players: 258 is player 2, with names[2] if there is
            // one. Values from 2 to 255 name computer player v - 2 if it is listed, and 0 and 1
            // leave the slot empty.
            if (v > 255) {
                const size_t human = size_t(v - 256);
                kind = int32_t(human);
                name = human < names.size() ? names[human].c_str() : nullptr;
                local = v == localValue ? 1 : 0;
                // Human numbers stop at 15, so a value of 272 or more leaves the slot empty.
                if (kind >= 16)
                    kind = kSlotEmpty;
            } else if (v > 1 && size_t(v - 2) < computerPlayers.size()) {
                kind = kSlotComputer;
                script = computerScript(v - 2);
            }
        } else if (v > computerCount) {
            // With three computer players, values 1 to 3 are computers and 4 is the local player.
            kind = 0;
            name = names.empty() ? nullptr : names[0].c_str();
            local = 1;
        } else if (v > 0) {
            kind = kSlotComputer;
            script = computerScript(v - 1);
        }
        int32_t race;
        CComboBox* raceBox = SetupCombo(dialog, kSetupFirstRaceCombo + k);
        if (mapRaces) {
            race = int32_t(word >> 2 & 3);
        } else {
            race = ResolveRace(ComboSelection(raceBox), random);
            // Shows the race that was drawn. A later build finds 1, 2 or 3 here, which ResolveRace
            // returns unchanged, so the choice stays fixed.
            if (raceBox)
                raceBox->SetCurSel(race);
        }
        if (kind == kSlotEmpty) {
            SetGameStartSlot(start.settings, s, kSlotEmpty, race, 0, nullptr, nullptr);
        } else {
            SetGameStartSlot(start.settings, s, kind, race, local, name, nullptr);
            // Indexed by level slot s, the same number SetGameStartSlot received, not by dialog
            // slot k.
            start.computer[s] = script;
        }
        ++k;
    }
    // The instance already belongs to start and gameTypeScript is null, so this lets go of the
    // module only.
    ReleaseGameType();
    return 1;
}

std::vector<std::string> SetupRaceItems()
{
    return RaceItems();
}
