// The three small dialogs of the main online screen: enter or create a channel, create a game, join a game.
// Each sends its command line and ends; the server's answer comes back as a line.
#include "online/online_services.h"

#include "foundation/guid_text.h"
#include "foundation/translation.h"
#include "net/net_setup.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"

namespace {

// Three modal dialogs share one procedure, ChannelGameProc, and differ only in the ChannelGameKind
// that their exported procedures pass in. On opening, the dialog is placed and labelled. OK, or
// Enter in a field, turns the fields into an escaped command line, sends it and ends the dialog.
// OnlineJoinGameName is shared state: the main screen writes it before the join dialog opens, and
// opening reads it. OnlineRunDialog is the launcher that the online screens use, and
// OnlineDialogEnded hands the focus back afterwards.
constexpr int32_t kChannelGameOk = 1;
constexpr int32_t kChannelGameCancel = 2;
constexpr int32_t kChannelGameName = 1156;
constexpr int32_t kChannelGamePassword = 1205;
constexpr int32_t kChannelGameLabel = 1430;
constexpr int32_t kChannelGamePasswordLabel = 1431;
constexpr int32_t kChannelGameTab = 9;

enum class ChannelGameKind { Channel, Create, Join };

std::string ChannelGameText(CDialog* dialog, int32_t id)
{
    CString text;
    dialog->GetItemText(id, text);
    return text.c_str();
}

// Moves the dialog to the top right corner with a scaled margin of 8. With a screen 1024 wide, a
// dialog 300 wide and scale 1, x is 716; a dialog now at left 100 therefore moves by 616.
void ChannelGameOpen(CDialog* dialog, ChannelGameKind kind)
{
    const UiRect r = dialog->GetRect();
    const int32_t x = InterfaceTables.screenWidth - r.Width() - int32_t(8 * InterfaceTables.scaleX);
    const int32_t y = int32_t(8 * InterfaceTables.scaleY);
    dialog->MoveBy(x - r.left, y - r.top);
    if (kind == ChannelGameKind::Channel) {
        dialog->SetItemText(kChannelGameLabel, Translate("translateCreateChannelTitle"));
        dialog->SetItemText(kChannelGameOk, Translate("translateCreateChannelButtonCreate"));
        dialog->SetItemText(kChannelGameCancel, Translate("translateCreateChannelButtonCancel"));
    } else {
        dialog->SetItemText(kChannelGameLabel, Translate("translateCreateOrJoinGameGameTitle"));
        dialog->SetItemText(kChannelGamePasswordLabel, Translate("translateCreateOrJoinGamePasswdTitle"));
        dialog->SetItemText(kChannelGameOk, Translate(kind == ChannelGameKind::Join ? "translateCreateOrJoinGameButtonJoin"
                                                                                     : "translateCreateOrJoinGameButtonCreate"));
        dialog->SetItemText(kChannelGameCancel, Translate("translateCreateOrJoinGameButtonCancel"));
    }
    // The name is cut to the same bound that the edit box gets below, because text set here is not
    // typed and so must fit on its own.
    if (kind == ChannelGameKind::Join && !OnlineJoinGameName().empty())
        dialog->SetItemText(kChannelGameName, OnlineJoinGameName().substr(0, kOnlineMaxField).c_str());
    // The channel dialog uses no password. A control that is absent or of another class fails the
    // cast and is skipped.
    for (const int32_t id : {kChannelGameName, kChannelGamePassword})
        if (auto* edit = dynamic_cast<CEdit*>(dialog->GetItem(id))) {
            edit->SetMode(1);
            edit->SetLimit(int32_t(kOnlineMaxField));
        }
}

// An empty name returns without sending or ending, so the dialog stays open for another try.
void ChannelGameOk(CDialog* dialog, ChannelGameKind kind)
{
    const std::string name = ChannelGameText(dialog, kChannelGameName).substr(0, kOnlineMaxField);
    if (name.empty())
        return;
    // Escaping may lengthen the text; the bound leaves room for three output characters for each
    // character of a full field.
    const std::string escaped = OnlineEscapeBounded(name, 3 * kOnlineMaxField);
    if (kind == ChannelGameKind::Channel) {
        OnlineSendLine("/join \"" + escaped + "\"");
    } else {
        // The password is sent even when empty, as a pair of quotes, so the game commands carry
        // three arguments in every case: /playc "stamp" "name" "password".
        const std::string password =
            OnlineEscapeBounded(ChannelGameText(dialog, kChannelGamePassword).substr(0, kOnlineMaxField),
                                3 * kOnlineMaxField);
        OnlineSendLine(std::string(kind == ChannelGameKind::Join ? "/playc" : "/plays") + " \"" +
                       GuidToString(LookUpProgramStamp()) + "\" \"" + escaped + "\" \"" + password + "\"");
    }
    // OK and Cancel both end with -1, so the caller cannot tell from the result whether a line was
    // sent.
    dialog->EndDialog(-1);
}

int32_t ChannelGameProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam, ChannelGameKind kind)
{
    if (!dialog)
        return 1;
    switch (message) {
    case kMsgInit:
        ChannelGameOpen(dialog, kind);
        return 1;
    case kMsgCommand:
        if (wparam == kChannelGameOk)
            ChannelGameOk(dialog, kind);
        else if (wparam == kChannelGameCancel)
            dialog->EndDialog(-1);
        else
            return CDialog::DefaultProc(dialog, message, wparam, lparam);
        return 1;
    // The focus is handed back first, and the default procedure still sees the message through the
    // break.
    case kMsgEnded:
        OnlineDialogEnded();
        break;
    case kMsgEditEnter:
        if (lparam == 1 &&
            (wparam == kChannelGameName || (kind != ChannelGameKind::Channel && wparam == kChannelGamePassword))) {
            // Enter goes through the command message and not straight to ChannelGameOk, so it
            // follows the same path as the button. An empty name leaves the dialog open here too.
            dialog->SendMessage(kMsgCommand, kChannelGameOk, 0);
            return 0;
        }
        break;
    case kMsgChar:
        if (kind != ChannelGameKind::Channel && lparam == kChannelGameTab) {
            // wparam is the control that has the focus. Tab in the name field goes to the
            // password. In the join dialog Tab from anywhere else returns to the name; in the
            // create dialog only the password field does that, and other controls fall through to
            // the default handling.
            const bool toPassword = wparam == kChannelGameName;
            const bool toName = kind == ChannelGameKind::Join ? !toPassword : wparam == kChannelGamePassword;
            if (toPassword || toName) {
                if (CControl* next = dialog->GetItem(toPassword ? kChannelGamePassword : kChannelGameName))
                    dialog->SetFocusChild(next, 0);
                return 0;
            }
        }
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, wparam, lparam);
}

} // namespace

// Returned by reference so that the main screen can assign to it. The text lives as long as the
// program and stays set after the dialog closes.
std::string& OnlineJoinGameName()
{
    static std::string name;
    return name;
}

int32_t OnlineCreateChannelDialog(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    return ChannelGameProc(dialog, message, wparam, lparam, ChannelGameKind::Channel);
}

int32_t OnlineCreateGameDialog(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    return ChannelGameProc(dialog, message, wparam, lparam, ChannelGameKind::Create);
}

int32_t OnlineJoinGameDialog(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    return ChannelGameProc(dialog, message, wparam, lparam, ChannelGameKind::Join);
}

// Does nothing when there is no main screen or when some window already has the focus, so it can
// be called after any dialog of the online screens.
void OnlineDialogEnded()
{
    // A modal dialog leaves no focus behind; the main screen takes it back, as the game's start needs it there.
    if (CDialog* screen = OnlineGetMainScreen(); screen && !GetFocusWindow())
        SetFocusWindow(screen, 0);
}

// Returns the dialog only if it opened and Run gave 1, otherwise null. The creator's reference is
// released before returning, so the pointer carries no count for the caller: take a reference
// before keeping it.
CDialog* OnlineRunDialog(int32_t resource, DialogProc procedure, int32_t parameter)
{
    auto* dialog = new CDialog(TemplateName{resource}, nullptr);
    CDialog* running = nullptr;
    if (dialog->IsOpen() && dialog->Run(procedure, parameter, 1, 0) == 1)
        running = dialog;
    dialog->Release();
    return running;
}
