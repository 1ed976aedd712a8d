// The connections to the service's servers: host look-ups, non-blocking connects, and the per-connection state
// machine that socket notices drive, from the hello to the text lines. Everything runs on the main thread; the
// only way in from another thread is OnlineSendLine's mailbox.
#include "online/online_services.h"

#include "dialogs/player_profile.h"
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "gameview/game_interface_state.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "platform/socket.h"
#include "shell/game_mode_link.h"
#include "shell/main_window.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Races the configured servers against each other and keeps the one that gets through the login.
// OnlineResolveServers makes a record for each look-up, OnlineConnect turns a finished look-up
// into a socket, and OnlineOnSocketEvent then moves the record through its states: 1 sending the
// hello, 2 awaiting its reply, 3 sending the login, 4 awaiting that reply, 5 exchanging text
// lines. All of them share the OnlineConnections list, whose front is the chosen server once state
// 5 is reached. Handlers may close records while a caller is still using them, so callers look
// again after such calls.
constexpr int32_t kConnectionTypesScreen = 4;
constexpr int32_t kScreenLogin = 11;
constexpr int32_t kScreenMain = 12;
constexpr size_t kReadChunk = 4096;

// Lines from other threads wait here, and the lock guards every access to them. OnlineSendLine
// fills it and DrainMailbox empties it.
struct Mailbox
{
    std::mutex lock;
    std::vector<std::string> lines;
};

Mailbox& TickMailbox()
{
    static Mailbox box;
    return box;
}

// The chosen server's socket, for the tick thread's wake-up notice.
std::atomic<int32_t> lineSocket{-1};

// Starts as the thread that first asks, and OnlineResolveServers sets it again. That function must
// therefore run on the main thread, or lines would be queued and drained on the wrong side.
std::thread::id& OnlineMainThread()
{
    static std::thread::id id = std::this_thread::get_id();
    return id;
}

CDialog* CurrentScreenDialog()
{
    return InterfaceData().windows[kWinScreen];
}

int32_t CurrentScreenNumber()
{
    return FrontEndScreenCode() & kScreenNumberMask;
}

void EndCurrentScreen(int32_t result)
{
    if (CDialog* dialog = CurrentScreenDialog())
        dialog->EndDialog(result);
}

// A shared pointer keeps a dropped record's memory alive, so holding one does not prove the
// connection still exists; being in the list does.
bool IsListed(const OnlineConnectionRef& record)
{
    const auto& list = OnlineConnections();
    return std::find(list.begin(), list.end(), record) != list.end();
}

OnlineConnectionRef FindBySocket(int32_t socket)
{
    const auto& list = OnlineConnections();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->socket == socket)
            return *it;
    return nullptr;
}

// Runs when DropRecord takes the last record: no server is left to try, so the player returns to
// the connection types screen, unless a network game is the current mode.
void ListEmptied()
{
    plat::SocketCleanup();
    NetSessionFlags.fetch_and(~kNetOnlineGame);
    lineSocket = -1;
    if (CurrentScreenDialog() && CurrentGameMode() != kGameModeNetwork)
        EndCurrentScreen(kConnectionTypesScreen);
}

void DropRecord(const OnlineConnectionRef& record)
{
    // A look-up still pending is cancelled, so that its answer does not arrive for a record that
    // is gone.
    if (record->flags & (kOnlineAddressLookup | kOnlineNameLookup))
        plat::CancelHostLookup(record->lookup);
    auto& list = OnlineConnections();
    const auto it = std::find(list.begin(), list.end(), record);
    // A record already taken out must not run the emptied step a second time.
    if (it == list.end())
        return;
    list.erase(it);
    if (list.empty())
        ListEmptied();
}

void CloseSocket(OnlineConnection& record)
{
    // Values of 0 and -1 are no real sockets; 0 marks the placeholder of a refused connection.
    if (record.socket > 0) {
        // Asking for no events first stops the notices before the socket number is given up.
        plat::SocketAsyncSelect(record.socket, kMessageOnlineSocket, 0);
        plat::SocketClose(record.socket);
    }
    // Stops other threads from queueing lines for a connection that has ended; OnlineSendLine then
    // gives them 0.
    if (record.socket == lineSocket)
        lineSocket = -1;
    record.socket = -1;
}

// The close step: the socket goes; the record too unless one of its look-ups is still pending.
void CloseRecord(const OnlineConnectionRef& record)
{
    CloseSocket(*record);
    record->send.clear();
    if (!(record->flags & (kOnlineAddressLookup | kOnlineNameLookup)))
        DropRecord(record);
}

// Closes every other record that has a socket, the last first; records still looking up stay.
void CloseOthers(const OnlineConnectionRef& keep, uint32_t event)
{
    // A copy, because each close can erase records from the real list; IsListed skips those that
    // went in the meantime.
    const std::vector<OnlineConnectionRef> list = OnlineConnections();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it != keep && (*it)->socket != -1 && IsListed(*it))
            OnlineOnSocketEvent(uintptr_t(uint32_t((*it)->socket)), event, false);
}

// Starts sending one handshake block in state 1 or 3. The reader is reset for the answer, and the
// write is tried at once instead of waiting for a notice; when all bytes are out, the event
// handler moves the state on by one. The result tells that the record was found, not that the
// block was sent.
int32_t QueueBlock(const OnlineConnectionRef& record, const std::vector<uint8_t>& payload, uint32_t state)
{
    record->send = OnlineMakeBlock(payload);
    record->block.Reset();
    record->SetState(state);
    return OnlineOnSocketEvent(uintptr_t(uint32_t(record->socket)), plat::kSocketWrite, true);
}

// The port of an address: after the first ":" as a C literal (decimal, 0x hexadecimal, 0 octal); false when
// characters follow the number or it is no port.
bool ReadPort(const std::string& address, uint16_t& port)
{
    const size_t colon = address.find(':');
    if (colon == std::string::npos) {
        port = OnlineServicePort();
        return true;
    }
    const std::string text = address.substr(colon + 1);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    // "host:0x17" gives port 23, while "host:6112x" fails on the "x" and "host:70000" on the
    // range.
    if (*end != '\0' || value < 0 || value > 65535)
        return false;
    port = uint16_t(value);
    return true;
}

std::string TrimAddress(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void DrainMailbox()
{
    if (std::this_thread::get_id() != OnlineMainThread())
        return;
    std::vector<std::string> lines;
    {
        std::lock_guard guard(TickMailbox().lock);
        // The lines are swapped out so that the lock is free while they are sent. OnlineSendLine
        // calls back into this function, which would otherwise lock the same mutex twice; that
        // inner call finds the mailbox empty, so the recursion ends.
        lines.swap(TickMailbox().lines);
    }
    for (const std::string& line : lines)
        OnlineSendLine(line);
}

// The text state's reading: complete lines go to the line handler while a screen reads them. False when the
// record must close. One buffer a notice: a server that sends without pause must not hold the main thread, and
// the socket's next read notice comes while data waits.
bool ReadServerLines(const OnlineConnectionRef& record)
{
    uint8_t buffer[kReadChunk];
    const int32_t n = plat::SocketRecv(record->socket, buffer, sizeof buffer);
    // No data at the moment is not a failure; any other error closes the record, as does a read of
    // 0 bytes, which means the server has ended the stream.
    if (n < 0)
        return plat::SocketLastError() == plat::kSocketWouldBlock;
    if (n == 0)
        return false;
    std::vector<std::string> lines;
    const bool fits = record->lines.Take(buffer, size_t(n), lines);
    for (const std::string& line : lines) {
        OnlineHandleServerLine(line);
        // A line's handler may have closed this connection. The remaining lines are dropped, and
        // true tells the caller that there is nothing left to close.
        if (!IsListed(record) || record->socket == -1)
            return true;
    }
    // Even when the reader reports a failure, the lines completed before it have been handled by
    // now.
    return fits;
}

enum class HandshakeRead { Wait, Complete, Close };

// Reads the handshake block: the length field, then exactly the rest.
HandshakeRead ReadHandshakeBlock(OnlineConnection& record)
{
    while (record.block.GetState() == OnlineBlockReader::State::More) {
        // Asking for no more than the block still needs leaves any bytes behind it in the socket
        // for the next state's reading.
        std::vector<uint8_t> bytes(record.block.Wanted());
        const int32_t n = plat::SocketRecv(record.socket, bytes.data(), bytes.size());
        if (n < 0)
            return plat::SocketLastError() == plat::kSocketWouldBlock ? HandshakeRead::Wait : HandshakeRead::Close;
        if (n == 0)
            return HandshakeRead::Close;
        record.block.Take(bytes.data(), size_t(n));
    }
    return record.block.GetState() == OnlineBlockReader::State::Complete ? HandshakeRead::Complete : HandshakeRead::Close;
}

std::vector<uint8_t> TakeBlockPayload(OnlineConnection& record, bool& ok)
{
    std::vector<uint8_t> payload;
    ok = record.block.Payload(payload);
    // Reset whether or not the payload was good, so the reader can start on another block.
    record.block.Reset();
    return payload;
}

} // namespace

std::vector<OnlineConnectionRef>& OnlineConnections()
{
    static std::vector<OnlineConnectionRef> list;
    return list;
}

// -1 means that a refusal message has not been answered; OnlineShowConnecting watches for a
// change.
int32_t& OnlineRefusalResult()
{
    static int32_t result = -1;
    return result;
}

// Starts two look-ups for each non-empty address, one as a numeric address and one as a host name,
// each with its own record. Three addresses thus give up to six records. The result is the number
// of records; 0 means that no look-up could be started.
int32_t OnlineResolveServers(std::vector<std::string>& addresses, const std::vector<std::string>& names)
{
    OnlineMainThread() = std::this_thread::get_id();
    // Records of an earlier attempt give up their sockets and look-ups.
    for (const OnlineConnectionRef& record : OnlineConnections()) {
        CloseSocket(*record);
        if (record->flags & (kOnlineAddressLookup | kOnlineNameLookup))
            plat::CancelHostLookup(record->lookup);
    }
    // Cleared directly and not through DropRecord, which would clean up the sockets and end the
    // current screen in the middle of a new attempt.
    OnlineConnections().clear();
    // While this flag is set OnlineConnect drops each finished look-up, so it must be cleared
    // before new ones start.
    NetSessionFlags.fetch_and(~kNetOnlineScreens);
    for (size_t i = 0; i < addresses.size(); ++i) {
        addresses[i] = TrimAddress(addresses[i]);
        if (addresses[i].empty())
            continue;
        const size_t colon = addresses[i].find(':');
        // Only the host part is looked up; the port stays in record->address until OnlineConnect
        // reads it. A colon in first place leaves no host to split off, so that text is passed
        // whole.
        const std::string host = colon != std::string::npos && colon >= 1 ? addresses[i].substr(0, colon) : addresses[i];
        for (const bool byName : {false, true}) {
            const uint32_t handle = byName ? plat::AsyncGetHostByName(kMessageOnlineLookup, host)
                                           : plat::AsyncGetHostByAddr(kMessageOnlineLookupSecond, host);
            if (handle == 0)
                continue;
            auto record = std::make_shared<OnlineConnection>();
            record->address = addresses[i];
            // The list of names may be shorter than that of addresses; the rest get an empty name.
            record->name = i < names.size() ? names[i] : std::string();
            record->lookup = handle;
            record->flags = byName ? kOnlineNameLookup : kOnlineAddressLookup;
            OnlineConnections().push_back(record);
        }
    }
    return int32_t(OnlineConnections().size());
}

// Handles the answer to one look-up. A result of 0 means that no record waits for this handle; 1
// means that it was dealt with, even if the record was dropped on the way.
int32_t OnlineConnect(uintptr_t handle, bool noError, bool byName)
{
    DrainMailbox();
    const uint32_t flag = byName ? kOnlineNameLookup : kOnlineAddressLookup;
    OnlineConnectionRef record;
    const auto& list = OnlineConnections();
    // The kind must match as well as the handle, since address and name look-ups report through
    // separate messages.
    for (auto it = list.rbegin(); it != list.rend() && !record; ++it)
        if ((*it)->lookup == uint32_t(handle) && ((*it)->flags & flag))
            record = *it;
    if (!record) {
        plat::CancelHostLookup(uint32_t(handle));
        return 0;
    }
    uint32_t address = 0;
    const bool found = plat::TakeHostLookup(record->lookup, address);
    // Cleared before any DropRecord below, which would otherwise cancel a look-up that has already
    // finished.
    record->flags &= ~(kOnlineAddressLookup | kOnlineNameLookup);
    uint16_t port = 0;
    // The flag is set once a server has accepted the login, so an answer that comes later is
    // dropped without a connect.
    if (!noError || !found || !ReadPort(record->address, port) || (NetSessionFlags.load() & kNetOnlineScreens)) {
        DropRecord(record);
        return 1;
    }
    record->socket = plat::SocketCreate();
    if (record->socket == plat::kNoSocket || !plat::SocketSetNonBlocking(record->socket)) {
        CloseSocket(*record);
        DropRecord(record);
        return 1;
    }
    const int32_t error = plat::SocketConnect(record->socket, address, port);
    if (error == 0) {
        // The connect finished at once, so the step a connect notice would trigger is taken here.
        // Otherwise "would block" is the normal case, and the notice comes later.
        OnlineOnSocketEvent(uintptr_t(uint32_t(record->socket)), plat::kSocketConnect, true);
    } else if (error != plat::kSocketWouldBlock ||
               !plat::SocketAsyncSelect(record->socket, kMessageOnlineSocket, plat::kSocketConnect | plat::kSocketClose)) {
        CloseSocket(*record);
        DropRecord(record);
    }
    return 1;
}

// The single place where a record's state moves on: it does the work of one notice, then asks for
// the notices the record needs next. The program also calls it directly to try a write at once or,
// with noError false, to close a record. It returns 0 only when no record has this socket.
int32_t OnlineOnSocketEvent(uintptr_t socketValue, uint32_t eventAndError, bool noError)
{
    // Comes before the look-up below, since sending the queued lines can itself close a record. It
    // is also what a wake-up notice from OnlineSendLine is for.
    DrainMailbox();
    const bool readable = OnlineReadingScreen() != 0;
    const int32_t socket = int32_t(uint32_t(socketValue));
    const OnlineConnectionRef record = FindBySocket(socket);
    if (!record)
        return 0;
    if (!noError) {
        CloseRecord(record);
        return 1;
    }
    // The low 16 bits hold the event.
    uint32_t next = eventAndError & 0xFFFF;
    switch (next) {
    case plat::kSocketConnect:
        if (!OnlineSendHello(record) && IsListed(record))
            CloseRecord(record);
        return 1;
    case plat::kSocketWrite:
        if (record->send.empty()) {
            // Nothing to send: after the switch the record waits for a close alone, or for reading
            // too when it is in the text state.
            next = 0;
            break;
        }
        {
            const int32_t sent = plat::SocketSend(record->socket, record->send.data(), record->send.size());
            if (sent < 0) {
                if (plat::SocketLastError() != plat::kSocketWouldBlock) {
                    CloseRecord(record);
                    return 1;
                }
            } else {
                // A partial send keeps the rest: of 100 bytes with 60 sent, 40 stay, and next
                // remains a write so that another notice brings them out.
                record->send.erase(record->send.begin(), record->send.begin() + sent);
            }
        }
        // The whole block is out: 1 becomes 2 and 3 becomes 4, and the record turns to reading the
        // answer.
        if (record->send.empty() && (record->State() == 1 || record->State() == 3)) {
            record->send.shrink_to_fit();
            record->SetState(record->State() + 1);
            next = plat::kSocketRead;
        }
        break;
    case plat::kSocketRead:
        if (record->State() == 5) {
            if (!readable) {
                // No screen reads lines now, so the data is left in the socket and no further read
                // notice is asked for.
                next = 0;
                break;
            }
            if (!ReadServerLines(record)) {
                CloseRecord(record);
                return 1;
            }
            // A line's handler may have closed the record or changed its socket, and the old
            // number must not be used for new notices.
            if (!IsListed(record) || record->socket != socket)
                return 1;
            break;
        }
        switch (ReadHandshakeBlock(*record)) {
        case HandshakeRead::Wait:
            break;
        case HandshakeRead::Close:
            CloseRecord(record);
            return 1;
        case HandshakeRead::Complete: {
            int32_t result = 1;
            if (record->State() == 2)
                result = OnlineOnHandshakeReply(record);
            else if (record->State() == 4)
                result = OnlineOnLoginReply(record);
            else
                result = 0; // a block the client did not wait for
            // A handler returns 0 to have the record closed, but it may already have gone from the
            // list.
            if (result == 0 && IsListed(record))
                CloseRecord(record);
            // The handler has set the notices as its own sends left them.
            return 1;
        }
        }
        break;
    case plat::kSocketClose:
        CloseRecord(record);
        return 1;
    default:
        break;
    }
    // Checked again, because the steps above can close the record.
    if (!IsListed(record) || record->socket != socket || socket <= 0)
        return 1;
    uint32_t events = next;
    // Lines can come at any time in the text state, so reading stays on whatever event was
    // handled; writing is added only while bytes remain unsent.
    if (record->State() == 5 && readable)
        events = plat::kSocketRead | (record->send.empty() ? 0u : uint32_t(plat::kSocketWrite));
    if (!plat::SocketAsyncSelect(socket, kMessageOnlineSocket, events | plat::kSocketClose))
        CloseRecord(record);
    return 1;
}

int32_t OnlineSendHello(const OnlineConnectionRef& record)
{
    CString language;
    language = TranslateKey("translateLanguageVersion");
    return QueueBlock(record, WriteOnlineHello(LookUpProgramStamp(), language.c_str()), 1);
}

// Sends the login typed on the login screen. State 2 has the hello answered but no login sent;
// state 4 has had a login sent, so a new try is possible after a refusal. Returns 0 when no record
// is in either state.
int32_t OnlineSendLoginBlock(const OnlineLoginBlock& block)
{
    // The record waiting for a login comes first; one still looking up could take the block and lose it.
    OnlineConnectionRef record;
    for (const OnlineConnectionRef& candidate : OnlineConnections())
        if (!record && candidate->socket > 0 && (candidate->State() == 2 || candidate->State() == 4))
            record = candidate;
    if (!record)
        return 0;
    return QueueBlock(record, WriteOnlineLoginBlock(block), 3);
}

// On another thread, 1 means that the line was queued, not sent. On the main thread it goes out
// through the front record, which must be in state 5, or the result is 0.
int32_t OnlineSendLine(const std::string& line)
{
    OnlineLogLine(line);
    if (std::this_thread::get_id() != OnlineMainThread()) {
        const int32_t socket = lineSocket.load();
        if (socket <= 0)
            return 0;
        {
            std::lock_guard guard(TickMailbox().lock);
            TickMailbox().lines.push_back(line);
        }
        // A write notice of the chosen socket wakes the main thread, which empties the mailbox first.
        plat::PostSocketNotice(kMessageOnlineSocket, socket, int32_t(plat::kSocketWrite));
        return 1;
    }
    // Lines the tick thread queued earlier go first: a result's "/join" must not overtake its "/playv".
    DrainMailbox();
    const auto& list = OnlineConnections();
    if (list.empty() || list.front()->State() != 5 || list.front()->socket <= 0)
        return 0;
    // A copy of the pointer, not a reference into the list: the write below may close the record
    // and erase it there.
    const OnlineConnectionRef record = list.front();
    record->send.insert(record->send.end(), line.begin(), line.end());
    // A zero byte ends each line on the wire. What the write below cannot send stays in
    // record->send for later notices.
    record->send.push_back(0);
    OnlineOnSocketEvent(uintptr_t(uint32_t(record->socket)), plat::kSocketWrite, true);
    return 1;
}

// Ends everything without a change of screen, as DropRecord and its emptied step are passed by.
void OnlineCloseAll()
{
    const bool any = !OnlineConnections().empty();
    for (const OnlineConnectionRef& record : OnlineConnections()) {
        CloseSocket(*record);
        if (record->flags & (kOnlineAddressLookup | kOnlineNameLookup))
            plat::CancelHostLookup(record->lookup);
    }
    OnlineConnections().clear();
    // With an empty list there is no clean-up to do here; ListEmptied does it when the last record
    // is dropped.
    if (any)
        plat::SocketCleanup();
    lineSocket = -1;
    OnlineReleaseBanners();
    std::lock_guard guard(TickMailbox().lock);
    TickMailbox().lines.clear();
}

int32_t OnlineSocketStartup()
{
    return plat::SocketStartup() ? 1 : 0;
}

// Reads the answer to the hello. Returning 0 has the event handler close the record; 1 keeps it
// for the login.
int32_t OnlineOnHandshakeReply(const OnlineConnectionRef& record)
{
    bool ok = false;
    const std::vector<uint8_t> payload = TakeBlockPayload(*record, ok);
    OnlineFirstReply reply;
    if (!ok || !ReadOnlineFirstReply(payload.data(), payload.size(), reply))
        return 0;
    if (reply.status != 0) {
        CloseOthers(record, plat::kSocketClose);
        auto placeholder = std::make_shared<OnlineConnection>();
        // Socket 0 stands for no connection. The placeholder keeps the list from running empty
        // when this record closes, which would end the screen before the player has answered the
        // message.
        placeholder->socket = 0;
        OnlineConnections().push_back(placeholder);
        const CString reason = TranslateKey(reply.text.c_str());
        OnlineRefusalResult() = -1;
        ShowMessageBox(reason.c_str(), 0, nullptr, &OnlineRefusalResult(), nullptr, nullptr, 0);
        // Once OnlineRefusalResult is no longer -1, the timer in OnlineShowConnecting closes the
        // placeholder; the list is then empty and the connection types screen follows.
        return 0;
    }
    OnlineStoreServerList(reply.text);
    // The profile keeps no password: without one from this run the login screen asks for it.
    if (PlayerProfile.onlineUserName.GetLength() == 0 || PlayerProfile.onlineSecondText.GetLength() == 0) {
        record->send.clear();
        EndCurrentScreen(kScreenLogin);
        // This server is the choice from here on. Its record stays in state 2, where
        // OnlineSendLoginBlock finds it when the player has typed a login.
        CloseOthers(record, plat::kSocketRead);
        return 1;
    }
    OnlineLoginBlock block;
    block.name = PlayerProfile.onlineUserName.c_str();
    block.password = PlayerProfile.onlineSecondText.c_str();
    block.banners = OnlineBannerGuids();
    if (!QueueBlock(record, WriteOnlineLoginBlock(block), 3))
        EndCurrentScreen(kConnectionTypesScreen);
    return 1;
}

// Status 0 accepts the login. Status 1 shows the message together with the reply's proposals.
// Status 2 shows the message if the login screen is open and otherwise goes to that screen. Other
// values return to the connection types.
int32_t OnlineOnLoginReply(const OnlineConnectionRef& record)
{
    bool ok = false;
    const std::vector<uint8_t> payload = TakeBlockPayload(*record, ok);
    OnlineLoginReply reply;
    if (!ok || !ReadOnlineLoginReply(payload.data(), payload.size(), reply))
        return 0; // a breach of the bounds closes the connection
    CString message;
    if (reply.status == 0) {
        OnlineTakeLoginReply(reply, record->name);
        for (int32_t slot = 0; slot < 2; ++slot)
            OnlineSetBanner(slot, reply.banners[slot]);
    } else {
        message = TranslateKey(reply.message.c_str());
    }
    // Null unless the login screen is the current one, as when the login came from the profile.
    CDialog* login = CurrentScreenNumber() == kScreenLogin ? CurrentScreenDialog() : nullptr;
    OnlineShowProposals(login, reply.status == 1 ? &reply : nullptr);
    if (reply.status == 0) {
        if (login) {
            // What was typed goes into the profile only after the server has accepted it.
            login->GetItemText(kOnlineLoginName, PlayerProfile.onlineUserName);
            login->GetItemText(kOnlineLoginPassword, PlayerProfile.onlineSecondText);
        }
        OnlineSession().userName = PlayerProfile.onlineUserName.c_str();
        CloseOthers(record, plat::kSocketRead);
        auto& list = OnlineConnections();
        list.erase(std::remove(list.begin(), list.end(), record), list.end());
        // The front of the list is where OnlineSendLine looks for the connection that carries
        // lines.
        list.insert(list.begin(), record);
        record->SetState(5);
        // From here on other threads can queue lines, since OnlineSendLine needs this socket for
        // its wake-up notice.
        lineSocket = record->socket;
        NetSessionFlags.fetch_or(kNetOnlineScreens);
        EndCurrentScreen(kScreenMain);
    } else if (reply.status == 1 || (reply.status == 2 && login)) {
        OnlineEnableLoginControls(login);
        ShowMessageBox(message.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    } else if (reply.status == 2) {
        EndCurrentScreen(kScreenLogin);
    } else {
        EndCurrentScreen(kConnectionTypesScreen);
    }
    return 1;
}

int32_t OnlineShowConnecting(CDialog* dialog, uint32_t event, int32_t, int32_t)
{
    if (!dialog)
        return 1;
    if (event == kMsgInit) {
        const auto& list = OnlineConnections();
        bool several = false;
        for (const OnlineConnectionRef& record : list)
            several = several || (list.size() > 1 && record->name != list.front()->name);
        dialog->SetItemText(kOnlineConnectingText, Translate(several ? "translateBattleNetSearchingForFastestServer"
                                                                     : "translateBattleNetConnectingToServer"));
    } else if (event == kMsgTimer && OnlineRefusalResult() != -1) {
        // Socket 0 is the placeholder left by a refusal; closing it empties the list if no other
        // record remains, which ends this screen.
        OnlineOnSocketEvent(0, plat::kSocketClose, false);
    }
    return 1;
}
