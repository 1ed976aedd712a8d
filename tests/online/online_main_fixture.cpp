/*
 * Runs a client through a real login against a server in the same process, with the test deciding
 * when the client handles its socket work. The socket sink puts notices into a queue, and
 * PumpUntil takes them off and passes them to the client on the calling thread, while the server's
 * handler fills `heard` and sets `client`. The queue, `heard` and `client` share one lock. SetUp
 * prepares globals and the server, OpenMainScreen logs in, and OpenSetupScreen may follow.
 * TearDown puts the globals back for the next test.
 */
#include "online_main_fixture.h"

#include "dialogs/player_profile.h"
#include "fixtures/control_fixture.h"
#include "foundation/platform_services.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "net/net_connection.h"
#include "net/net_setup.h"
#include "platform/log.h"
#include "platform/socket.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace online_main_fixture {

using namespace online_test;

namespace {

// Gives the free function MainFixtureProc a way to the running fixture. It is null outside SetUp
// and TearDown, which is why the procedure tests it before recording a code.
OnlineMainFixture*& Current()
{
    static OnlineMainFixture* fixture = nullptr;
    return fixture;
}

// A function-local static is constructed on first use, even when two threads log their first line
// together.
std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}

void CollectLog(const char* line)
{
    // A std::string must not be built from a null pointer, so a null line is recorded as an empty
    // one.
    std::lock_guard guard(LogLock());
    OnlineMainFixtureLogged().push_back(line ? line : "");
}

// The front end's part: a command code that names a screen ends the screen unless the procedure handled it.
int32_t MainFixtureProc(CDialog* window, uint32_t message, int32_t a, int32_t b)
{
    const int32_t result = OnlineMainScreen(window, message, a, b);
    // A result of 0 means the screen consumed the command. Otherwise a code from 0 to 511 is
    // recorded in `ended`, and the dialog itself stays open, so a test can go on after it.
    if (message == kMsgCommand && result != 0 && a >= 0 && a <= 511 && Current())
        Current()->ended.push_back(a);
    return result;
}

void SetScreenNumber(uint32_t number)
{
    // Replaces just the screen code and keeps the other flags. Number 12 becomes 0x80 | 12 = 0x8C,
    // stored as 0x8C00. The number is not masked, so it must fit into the field.
    InterfaceFlags = (InterfaceFlags & ~uint32_t(kIfScreenCodeMask)) | ((0x80 | number) << 8);
}

} // namespace

std::vector<std::string>& OnlineMainFixtureLogged()
{
    static std::vector<std::string> lines;
    return lines;
}

std::vector<std::string>& OnlineMainFixture::Logged()
{
    return OnlineMainFixtureLogged();
}

void OnlineMainFixture::SetUp()
{
    Current() = this;
    plat::SetLogSink(CollectLog);
    ASSERT_TRUE(LoadControlLookSet());
    SetTranslateHook(&TranslateFromMapHook);
    // Fixed texts make the expected strings independent of a language file. "%s - %s" yields "Test
    // - Lobby" in the status line, and the semicolons separate the rows of a list.
    for (const auto& [key, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"translateBNDemoUser_s", "%s (demo)"},
             {"translateUsers_Channels_Games", "Users;Channels;Games"},
             {"translateBNServer_sChannel_s2", "%s - %s"},
             {"translateBNError_CannotCreateGame_s", "Cannot create %s"},
             {"translateM_F", "M;F"},
             {"translateBNStatisticAllWeekMonthPrevWeekPrevMonth", "All;Week;Month;Last week;Last month"},
             {"translateBNNoStatistic", "none"},
             {"translateBNStatisticTitleAll", "All time"},
             {"translateBNStatisticTitleWeek", "This week"}})
        TheTranslationMap().Set(key, text);
    // The registry lives in two files in the temporary folder, so each test starts without
    // settings from an earlier one.
    registry = std::make_unique<plat::Registry>(folder / "user.reg", folder / "machine.reg");
    NetSetSettingsRegistry(registry.get());
    session = std::make_unique<CNetSession>();
    // Saved before SetScreenNumber changes the flags; TearDown writes them back.
    savedFlags = InterfaceFlags;
    NetSessionFlags = 0;
    OnlineClearSession();
    PlayerProfile = PlayerProfileState{};
    PlayerProfile.onlineUserName = "me";
    PlayerProfile.onlineSecondText = kAccountPassword;
    // Installed before the sockets start, so no notice is missed. It just queues, because the
    // client's handling has to run inside PumpUntil.
    plat::SetSocketNoticeSink([this](uint32_t message, int32_t first, int32_t second) {
        std::lock_guard guard(lock);
        notices.push_back(Notice{message, first, second});
        arrived.notify_one();
    });
    OnlineSocketStartup();
    // A child process logs in to its parent's server under its own name. It has no server object,
    // so `client` stays null, `heard` stays empty, and ServerSends returns false.
    if (const char* parent = std::getenv("VANTREL_ONLINE_SERVER_PORT")) {
        serverPort = uint16_t(std::atoi(parent));
        PlayerProfile.onlineUserName = std::getenv("VANTREL_ONLINE_USER");
        return;
    }
    server = std::make_unique<TestServer>([this](ServerPeer& peer, int index) {
        Bytes hello, login;
        if (!peer.ReadBlock(hello))
            return;
        if (index > 0) { // the second look-up's connection is closed once the first has logged in
            peer.WaitClosed();
            return;
        }
        // The exchange is strictly ordered: the client's hello, this reply, the client's login,
        // then the acceptance. "Welcome" and "Lobby" are the texts the tests later look for in the
        // chat list and the status line.
        peer.SendBlock(FirstReply(0, ""));
        if (!peer.ReadBlock(login))
            return;
        peer.SendBlock(LoginAccepted("Welcome", "Lobby"));
        {
            std::lock_guard guard(lock);
            client = &peer;
        }
        while (!stopping) {
            std::string line;
            if (peer.ReadLine(line)) {
                std::lock_guard guard(lock);
                heard.push_back(line);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        // Cleared under the lock before the handler returns, so ServerSends cannot pick up a peer
        // whose handler has ended.
        std::lock_guard guard(lock);
        client = nullptr;
    });
    ASSERT_TRUE(server->Bound());
    serverPort = server->Port();
}

void OnlineMainFixture::TearDown()
{
    // Must precede server.reset(): the handler stays in its read loop until this is set.
    stopping = true;
    if (dialog) {
        // The window slot is emptied before the release, so the interface data never points to a
        // destroyed dialog. `dialog` is still null when a test opened no screen or SetUp failed.
        InterfaceData().windows[kWinScreen] = nullptr;
        dialog->Close();
        dialog->Release();
        dialog = nullptr;
    }
    OnlineSetMainScreen(nullptr);
    OnlineCloseAll();
    server.reset();
    // The sink captures `this`, so it has to go before the fixture is destroyed.
    plat::SetSocketNoticeSink(nullptr);
    RemoveAllTopLevelWindows();
    ClearFocusWindow();
    ReleaseInterfaceData();
    OnlineClearSession();
    PlayerProfile = PlayerProfileState{};
    InterfaceFlags = savedFlags;
    NetSessionFlags = 0;
    session.reset();
    NetSetSettingsRegistry(nullptr);
    SetTranslateHook(&DefaultTranslateHook);
    plat::SetLogSink(nullptr);
    Current() = nullptr;
}

void OnlineMainFixture::OpenMainScreen()
{
    // The connecting screen waits for the login; the reply ends it with 12.
    auto* connecting = new CDialog;
    ASSERT_TRUE(connecting->CreateFromTemplate("DIALOG8A", GetInterfaceScheme(kLookDialog)));
    SetScreenNumber(10);
    connecting->Run(OnlineShowConnecting, 0, 0, 0);
    InterfaceData().windows[kWinScreen] = connecting;
    std::vector<std::string> addresses{"127.0.0.1:" + std::to_string(serverPort)};
    OnlineResolveServers(addresses, {"Test"});
    // Waits until a single connection is left and it has reached state 5. The size is tested
    // first, as front() on an empty list is undefined.
    const bool loggedIn = PumpUntil([] {
        const auto& list = OnlineConnections();
        return list.size() == 1 && list.front()->State() == 5;
    });
    // The connecting dialog is removed before the login is asserted, because a failed assertion
    // returns at once and would leave it open.
    InterfaceData().windows[kWinScreen] = nullptr;
    connecting->Close();
    connecting->Release();
    ASSERT_TRUE(loggedIn);

    SetScreenNumber(12);
    dialog = new CDialog;
    ASSERT_TRUE(dialog->Create(kDialogStylePixels | kDialogStyleVisible, UiRect{0, 0, 640, 480},
                               GetInterfaceScheme(kLookStatic)));
    InterfaceData().windows[kWinScreen] = dialog;
    dialog->Run(MainFixtureProc, 0, 0, 0);
    // The tests recognise a dialog on top by the focus being elsewhere, so the screen must hold it
    // from the start.
    SetFocusWindow(dialog, 0);
}

void OnlineMainFixture::OpenSetupScreen(int32_t number)
{
    ASSERT_NE(dialog, nullptr);
    InterfaceData().windows[kWinScreen] = nullptr;
    dialog->EndDialog(number);
    dialog->Close();
    dialog->Release();
    dialog = nullptr;
    SetScreenNumber(uint32_t(number));
    auto* setup = new CDialog;
    ASSERT_TRUE(setup->CreateFromTemplate(number == kOnlineHostScreen ? "DIALOG86" : "DIALOG87",
                                          GetInterfaceScheme(kLookDialog)));
    // Assigned after the template has loaded. If that fails, `dialog` stays null and TearDown does
    // not touch the old, released screen.
    dialog = setup;
    InterfaceData().windows[kWinScreen] = setup;
    ASSERT_EQ(setup->Run(NetGameScreenProc, 0, 0, 0), 1);
    // A sliding dialog is told that its slide is over, so the test need not wait for the
    // animation.
    if (setup->GetDialogState() & kDialogSlides)
        setup->SendMessage(kMsgSlideDone, 0, 0);
    SetFocusWindow(setup, 0);
}

int32_t OnlineMainFixture::Send(uint32_t message, int32_t a, int32_t b)
{
    return dialog->SendMessage(message, a, b);
}

bool OnlineMainFixture::PumpUntil(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // done() is called without the lock, since the conditions passed in may take it themselves and
    // std::mutex is not recursive.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Notice notice{};
        {
            std::unique_lock guard(lock);
            // New lines in `heard` do not signal `arrived`, so the wait ends after 10 ms at the
            // latest and done() is asked again.
            if (!arrived.wait_for(guard, std::chrono::milliseconds(10), [this] { return !notices.empty(); }))
                continue;
            notice = notices.front();
            notices.pop_front();
        }
        // The upper half of `second` holds the error: 0x00000010 means none, 0x00010010 means
        // error 1.
        const bool noError = (uint32_t(notice.second) >> 16) == 0;
        if (notice.message == 1 || notice.message == 2)
            OnlineConnect(uintptr_t(uint32_t(notice.first)), noError, notice.message == 1);
        else if (notice.message == 3)
            OnlineOnSocketEvent(uintptr_t(uint32_t(notice.first)), uint32_t(notice.second), noError);
    }
    return true;
}

bool OnlineMainFixture::ServerSends(const std::vector<std::string>& lines)
{
    // Each line ends with a zero byte, so "ab" and "c" become five bytes in a single buffer.
    Bytes bytes;
    for (const std::string& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back(0);
    }
    // The peer's thread only reads meanwhile, and it ends only once the test's TearDown says so: the test's
    // thread may send on it.
    // The server's thread records the peer just after sending the login's acceptance, so a client that has seen
    // the acceptance may still find it unrecorded for a moment on a busy machine.
    online_test::ServerPeer* peer = nullptr;
    for (int waited = 0; !peer && waited < 5000; ++waited) {
        {
            std::lock_guard guard(lock);
            peer = client;
        }
        if (!peer)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!peer)
        return false;
    peer->SendBytes(bytes);
    return true;
}

// Returns a copy made under the lock. After a timeout it holds fewer than `count` lines, so
// callers should check the size.
std::vector<std::string> OnlineMainFixture::Heard(size_t count)
{
    PumpUntil([&] {
        std::lock_guard guard(lock);
        return heard.size() >= count;
    });
    std::lock_guard guard(lock);
    return heard;
}

std::vector<std::string> OnlineMainFixture::SentBy(const std::function<void()>& action)
{
    static int markers = 0;
    const std::string marker = "/marker " + std::to_string(++markers);
    const size_t before = Heard(0).size();
    action();
    // The marker follows the action's lines on the same connection, so once it arrives they have
    // arrived too. This proves even that nothing was sent. With 3 lines heard before and "/ladder"
    // sent, index 3 is returned and the marker at index 4 is left out.
    OnlineSendLine(marker);
    std::vector<std::string> lines;
    PumpUntil([&] {
        std::lock_guard guard(lock);
        return !heard.empty() && heard.back() == marker;
    });
    std::lock_guard guard(lock);
    for (size_t i = before; i < heard.size() && heard[i] != marker; ++i)
        lines.push_back(heard[i]);
    return lines;
}

// A null window, a missing item and an item that is not a list box give the same empty result as
// an empty list.
std::vector<std::string> OnlineMainFixture::Rows(CDialog* where, int32_t id)
{
    std::vector<std::string> rows;
    if (auto* list = where ? dynamic_cast<CListBox*>(where->GetItem(id)) : nullptr)
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetItemText(i, text);
            rows.push_back(text.c_str());
        }
    return rows;
}

std::string OnlineMainFixture::Text(CDialog* where, int32_t id)
{
    CString text;
    if (where)
        where->GetItemText(id, text);
    return text.c_str();
}

} // namespace online_main_fixture
