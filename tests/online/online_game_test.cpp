// An online game's start from the main screen's timer against real sessions on 127.0.0.1: hosting after the
// server's "plays" line, retrying while the session layer is busy, a host that cannot open ("/nop"), a join
// that finds its session or gives up after 30 s without a word; the announcements and the result lines; and no
// password in any line the run logged.
#include "ai/ai_player.h"
#include "foundation/guid_text.h"
#include "gameview/game_view.h"
#include "net/net_connection.h"
#include "net/net_setup.h"
#include "online_main_fixture.h"
#include "platform/netplay.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"

#include <thread>

namespace online_game_test {

using online_main_fixture::OnlineMainFixture;

// Takes an online game from the main screen's timer message to a hosted, joined or abandoned
// session and checks what the client sends, shows and logs on the way. The progress is a state
// number inside NetSessionFlags: Prepare sets 2 to host or 3 to join, a timer message then acts on
// it, and the state ends as 4, 5 or 0. Prepare also fills the shared NetSessionScreen record,
// which the timer and the announcements read afterwards. Later tests call the announcement and
// result functions directly, and the last one searches the log for the password defined here.
constexpr const char* kGamePassword = "hunter2-game";

class OnlineGameTest : public OnlineMainFixture
{
protected:
    void SetUp() override
    {
        OnlineMainFixture::SetUp();
        // The setting belongs to the session object, so it can only be changed once the base SetUp
        // has run.
        session->settings.runThread = false;
    }
    void TearDown() override
    {
        // The clock goes back first: a test may have installed a lambda that refers to one of its
        // local variables, and that variable is gone by now. Closing the sessions must not read
        // the time through it.
        plat::SetNetClock(nullptr);
        if (session && session->play)
            session->play->Close();
        if (host)
            host->Close();
        // savedMode was read when the fixture object was constructed, before SetUp, so this undoes
        // whatever mode a test has set.
        GetSessionTables().gameMode = savedMode;
        OnlineMainFixture::TearDown();
    }
    std::string Stamp() { return GuidToString(LookUpProgramStamp()); }
    uint32_t State() { return NetSessionFlags.load() & kNetStateBits; }
    // Only the state bits are replaced; the other flags in the word stay as they are.
    void SetState(uint32_t state) { NetSessionFlags = (NetSessionFlags.load() & ~kNetStateBits) | state; }
    // A session of the main screen's own, waiting for the timer: hosting (state 2) or joining (state 3).
    void Prepare(uint32_t state, const std::string& address, uint16_t port, const plat::NetTestHooks& hooks = {})
    {
        session->play = std::make_unique<plat::NetPlay>();
        ASSERT_EQ(session->play->InitializeConnection(address, port), plat::NetResult::Ok);
        session->play->SetTestHooks(hooks);
        session->sessionName = "Duel";
        NetSessionScreenState& screen = NetSessionScreen();
        screen.desc = plat::NetSessionDesc{};
        screen.desc.application = LookUpProgramStamp();
        screen.desc.maxPlayers = 15;
        screen.desc.name = "AAAA";
        screen.gamePassword = kGamePassword;
        // Only a join has a time limit, and it is counted from this stamp. A test that wants its
        // own clock has to install it before it calls Prepare.
        if (state == 3)
            screen.searchStamp = NetFileTimeNow();
        // The state comes last because it is what makes a timer message act; everything that
        // message reads is filled in by then.
        SetState(state);
    }
    // Another machine's open session on a free port of 127.0.0.1.
    uint16_t HostElsewhere(plat::Guid& instance)
    {
        // The session lives in the fixture's member, so it stays open after the return until
        // TearDown closes it or another call replaces it.
        host = std::make_unique<plat::NetPlay>();
        EXPECT_EQ(host->InitializeConnection("", plat::NetPlay::kNetAnyPort), plat::NetResult::Ok);
        plat::NetSessionDesc desc;
        desc.application = LookUpProgramStamp();
        desc.maxPlayers = 15;
        desc.name = "AAAA";
        desc.password = kGamePassword;
        desc.flags = plat::kNetSessionPasswordRequired;
        EXPECT_EQ(host->Open(desc, plat::kNetOpenCreate), plat::NetResult::Ok);
        // Reading the description back after Open gives the instance GUID of the session that was
        // made, which a joiner has to name.
        host->GetSessionDesc(desc);
        instance = desc.instance;
        return host->Port();
    }
    std::vector<std::string> Chat() { return Rows(dialog, kOnlineChatList); }

    std::unique_ptr<plat::NetPlay> host;
    int32_t savedMode = GetSessionTables().gameMode;
};

TEST_F(OnlineGameTest, APlaysLineHostsTheGameAndTheScreenMovesToTheHostSetup)
{
    OpenMainScreen();
    session->connectionPort = plat::NetPlay::kNetAnyPort;
    const std::string game = GuidToString(plat::Guid{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}});
    // In the address 0x0100007F the first octet is in the lowest byte: 7F, 00, 00, 01 is
    // 127.0.0.1. No timer message follows, so the state must be 4 as soon as this call returns.
    OnlineHandleServerLine("/plays \"" + game + "\" \"Duel\" \"" + kGamePassword + "\" \"0x0100007F\" \"" + game + "\"");
    EXPECT_EQ(State(), 4u);
    EXPECT_EQ(ended, std::vector<int32_t>{kOnlineHostScreen});
    EXPECT_EQ(NetSessionScreen().gamePassword, kGamePassword) << "kept for the announcements";
    plat::NetSessionDesc made;
    session->play->GetSessionDesc(made);
    EXPECT_EQ(NetSessionScreen().searchGuid, made.instance) << "the game is the session that was made";
}

TEST_F(OnlineGameTest, AHostKeepsTryingWhileTheSessionLayerIsBusyAndAFailedOneSaysNop)
{
    OpenMainScreen();
    plat::NetTestHooks busy;
    // Three attempts find the session layer busy, so ticks 0 to 2 leave the state at 2 and the
    // fourth timer message opens the session.
    busy.forcedConnecting = 3;
    Prepare(2, "", plat::NetPlay::kNetAnyPort, busy);
    for (int tick = 0; tick < 3; ++tick) {
        Send(kMsgTimer, 0);
        EXPECT_EQ(State(), 2u) << tick;
    }
    Send(kMsgTimer, 0);
    EXPECT_EQ(State(), 4u);
    EXPECT_EQ(ended, std::vector<int32_t>{kOnlineHostScreen});
    EXPECT_FALSE(NetSessionScreen().searchGuid.IsZero()) << "the game is the session that was made";
    session->play->Close();

    // A port that another session holds: the host cannot open.
    plat::Guid instance;
    const uint16_t taken = HostElsewhere(instance);
    // Prepare still succeeds on the occupied port; the failure only shows when the timer message
    // tries to open the session.
    Prepare(2, "", taken);
    // Counted after the setup, so that the one extra row can only come from the timer message.
    const size_t chatBefore = Chat().size();
    EXPECT_EQ(SentBy([&] { Send(kMsgTimer, 0); }), std::vector<std::string>{"/nop"});
    EXPECT_EQ(State(), 0u);
    ASSERT_EQ(Chat().size(), chatBefore + 1);
    EXPECT_EQ(Chat().back(), "Cannot create Duel");
}

TEST_F(OnlineGameTest, AJoinFindsItsSessionOrGivesUpAfterThirtySecondsWithoutAWord)
{
    OpenMainScreen();
    plat::Guid instance;
    const uint16_t port = HostElsewhere(instance);
    Prepare(3, "127.0.0.1", port);
    // Prepare has just reset the description, so the instance to look for is set after it.
    NetSessionScreen().searchGuid = instance;
    NetSessionScreen().desc.instance = instance;
    // The other session's answer arrives over a socket at no fixed moment, so timer messages are
    // repeated until the state leaves 3.
    EXPECT_TRUE(PumpUntil([&] {
        Send(kMsgTimer, 0);
        return State() != 3;
    }));
    EXPECT_EQ(State(), 5u);
    EXPECT_EQ(ended, std::vector<int32_t>{kOnlineClientScreen});
    session->play->Close();

    // A session that never shows: still waiting at 29 s, given up after 30, nothing said or sent.
    uint64_t now = 1000000;
    plat::SetNetClock([&now] { return now; });
    plat::Guid unknown = instance;
    // One flipped bit gives a GUID that differs from the running session's. The host is still
    // there on the same port, so the search must end by time and not by taking whichever session
    // answers.
    unknown.data1 ^= 1;
    Prepare(3, "127.0.0.1", port);
    NetSessionScreen().searchGuid = unknown;
    const size_t chatBefore = Chat().size();
    const std::vector<std::string> sent = SentBy([&] {
        // At exactly 30000 ms the search still goes on; 30001 is the first value tried that ends
        // it.
        for (const uint64_t at : {1000ull, 29000ull, 30000ull}) {
            now = 1000000 + at;
            Send(kMsgTimer, 0);
            EXPECT_EQ(State(), 3u) << at;
        }
        now = 1000000 + 30001;
        Send(kMsgTimer, 0);
    });
    EXPECT_EQ(State(), 0u);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Chat().size(), chatBefore);
    EXPECT_EQ(ended, std::vector<int32_t>{kOnlineClientScreen}) << "no screen change";
}

TEST_F(OnlineGameTest, TheAnnouncementsAndTheResultGoToTheServiceFromAnyThread)
{
    OpenMainScreen();
    session->sessionName = "Duel \"1\"";
    NetSessionScreen().gamePassword = kGamePassword;
    NetSessionScreen().searchGuid = plat::Guid{9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
    const std::string guid = "\"" + GuidToString(NetSessionScreen().searchGuid) + "\"";
    const std::string stamp = "\"" + Stamp() + "\"";
    // A quote inside a name would end the quoted field early, so it travels as %22, its character
    // code in hex: Duel "1" becomes Duel %221%22.
    const std::string name = "\"Duel %221%22\"";

    // This line ends with the GUID and carries no password, unlike the result lines below.
    EXPECT_EQ(SentBy([] { EXPECT_EQ(OnlineAnnounceGame(0), 1); }),
              std::vector<std::string>{"/plays " + stamp + " " + name + " " + guid});
    // A return of 1 does not mean that something was sent: here the call succeeds with no line at
    // all.
    EXPECT_EQ(SentBy([] { EXPECT_EQ(OnlineAnnounceGame(1), 1); }), std::vector<std::string>{})
        << "no game view: the running announcement is skipped";
    NetSessionFlags = 0x800000;
    EXPECT_EQ(OnlineAnnounceGame(0), 0) << "a lobby's notification object cannot be had";
    NetSessionFlags = 0;
    EXPECT_EQ(OnlineAnnounceGame(0), 1) << "nothing to announce";

    struct Case
    {
        int32_t mode;
        uint32_t flags;
        int32_t result;
        std::vector<std::string> sent;
    };
    const std::string rest = " " + stamp + " " + name + " \"" + kGamePassword + "\" " + guid;
    // Result 1 sends /playv, 0 sends /playd, and -1 sends neither but still goes back to the
    // channel. The last three rows each change one thing of the first row, the mode, the online
    // flag or the 0x8 bit, and then nothing is sent.
    const Case cases[] = {
        {2, kNetOnlineGame | 0xC, 1, {"/playv" + rest, "/join \"Lobby\""}},
        {2, kNetOnlineGame | 0xD, 0, {"/playd" + rest, "/join \"Lobby\""}},
        {2, kNetOnlineGame | 0xC, -1, {"/join \"Lobby\""}},
        {1, kNetOnlineGame | 0xC, 1, {}},
        {2, 0xC, 1, {}},
        {2, kNetOnlineGame | 0x4, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        GetSessionTables().gameMode = c.mode;
        NetSessionFlags = c.flags;
        // The Victory and Defeat natives report from the tick thread.
        EXPECT_EQ(SentBy([&] {
                      std::thread tick([&] { OnlineSendGameResult(c.result); });
                      // Joining inside the callback makes sure the result call has finished before
                      // SentBy stops collecting.
                      tick.join();
                  }),
                  c.sent);
    }
}

TEST_F(OnlineGameTest, TheHostAnnouncesTheRunningGameOnceAfterTheAnnounceDelay)
{
    OpenMainScreen();
    session->sessionName = "Duel";
    NetSessionScreen().gamePassword = kGamePassword;
    NetSessionScreen().searchGuid = plat::Guid{7, 7, 7, {7, 7, 7, 7, 7, 7, 7, 7}};
    // The local side's result is still to be reported: the running announcement is due.
    auto* view = new CGameView;
    auto* side = new CWorldPlayer;
    side->controller->controls |= CAIPlayer::kSendOnlineResult;
    view->currentPlayer = side;
    GetSessionTables().gameView = view;
    NetSessionFlags = kNetOnlineGame | kNetGameOpen | kNetGameRunning;
    // The division rounds down, so this many turns never cover more than the delay: 100 ticks at 3
    // a turn would give 33 turns, or 99 ticks.
    const int32_t turns = session->settings.onlineAnnounceDelay / session->settings.ticksPerTurn;
    std::vector<std::string> sent = SentBy([&] {
        for (int32_t turn = 0; turn < turns; ++turn)
            NetHostRunTurn();
    });
    EXPECT_TRUE(sent.empty()) << "not before " << session->settings.onlineAnnounceDelay << " ticks";
    // Thirty more turns leave room for the announcement to come due and for a wrong second one to
    // show up.
    sent = SentBy([] {
        for (int32_t turn = 0; turn < 30; ++turn)
            NetHostRunTurn();
    });
    EXPECT_EQ(sent, std::vector<std::string>{"/playi \"" + Stamp() + "\" \"Duel\" \"" + kGamePassword + "\" \"" +
                                             GuidToString(NetSessionScreen().searchGuid) + "\""})
        << "once";
    // The global pointer is cleared before the view is deleted, so nothing can reach it
    // afterwards. The view also lets go of the side, which is deleted separately.
    GetSessionTables().gameView = nullptr;
    view->currentPlayer = nullptr;
    delete view;
    delete side;
}

TEST_F(OnlineGameTest, NoLoggedLineHoldsAPassword)
{
    OpenMainScreen();
    session->connectionPort = plat::NetPlay::kNetAnyPort;
    const std::string game = GuidToString(plat::Guid{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}});
    OnlineHandleServerLine("/plays \"" + game + "\" \"Duel\" \"" + kGamePassword + "\" \"0x0100007F\" \"" + game + "\"");
    // A password can also come from the player's own typing, so a command holding it is entered in
    // the chat line as well.
    dialog->SetItemText(kOnlineChatLine, (std::string("/playi x y ") + kGamePassword).c_str());
    Send(kMsgEditEnter, kOnlineChatLine, 1);
    GetSessionTables().gameMode = 2;
    NetSessionFlags = kNetOnlineGame | 0xC;
    SentBy([] { OnlineSendGameResult(1); });
    SetState(3);
    // With a search start of 1 and a clock at 2 to the power of 40, the 30 s are long over, and a
    // single timer message reaches the end of the search.
    NetSessionScreen().searchStamp = 1;
    plat::SetNetClock([] { return uint64_t(1) << 40; });
    Send(kMsgTimer, 0);

    // Without this check an empty log would pass, because the loop below would have nothing to
    // look at.
    ASSERT_FALSE(Logged().empty()) << "the run logged its lines";
    for (const std::string& line : Logged()) {
        EXPECT_EQ(line.find(kGamePassword), std::string::npos) << line;
        EXPECT_EQ(line.find(online_main_fixture::kAccountPassword), std::string::npos) << line;
    }
}

} // namespace online_game_test
