/*
 * Lets the player find, create or join a network game, by list, by address or after a lobby wait.
 * Opening the list screen makes a fresh play object and empties the shared state in
 * NetSessionScreen; timer messages then enumerate sessions into it and drop those not seen lately.
 * Create and join both end in an Open call, which may answer Connecting and has to be repeated
 * with the same description until it settles. The state bits in NetSessionFlags record which
 * attempt is under way and so decide what a timer or command may do. A screen moves on only after
 * NetStartSession succeeds.
 */
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "gameview/game_interface_state.h"
#include "net/net_connection.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "online/online_services.h"
#include "shell/game_timing.h"
#include "ui/edit_box.h"
#include "ui/message_box.h"
#include "ui/window_manager.h"

#include <cstdio>

namespace {

// OnCommand masks these bits off, so 0x27 and 7 both mean join.
constexpr uint32_t kFamilyBits = 0xE0;
constexpr int32_t kCommandJoin = 7;
constexpr int32_t kCommandHostScreen = 6;
constexpr int32_t kResultHost = 6;
constexpr int32_t kResultClient = 7;
constexpr int32_t kOnlineMainScreen = 12;
// With the return-status flag Open can answer Connecting, and the callers then repeat the call.
constexpr uint32_t kOpenCreate = plat::kNetOpenCreate | plat::kNetOpenReturnStatus;
constexpr uint32_t kOpenJoin = plat::kNetOpenJoin | plat::kNetOpenReturnStatus;
constexpr uint32_t kEnumFlags =
    plat::kNetEnumAvailable | plat::kNetEnumAsync | plat::kNetEnumPasswordRequired | plat::kNetEnumReturnStatus;
// Matches kEnumFlags except that it stops the asynchronous search instead of running it.
constexpr uint32_t kEnumStop =
    plat::kNetEnumAvailable | plat::kNetEnumStopAsync | plat::kNetEnumPasswordRequired | plat::kNetEnumReturnStatus;
constexpr uint32_t kSessionFlags = plat::kNetSessionReliableProtocol | plat::kNetSessionMigrateHost;
// The longest name (with its state letter) listed: longer ones come from no writer of ours.
constexpr size_t kMaxListedName = 1 + 64;

// 0 is the list being browsed, 2 a pending Open from the list or an attempt to host by address, 3
// a search or join by address; 4 and 5 follow a hosted or joined game there.
uint32_t StateNibble()
{
    return NetSessionFlags.load() & kNetStateBits;
}

void SetStateNibble(uint32_t state)
{
    NetSessionFlags = (NetSessionFlags.load() & ~kNetStateBits) | (state & kNetStateBits);
}

// The decoded name, or nothing when it is not a well-formed name: an even number of letters A to P, at most
// kMaxListedName bytes, none of them a control character.
bool DecodeSessionName(const std::string& encoded, std::string& out)
{
    // Two letters make one byte, so the limit of 65 bytes allows 130 letters. Callers must go by
    // the result: when a control character is found, out still holds the decoded text.
    out.clear();
    if (encoded.empty() || encoded.size() % 2 != 0 || encoded.size() / 2 > kMaxListedName)
        return false;
    for (const char c : encoded)
        if (c < 'A' || c > 'P')
            return false;
    out.resize(encoded.size() / 2);
    NetDecodeName(encoded, reinterpret_cast<uint8_t*>(out.data()), out.size());
    for (const char c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string EncodeSessionName(char letter, const std::string& visible)
{
    // The state letter goes in front of the visible name, and NetSessionLetter and
    // NetSessionVisibleName split them again.
    const std::string bytes = letter + visible;
    return NetEncodeName(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Positions in rows match those in the list box, so the index found here serves for both.
// DeleteRow and ShowRow keep the two in step.
int32_t RowOf(const plat::Guid& instance)
{
    const std::vector<plat::Guid>& rows = NetSessionScreen().rows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == instance)
            return int32_t(i);
    return -1;
}

void DeleteRow(CListBox* list, const plat::Guid& instance)
{
    std::vector<plat::Guid>& rows = NetSessionScreen().rows;
    // Sessions without a row are common, because the callback records them whatever their state
    // letter; nothing happens for those.
    const int32_t row = RowOf(instance);
    if (row < 0)
        return;
    rows.erase(rows.begin() + row);
    if (list)
        list->DeleteString(row);
}

// Lists an open session, or shows its new name in its row when it has one.
void ShowRow(CListBox* list, const plat::Guid& instance, const std::string& visible)
{
    std::vector<plat::Guid>& rows = NetSessionScreen().rows;
    const int32_t row = RowOf(instance);
    if (row >= 0) {
        if (list) {
            // Read before the deletion, since replacing the string would otherwise lose the
            // player's selection.
            const int32_t selected = list->GetCurSel();
            list->DeleteString(row);
            list->InsertItem(row, visible.c_str(), 0);
            if (selected == row)
                list->SetCurSel(row);
        }
        return;
    }
    rows.push_back(instance);
    if (list)
        list->InsertItem(list->GetCount(), visible.c_str(), 0);
}

// Closes the old play object before replacing it. On failure s.play still points to the new
// object, so a caller may close it but must not take the pointer as proof of a connection.
bool MakePlay(CNetSession& s)
{
    if (s.play)
        s.play->Close();
    s.play = std::make_unique<plat::NetPlay>();
    return s.play->InitializeConnection(s.connectionAddress, s.connectionPort) == plat::NetResult::Ok;
}

void FillCreateDesc(plat::NetSessionDesc& desc, char letter, const std::string& name, const std::string& password)
{
    // Starts from an empty description, so nothing from an earlier attempt remains in it. The
    // password flag is set only when there is a password.
    desc = plat::NetSessionDesc{};
    desc.flags = kSessionFlags | (password.empty() ? 0 : plat::kNetSessionPasswordRequired);
    desc.application = LookUpProgramStamp();
    desc.maxPlayers = 15;
    desc.name = EncodeSessionName(letter, name);
    desc.password = password;
}

void EmptyPlayerTable(CNetSession& s)
{
    s.players.clear();
    s.playerTableChanged = 0;
}

std::string ItemText(CDialog* dialog, int32_t id)
{
    CControl* item = dialog ? dialog->GetItem(id) : nullptr;
    const char* text = item ? item->GetText() : nullptr;
    // A missing dialog, control or text becomes an empty string, since std::string may not be
    // built from null.
    return text ? text : "";
}

void LimitBox(CDialog* dialog, int32_t id)
{
    if (CEdit* box = dialog ? dynamic_cast<CEdit*>(dialog->GetItem(id)) : nullptr)
        box->SetLimit(kNetSessionBoxLimit);
}

void ShowWrongPassword()
{
    ShowMessageBox(Translate("translateMultiplayerWrongPassword"), 0, nullptr, nullptr, nullptr, nullptr, 0);
}

// The outcome of an open (first or repeated): true when the screen moves on to the set-up screens.
bool OpenSucceeded(plat::NetResult result, bool create)
{
    // The order counts: the session is started only after Open has answered Ok.
    return result == plat::NetResult::Ok && NetStartSession(create ? 1 : 0);
}

void BackToConnections(CDialog* dialog)
{
    // Cleared first, so no pending Open is left for the timer to repeat.
    SetStateNibble(0);
    dialog->SendMessage(kMsgCommand, kNetResultConnections, 0);
}

// Answers 1 for going back to the connections and for an Open that succeeds at once, otherwise 0.
// Going back is accepted even during a pending Open; what follows needs state 0 and a play object.
// A command that is not join is handled as create.
int32_t OnCommand(CDialog* dialog, int32_t command)
{
    CNetSession* s = NetSession();
    NetSessionScreenState& screen = NetSessionScreen();
    if ((uint32_t(command) & ~kFamilyBits) == uint32_t(kNetResultConnections))
        return 1;
    if (StateNibble() != 0 || !s || !s->play)
        return 0;
    const bool join = (uint32_t(command) & ~kFamilyBits) == uint32_t(kCommandJoin);
    const std::string name = ItemText(dialog, kNetSessionNameBox).substr(0, kNetSessionBoxLimit);
    const std::string password = ItemText(dialog, kNetPasswordBox).substr(0, kNetSessionBoxLimit);
    if (join) {
        CListBox* list = SetupList(dialog, kNetSessionList);
        const int32_t row = list ? list->GetCurSel() : -1;
        if (row < 0 || size_t(row) >= screen.rows.size())
            return 0;
        // Looked up by instance and not by row number, because sessions also holds games that have
        // no row.
        const SessionListEntry* entry = nullptr;
        for (const SessionListEntry& e : screen.sessions)
            if (e.desc.instance == screen.rows[size_t(row)])
                entry = &e;
        if (!entry)
            return 0;
        screen.desc = entry->desc;
        screen.desc.name.clear();
        // The entry's own password was blanked when it was stored; the one typed on this screen is
        // used.
        screen.desc.password = password;
        s->sessionName.clear();
    } else {
        if (name.empty())
            return 0;
        FillCreateDesc(screen.desc, '0', name, password);
        s->sessionName = name;
    }
    EmptyPlayerTable(*s);
    screen.openFlags = join ? kOpenJoin : kOpenCreate;
    const plat::NetResult result = s->play->Open(screen.desc, screen.openFlags);
    // Wiped as soon as Open returns, so the shared state does not keep it after a final answer.
    screen.desc.password.clear();
    if (result == plat::NetResult::Connecting) {
        // Kept for the repeated calls only while they go on.
        screen.desc.password = password;
        // Hands the attempt to OnTimer, which repeats Open, and blocks further commands until it
        // ends.
        SetStateNibble(2);
        return 0;
    }
    if (OpenSucceeded(result, !join))
        return 1;
    // A wrong password leaves the state at 0 and the screen open for another try; other failures
    // lead back to the connections.
    if (result == plat::NetResult::InvalidPassword) {
        ShowWrongPassword();
        return 0;
    }
    BackToConnections(dialog);
    return 0;
}

// Drops sessions that the enumeration has not reported for more than kNetSessionAgeLimit frames.
// reserved[0] holds the frame of the last sighting, written by NetEnumSessionsCallback.
void Age(CDialog* dialog)
{
    NetSessionScreenState& screen = NetSessionScreen();
    CListBox* list = SetupList(dialog, kNetSessionList);
    const uint32_t now = FrameCount.load();
    // Walking from the end keeps the remaining indexes right after an erase.
    for (size_t i = screen.sessions.size(); i-- > 0;) {
        const SessionListEntry& entry = screen.sessions[i];
        if (now - entry.desc.reserved[0] <= kNetSessionAgeLimit)
            continue;
        // Copied out first, because entry refers into the vector and is dead after the erase.
        const plat::Guid instance = entry.desc.instance;
        screen.sessions.erase(screen.sessions.begin() + std::ptrdiff_t(i));
        DeleteRow(list, instance);
    }
}

// A click on one of the screen's own buttons gives the focus up, so the screen stays active while no other
// window (a message box) has taken it.
bool ScreenActive(const CDialog* dialog)
{
    const CWindow* focus = GetFocusWindow();
    return focus == nullptr || focus == dialog;
}

// Does one of two jobs: in state 2 it repeats the pending Open, in state 0 it refreshes the list.
// In state 2 with another window in focus it does neither, so Open waits until a message box is
// gone.
void OnTimer(CDialog* dialog)
{
    CNetSession* s = NetSession();
    NetSessionScreenState& screen = NetSessionScreen();
    if (!s || !s->play)
        return;
    const uint32_t state = StateNibble();
    if (state == 2 && ScreenActive(dialog)) {
        const bool create = (screen.openFlags & plat::kNetOpenCreate) != 0;
        // Uses the description and flags kept by OnCommand, including the password, which must
        // stay in place while the answer is Connecting.
        const plat::NetResult result = s->play->Open(screen.desc, screen.openFlags);
        if (result == plat::NetResult::Connecting)
            return;
        screen.desc.password.clear();
        if (OpenSucceeded(result, create)) {
            dialog->EndDialog(create ? kResultHost : kResultClient);
            return;
        }
        // The session layer answers a join only when it is done, so a refused password arrives here.
        if (result == plat::NetResult::InvalidPassword) {
            // Set back before the box is shown, so a later timer message goes on listing games
            // instead of repeating the refused join.
            SetStateNibble(0);
            ShowWrongPassword();
            return;
        }
        BackToConnections(dialog);
        return;
    }
    // A connection that answers calls has no sessions to look for.
    if (state != 0 || (NetSessionFlags.load() & kNetModemAnswer))
        return;
    CListBox* list = SetupList(dialog, kNetSessionList);
    const plat::NetResult result = s->play->EnumSessions(
        screen.desc, 4000, [list](const plat::NetSessionDesc* d) { return NetEnumSessionsCallback(d, list) != 0; },
        kEnumFlags);
    // Connecting is an ordinary answer to an asynchronous search. On a real error the search is
    // stopped before the screen is left.
    if (result != plat::NetResult::Ok && result != plat::NetResult::Connecting) {
        s->play->EnumSessions(
            screen.desc, 4000, [](const plat::NetSessionDesc*) { return false; }, kEnumStop);
        BackToConnections(dialog);
        return;
    }
    // Runs after the enumeration, so sessions just reported carry a new frame stamp and are not
    // dropped.
    Age(dialog);
}

// Without a session or a working connection the screen goes straight back to the connections.
void OnOpen(CDialog* dialog)
{
    CNetSession* s = NetSession();
    NetSessionScreenState& screen = NetSessionScreen();
    if (!s || !MakePlay(*s)) {
        dialog->SendMessage(kMsgCommand, kNetResultConnections, 0);
        return;
    }
    screen.desc = plat::NetSessionDesc{};
    screen.desc.application = ProgramStamp;
    // Keeps the two modem flags and clears the rest, which also drops what an earlier game left
    // behind.
    NetSessionFlags = NetSessionFlags.load() & (kNetModemAnswer | kNetModemDial);
    s->ownId = 0;
    screen.sessions.clear();
    screen.rows.clear();
    if (CListBox* list = SetupList(dialog, kNetSessionList))
        list->ResetContent();
    // On a connection that answers calls nobody can be found; on one that dials nothing can be made.
    if (NetSessionFlags.load() & kNetModemAnswer) {
        ShowSetupItem(dialog, kNetJoinButton, false);
        ShowSetupItem(dialog, kNetSessionList, false);
    }
    if (NetSessionFlags.load() & kNetModemDial)
        ShowSetupItem(dialog, kNetCreateButton, false);
    LimitBox(dialog, kNetSessionNameBox);
    LimitBox(dialog, kNetPasswordBox);
}

} // namespace

NetSessionScreenState& NetSessionScreen()
{
    static NetSessionScreenState state;
    return state;
}

char NetSessionLetter(const std::string& encoded)
{
    std::string name;
    // A name that cannot be decoded gives 0, which NetEnumSessionsCallback treats like a session
    // to take off the list.
    return DecodeSessionName(encoded, name) ? name[0] : 0;
}

std::string NetSessionVisibleName(const std::string& encoded)
{
    std::string name;
    // A decoded name has at least its state letter, so cutting off the first character is valid;
    // the rest may be empty.
    return DecodeSessionName(encoded, name) ? name.substr(1) : std::string();
}

// Records a reported session and keeps its row up to date. The answer 1 lets the enumeration
// continue, and a null description answers 0. The list may be null, in which case just the stored
// rows change.
int32_t NetEnumSessionsCallback(const plat::NetSessionDesc* desc, CListBox* list)
{
    if (!desc)
        return 0;
    std::vector<SessionListEntry>& sessions = NetSessionScreen().sessions;
    SessionListEntry* found = nullptr;
    for (size_t i = sessions.size(); i-- > 0;)
        if (sessions[i].desc.instance == desc->instance) {
            found = &sessions[i];
            break;
        }
    const char letter = NetSessionLetter(desc->name);
    // With an unchanged name the row is left alone and the description is copied only if a player
    // count differs.
    if (found && found->name == desc->name) {
        if (found->desc.currentPlayers != desc->currentPlayers || found->desc.maxPlayers != desc->maxPlayers)
            found->desc = *desc;
    } else if (found) {
        // Letter 1 gives the session a row; 3 or an unreadable name takes it away. Other letters
        // leave the rows untouched: a game first seen with letter 0, as OnCommand creates it, is
        // recorded but gets a row only once its name changes to letter 1.
        if (letter == '1')
            ShowRow(list, desc->instance, NetSessionVisibleName(desc->name));
        else if (letter == '3' || letter == 0)
            DeleteRow(list, desc->instance);
        found->desc = *desc;
        found->name = desc->name;
    } else {
        sessions.push_back(SessionListEntry{*desc, desc->name});
        // Taken after push_back, which may move the entries, so that the lines below write to the
        // stored copy.
        found = &sessions.back();
        if (letter == '1')
            ShowRow(list, desc->instance, NetSessionVisibleName(desc->name));
    }
    found->desc.password.clear();
    // Renewed on each sighting, changed or not; Age measures from here.
    found->desc.reserved[0] = FrameCount.load();
    return 1;
}

int32_t NetSessionScreenProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t)
{
    if (!dialog)
        return 1;
    switch (message) {
    case kMsgInit:
        OnOpen(dialog);
        return 1;
    case kMsgCommand:
        return OnCommand(dialog, wparam);
    case kMsgTimer:
        OnTimer(dialog);
        return 1;
    case kMsgLButtonDblClk:
        if (wparam == kNetSessionList) {
            CListBox* list = SetupList(dialog, kNetSessionList);
            // A double click acts like the join button, provided a row is selected.
            if (list && list->GetCurSel() >= 0)
                dialog->SendMessage(kMsgCommand, kCommandJoin, 0);
            return 0;
        }
        return 1;
    case kMsgEnded:
        // The state outlives the dialog, so the lists and the password are cleared when it ends.
        NetSessionScreen().sessions.clear();
        NetSessionScreen().rows.clear();
        NetSessionScreen().desc.password.clear();
        return 1;
    default:
        return 1;
    }
}

// Made to be called repeatedly: 1 means the attempt succeeded or is still going on, 0 that it
// failed or could not begin. It works only while the main online screen is up and active. This
// machine's own address means hosting, another one means joining gameGuid there.
int32_t NetJoinByAddress(const char* name, const char* password, uint32_t address, const plat::Guid& gameGuid)
{
    const GameInterfaceData& d = InterfaceData();
    CDialog* online = d.windows[kWinScreen];
    if ((FrontEndScreenCode() & kScreenNumberMask) != kOnlineMainScreen || !online || !ScreenActive(online))
        return 0;
    CNetSession* s = NetSession();
    if (!s)
        return 0;
    NetSessionScreenState& screen = NetSessionScreen();
    const bool hosting = address == OnlineLocalAddress();
    char text[16] = "";
    // The lowest byte of address is printed first. The longest result has 15 characters, so it
    // fits with its terminator; when hosting, the text stays empty.
    if (!hosting)
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", address & 0xFF, address >> 8 & 0xFF, address >> 16 & 0xFF,
                      address >> 24 & 0xFF);
    // A repeated call for the attempt under way goes on with its object: a new one would start the search (or
    // the join) again each time and never finish.
    const bool again = s->play && s->connectionAddress == text && screen.searchGuid == gameGuid &&
                       StateNibble() == (hosting ? 2u : 3u);
    // A different address or game, or a state that does not fit the role, starts over with empty
    // lists and a new play object.
    if (!again) {
        EmptyPlayerTable(*s);
        screen.sessions.clear();
        screen.rows.clear();
        s->connectionAddress = text;
        s->connectionProvider = kNetProviderTcpIp;
        if (!MakePlay(*s)) {
            online->SendMessage(kMsgCommand, 3, 0);
            s->play->Close();
            return 0;
        }
    }
    s->sessionName = name ? name : "";
    const std::string pass = password ? password : "";
    // Kept separately because the password in the description is wiped after the calls below.
    screen.gamePassword = pass;
    // Returning to state 0 makes the next call begin a new attempt, as the play object closed here
    // cannot be continued.
    auto fail = [&] {
        s->play->Close();
        SetStateNibble(0);
        return 0;
    };
    screen.searchGuid = gameGuid;
    if (hosting) {
        // Set before Open, so that after Connecting the next call recognises the attempt as its
        // own.
        SetStateNibble(2);
        FillCreateDesc(screen.desc, 'A', s->sessionName, pass);
        const plat::NetResult r = s->play->Open(screen.desc, kOpenCreate);
        screen.desc.password.clear();
        if (r == plat::NetResult::Connecting)
            return 1;
        if (r != plat::NetResult::Ok || !NetStartSession(1))
            return fail();
        // Read back to learn the instance id, which the made session has and the request did not.
        s->play->GetSessionDesc(screen.desc);
        // The game is now the session that was made: its announcements name this one.
        screen.searchGuid = screen.desc.instance;
        SetStateNibble(4);
        online->SendMessage(kMsgCommand, kCommandHostScreen, 0);
        return 1;
    }
    SetStateNibble(3);
    // Refilled on each call, which also restores the password wiped at the end of the previous
    // one.
    FillCreateDesc(screen.desc, 'B', s->sessionName, pass);
    screen.desc.instance = gameGuid;
    // A non-zero stamp means the game has not been seen in this call; the callback sets it to 0
    // when the wanted instance is reported.
    screen.searchStamp = NetFileTimeNow();
    const plat::NetResult e = s->play->EnumSessions(
        screen.desc, 0,
        [&screen](const plat::NetSessionDesc* seen) {
            if (seen && seen->instance == screen.searchGuid)
                screen.searchStamp = 0;
            return seen != nullptr;
        },
        kEnumFlags);
    // Open is tried only when this call saw the game and the search did not answer Connecting.
    // Until then the caller is told to come back.
    if (e == plat::NetResult::Connecting || screen.searchStamp != 0) {
        screen.desc.password.clear();
        return 1;
    }
    if (e != plat::NetResult::Ok)
        return fail();
    const plat::NetResult r = s->play->Open(screen.desc, kOpenJoin);
    screen.desc.password.clear();
    if (r == plat::NetResult::Connecting)
        return 1;
    if (r != plat::NetResult::Ok || !NetStartSession(0))
        return fail();
    SetStateNibble(5);
    online->SendMessage(kMsgCommand, kResultClient, 0);
    return 1;
}

// Waits until a lobby message arrives or the time runs out, while the player may ask to leave.
// exitAnswer guides the leaving: 7 is no question or a refusal, -1 a box still open and 6 a yes.
int32_t NetLobbyConnectScreenProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t)
{
    if (!dialog)
        return 1;
    NetSessionScreenState& screen = NetSessionScreen();
    CNetSession* s = NetSession();
    switch (message) {
    case kMsgInit:
        screen.exitAnswer = 7;
        screen.lobbyStart = NetFileTimeNow();
        screen.lobbyAnswered = false;
        // Dropping the play object is what later lets the timer recognise that no connection was
        // made.
        if (s)
            s->play.reset();
        // No lobby started the program, so there are no connection settings to connect with: the wait ends at
        // the first timer.
        NetReadLobbyProviders();
        NetLobbyAskMessagesSupported();
        return 1;
    case kMsgCommand:
        if (wparam != kFrontEndResultExit)
            return 1;
        // The first exit command just asks. The answer is written to exitAnswer through the
        // pointer given to the box, and the timer acts on it. An exit command that finds a value
        // other than 7 quits at once.
        if (screen.exitAnswer == 7) {
            screen.exitAnswer = -1;
            screen.question =
                ShowMessageBox(Translate("translateExitQuestion"), 4, nullptr, &screen.exitAnswer, nullptr, nullptr, 0);
            // The reference keeps the box valid until this screen ends. If no box could be made,
            // the value returns to 7 so the question can be asked again.
            if (screen.question)
                screen.question->AddRef();
            else
                screen.exitAnswer = 7;
            return 0;
        }
        NetQuitLobbyGame();
        dialog->EndDialog(kFrontEndResultExit);
        return 0;
    case kMsgEnded:
        if (screen.question) {
            // An unanswered box is closed together with the screen, before its reference is given
            // back.
            if (screen.exitAnswer == -1)
                screen.question->EndDialog(-1);
            screen.question->Release();
            screen.question = nullptr;
        }
        return 1;
    case kMsgTimer: {
        if (screen.exitAnswer == 6) {
            // Sent while the answer is still 6, so the command branch quits; resetting to 7 first
            // would bring up the question again.
            dialog->SendMessage(kMsgCommand, kFrontEndResultExit, 0);
            screen.exitAnswer = 7;
            return 1;
        }
        // An answer other than yes counts as no, while -1 is kept because the box is still open.
        if (screen.exitAnswer != -1)
            screen.exitAnswer = 7;
        const uint64_t waited = NetFileTimeNow() - screen.lobbyStart;
        // Once set this stays set, so later timers skip the lobby poll. A lobbyWaitMs of 5000 is
        // 50,000,000 units of 100 ns; without a session only a message can end the wait.
        if (!screen.lobbyAnswered)
            screen.lobbyAnswered =
                NetLobbyReceiveMessages() != 0 || (s && waited >= uint64_t(s->settings.lobbyWaitMs) * 10000u);
        if (!screen.lobbyAnswered)
            return 1;
        const bool client = (NetSessionFlags.load() & kNetClient) != 0;
        // An open game ends the wait with the role this machine has in it.
        if (NetSessionFlags.load() & kNetGameOpen) {
            dialog->EndDialog(client ? kResultClient : kResultHost);
            return 1;
        }
        if (s && !s->play) {
            // The session layer offers no lobby connection to connect through.
            NetQuitLobbyGame();
            SetStateNibble(0);
            dialog->EndDialog(0);
        }
        return 1;
    }
    default:
        return 1;
    }
}
