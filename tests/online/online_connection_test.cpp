// The client's connections against the test server on 127.0.0.1: look-ups and ports, the handshake to the text
// lines with blocks and lines split over reads, the fastest of two servers, refusals and login statuses, the
// bounds that cut a server off, and lines queued from another thread.
#include "dialogs/player_profile.h"
#include "fixtures/control_fixture.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "foundation/platform_services.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "net/net_connection.h"
#include "net/net_services.h"
#include "online/online_services.h"
#include "online_test_server.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "platform/temp_folder.h"
#include "scene/texture/texture_file_writer.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/list_box.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <deque>
#include <functional>
#include <mutex>

namespace online_connection_test {

using namespace online_test;

// One socket notice as the sink got it, held until PumpUntil hands it to the client. The upper 16
// bits of second carry an error code, 0 for none.
struct Notice
{
    uint32_t message;
    int32_t first, second;
};

// The results the screens ended with, in order. It is static because ConnectingProc is a plain
// function and cannot reach the fixture; since it outlives a test, SetUp empties it.
std::vector<int32_t>& Ended()
{
    static std::vector<int32_t> results;
    return results;
}

// The procedure that ConnectingProc forwards to. It is returned by reference, so OpenScreen can
// replace it and a test can send a message straight to the screen's own procedure.
DialogProc& ScreenProcedure()
{
    static DialogProc procedure = OnlineShowConnecting;
    return procedure;
}

// Stands between the dialog and the screen's procedure: it notes the result that comes with
// kMsgEnded and passes every message on unchanged, so the screen behaves as it would without it.
int32_t ConnectingProc(CDialog* dialog, uint32_t message, int32_t a, int32_t b)
{
    if (message == kMsgEnded)
        Ended().push_back(b);
    return ScreenProcedure()(dialog, message, a, b);
}

// Plays the part of the main window. The socket layer's notices are only queued by the sink, and
// the client handles them when a test pumps, on the test's own thread. Nothing therefore moves on
// in the client's connections between two pumps, which lets a test check a state before the next
// step.
class OnlineConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadControlLookSet());
        SetTranslateHook(&TranslateFromMapHook);
        TheTranslationMap().Set("translateBNUser_sSendMessage_s", "%s: %s");
        // The settings live in files of the temporary folder, so a test can store a port without
        // touching real settings or another test.
        registry = std::make_unique<plat::Registry>(folder / "user.reg", folder / "machine.reg");
        NetSetSettingsRegistry(registry.get());
        session = std::make_unique<CNetSession>();
        savedFlags = InterfaceFlags;
        SetScreen(7);
        NetSessionFlags = 0;
        OnlineClearSession();
        PlayerProfile = PlayerProfileState{};
        // With a name and a password in the profile the login goes out by itself; a test that
        // empties the password is sent to the login screen, result 11, instead.
        PlayerProfile.onlineUserName = "me";
        PlayerProfile.onlineSecondText = "secret";
        Ended().clear();
        // Set before the sockets start, so that no notice is lost. The sink may be called from
        // another thread, so it does no more than queue under the lock; it captures this, which is
        // why TearDown has to remove it.
        plat::SetSocketNoticeSink([this](uint32_t message, int32_t first, int32_t second) {
            std::lock_guard guard(lock);
            notices.push_back(Notice{message, first, second});
            arrived.notify_one();
        });
        OnlineSocketStartup();
        OpenScreen();
        ASSERT_TRUE(dialog);
    }

    // The connecting screen (or another) as the front end's current screen.
    void OpenScreen(const char* name = "DIALOG8A", DialogProc procedure = OnlineShowConnecting)
    {
        // Must come before Run, because ConnectingProc looks here for the procedure with its first
        // message.
        ScreenProcedure() = procedure;
        dialog = new CDialog;
        // A dialog that cannot be built is released and left null, which the ASSERT_TRUE(dialog)
        // after the call reports.
        if (!dialog->CreateFromTemplate(name, GetInterfaceScheme(kLookDialog))) {
            dialog->Release();
            dialog = nullptr;
            return;
        }
        dialog->Run(ConnectingProc, 0, 0, 0);
        InterfaceData().windows[kWinScreen] = dialog;
    }
    void CloseScreen()
    {
        // The table entry is cleared before the release, so it never points at a dialog that is
        // gone. The call is harmless when no screen is open.
        InterfaceData().windows[kWinScreen] = nullptr;
        if (dialog) {
            dialog->Close();
            dialog->Release();
        }
        dialog = nullptr;
    }

    void TearDown() override
    {
        // Connections go first and the sink next, so that no notice reaches the fixture while the
        // screen, the interface data and the session are taken down.
        OnlineCloseAll();
        plat::SetSocketNoticeSink(nullptr);
        CloseScreen();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        OnlineClearSession();
        PlayerProfile = PlayerProfileState{};
        InterfaceFlags = savedFlags;
        NetSessionFlags = 0;
        session.reset();
        // The registry object is still alive here and is destroyed with the fixture later, so the
        // network code is never left with a dangling pointer.
        NetSetSettingsRegistry(nullptr);
        SetTranslateHook(&DefaultTranslateHook);
    }

    static void SetScreen(uint32_t number)
    {
        // Replaces the screen code and keeps the other flags. Screen 7 gives (0x80 | 7) << 8 =
        // 0x8700, screen 0 gives 0x8000; the number must stay below 0x80 or it would run into the
        // marker bit.
        InterfaceFlags = (InterfaceFlags & ~uint32_t(kIfScreenCodeMask)) | ((0x80 | number) << 8);
    }

    // Hands the notices to the client as the main window would, until done() or the time is up.
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // done() is asked before the clock, so a condition that already holds succeeds without
        // waiting, and one met by the last notice still counts after the time is up.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Notice notice{};
            {
                // Short waits: what the test waits for may change on the server's threads.
                std::unique_lock guard(lock);
                // The predicate also catches notices queued before the wait began and ignores
                // false wake-ups. On a timeout the loop goes back to done() and the clock.
                if (!arrived.wait_for(guard, std::chrono::milliseconds(20), [this] { return !notices.empty(); }))
                    continue;
                // The notice is copied and the lock given up before the client is called: a notice
                // raised from inside that call would otherwise lock the same mutex twice.
                notice = notices.front();
                notices.pop_front();
            }
            // Laid out as in the Winsock WSAAsync messages: the error in the high word, for socket
            // events the event in the low one. 0x274D0010 is a connect event (0x10) with error
            // 0x274D = 10061, connection refused.
            const bool noError = (uint32_t(notice.second) >> 16) == 0;
            // Messages 1 and 2 go to the same function and differ only in its last argument; a
            // number other than 1, 2 or 3 is dropped.
            if (notice.message == 1 || notice.message == 2)
                OnlineConnect(uintptr_t(uint32_t(notice.first)), noError, notice.message == 1);
            else if (notice.message == 3)
                OnlineOnSocketEvent(uintptr_t(uint32_t(notice.first)), uint32_t(notice.second), noError);
        }
        return true;
    }
    // Pumps for a while whatever comes.
    void PumpFor(int ms)
    {
        // The condition never holds, so this runs for the whole time; the false it returns means
        // nothing here.
        PumpUntil([] { return false; }, ms);
    }

    int32_t Resolve(const std::vector<std::string>& addresses, const std::vector<std::string>& names)
    {
        // A list of its own to pass on, so callers can give temporaries. The return value is the
        // number of look-ups started: 2 for one numeric address, which is looked up by address and
        // by name.
        std::vector<std::string> list = addresses;
        return OnlineResolveServers(list, names);
    }

    // True once the first record is in state 5. Looking at the first is enough, as the other
    // records are closed when one logs in. It is static so that it can be given to PumpUntil as it
    // is.
    static bool LoggedIn()
    {
        const auto& list = OnlineConnections();
        return !list.empty() && list.front()->State() == 5;
    }
    // The chat lines received so far (taken from the session).
    std::vector<std::string> Chat()
    {
        std::vector<std::string> lines;
        NetGetChatLines(lines);
        // Added to what earlier calls fetched, so a pump condition can ask again and again and the
        // final check still sees every line.
        chat.insert(chat.end(), lines.begin(), lines.end());
        return chat;
    }
    size_t ChatCount() { return Chat().size(); }
    // The screens the client ended, and the screen open again for the next.
    std::vector<int32_t> TakeEnded()
    {
        std::vector<int32_t> results;
        // The swap leaves the list empty, so each call reports only the screens ended since the
        // last one.
        results.swap(Ended());
        // An ended dialog is closed and is replaced by a new one; if nothing has ended, the open
        // screen stays.
        if (!dialog->IsOpen()) {
            CloseScreen();
            OpenScreen();
        }
        return results;
    }

    // Declared before the registry whose files it holds, and so destroyed after it.
    TempFolder folder;
    std::unique_ptr<plat::Registry> registry;
    std::unique_ptr<CNetSession> session;
    uint32_t savedFlags = 0;
    CDialog* dialog = nullptr;
    // Guards notices only; the dialog and the chat lines belong to the test's thread.
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<Notice> notices;
    std::vector<std::string> chat;
};

// The handshake of a server that takes every login; false when the client went away.
bool LogIn(ServerPeer& peer)
{
    // The client speaks first: its hello, the server's first reply, its login, the server's
    // answer. A failed read at either point means it has closed the connection.
    Bytes hello, login;
    if (!peer.ReadBlock(hello))
        return false;
    peer.SendBlock(FirstReply(0, ""));
    if (!peer.ReadBlock(login))
        return false;
    peer.SendBlock(LoginAccepted());
    return true;
}

// A server that logs everybody in and then waits for the client to close.
void AcceptAll(ServerPeer& peer, int)
{
    // The client closes the slower of its connections even in mid-handshake, so a false from LogIn
    // is an ordinary end here and no failure.
    if (LogIn(peer))
        peer.WaitClosed();
}

TEST_F(OnlineConnectionTest, PortsAreReadAsCLiteralsAndBadOnesDropTheRecord)
{
    TestServer server(AcceptAll);
    ASSERT_TRUE(server.Bound());
    char hex[16], octal[16];
    // The same port in C's other notations: 17171 would be written 0x4313 and 041423.
    std::snprintf(hex, sizeof hex, "0x%x", server.Port());
    std::snprintf(octal, sizeof octal, "0%o", server.Port());
    struct Case
    {
        std::string address;
        bool connects;
    };
    const Case cases[] = {
        {"127.0.0.1:" + std::to_string(server.Port()), true},
        {" 127.0.0.1:" + std::string(hex) + " ", true},
        {"127.0.0.1:" + std::string(octal), true},
        {"127.0.0.1:" + std::to_string(server.Port()) + "a", false}, // characters after the number
        {"127.0.0.1:", false},                                        // port 0 fails like any connect
        {"127.0.0.1:70000", false},
        {"no.such.host.invalid:" + std::to_string(server.Port()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The server counts connections over all the cases, so each case compares with the count
        // at its start.
        const int before = server.Accepted();
        ASSERT_EQ(Resolve({c.address}, {"Loop"}), 2) << "a look-up by address and one by name";
        EXPECT_EQ(OnlineConnections()[0]->flags & kOnlineAddressLookup, kOnlineAddressLookup);
        EXPECT_EQ(OnlineConnections()[1]->flags & kOnlineNameLookup, kOnlineNameLookup);
        if (c.connects) {
            EXPECT_TRUE(PumpUntil(LoggedIn));
            EXPECT_EQ(OnlineConnections().size(), 1u) << "the slower record is closed";
            EXPECT_EQ(TakeEnded(), std::vector<int32_t>{12});
            // At least one, since the losing look-up may be closed before or after the server has
            // accepted it.
            EXPECT_GE(server.Accepted() - before, 1);
        } else {
            // Both look-ups have to fail before the list is empty and the screen ends with 4.
            EXPECT_TRUE(PumpUntil([] { return OnlineConnections().empty(); }));
            EXPECT_EQ(TakeEnded(), std::vector<int32_t>{4}) << "back to the connection types";
        }
        // Each round starts without records from the last one and with the sockets started again.
        OnlineCloseAll();
        OnlineSocketStartup();
    }
    // A name without a port goes to the service's port: a setting, 17171 until one is stored.
    EXPECT_EQ(OnlineServicePort(), kOnlineDefaultPort);
    // Written to the fixture's registry, which SetUp made the settings registry, so the client
    // reads this port at the next look-up.
    plat::RegKey key;
    ASSERT_TRUE(key.Create(plat::Hive::CurrentUser, EditionBaseKey() + "\\Network\\VantrelNet", plat::RegAccess::All,
                           *registry));
    key.SetDword("Port", server.Port());
    const int before = server.Accepted();
    Resolve({"localhost"}, {"Loop"});
    EXPECT_TRUE(PumpUntil(LoggedIn));
    // Exactly one connection, unlike the numeric addresses above, which can bring two.
    EXPECT_EQ(server.Accepted() - before, 1) << "localhost resolves by name only";
}

TEST_F(OnlineConnectionTest, TheHandshakeLeadsToTextLinesWithBlocksAndLinesSplitOverReads)
{
    std::string language, heard;
    LoginFields fields;
    TestServer server([&](ServerPeer& peer, int index) {
        Bytes hello, login;
        if (index > 0) { // the second look-up's connection: it is closed once the first has logged in
            peer.ReadBlock(hello);
            peer.WaitClosed();
            return;
        }
        ASSERT_TRUE(peer.ReadBlock(hello));
        // The language follows 20 bytes of other data and runs to the end of the block, so a
        // shorter hello would make the iterators below invalid.
        ASSERT_GE(hello.size(), 20u);
        language.assign(hello.begin() + 20, hello.end());
        peer.SendBlock(FirstReply(0, "/\"Other\" \"10.0.0.1\""), true);
        ASSERT_TRUE(peer.ReadBlock(login));
        ReadLoginFields(login, fields);
        peer.SendBlock(LoginAccepted("Hello there"), true);
        peer.SendLine("/send bob one", true);
        // Two lines in one send, each with its zero byte (the + 1), so that a single read can
        // bring more than one line and the client has to part them.
        Bytes two;
        for (const char* line : {"/send bob two", "/send bob three"})
            two.insert(two.end(), line, line + std::strlen(line) + 1);
        peer.SendBytes(two);
        ASSERT_TRUE(peer.ReadLine(heard));
        peer.WaitClosed();
    });
    // Set before the look-up, because the language is sent in the hello, the first block of the
    // connection.
    TheTranslationMap().Set("translateLanguageVersion", "English");
    ASSERT_TRUE(server.Bound());
    Resolve({"127.0.0.1:" + std::to_string(server.Port())}, {"Alpha"});
    ASSERT_TRUE(PumpUntil(LoggedIn));
    EXPECT_EQ(language, "English");
    EXPECT_EQ(fields.name, "me");
    EXPECT_EQ(fields.password, "secret");
    EXPECT_EQ(fields.newAccount, 0);
    EXPECT_EQ(OnlineSession().serverName, "Alpha");
    EXPECT_EQ(OnlineSession().textB, "Hello there");
    EXPECT_EQ(OnlineSession().channel, "Lobby");
    EXPECT_EQ(OnlineUserName(), "me");
    EXPECT_TRUE(NetSessionFlags.load() & kNetOnlineScreens);
    EXPECT_EQ(TakeEnded(), std::vector<int32_t>{12});
    EXPECT_TRUE(PumpUntil([&] { return ChatCount() >= 3; }));
    EXPECT_EQ(Chat(), (std::vector<std::string>{"bob: one", "bob: two", "bob: three"}));
    EXPECT_EQ(OnlineSendLine("/join \"Lobby\""), 1);
    // Lets the line go out. The first handler waits for the client to close, so this pump is
    // expected to use up its second and its result is not checked.
    PumpUntil([&] { return server.Finished() == 2; }, 1000);
    OnlineCloseAll();
    // After the close both handlers end; only then is heard no longer in use by the server's
    // thread and can be compared.
    PumpUntil([&] { return server.Finished() == 2; });
    EXPECT_EQ(heard, "/join \"Lobby\"");
    EXPECT_EQ(server.Accepted(), 2);
}

TEST_F(OnlineConnectionTest, TheFastestServerWinsAndTheOthersAreClosed)
{
    // Atomic because the slow server's two connections add to it from their own handlers.
    std::atomic<int> closedAtSlow{0};
    TestServer slow([&](ServerPeer& peer, int) {
        Bytes hello;
        if (!peer.ReadBlock(hello))
            return;
        // Both servers get a hello, but this one answers 400 ms later, by which time the fast one
        // has logged the client in.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        peer.SendBlock(FirstReply(0, ""));
        if (peer.WaitClosed())
            ++closedAtSlow;
    });
    TestServer fast(AcceptAll);
    ASSERT_TRUE(slow.Bound() && fast.Bound());
    Resolve({"127.0.0.1:" + std::to_string(slow.Port()), "127.0.0.1:" + std::to_string(fast.Port())}, {"Slow", "Fast"});
    // The init message is sent again by hand, because the dialog was opened before there were
    // records and the text depends on them.
    OnlineShowConnecting(dialog, kMsgInit, 0, 0);
    CString text;
    dialog->GetItemText(kOnlineConnectingText, text);
    EXPECT_STREQ(text.c_str(), "translateBattleNetSearchingForFastestServer");
    ASSERT_TRUE(PumpUntil(LoggedIn));
    EXPECT_EQ(OnlineSession().serverName, "Fast");
    EXPECT_EQ(OnlineConnections().size(), 1u);
    // Two connections reach the slow server, one by address and one by name, and the client must
    // close both.
    EXPECT_TRUE(PumpUntil([&] { return slow.Finished() == 2; }));
    EXPECT_EQ(closedAtSlow, 2);

    // One server: two records of one name.
    Resolve({"127.0.0.1:1"}, {"Only"});
    OnlineShowConnecting(dialog, kMsgInit, 0, 0);
    dialog->GetItemText(kOnlineConnectingText, text);
    EXPECT_STREQ(text.c_str(), "translateBattleNetConnectingToServer");
}

TEST_F(OnlineConnectionTest, ARefusalKeepsAPlaceholderUntilItsBoxIsClosed)
{
    TestServer server([&](ServerPeer& peer, int index) {
        Bytes hello;
        if (!peer.ReadBlock(hello))
            return;
        // Only the first connection is refused; the other gets no reply at all, so its closing
        // must come from the client.
        if (index == 0)
            peer.SendBlock(FirstReply(3, "translateServerFull"));
        peer.WaitClosed();
    });
    ASSERT_TRUE(server.Bound());
    Resolve({"127.0.0.1:" + std::to_string(server.Port())}, {"Alpha"});
    ASSERT_TRUE(PumpUntil([] {
        const auto& list = OnlineConnections();
        // Socket 0 marks the record that stays behind without a connection. Its presence keeps the
        // screen from ending while the message box is open.
        return list.size() == 1 && list.front()->socket == 0;
    }));
    EXPECT_TRUE(PumpUntil([&] { return server.Finished() == 2; })) << "both connections closed";
    EXPECT_EQ(OnlineRefusalResult(), -1) << "the box is open";
    // The timer message makes the screen look at the box's result. At -1 the record stays; once
    // the result is 1, as set below, the next timer removes it and ends the screen with 4.
    OnlineShowConnecting(dialog, kMsgTimer, 0, 0);
    EXPECT_EQ(OnlineConnections().size(), 1u);
    OnlineRefusalResult() = 1;
    OnlineShowConnecting(dialog, kMsgTimer, 0, 0);
    EXPECT_TRUE(OnlineConnections().empty());
    EXPECT_EQ(TakeEnded(), std::vector<int32_t>{4});
}

TEST_F(OnlineConnectionTest, LoginStatusesLeadToTheirScreensAndTheWaitingRecordTakesTheLogin)
{
    PlayerProfile.onlineSecondText = ""; // the profile keeps no password: the login screen asks
    std::vector<LoginFields> logins; // read once loginCount says they are in
    std::atomic<size_t> loginCount{0};
    TestServer server([&](ServerPeer& peer, int index) {
        Bytes block;
        if (!peer.ReadBlock(block))
            return;
        if (index > 0) {
            peer.WaitClosed();
            return;
        }
        peer.SendBlock(FirstReply(0, ""));
        // The three answers to three logins on one connection: name taken, wrong password,
        // accepted. A refusal does not end the connection, so the handler simply reads the next
        // login.
        for (const Bytes& reply : {LoginRefusal(1, "translateNameTaken", {"me1", "me2"}),
                                   LoginRefusal(2, "translateWrongPassword"), LoginAccepted()}) {
            if (!peer.ReadBlock(block))
                return;
            LoginFields fields;
            ReadLoginFields(block, fields);
            // Stored before the count goes up, so a test that has seen the count can read the
            // entry.
            logins.push_back(fields);
            ++loginCount;
            peer.SendBlock(reply);
        }
        peer.WaitClosed();
    });
    ASSERT_TRUE(server.Bound());
    Resolve({"127.0.0.1:" + std::to_string(server.Port())}, {"Alpha"});
    ASSERT_TRUE(PumpUntil([] {
        const auto& list = OnlineConnections();
        // State 2 is the record that has its first reply and waits for a name and password; the
        // second look-up's record has been closed by then.
        return list.size() == 1 && list.front()->State() == 2;
    }));
    EXPECT_EQ(TakeEnded(), std::vector<int32_t>{11}) << "the login screen";

    OnlineLoginBlock block;
    block.name = "me";
    block.password = "typed";
    // Pairs of the login's number and the screens it ends: a taken name ends none, a wrong
    // password asks for the login again (11), an accepted one goes on (12).
    const std::pair<size_t, std::vector<int32_t>> steps[] = {{1, {}}, {2, {11}}, {3, {12}}};
    for (const auto& [count, screens] : steps) {
        ASSERT_EQ(OnlineSendLoginBlock(block), 1);
        // The server counts a login before it answers, so the count alone is too early; the state
        // leaves 3 when the reply has been handled.
        EXPECT_TRUE(PumpUntil([&] { return loginCount == count && OnlineConnections().front()->State() != 3; }));
        PumpFor(100);
        EXPECT_EQ(TakeEnded(), screens) << "after login " << count;
    }
    EXPECT_TRUE(LoggedIn());
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins[2].password, "typed");
    // The password is kept for this run only.
    EXPECT_STREQ(PlayerProfile.onlineSecondText.c_str(), "");
}

TEST_F(OnlineConnectionTest, AServerBreakingTheBoundsIsCutOff)
{
    struct Case
    {
        const char* what;
        bool loggedIn; // sent in the text state
        Bytes bytes;
    };
    // The length comes lowest byte first: 0, 0, 0, 0x80 is 0x80000000, 2 GB, of which three bytes
    // follow. The last case passes kOnlineMaxLine by 100 characters with no zero byte among them.
    const Case cases[] = {
        {"a 2 GB block", false, {0, 0, 0, 0x80, 1, 2, 3}},
        {"a block under 4 bytes", false, {3, 0, 0, 0}},
        {"a line without its zero byte", true, Bytes(kOnlineMaxLine + 100, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the server, so it outlives the handlers that write to it.
        std::atomic<bool> cutOff{false};
        TestServer server([&](ServerPeer& peer, int index) {
            Bytes hello;
            if (!peer.ReadBlock(hello))
                return;
            if (index == 0) {
                Bytes login;
                if (c.loggedIn) {
                    peer.SendBlock(FirstReply(0, ""));
                    peer.ReadBlock(login);
                    peer.SendBlock(LoginAccepted());
                }
                peer.SendBytes(c.bytes);
                // WaitClosed gives true only when the client closed the connection, and that is
                // what the case is about.
                cutOff = peer.WaitClosed();
                return;
            }
            peer.WaitClosed();
        });
        ASSERT_TRUE(server.Bound());
        Resolve({"127.0.0.1:" + std::to_string(server.Port())}, {"Alpha"});
        EXPECT_TRUE(PumpUntil([&] { return cutOff.load(); }));
        for (const OnlineConnectionRef& record : OnlineConnections())
            EXPECT_LT(record->State(), 3u) << "only the other connection waits for its first reply";
        // The other connection may still wait for its first reply; it is closed, and the screen
        // results dropped, so the next case starts afresh.
        OnlineCloseAll();
        TakeEnded();
        OnlineSocketStartup();
    }
}

TEST_F(OnlineConnectionTest, LinesWaitWhileNoScreenReadsAndLinesFromTheTickThreadGoThroughTheMailbox)
{
    std::vector<std::string> heard;
    std::atomic<bool> lineSent{false};
    TestServer server([&](ServerPeer& peer, int index) {
        if (index > 0) {
            Bytes hello;
            peer.ReadBlock(hello);
            peer.WaitClosed();
            return;
        }
        if (!LogIn(peer))
            return;
        peer.SendLine("/send bob waiting");
        lineSent = true;
        std::string line;
        // Stops at two lines, the number the test sends, or earlier if the client closes.
        while (heard.size() < 2 && peer.ReadLine(line))
            heard.push_back(line);
        peer.WaitClosed();
    });
    ASSERT_TRUE(server.Bound());
    // Set before the connection is made, so the server's line arrives while no screen takes lines.
    SetScreen(0);
    Resolve({"127.0.0.1:" + std::to_string(server.Port())}, {"Alpha"});
    ASSERT_TRUE(PumpUntil(LoggedIn));
    PumpUntil([&] { return lineSent.load(); });
    PumpFor(200);
    EXPECT_TRUE(Chat().empty()) << "no screen reads lines";
    EXPECT_EQ(OnlineConnections().size(), 1u) << "the connection stays";

    SetScreen(7);
    // The thread is joined before the next pump, so the 1 returned here means that the line was
    // queued; it leaves when the test's thread pumps.
    std::thread tick([] { EXPECT_EQ(OnlineSendLine("/playv"), 1); });
    tick.join();
    EXPECT_TRUE(PumpUntil([&] { return ChatCount() > 0; }));
    EXPECT_EQ(Chat(), std::vector<std::string>{"bob: waiting"});
    EXPECT_EQ(OnlineSendLine("/join \"Lobby\""), 1);
    PumpFor(200);
    OnlineCloseAll();
    PumpUntil([&] { return server.Finished() == 2; });
    // In the order they were queued: the line from the other thread is not overtaken by the later
    // one from the test's own thread.
    EXPECT_EQ(heard, (std::vector<std::string>{"/playv", "/join \"Lobby\""}));
}

TEST_F(OnlineConnectionTest, ABannerSentAsDataIsStoredAndOfferedInTheNextLogin)
{
    TempFolder output;
    std::string windows = "Z:" + output.path() + "/";
    // The file system works with Windows paths, so the temporary folder is given as one on drive
    // Z: with backslashes.
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    const std::string savedOutput = CFileSystem::Global().GetOutputFolder();
    CFileSystem::Global().SetOutputFolder(windows);
    plat::Guid guid{};
    guid.data1 = 0xBA22E401;
    DataFileHeader header;
    header.guid = guid;
    header.flags = MakeHeaderFlags(false, false, "", 0, true);
    Bytes banner = EncodeDataFileHeader(header);
    TextureFileImage image;
    image.texels = {0xFF112233};
    const Bytes texture = WriteTextureFileBytes(image);
    // The banner is a whole data file, header first and texture after it; the header's GUID is
    // what it is found by later.
    banner.insert(banner.end(), texture.begin(), texture.end());

    std::vector<LoginFields> logins;
    TestServer server([&](ServerPeer& peer, int index) {
        Bytes block;
        if (!peer.ReadBlock(block))
            return;
        // Each attempt makes two connections, so the even indexes 0 and 2 are the ones that log
        // in, and only the first of them sends the banner.
        if (index % 2 == 0) {
            peer.SendBlock(FirstReply(0, ""));
            if (!peer.ReadBlock(block))
                return;
            LoginFields fields;
            ReadLoginFields(block, fields);
            logins.push_back(fields);
            peer.SendBlock(LoginAccepted("Welcome", "Lobby", index == 0 ? banner : Bytes{}));
        }
        peer.WaitClosed();
    });
    ASSERT_TRUE(server.Bound());
    for (int attempt = 0; attempt < 2; ++attempt) {
        Resolve({"127.0.0.1:" + std::to_string(server.Port())}, {"Alpha"});
        ASSERT_TRUE(PumpUntil(LoggedIn));
        OnlineCloseAll();
        OnlineSocketStartup();
        // Waits for 2 and then 4 ended handlers. If one of the first attempt were still to come,
        // the second attempt's connection would get an odd index and no reply.
        PumpUntil([&] { return server.Finished() == 2 * (attempt + 1); });
    }
    std::string stored;
    EXPECT_TRUE(CFileSystem::Global().LookupGuid(guid, stored));
    EXPECT_TRUE(CFileSystem::MatchPattern(stored, "Banners\\????????.tex")) << stored;
    ASSERT_EQ(logins.size(), 2u);
    // Nothing was stored at the first login; the second offers the banner by the 16 bytes of its
    // GUID.
    EXPECT_TRUE(logins[0].banners.empty());
    ASSERT_EQ(logins[1].banners.size(), 1u);
    uint8_t bytes[16];
    guid.ToBytes(bytes);
    EXPECT_EQ(logins[1].banners[0], Bytes(bytes, bytes + 16));
    // The file system is shared by the whole process, so the entry is taken out and the old output
    // folder put back for later tests.
    CFileSystem::Global().RemoveEntry(stored);
    CFileSystem::Global().SetOutputFolder(savedOutput);
}

TEST_F(OnlineConnectionTest, TheLoginScreenSendsItsBlockAndTheReplyFillsItOrStoresTheAccount)
{
    PlayerProfile.onlineUserName = "";
    PlayerProfile.onlineSecondText = "";
    std::vector<LoginFields> logins; // read once loginCount says they are in
    std::vector<Bytes> blocks;
    std::atomic<size_t> loginCount{0};
    TestServer server([&](ServerPeer& peer, int index) {
        Bytes block;
        if (!peer.ReadBlock(block))
            return;
        if (index == 0) {
            peer.SendBlock(FirstReply(0, ""));
            for (const Bytes& reply : {LoginRefusal(1, "translateNameTaken", {"newbie1", "newbie2"}), LoginAccepted()}) {
                if (!peer.ReadBlock(block))
                    return;
                blocks.push_back(block);
                LoginFields fields;
                ReadLoginFields(block, fields);
                logins.push_back(fields);
                ++loginCount;
                peer.SendBlock(reply);
            }
        }
        peer.WaitClosed();
    });
    ASSERT_TRUE(server.Bound());
    Resolve({"127.0.0.1:" + std::to_string(server.Port())}, {"Alpha"});
    ASSERT_TRUE(PumpUntil([] { return Ended().size() == 1; }));
    ASSERT_EQ(TakeEnded(), std::vector<int32_t>{11});
    // TakeEnded has opened the connecting screen again; it makes room for the login screen, as the
    // front end would do after result 11.
    CloseScreen();
    SetScreen(11);
    OpenScreen("DIALOG8B", OnlineUserInfoScreen);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dynamic_cast<CButton*>(dialog->GetItem(1381))->IsChecked(), 1) << "no stored name: a new account";
    dialog->SetItemText(kOnlineLoginName, "newbie");
    dialog->SetItemText(kOnlineLoginPassword, "pw");
    dialog->SetItemText(1243, "pw");
    dialog->SetItemText(1405, "n@example.org");
    ScreenProcedure()(dialog, kMsgCommand, 12393, 0);
    // Checked before any pumping, so the controls must be disabled by the command itself and not
    // by the reply.
    EXPECT_TRUE(dialog->GetItem(kOnlineLoginName)->GetState() & kControlDisabled) << "disabled while it is sent";
    // The count goes up before the reply is sent, so the test also waits until the reply has
    // enabled the controls again.
    ASSERT_TRUE(PumpUntil([&] { return loginCount == 1 && !(dialog->GetItem(1380)->GetState() & kControlDisabled); }));
    EXPECT_EQ(logins[0].name, "newbie");
    EXPECT_EQ(logins[0].password, "pw");
    EXPECT_EQ(logins[0].newAccount, 1);
    // Empty ICQ, age and gender go as -1, 255 and 255; no banners.
    const Bytes& b = blocks[0];
    // The 6, 2 and 13 are the lengths of the name, the password and the e-mail address typed
    // above, each with 4 bytes before it. That puts the e-mail at 20, icq at 37 and age at 45;
    // other texts would move them.
    const size_t email = 4 + 6 + 4 + 2 + 4;
    const size_t icq = email + 4 + 13;
    ASSERT_GE(b.size(), icq + 4);
    EXPECT_EQ(Bytes(b.begin() + long(icq), b.begin() + long(icq + 4)), Bytes(4, 0xFF));
    const size_t age = icq + 4 + 4;
    ASSERT_GE(b.size(), age + 2 + 4 + 4);
    EXPECT_EQ(b[age], 255);
    EXPECT_EQ(b[age + 1], 255);
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), Bytes(4, 0)) << "banner count 0";
    auto* proposals = dynamic_cast<CListBox*>(dialog->GetItem(kOnlineProposalList));
    ASSERT_TRUE(proposals);
    EXPECT_GE(proposals->GetVisualState(), 0) << "the proposals show";
    EXPECT_EQ(proposals->GetCount(), 2);

    // Takes one of the proposed names and leaves the other fields as typed, on the connection that
    // is still open. Only the accepted name reaches the profile.
    dialog->SetItemText(kOnlineLoginName, "newbie2");
    ScreenProcedure()(dialog, kMsgCommand, 12393, 0);
    ASSERT_TRUE(PumpUntil(LoggedIn));
    EXPECT_EQ(TakeEnded(), std::vector<int32_t>{12});
    EXPECT_STREQ(PlayerProfile.onlineUserName.c_str(), "newbie2");
    EXPECT_STREQ(PlayerProfile.onlineSecondText.c_str(), "pw") << "kept for this run";
    EXPECT_EQ(OnlineUserName(), "newbie2");
}

TEST(OnlineLibraries, TheSocketLibraryLoadsOnlyWithEveryEntryPoint)
{
    EXPECT_EQ(LoadSocketEntryPoints(), 1);
    EXPECT_EQ(LoadSocketEntryPoints(), 1) << "a second load keeps the later library";
    FreeSocketEntryPoints();
    EXPECT_EQ(LoadOleAutEntryPoints(), 1);
    // A library that lacks the last name of the table.
    plat::RegisterLibraryStandIn(plat::LibraryStandIn{
        "ws2_32.dll", nullptr,
        [](const char* name) -> void* { return std::strcmp(name, "WSAAsyncSelect") == 0 ? nullptr : plat::SocketEntryPoint(name); },
        nullptr});
    EXPECT_EQ(LoadSocketEntryPoints(), 0);
    FreeSocketEntryPoints();
    plat::UnregisterLibraryStandIn("ws2_32.dll");
    EXPECT_EQ(LoadSocketEntryPoints("C:\\Windows\\ws2_32.dll"), 0) << "no library of that name";
    plat::ResetLibraryStandIns();
    EXPECT_EQ(LoadSocketEntryPoints("C:\\Windows\\ws2_32.dll"), 1);
    FreeSocketEntryPoints();
}

} // namespace online_connection_test
