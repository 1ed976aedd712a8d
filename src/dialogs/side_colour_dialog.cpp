/*
 * Lets the player pick one side colour from a list and orders it for the selected units. Fill
 * builds the list and the array `colours` in step, so a row number indexes both, and then marks
 * the row of the colour the selection already shares. OnOk reads the chosen row back through the
 * same array. DialogProc routes the init, OK, Cancel and Escape events to these steps.
 */
#include "dialogs/side_colour_dialog.h"

#include "dialogs/game_dialogs.h"
#include "dialogs/player_names.h"
#include "gameview/game_view.h"
#include "gameview/selection_rules.h"
#include "objects/active.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/list_box.h"

namespace {

constexpr uint32_t kSideColourVehicleBits = 0x20C00101;
constexpr int32_t kSideColourOk = 1;
constexpr int32_t kSideColourCancel = 2;

// The colour all live selected vehicles of the local side that can change colour share; -1 when they differ
// or there are none. Dead entries leave the selection.
int32_t SideColourOfSelection(CGameView& view)
{
    CObjectArray& selection = view.GetCurrentSelection();
    int32_t shared = -1;
    // The index moves on only past live entries: removing a dead one brings the next entry to
    // position i, which would otherwise be skipped.
    for (int32_t i = 0; i < selection.GetSize();) {
        CRefPersistentObject* entry = selection[i];
        if (!IsLive(entry)) {
            RemoveObjectAt(selection, i);
            continue;
        }
        ++i;
        auto* active = dynamic_cast<CActive*>(AsGameObject(entry));
        if (!active || !HasClassBits(active, kSideColourVehicleBits) || active->GetPlayer() != view.GetCurrentPlayer())
            continue;
        // -1 also means that no vehicle has counted yet. Colours 3, 3, 5 set `shared` to 3 at the
        // first vehicle and return -1 at the third.
        if (shared == -1)
            shared = active->colour;
        else if (shared != active->colour)
            return -1;
    }
    return shared;
}

} // namespace

void CSideColourDialog::Open()
{
    OpenGameDialog(*this, kSideColourTemplate, DialogProc);
}

void CSideColourDialog::Fill()
{
    colours.SetSize(0);
    auto* list = dynamic_cast<CListBox*>(GetItem(kSideColourList));
    const CPlayer* local = GameDialogLocalSide();
    CGameView* view = GameDialogView();
    if (!local || !view)
        return;
    // Appends the list row and its colour at the same index, which keeps row number and array
    // index equal.
    auto add = [&](const CPlayer& side) {
        GameDialogInsertRow(list, colours.GetSize(), PlayerListName(side).c_str(), side.colourIndex);
        colours.Add(uint32_t(side.colourIndex));
    };
    add(*local);
    const SessionTables& session = GetSessionTables();
    for (int32_t slot = 0; slot < 16; ++slot) {
        const CPlayer* side = session.players[slot];
        // The local colour is already row 0, so a slot with that colour, the local side's own
        // included, adds nothing.
        if (side && side->colourIndex != local->colourIndex)
            add(*side);
    }
    const int32_t shared = SideColourOfSelection(*view);
    for (int32_t row = 0; list && shared >= 0 && row < colours.GetSize(); ++row)
        if (int32_t(colours[row]) == shared) {
            list->SetCurSel(row);
            list->EnsureVisible(row);
            break;
        }
}

void CSideColourDialog::OnOk()
{
    const auto* list = dynamic_cast<CListBox*>(GetItem(kSideColourList));
    const int32_t row = list ? list->GetCurSel() : -1;
    // Without a view or a chosen row no order goes out, yet the dialog still closes.
    if (CGameView* view = GameDialogView(); view && row >= 0 && row < colours.GetSize())
        view->PostSideColourOrder(uint8_t(colours[row]));
    EndDialog(-1);
}

int32_t CSideColourDialog::DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    auto* self = static_cast<CSideColourDialog*>(dialog);
    if (GameDialogEndsOnEscape(dialog, message, lparam))
        return 1;
    switch (message) {
    case kMsgInit:
        self->Fill();
        return 1;
    case kMsgCommand:
        if (wparam == kSideColourOk) {
            // In a paused network game OK does nothing.
            if (!IsNetworkGamePaused())
                self->OnOk();
            return 1;
        }
        if (wparam == kSideColourCancel) {
            dialog->EndDialog(-1);
            return 1;
        }
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, wparam, lparam);
}
