/*
 * Keeps three list boxes in step, one row for each listed side, and turns button presses into
 * orders. Fill records slot, colour and status per row in arrays that share the lists' row index.
 * A selection in one list is carried to the others and picks the buttons for that row's status. A
 * press posts an order and leaves the row alone; Tick later compares the local side's masks with
 * the stored statuses and rewrites the rows that differ.
 */
#include "dialogs/alliance_dialog.h"

#include "dialogs/game_dialogs.h"
#include "dialogs/player_names.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "players/player.h"
#include "shell/session_services.h"
#include "ui/button.h"
#include "ui/list_box.h"
#include "ui/scroll_base.h"

// The masks are tested in a fixed order, so a pending offer hides a standing that is also set: for
// other = 3 the bit is 8, and with 8 in both allianceOffers and neutrals the result is waiting. A
// side in none of the masks is an enemy.
int32_t AllianceStatusOf(const CPlayer& local, int32_t other)
{
    // A slot outside 0 to 15 gets no bit, which avoids an invalid shift and ends as enemy.
    const uint32_t bit = other >= 0 && other < 16 ? 1u << other : 0;
    if (local.allianceOffers & bit)
        return kAllianceWaiting;
    if (local.allies & bit)
        return kAllianceAlly;
    if (local.neutrals & bit)
        return kAllianceNeutral;
    return kAllianceEnemy;
}

const char* AllianceStatusKey(int32_t status)
{
    switch (status) {
    case kAllianceWaiting:
        return "translateAllianceStatusWaiting";
    case kAllianceAlly:
        return "translateAllianceStatusAlly";
    case kAllianceNeutral:
        return "translateAllianceStatusNeutral";
    default:
        return "translateAllianceStatusEnemy";
    }
}

void CAllianceDialog::Open()
{
    OpenGameDialog(*this, kAllianceTemplate, DialogProc);
}

void CAllianceDialog::Fill()
{
    playerList = dynamic_cast<CListBox*>(GetItem(kAlliancePlayers));
    raceList = dynamic_cast<CListBox*>(GetItem(kAllianceRaces));
    statusList = dynamic_cast<CListBox*>(GetItem(kAllianceStatuses));
    for (int32_t i = 0; i < 4; ++i)
        actionButtons[i] = dynamic_cast<CButton*>(GetItem(kAllianceFirstAction + i));
    players.SetSize(0);
    colours.SetSize(0);
    statuses.SetSize(0);
    const CPlayer* local = GameDialogLocalSide();
    const SessionTables& session = GetSessionTables();
    // Without a local side no row is added, but the close button below is still set up.
    for (int32_t slot = 0; local && slot < 16; ++slot) {
        const CPlayer* side = session.players[slot];
        if (!side || side == local || !GameDialogListsSide(*side))
            continue;
        // Taken before the arrays grow, so it is the index of the entries added next. Skipped
        // slots make rows and slots differ: if only slots 2 and 5 are listed, they become rows 0
        // and 1.
        const int32_t row = players.GetSize();
        const int32_t status = AllianceStatusOf(*local, slot);
        players.Add(uint32_t(slot));
        colours.Add(uint32_t(side->colourIndex));
        statuses.Add(uint32_t(status));
        GameDialogInsertRow(playerList, row, PlayerListName(*side).c_str(), side->colourIndex);
        GameDialogInsertRow(raceList, row, Translate(RaceTextKey(side->race)), side->colourIndex);
        GameDialogInsertRow(statusList, row, Translate(AllianceStatusKey(status)), side->colourIndex);
    }
    ClearActions();
    AddActionButton("translateDialogButtonClose", kActionClose);
}

void CAllianceDialog::ClearActions()
{
    for (int32_t i = 0; i < 4; ++i) {
        actions[i] = kActionNone;
        if (actionButtons[i])
            actionButtons[i]->ShowItem(0);
    }
}

// Takes the first place whose action is none, so the order of calls is the order of the buttons
// and ClearActions must come first. With all four places taken the call does nothing.
void CAllianceDialog::AddActionButton(const char* key, int32_t action)
{
    for (int32_t i = 0; i < 4; ++i) {
        if (actions[i] != kActionNone)
            continue;
        actions[i] = action;
        if (actionButtons[i]) {
            actionButtons[i]->SetText(Translate(key));
            actionButtons[i]->ShowItem(5);
        }
        return;
    }
}

// Offers the two standings the side does not have, then closing. Waiting is treated like ally, so
// status 0 gives neutral, enemy, close and one unused place.
void CAllianceDialog::ShowActions(int32_t status)
{
    ClearActions();
    if (status != kAllianceNeutral && status != kAllianceEnemy) {
        AddActionButton("translateDialogAllianceNeutral", kActionNeutral);
        AddActionButton("translateDialogAllianceEnemy", kActionEnemy);
    } else if (status == kAllianceNeutral) {
        AddActionButton("translateDialogAllianceAlly", kActionAlly);
        AddActionButton("translateDialogAllianceEnemy", kActionEnemy);
    } else {
        AddActionButton("translateDialogAllianceAlly", kActionAlly);
        AddActionButton("translateDialogAllianceNeutral", kActionNeutral);
    }
    AddActionButton("translateDialogButtonClose", kActionClose);
}

void CAllianceDialog::OnAction(int32_t button)
{
    // Closing comes before the checks below, so it needs neither a game view nor a selected row.
    const int32_t action = Action(button);
    if (action == kActionClose) {
        EndDialog(-1);
        return;
    }
    CGameView* view = GameDialogView();
    const int32_t target = RowPlayer(playerList ? playerList->GetCurSel() : -1);
    // A paused network game takes no orders; only closing acts.
    if (!view || target < 0 || IsNetworkGamePaused())
        return;
    if (action == kActionAlly)
        view->PostAllianceRequest(target);
    else if (action == kActionNeutral)
        view->PostSetNeutralOrder(target);
    else if (action == kActionEnemy)
        view->PostSetEnemyOrder(target);
}

void CAllianceDialog::OnSelection(int32_t listId)
{
    CListBox* source = listId == kAlliancePlayers ? playerList : listId == kAllianceRaces ? raceList : statusList;
    const int32_t row = source ? source->GetCurSel() : -1;
    GameDialogSelectRow({playerList, raceList, statusList}, row);
    if (row >= 0 && row < statuses.GetSize())
        ShowActions(int32_t(statuses[row]));
}

void CAllianceDialog::OnScroll(int32_t listId)
{
    CListBox* source = listId == kAlliancePlayers ? playerList : listId == kAllianceRaces ? raceList : statusList;
    if (source)
        GameDialogScrollLists({playerList, raceList, statusList}, source->GetTopIndex());
}

void CAllianceDialog::Tick()
{
    const CPlayer* local = GameDialogLocalSide();
    if (!local || !IsOpen())
        return;
    // The selection is read from the player list because the status rows are deleted and inserted
    // below.
    const int32_t selected = playerList ? playerList->GetCurSel() : -1;
    for (int32_t row = 0; row < players.GetSize(); ++row) {
        const int32_t status = AllianceStatusOf(*local, int32_t(players[row]));
        if (status == int32_t(statuses[row]))
            continue;
        statuses[row] = uint32_t(status);
        if (statusList) {
            // Replaced at the same index, so that the row still lines up with the other two lists
            // and the arrays.
            statusList->DeleteString(row);
            GameDialogInsertRow(statusList, row, Translate(AllianceStatusKey(status)), int32_t(colours[row]));
        }
        // The inserted row needs its selection set again, and the buttons must match the new
        // status.
        if (row == selected) {
            GameDialogSelectRow({statusList}, row);
            ShowActions(status);
        }
    }
    if (playerList)
        GameDialogScrollLists({raceList, statusList}, playerList->GetTopIndex());
}

int32_t CAllianceDialog::DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    auto* self = static_cast<CAllianceDialog*>(dialog);
    const bool ownList = wparam == kAlliancePlayers || wparam == kAllianceRaces || wparam == kAllianceStatuses;
    if (GameDialogEndsOnEscape(dialog, message, lparam))
        return 1;
    switch (message) {
    case kMsgInit:
        self->Fill();
        return 1;
    case kMsgCommand:
        // Ids 1303 to 1306 become buttons 0 to 3; 1307 is already the race list, so the range must
        // end there.
        if (wparam >= kAllianceFirstAction && wparam < kAllianceFirstAction + 4) {
            self->OnAction(wparam - kAllianceFirstAction);
            return 1;
        }
        break;
    case kMsgSelectionChanged:
        if (ownList) {
            self->OnSelection(wparam);
            return 1;
        }
        break;
    case kMsgScrollFinal:
        if (ownList) {
            self->OnScroll(wparam);
            return 1;
        }
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, wparam, lparam);
}
