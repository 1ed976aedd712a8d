/*
 * Runs the setup screen for a game against computer players, from filling its lists to starting
 * the built game. NetSetupScreenProc turns the dialog's messages into calls on the shared
 * GameSetupState, above all SetSkirmishLevel and SetSkirmishSlot. Both keep slotValues, where a
 * negative value is a slot out of use, 0 nobody, 1 to computerCount a computer player and one
 * above that the local player. The start button builds the settings and closes the dialog;
 * StartBuiltGame runs later, on message 2, and only if SetupFlags is then exactly 1.
 */
#include "ai/ai_player.h"
#include "dialogs/player_profile.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "online/online_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/script_object.h"
#include "shell/game_start.h"
#include "shell/game_tick.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "ui/interface_tables.h"
#include "world/world.h"

namespace {

// Race boxes are shown unless random positions are on and the game type fixes the map's races.
int32_t RaceVisibility(GameSetupState& state, CDialog* dialog)
{
    CButton* box = dynamic_cast<CButton*>(dialog ? dialog->GetItem(kSetupRandomPositionsBox) : nullptr);
    // A dialog without the box counts as random positions off, so the races stay shown.
    return box && box->IsChecked() && state.RacesSelectable() == 0 ? 0 : 5;
}

void ShowRaceBox(CDialog* dialog, int32_t slot, int32_t command)
{
    ShowSetupItem(dialog, kSetupFirstRaceCombo + slot, command != 0);
}

void SetSlotCombo(CDialog* dialog, int32_t slot, int32_t value)
{
    if (CComboBox* combo = SetupCombo(dialog, kSetupFirstSlotCombo + slot))
        combo->SetCurSel(value);
}

// A player's name longer than the slot box shows cut there; the box that holds the local player tells it whole
// in its tip, and the others keep none.
void ShowLocalNameTips(const GameSetupState& state, CDialog* dialog)
{
    const std::string name = SetupLocalPlayerName();
    for (int32_t k = 0; k < kSetupSlots; ++k)
        if (CControl* box = dialog ? dialog->GetItem(kSetupFirstSlotCombo + k) : nullptr)
            SetTextWithToolTip(box, state.slotValues[k] > state.computerCount ? name.c_str() : nullptr);
}

} // namespace

std::string SetupLocalPlayerName()
{
    if (NetSessionFlags.load() & kNetOnlineGame)
        return OnlineUserName();
    return PlayerProfile.playerName.c_str();
}

// Starts a chosen level with the local player in the first slot and the first computer player in
// the second, leaving a slot with a negative value alone.
void GameSetupState::SetSkirmishLevel(CDialog* dialog, int32_t index)
{
    SelectLevel(dialog, index);
    const int32_t visibility = RaceVisibility(*this, dialog);
    if (slotValues[0] >= 0) {
        slotValues[0] = computerCount + 1;
        SetSlotCombo(dialog, 0, slotValues[0]);
        ShowRaceBox(dialog, 0, visibility);
    }
    // Without computer players computerCount + 1 is 1, so writing 1 here would put the local
    // player into a second slot.
    if (slotValues[1] >= 0 && computerCount > 0) {
        slotValues[1] = 1;
        SetSlotCombo(dialog, 1, 1);
        ShowRaceBox(dialog, 1, visibility);
    }
    ShowLocalNameTips(*this, dialog);
}

// Keeps two rules: the local player sits in one slot and moves only by being picked in another,
// and the last computer player can't be removed. A selection against either is undone by setting
// the box back.
void GameSetupState::SetSkirmishSlot(CDialog* dialog, int32_t slot, int32_t selection)
{
    if (slot < 0 || slot >= kSetupSlots || slotValues[slot] < 0 || selection < 0)
        return;
    const int32_t n = computerCount;
    const int32_t old = slotValues[slot];
    int32_t value = selection;
    if (selection > n) {
        value = n + 1;
        // The slot that held the local player takes over this slot's old value. With two computer
        // players, slots 3 and 1 become 1 and 3 when the second picks entry 3.
        for (int32_t other = 0; other < kSetupSlots; ++other)
            if (other != slot && slotValues[other] > n) {
                slotValues[other] = old;
                SetSlotCombo(dialog, other, old);
                if (old == 0)
                    ShowRaceBox(dialog, other, 0);
            }
    } else if (old > n) {
        // The local player stays until another slot takes them.
        SetSlotCombo(dialog, slot, old);
        return;
    } else if (selection == 0 && old > 0) {
        // Looks for a computer player in the other slots. With slots 3, 1, 0 and two computer
        // players, picking 0 in the second finds none, so its box goes back to 1.
        bool another = false;
        for (int32_t other = 0; other < kSetupSlots; ++other)
            if (other != slot && slotValues[other] > 0 && slotValues[other] <= n)
                another = true;
        if (!another) {
            SetSlotCombo(dialog, slot, old);
            return;
        }
    }
    slotValues[slot] = value;
    ShowRaceBox(dialog, slot, value != 0 ? RaceVisibility(*this, dialog) : 0);
    ShowLocalNameTips(*this, dialog);
}

int32_t GameSetupState::StartBuiltGame()
{
    // The ticks start once the scripts below have joined and the start is saved with them.
    SessionChange change;
    const int32_t started = StartMultiplayerGame(start.settings);
    SessionTables& session = GetSessionTables();
    for (int32_t s = 0; s < 16; ++s) {
        // Each script is taken out of start and either passes to the controller of the player with
        // the same index or is destroyed. After a failed start player is null, so all of them end
        // here.
        CScriptObject* script = std::exchange(start.computer[s], nullptr);
        CPlayer* player = started ? session.players[s] : nullptr;
        CWorldPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
        CAIPlayer* controller = part ? part->GetController() : nullptr;
        if (script && controller)
            controller->SetScript(script);
        else if (script)
            CScriptObject::Destroy(script);
    }
    // The game type plays the part of the mission's script on a level that brings none of its own.
    CScriptObject* gameType = std::exchange(start.gameType, nullptr);
    // World 0's mission script takes the game type if it has no script yet; in the other cases, a
    // failed start included, the game type is destroyed here.
    CWorld* world = started ? session.worlds[0] : nullptr;
    if (gameType && world && world->missionScript && !world->missionScript->GetScript())
        world->missionScript->TakeScript(gameType);
    else if (gameType)
        CScriptObject::Destroy(gameType);
    // The game saved its start before the scripts joined; a Restart from that save had a game without its game
    // type (no start money, start units or end) and computer sides without their scripts.
    if (started && !(start.settings.flags & kStartNetworkGame))
        SaveStartOfGame();
    return started;
}

int32_t NetSetupScreenProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t)
{
    GameSetupState& state = TheGameSetupState();
    switch (message) {
    case 1:
        state.SetupFlags = 0;
        if (state.FillLists(dialog, 0)) {
            if (CListBox* list = SetupList(dialog, kSetupLevelList); list && list->GetCount() > 0) {
                list->SetCurSel(0);
                state.SetSkirmishLevel(dialog, 0);
            } else {
                // Failure is only noted here; message 275 sees the flag and sends the back
                // button's command.
                state.SetupFlags = kSetupFailed;
            }
        } else {
            state.SetupFlags = kSetupFailed;
        }
        return 1;
    case 0:
        if (wparam == kSetupBackButton) {
            state.ReleaseGameType();
            state.SetupFlags = 0;
            return 1;
        }
        if (wparam == kSetupStartButton) {
            // The result becomes the whole of SetupFlags for message 2 to read, and the dialog
            // closes whatever it is.
            state.SetupFlags = state.BuildStartSettings(dialog, 0, 0, 1, plat::Guid{}, {SetupLocalPlayerName()});
            if (dialog)
                dialog->EndDialog(-1);
            return 0;
        }
        if (wparam == kSetupRandomPositionsBox) {
            const int32_t visibility = RaceVisibility(state, dialog);
            // Stops at the first slot out of use, which relies on the slots in use coming first
            // without gaps. Slots with nobody in them are left as they are.
            for (int32_t k = 0; k < kSetupSlots && state.slotValues[k] >= 0; ++k)
                if (state.slotValues[k] != 0)
                    ShowRaceBox(dialog, k, visibility);
            return 1;
        }
        return 1;
    case 2: {
        // Only a built start starts: a screen that failed (512) and is closed another way has nothing to start.
        const bool built = state.SetupFlags == 1;
        // Cleared before the start, so a second message 2 would find nothing built.
        state.SetupFlags = 0;
        if (built)
            state.StartBuiltGame();
        state.EmptyLists();
        state.ReleaseGameType();
        return 1;
    }
    case 5: {
        const int32_t selection = ComboSelection(SetupCombo(dialog, wparam));
        if (wparam >= kSetupFirstSlotCombo && wparam < kSetupFirstSlotCombo + kSetupSlots)
            state.SetSkirmishSlot(dialog, wparam - kSetupFirstSlotCombo, selection);
        else if (wparam >= kSetupFirstOptionCombo && wparam < kSetupFirstOptionCombo + kSetupOptionCount)
            state.SetGameOption(dialog, wparam - kSetupFirstOptionCombo, selection);
        else if (wparam == kSetupGameTypeCombo)
            state.SelectGameType(dialog, selection);
        return 1;
    }
    case 17:
        if (wparam == kSetupLevelList) {
            CListBox* list = SetupList(dialog, kSetupLevelList);
            state.SetSkirmishLevel(dialog, list ? list->GetCurSel() : -1);
        }
        return 1;
    case 275:
        if (state.SetupFlags & kSetupFailed) {
            // Cleared before the command goes out, so another message 275 doesn't send it again.
            state.SetupFlags = 0;
            if (dialog)
                dialog->SendMessage(0, kSetupBackButton, 0);
        }
        return 1;
    default:
        return 1;
    }
}

CDialog* CreateNetSetupScreen()
{
    auto* dialog = new CDialog;
    // The caller must check for null: a dialog that can't be made from its template is released
    // here.
    if (!dialog->CreateFromTemplate("DIALOGA3", GetInterfaceScheme(kLookDialog))) {
        dialog->Release();
        return nullptr;
    }
    return dialog;
}
