// The main online screen (front-end screen 12): the chat of the current channel, the list of users, channels or
// games, and the buttons that turn into the client's command lines. Nothing here is sent while an online game is
// being started: the session steps of the timer own the screen then.
#include "online/online_services.h"

#include "dialogs/player_profile.h"
#include "foundation/guid_text.h"
#include "foundation/translation.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "platform/socket.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"

#include <cstring>

namespace {

// Turns clicks, typed chat and list selections on the main online screen into command lines for
// OnlineSendLine. MainScreenOpen must run first: it registers the screen, builds its controls and
// enters the player's own channel and user into the shared tables. After that the procedure routes
// messages to the helpers for buttons, chat and double clicks. The session state gates buttons,
// characters and double clicks, while the timer message drives OnlineSessionStep whatever the
// state is.
constexpr int32_t kMainScreenBackToConnection = 4;

// Keeps only the state bits of the flags. Zero means that no game is being started, and the
// callers let input through on that value.
uint32_t MainScreenSessionState()
{
    return NetSessionFlags.load() & kNetStateBits;
}

std::string MainScreenItemText(CDialog* dialog, int32_t id)
{
    CString text;
    dialog->GetItemText(id, text);
    return text.c_str();
}

CListBox* MainScreenList(CDialog* dialog, int32_t id)
{
    return dialog ? dynamic_cast<CListBox*>(dialog->GetItem(id)) : nullptr;
}

// Gives an empty string when the list is missing, nothing is selected or the row cannot be read,
// so callers need to test only for empty.
std::string MainScreenSelectedRow(CDialog* dialog)
{
    CListBox* list = MainScreenList(dialog, kOnlineMainList);
    CString text;
    if (!list || list->GetCurSel() < 0 || !list->GetItemText(list->GetCurSel(), text))
        return {};
    return text.c_str();
}

void MainScreenOpen(CDialog* dialog)
{
    // The assignment replaces the whole word, so no flag from an earlier screen survives unless it
    // is named here.
    NetSessionFlags = kNetOnlineGame | kNetOnlineScreens;
    OnlineSessionValues& s = OnlineSession();
    // The order matters: the screen is registered and its controls exist before the status lines
    // and list updates below are called.
    OnlineSetMainScreen(dialog);
    OnlineBuildMainScreen(dialog, OnlineBanner(0), OnlineBanner(1));
    const plat::Guid stamp = LookUpProgramStamp();
    stamp.ToBytes(PlayerProfile.connectionProvider);
    OnlineShowStatusLines();

    OnlineChannelInfo channel;
    // The known entry is copied before SetAt writes to the same table. A channel not yet known is
    // entered with default values, so the current channel is present in either case.
    if (const OnlineChannelInfo* known = OnlineChannels().Lookup(s.channel))
        channel = *known;
    OnlineChannels().SetAt(s.channel, channel);
    OnlineListChannelChanged(s.channel, nullptr, &channel);
    const OnlineUserEntry own{0, s.ownStatus};
    OnlineUsers().SetAt(s.userName, own);
    OnlineListUserChanged(s.userName, nullptr, &own);

    // Without a connection the screen sends itself the command that leads back. The return also
    // keeps front() from being called on an empty list.
    if (OnlineConnections().empty()) {
        dialog->SendMessage(kMsgCommand, kMainScreenBackToConnection, 0);
        return;
    }
    // The kind is selected first, then the main list is filled for it.
    if (CListBox* kinds = MainScreenList(dialog, kOnlineKindList))
        kinds->SetCurSel(0);
    OnlineFillMainList(dialog);
    const OnlineConnectionRef first = OnlineConnections().front();
    // Calls the socket handler with a write event by hand, so the connection is served now without
    // waiting for the system to report one.
    if (first->socket > 0)
        OnlineOnSocketEvent(uintptr_t(uint32_t(first->socket)), plat::kSocketWrite, true);
    // The text is cleared once shown, so reopening the screen does not repeat it.
    if (!s.textB.empty()) {
        OnlineAddChatText(s.textB);
        s.textB.clear();
    }
}

int32_t MainScreenCommand(CDialog* dialog, int32_t command)
{
    // While a game is being started, only the commands for the host and client screens pass. They
    // have no case below and simply return 1; all others give 0.
    if (command != kOnlineHostScreen && command != kOnlineClientScreen && MainScreenSessionState() != 0)
        return 0;
    const std::string text = MainScreenItemText(dialog, kOnlineChatLine);
    const std::string stamp = GuidToString(LookUpProgramStamp());
    switch (command) {
    case kOnlineNewChannel:
        // An empty chat line opens the dialog. Otherwise its text serves as the name at once: with
        // "Arena" typed, /join "Arena" is sent and the line is cleared.
        if (text.empty()) {
            OnlineRunDialog(kOnlineChannelDialogId, OnlineCreateChannelDialog);
        } else {
            OnlineSendLine("/join \"" + OnlineEscapeBounded(text, kOnlineMaxField) + "\"");
            dialog->SetItemText(kOnlineChatLine, "");
        }
        break;
    case kOnlineNewGame:
        if (text.empty()) {
            OnlineRunDialog(kOnlineGameDialogId, OnlineCreateGameDialog);
        } else {
            // The last pair of quotes is an empty password; a game with a password has to be
            // created through the dialog.
            OnlineSendLine("/plays \"" + stamp + "\" \"" + OnlineEscapeBounded(text, kOnlineMaxField) + "\" \"\"");
            dialog->SetItemText(kOnlineChatLine, "");
        }
        break;
    case kOnlineLadder:
        OnlineSendLine("/ladder");
        break;
    case kOnlineWeekLadder:
        OnlineSendLine("/ladderw");
        break;
    case kOnlineMonthLadder:
        OnlineSendLine("/ladderm");
        break;
    default:
        break;
    }
    return 1;
}

// Sends the chat line as a raw command, a message to the channel or a whisper. Any text that was
// not empty is cleared at the end, even when no branch sent it.
void MainScreenChat(CDialog* dialog)
{
    const std::string text = MainScreenItemText(dialog, kOnlineChatLine);
    if (text.empty())
        return;
    // Half of a line's room for the text and half for a whisper's target keeps every line within bounds.
    const size_t room = kOnlineMaxLine / 2 - 16;
    const auto* whisper = dynamic_cast<CButton*>(dialog->GetItem(kOnlineWhisper));
    // A line that begins with a slash goes out as typed, without escaping, cut to one character
    // below the line limit.
    if (text[0] == '/') {
        OnlineSendLine(text.substr(0, kOnlineMaxLine - 1));
    } else if (!whisper || !whisper->IsChecked()) {
        OnlineSendLine("/send \"" + OnlineEscapeBounded(text, room) + "\"");
    } else if (MainScreenSessionState() != 4) {
        // The kind of the list decides who is addressed: 0 users, 1 channels, 2 games. User names
        // come from their own helper, the other two from the text of the selected row.
        const int32_t kind = OnlineMainListKind();
        std::string target;
        if (kind == 0)
            OnlineGetSelectedUserName(target, nullptr);
        else
            target = MainScreenSelectedRow(dialog);
        const std::string escaped = OnlineEscapeBounded(text, room);
        const std::string to = OnlineEscapeBounded(target, kOnlineMaxField);
        // Channels are marked with # and games with $. For the channel "Lobby" and the text "hi"
        // the line is /msg "#Lobby" "hi". Without a target, or with the player's own name, nothing
        // is sent.
        if (!target.empty()) {
            if (kind == 0 && target != OnlineSession().userName)
                OnlineSendLine("/msg \"" + to + "\" \"" + escaped + "\"");
            else if (kind == 1)
                OnlineSendLine("/msg \"#" + to + "\" \"" + escaped + "\"");
            else if (kind == 2)
                OnlineSendLine("/msg \"$" + to + "\" \"" + escaped + "\"");
        }
    }
    dialog->SetItemText(kOnlineChatLine, "");
}

// A double click asks about a user, joins a channel or opens the join dialog for a game. Without a
// selection the first two send nothing.
void MainScreenDoubleClick(CDialog* dialog)
{
    switch (OnlineMainListKind()) {
    case 0: {
        std::string name;
        OnlineGetSelectedUserName(name, nullptr);
        if (!name.empty())
            OnlineSendLine("/whois \"" + OnlineEscapeBounded(name, kOnlineMaxField) + "\"");
        break;
    }
    case 1: {
        const std::string name = MainScreenSelectedRow(dialog);
        if (!name.empty())
            OnlineSendLine("/join \"" + OnlineEscapeBounded(name, kOnlineMaxField) + "\"");
        break;
    }
    case 2:
        // Must be set before the dialog runs, because its opening reads the name. With no row
        // selected this also wipes the name of an earlier game.
        OnlineJoinGameName() = MainScreenSelectedRow(dialog);
        OnlineRunDialog(kOnlineGameDialogId, OnlineJoinGameDialog);
        break;
    default:
        break;
    }
}

bool MainScreenInside(CDialog* dialog, int32_t id, int32_t x, int32_t y)
{
    CControl* control = dialog->GetItem(id);
    if (!control)
        return false;
    const UiRect& r = control->GetRect();
    // The right and bottom edges lie outside: a control from 100 to 334 covers x 100 to 333, so
    // neighbours that share an edge never both match.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

int32_t OnlineMainScreen(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    if (!dialog)
        return 1;
    switch (message) {
    case kMsgInit:
        MainScreenOpen(dialog);
        return 1;
    case kMsgEnded:
        OnlineSetMainScreen(nullptr);
        return 1;
    case kMsgSelectionChanged:
        if (wparam == kOnlineKindList)
            OnlineFillMainList(dialog);
        return 1;
    case kMsgCommand:
        return MainScreenCommand(dialog, wparam);
    case kMsgEditEnter:
        // Returning 0 marks the Enter as handled; other fields and other values of lparam get 1.
        if (wparam == kOnlineChatLine && lparam == 1) {
            MainScreenChat(dialog);
            return 0;
        }
        return 1;
    case kMsgLButtonDblClk:
        if (MainScreenSessionState() != 0)
            return 0;
        if (wparam == kOnlineMainList)
            MainScreenDoubleClick(dialog);
        return 1;
    case kMsgLButtonUp: {
        // Both halves are read as signed 16-bit values, so positions left of or above the origin
        // stay negative: 0x0014FFFB gives x -5 and y 20.
        const int32_t x = int16_t(lparam & 0xFFFF), y = int16_t(uint32_t(lparam) >> 16);
        if (MainScreenInside(dialog, kOnlineBanner0, x, y))
            OnlineSendLine("/banner 0");
        else if (MainScreenInside(dialog, kOnlineBanner1, x, y))
            OnlineSendLine("/banner 1");
        return 1;
    }
    case kMsgChar:
        // Characters are swallowed while a game is being started.
        return MainScreenSessionState() != 0 ? 0 : 1;
    case kMsgTimer:
        OnlineSessionStep(dialog);
        return 1;
    default:
        return 1;
    }
}
