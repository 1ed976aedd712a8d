/*
 * Lets the player give money or units to an ally, depending on the mode. Opening leads to Init,
 * which finds the controls and fills two parallel lists, names and races; the dialog procedure
 * then keeps their selection and scrolling together. A row leads to a player slot through the
 * players array, filled in the same order as the lists. Gifts go out as orders through the game
 * view, and Tick refills the lists when the local side's alliances change.
 */
#include "dialogs/give_to_ally_dialog.h"

#include "dialogs/game_dialogs.h"
#include "dialogs/player_names.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/button.h"
#include "ui/list_box.h"
#include "ui/scroll_base.h"

#include <cstdio>

namespace {

constexpr int32_t kGiveToAllyAmounts[4] = {500, 1000, 2000, 5000};
// Kept outside the dialog object, so the chosen amount outlasts a closed dialog until ResetAmount.
int32_t giveToAllyAmountIndex = 0;

} // namespace

int32_t CGiveToAllyDialog::CurrentAmount()
{
    return kGiveToAllyAmounts[giveToAllyAmountIndex & 3];
}

void CGiveToAllyDialog::ResetAmount()
{
    giveToAllyAmountIndex = 0;
}

void CGiveToAllyDialog::Open(int32_t newMode)
{
    // Must be set before the dialog opens, because Init reads it to choose the title and the
    // button's appearance.
    mode = newMode;
    OpenGameDialog(*this, kGiveToAllyTemplate, DialogProc);
}

void CGiveToAllyDialog::Init()
{
    // A missing control or one of another type gives null, which the code below checks for.
    allyList = dynamic_cast<CListBox*>(GetItem(kGiveToAllyAllies));
    raceList = dynamic_cast<CListBox*>(GetItem(kGiveToAllyRaces));
    amountButton = dynamic_cast<CButton*>(GetItem(kGiveToAllyAmount));
    if (mode == 1) {
        SetItemText(kGiveToAllyTitle, Translate("translateDialogGiveMoneyToAlly"));
        ShowAmount();
        if (amountButton)
            amountButton->ShowItem(5);
    } else {
        SetItemText(kGiveToAllyTitle, Translate("translateDialogGiveUnitsToAlly"));
        if (amountButton)
            amountButton->ShowItem(0);
    }
    FillAllies();
}

void CGiveToAllyDialog::ShowAmount()
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", CurrentAmount());
    if (amountButton)
        amountButton->SetText(text);
}

void CGiveToAllyDialog::FillAllies()
{
    players.SetSize(0);
    for (CListBox* list : {allyList, raceList})
        if (list)
            list->ResetContent();
    const CPlayer* local = GameDialogLocalSide();
    // Remembered so that Tick can notice a change. Without a local side the mask is 0 and the loop
    // does not run.
    allyMask = local ? local->allies : 0;
    const SessionTables& session = GetSessionTables();
    for (int32_t slot = 0; local && slot < 16; ++slot) {
        const CPlayer* side = session.players[slot];
        if (!side || side == local || !(allyMask & (1 << slot)) || !GameDialogListsSide(*side))
            continue;
        // The row number is taken before the slot is added, so it is the slot's index in players.
        // With allies in slots 2 and 5 the mask is 0x24, and rows 0 and 1 stand for slots 2 and 5.
        const int32_t row = players.GetSize();
        players.Add(uint32_t(slot));
        GameDialogInsertRow(allyList, row, PlayerListName(*side).c_str(), side->colourIndex);
        GameDialogInsertRow(raceList, row, Translate(RaceTextKey(side->race)), side->colourIndex);
    }
    // A sole ally is selected at once, so Give works without a click in the list.
    if (players.GetSize() == 1)
        GameDialogSelectRow({allyList, raceList}, 0);
}

void CGiveToAllyDialog::Tick()
{
    const CPlayer* local = GameDialogLocalSide();
    if (IsOpen() && local && local->allies != allyMask)
        FillAllies();
}

void CGiveToAllyDialog::OnGive()
{
    CGameView* view = GameDialogView();
    // A paused network game takes no orders.
    if (!view || IsNetworkGamePaused())
        return;
    const int32_t target = RowPlayer(allyList ? allyList->GetCurSel() : -1);
    if (target >= 0) {
        if (mode == 1)
            view->PostGiveMoneyOrder(target, CurrentAmount());
        else
            view->PostGiveUnitsOrder(target);
    }
    // Giving units closes the dialog even if no ally was selected; in money mode it stays open for
    // further gifts.
    if (mode == 0)
        EndDialog(-1);
}

void CGiveToAllyDialog::OnAmount()
{
    if (IsNetworkGamePaused())
        return;
    // Steps through 500, 1000, 2000, 5000 and round again, but drops to 500 when the side cannot
    // pay the new amount: with 1500 in hand, the step from 1000 to 2000 ends at 500.
    giveToAllyAmountIndex = (giveToAllyAmountIndex + 1) & 3;
    CGameView* view = GameDialogView();
    const CWorldPlayer* part = view ? view->GetCurrentPlayer() : nullptr;
    if (!part || part->GetMoney() < CurrentAmount())
        giveToAllyAmountIndex = 0;
    ShowAmount();
}

int32_t CGiveToAllyDialog::DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    // The cast holds because Open passes this procedure only with a CGiveToAllyDialog.
    auto* self = static_cast<CGiveToAllyDialog*>(dialog);
    const bool ownList = wparam == kGiveToAllyAllies || wparam == kGiveToAllyRaces;
    if (GameDialogEndsOnEscape(dialog, message, lparam))
        return 1;
    switch (message) {
    case kMsgInit:
        self->Init();
        return 1;
    case kMsgCommand:
        if (wparam == kGiveToAllyGive) {
            self->OnGive();
            return 1;
        }
        if (wparam == kGiveToAllyClose) {
            dialog->EndDialog(-1);
            return 1;
        }
        if (wparam == kGiveToAllyAmount) {
            self->OnAmount();
            return 1;
        }
        break;
    case kMsgSelectionChanged:
        if (ownList) {
            CListBox* source = wparam == kGiveToAllyAllies ? self->allyList : self->raceList;
            // The source list already has this row and is skipped, so in effect only its partner
            // changes.
            GameDialogSelectRow({self->allyList, self->raceList}, source ? source->GetCurSel() : -1);
            return 1;
        }
        break;
    case kMsgScrollFinal:
        if (ownList) {
            CListBox* source = wparam == kGiveToAllyAllies ? self->allyList : self->raceList;
            if (source)
                GameDialogScrollLists({self->allyList, self->raceList}, source->GetTopIndex());
            return 1;
        }
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, wparam, lparam);
}
