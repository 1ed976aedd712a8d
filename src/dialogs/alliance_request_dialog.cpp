/*
 * Shows the question for one requesting side and sends the answer. Open stores the side, Fill
 * names it when the init message arrives, and DialogProc leads both buttons and Escape to Answer,
 * which posts the order and ends the dialog.
 */
#include "dialogs/alliance_request_dialog.h"

#include "dialogs/game_dialogs.h"
#include "dialogs/player_names.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "players/player.h"
#include "shell/session_services.h"
#include "ui/control.h"

namespace {

constexpr int32_t kAllianceRequestKeyEscape = 27;

} // namespace

void CAllianceRequestDialog::Open(int32_t requester)
{
    // Stored before opening, because Fill reads it on the init message.
    requestingSide = requester;
    OpenGameDialog(*this, kAllianceRequestTemplate, DialogProc);
}

void CAllianceRequestDialog::Fill()
{
    const CPlayer* side = requestingSide >= 0 && requestingSide < 16 ? GetSessionTables().players[requestingSide] : nullptr;
    if (!side)
        return;
    const CString text = CString(Translate("translateAllianceMessageFromPlayer")) + ColouredPlayerName(*side);
    SetItemTextString(kAllianceRequestText, text);
}

void CAllianceRequestDialog::Answer(uint8_t agree)
{
    // Without a game view nothing is posted, but the dialog still ends.
    if (CGameView* view = GameDialogView())
        view->PostAllianceAnswer(requestingSide, agree);
    EndDialog(-1);
}

int32_t CAllianceRequestDialog::DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    auto* self = static_cast<CAllianceRequestDialog*>(dialog);
    switch (message) {
    case kMsgInit:
        self->Fill();
        return 1;
    case kMsgCommand:
        // During a pause the press is consumed and the dialog stays open, so agreeing can be tried
        // again.
        if (wparam == kAllianceRequestAgree) {
            // Agreeing waits for a paused network game to go on; rejecting does not.
            if (!IsNetworkGamePaused())
                self->Answer(1);
            return 1;
        }
        if (wparam == kAllianceRequestReject) {
            self->Answer(0);
            return 1;
        }
        break;
    case kMsgKeyUp:
        // The low byte of lparam holds the key; Escape counts as a rejection.
        if ((lparam & 0xFF) == kAllianceRequestKeyEscape) {
            self->Answer(0);
            return 1;
        }
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, wparam, lparam);
}
