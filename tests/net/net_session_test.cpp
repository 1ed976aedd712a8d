// The network session object, its thread and its chat and data operations, with peers of the session layer in
// the same process over 127.0.0.1.
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "foundation/translation.h"
#include "net/net_services.h"
#include "fixtures/control_fixture.h"
#include "net/netplay_fixture.h"
#include "scene/graph_settings.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"

#include <algorithm>
#include <mutex>

using namespace nettest;
using plat::NetResult;

namespace {

// Runs a hosting session in the fixture, lets peer nodes join it and checks what becomes of the
// events, the player table and the session flags. Open starts the session and then installs
// recording handlers, which note what arrives in one shared Record; system messages also go on to
// the host's usual handler, while player messages end at the recorder. Events are noted on the
// network thread and read on the test's thread, so the list is kept under a mutex and the tests
// wait for a condition instead of looking once.
struct Record
{
    std::mutex lock;
    std::vector<std::string> events;
    uint64_t thread = 0;
    bool endOnChat = false;
    int ended = 0;
};

// One record serves the whole run, so what a test leaves in it stays until the next SetUp clears
// it.
Record& Log()
{
    static Record record;
    return record;
}

void Note(const std::string& event)
{
    std::lock_guard<std::mutex> guard(Log().lock);
    Log().events.push_back(event);
    // Overwritten by each event, so it names the thread of the latest one.
    Log().thread = plat::CurrentThreadId();
}

// Returns a copy made under the lock, so a caller can compare it while the network thread goes on
// adding events.
std::vector<std::string> Events()
{
    std::lock_guard<std::mutex> guard(Log().lock);
    return Log().events;
}

int32_t RecordSystem(const uint8_t* message, uint32_t size)
{
    plat::NetSystemMessage m;
    // A message that can't be decoded is neither noted nor passed on to the host's handler.
    if (!plat::DecodeSystemMessage(message, size, m))
        return 0;
    const char* names[] = {"create", "data", "chat", "destroy"};
    const uint32_t types[] = {plat::kNetSysCreatePlayer, plat::kNetSysSetPlayerData, plat::kNetSysChat,
                              plat::kNetSysDestroyPlayer};
    // The two arrays run in parallel. A chat "hi" from player 2 is noted as "chat 2 hi", an
    // arrival just as "create 2"; a type not listed leaves no note but still goes on to the host's
    // handler.
    for (int i = 0; i < 4; ++i)
        if (m.type == types[i])
            Note(std::string(names[i]) + " " + std::to_string(m.player) + (m.type == plat::kNetSysChat ? " " + m.text : ""));
    if (m.type == plat::kNetSysChat && Log().endOnChat) {
        // Ending the session from its own thread must come back.
        Log().ended = NetEndSession(0);
    }
    return NetHostHandlers().onSystemMessage(message, size);
}

int32_t RecordPlayer(const uint8_t* body, uint32_t size, plat::NetId sender)
{
    // The body comes with a size and needs no closing zero, so the string is built from both.
    Note("message " + std::to_string(sender) + " " + std::string(reinterpret_cast<const char*>(body), size));
    return 1;
}

class NetSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            // Held for the reset alone: Open starts the thread whose handlers take this same lock
            // in Note.
            std::lock_guard<std::mutex> guard(Log().lock);
            Log().events.clear();
            Log().endOnChat = false;
            Log().ended = 0;
        }
        session = std::make_unique<CNetSession>();
        session->settings.closeLingerMs = 0;
        NetSessionFlags = 0;
        Open();
    }
    void TearDown() override
    {
        session.reset();
        NetSessionFlags = 0;
    }

    void Open()
    {
        NetSetConnection("127.0.0.1", plat::NetPlay::kNetAnyPort);
        ASSERT_EQ(session->play->Open(Desc(), plat::kNetOpenCreate), NetResult::Ok);
        ASSERT_EQ(NetStartSession(1), 1);
        // A copy of the host's handlers with two entries replaced, so the others keep working as
        // usual. What arrives before the installation is not recorded, which is why peers join
        // only after Open.
        NetRoleHandlers recording = NetHostHandlers();
        recording.onSystemMessage = RecordSystem;
        recording.onPlayerMessage = RecordPlayer;
        NetInstallRoleHandlers(recording);
    }

    void JoinPeer(Node& peer, const std::string& name)
    {
        ASSERT_EQ(Join(peer, session->play->Port(), "", name), NetResult::Ok);
        // Join succeeding tells only the peer's side. The host enters the player on its network
        // thread, so the table is polled, with the semaphore held for the search and released
        // again before the next look.
        ASSERT_TRUE(WaitUntil([&] {
            session->sessionSemaphore.Wait();
            const bool known = NetFindPlayer(peer.id) >= 0;
            session->sessionSemaphore.Release();
            return known;
        }));
    }

    std::unique_ptr<CNetSession> session;
};

TEST_F(NetSessionTest, StartingMakesTheServerPlayerAndTheThread)
{
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, kNetGameOpen);
    EXPECT_EQ(session->ownId, plat::kNetServerPlayer);
    EXPECT_EQ(session->hostId, plat::kNetServerPlayer);
    ASSERT_EQ(session->players.size(), 1u);
    EXPECT_EQ(session->players[0].id, session->ownId);
    EXPECT_EQ(NetSessionFlags.load() & kNetLobbyConnection, 0u) << "nothing here was started by a lobby";
}

TEST_F(NetSessionTest, TheThreadHandsEveryArrivalToTheRoleHandlers)
{
    Node peer;
    JoinPeer(peer, "Ann");
    const uint8_t data[2] = {1, 2};
    ASSERT_EQ(peer.play.SetPlayerData(peer.id, data, 2, plat::kNetSetGuaranteed), NetResult::Ok);
    ASSERT_EQ(peer.play.SendChatMessage(peer.id, 0, "hi"), NetResult::Ok);
    // The first four bytes are the length word, low byte first, and it counts itself: 4 + 4 for
    // "body" makes 8. The recorder gets the body alone. Sending 3 bytes cuts the word short, and
    // "LLLL" read as a length is nowhere near the 8 bytes sent.
    const char message[] = "\x08\0\0\0body";
    const char lying[] = "LLLLbody";
    ASSERT_EQ(peer.play.SendEx(peer.id, 1, plat::kNetSendGuaranteed, message, 8, 0, 0, nullptr), NetResult::Ok);
    ASSERT_EQ(peer.play.SendEx(peer.id, 1, plat::kNetSendGuaranteed, message, 3, 0, 0, nullptr), NetResult::Ok);
    ASSERT_EQ(peer.play.SendEx(peer.id, 1, plat::kNetSendGuaranteed, lying, 8, 0, 0, nullptr), NetResult::Ok);
    ASSERT_EQ(peer.play.DestroyPlayer(peer.id), NetResult::Ok);
    // Seven things arrive and five are noted. The departure is sent last, so once it is noted both
    // bad messages have been dealt with and the drop count below is final.
    ASSERT_TRUE(WaitUntil([] { return Events().size() >= 5; }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"create 2", "data 2", "chat 2 hi", "message 2 body", "destroy 2"}));
    EXPECT_NE(Log().thread, plat::CurrentThreadId());
    EXPECT_EQ(session->droppedMessages, 2u) << "a message too short to hold its length word, and one whose length "
                                               "word lies";
    // The event is noted before the host's handler removes the player, on the network thread.
    EXPECT_TRUE(WaitUntil([&] {
        session->sessionSemaphore.Wait();
        const bool gone = NetFindPlayer(peer.id) < 0;
        session->sessionSemaphore.Release();
        return gone;
    }));
}

TEST_F(NetSessionTest, EndingOnTheNetworkThreadReturnsAndANewSessionStarts)
{
    Node peer;
    JoinPeer(peer, "Ann");
    Log().endOnChat = true;
    ASSERT_EQ(peer.play.SendChatMessage(peer.id, 0, "bye"), NetResult::Ok);
    ASSERT_TRUE(WaitUntil([] { return Log().ended == 1; }));
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, 0u);
    EXPECT_EQ(session->play, nullptr);

    Log().endOnChat = false;
    // Ending left play null and Open calls through it, so the objects have to be made anew first.
    ASSERT_TRUE(NetCreateObjects());
    Open();
    // A thread can't wait for its own end, so one that ends its session is kept here until a later
    // start waits for it.
    EXPECT_EQ(session->retiredThread, nullptr) << "the old thread was waited for before the new one started";
    Node again;
    JoinPeer(again, "Bob");
}

TEST_F(NetSessionTest, ASecondStartEndsTheOldThreadFirst)
{
    Node peer;
    JoinPeer(peer, "Ann");
    // Kept for comparing addresses only; after the second start the old objects may be gone, so
    // these must not be followed.
    plat::Event* oldStop = session->stopEvent.get();
    plat::Thread* oldThread = session->thread.get();
    // The old local player leaves with its thread; the new one takes its place.
    ASSERT_EQ(NetStartSession(1), 1);
    EXPECT_NE(oldStop, session->stopEvent.get());
    EXPECT_NE(oldThread, session->thread.get());
    EXPECT_EQ(session->retiredThread, nullptr);
    // The old server player leaves before the new one arrives, so once the arrival is seen the
    // departure read below is in the list too.
    ASSERT_TRUE(WaitUntil([&] { return !peer.System(plat::kNetSysCreatePlayer).empty(); }));
    EXPECT_EQ(peer.System(plat::kNetSysDestroyPlayer)[0].player, plat::kNetServerPlayer);
    EXPECT_EQ(NetEndSession(1), 1);
    EXPECT_EQ(NetEndSession(1), 1) << "ending again does no harm";
}

// Ending a running game shows the closing dialog over the game's frozen last picture; afterwards the dialog is
// gone and the picture moves again, the cursor back.
TEST_F(NetSessionTest, EndingARunningGameLeavesNeitherTheDialogNorAFrozenPicture)
{
    ASSERT_TRUE(LoadControlLookSet());
    // Opens the same template once beforehand. If it could not open, the check for a leftover
    // dialog would pass without a dialog ever having been shown.
    auto* probe = new CDialog(TemplateName{169}, nullptr);
    const bool opens = probe->IsOpen() != 0;
    probe->Release();
    ASSERT_TRUE(opens) << "the closing dialog needs the look set";
    // No game runs here; the flag alone makes the ending take the way of a running game.
    NetSessionFlags.fetch_or(kNetGameRunning);
    EXPECT_EQ(NetEndSession(1), 1);
    EXPECT_EQ(GraphSettings.freeze, 0);
    EXPECT_EQ(GraphSettings.mousePointer, 1);
    EXPECT_TRUE(std::none_of(TopLevelWindows().begin(), TopLevelWindows().end(),
                             [](CWindow* w) { return dynamic_cast<CDialog*>(w) != nullptr; }));
    // This fixture's TearDown resets only the session and its flags, so the windows and the look
    // set are released here.
    RemoveAllTopLevelWindows();
    ReleaseInterfaceData();
}

TEST_F(NetSessionTest, ChatGoesOutAndPeerChatIsShownNeverRun)
{
    // Static, because the registered command outlives this test body and still refers to the
    // counter.
    static int ran = 0;
    static const bool registered =
        CConsoleEntry::InitCommand("NetTest.Ran", [] { ++ran; }).Register();
    ASSERT_TRUE(registered || TheConsole().FindEntry("NetTest.Ran") >= 0);
    Node a, b;
    JoinPeer(a, "Ann");
    JoinPeer(b, "Bob");
    // Peers get the first text, while the host's own chat lines show the second: "hello", not
    // "Host: hello". With a null second text, as further down, the first is shown instead.
    ASSERT_EQ(NetSendChatText("Host: hello", "hello", 0xFFFF), 1);
    ASSERT_TRUE(WaitUntil([&] { return a.System(plat::kNetSysChat).size() == 1 && b.System(plat::kNetSysChat).size() == 1; }));
    EXPECT_EQ(a.System(plat::kNetSysChat)[0].text, "Host: hello");

    // A chat to some slots goes to each of their players alone.
    session->players[size_t(NetFindPlayer(a.id))].state = 3;
    session->players[size_t(NetFindPlayer(b.id))].state = 4;
    // Bit n of the mask stands for the players whose state is n: 1 << 4 reaches Bob in 4 and
    // leaves out Ann in 3.
    ASSERT_EQ(NetSendChatText("to four", nullptr, 1u << 4), 1);
    ASSERT_TRUE(WaitUntil([&] { return b.System(plat::kNetSysChat).size() == 2; }));
    // A message that must not come can't be waited for, so a wrongly sent one gets a moment to
    // arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(a.System(plat::kNetSysChat).size(), 1u);

    NetInstallRoleHandlers(NetHostHandlers());
    ASSERT_EQ(a.play.SendChatMessage(a.id, 0, "NetTest.Ran"), NetResult::Ok);
    std::vector<std::string> lines;
    // Each call hands out just the lines added since the last one and replaces what the vector
    // held, so they are gathered over several looks.
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<std::string> more;
        NetGetChatLines(more);
        lines.insert(lines.end(), more.begin(), more.end());
        return lines.size() == 3;
    }));
    EXPECT_EQ(lines, (std::vector<std::string>{"hello", "to four", "NetTest.Ran"}));
    EXPECT_EQ(ran, 0);
    NetGetChatLines(lines);
    EXPECT_TRUE(lines.empty());
}

TEST_F(NetSessionTest, SessionNameAndPlayerData)
{
    Node peer;
    JoinPeer(peer, "Ann");
    // The name travels as two letters per byte, low half first, with A for 0 up to P for 15: 00
    // gives AA, FF gives PP and 1F gives PB, hence "AAPPPB" at the peer.
    const uint8_t setup[3] = {0x00, 0xFF, 0x1F};
    ASSERT_EQ(NetSetSessionName(setup, 3), 1);
    uint8_t back[3] = {};
    // With no buffer the call only tells the size.
    EXPECT_EQ(NetGetSessionName(nullptr, 0), 3u);
    EXPECT_EQ(NetGetSessionName(back, 3), 3u);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), std::vector<uint8_t>(setup, setup + 3));
    plat::NetSessionDesc seen;
    EXPECT_TRUE(WaitUntil([&] { return peer.play.GetSessionDesc(seen) == NetResult::Ok && seen.name == "AAPPPB"; }));

    const uint8_t own[4] = {9, 8, 7, 6};
    ASSERT_EQ(NetSetOwnData(own, 4), 1);
    uint32_t size = 8;
    std::vector<uint8_t> got(8);
    // Until then the peer may see the first publication, larger than the buffer: each look asks anew.
    ASSERT_TRUE(WaitUntil([&] {
        size = uint32_t(got.size());
        return peer.play.GetPlayerData(1, got.data(), size) == NetResult::Ok && size == 4;
    }));
    const uint8_t theirs[2] = {5, 5};
    ASSERT_EQ(peer.play.SetPlayerData(peer.id, theirs, 2, plat::kNetSetGuaranteed), NetResult::Ok);
    // The data calls take a place in the player table, not a player id.
    const int32_t index = NetFindPlayer(peer.id);
    ASSERT_TRUE(WaitUntil([&] { return NetGetPlayerData(index, nullptr, 0) == 2; }));
    uint8_t two[2] = {};
    EXPECT_EQ(NetGetPlayerData(index, two, 1), 2u) << "too small: the size, nothing copied";
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(NetGetPlayerData(index, two, 2), 2u);
    EXPECT_EQ(two[1], 5);
    EXPECT_EQ(NetGetHostData(got.data(), 8), 4u);
    // An index outside the table yields 0 instead of failing.
    EXPECT_EQ(NetGetPlayerData(99, got.data(), 8), 0u);
}

TEST_F(NetSessionTest, DroppingAPlayerRemovesItAndDroppingOneselfEndsTheSession)
{
    Node peer;
    JoinPeer(peer, "Ann");
    ASSERT_EQ(NetDropPlayer(NetFindPlayer(peer.id)), 1);
    EXPECT_EQ(NetFindPlayer(peer.id), -1);
    EXPECT_EQ(session->playerTableChanged, 1);
    EXPECT_TRUE(WaitUntil([&] { return !peer.System(plat::kNetSysSessionLost).empty(); }));
    // The index is looked up afresh, as removing the peer may have moved the entries.
    ASSERT_EQ(NetDropPlayer(NetFindPlayer(session->ownId)), 1);
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, 0u);
}

TEST_F(NetSessionTest, ConsoleEntriesAndTheGameModeChange)
{
    for (const char* name : {"Network.Sync", "Network.Up", "Network.Down", "Network.Up1", "Network.Down1", "Network.Info"})
        EXPECT_GE(TheConsole().FindEntry(name), 0) << name;
    const uint32_t before = NetSessionFlags.load();
    // The whole flag word is compared, so the command may change no bit but kNetSync. SetUp
    // cleared the flags, so that bit starts out unset.
    TheConsole().Execute("Network.Sync 1");
    EXPECT_EQ(NetSessionFlags.load(), before | kNetSync);
    TheConsole().Execute("Network.Sync 0");
    EXPECT_EQ(NetSessionFlags.load(), before);

    // A network game's start shows the wait for the first turns and lets a host's view refresh its pause line;
    // a client's does not.
    std::vector<std::string> shown;
    int32_t refreshed = 0;
    session->hooks.setMessageText = [&](const std::string& text) { shown.push_back(text); };
    session->hooks.refreshPauseText = [&] { ++refreshed; };
    SetTranslateHook(&TranslateFromMapHook);
    // The <%0> takes the number, so the text shown below comes out as "start in 180".
    TheTranslationMap().Set("translateWaitingForInitialisation_i", "start in <%0>");
    // This and the chat line below play leftovers of an earlier game; the start has to clear both.
    session->modeCancelDue = true;
    NetAppendChatLine("old");
    NetOnGameModeStart(2);
    std::vector<std::string> lines;
    NetGetChatLines(lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(session->waitByte, 16);
    EXPECT_EQ(NetSessionFlags.load() & kNetGameOpen, kNetGameOpen);
    // The hook is global and is put back at once. The second start below therefore uses the
    // default one, and only the number of texts is checked there.
    SetTranslateHook(&DefaultTranslateHook);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "start in 180");
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(NetTakeModeCancel()) << "a cancel left from the last game is forgotten";
    NetSessionFlags.fetch_or(kNetClient);
    NetOnGameModeStart(2);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(refreshed, 1);
    // Makes the session a host again, so the last call tests the other game mode and not the
    // client's case.
    NetSessionFlags.fetch_and(~kNetClient);
    NetOnGameModeStart(1);
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, 0u) << "any other game ends the session";
}

TEST_F(NetSessionTest, AScriptMessageWaitsOnAHostWithOthers)
{
    Node peer;
    JoinPeer(peer, "Ann");
    ASSERT_EQ(NetPostScriptMessage("won"), 1);
    EXPECT_EQ(session->scriptMessage, "won");
    EXPECT_NE(NetSessionFlags.load() & kNetScriptMessage, 0u);
    // Nothing in this test takes the message, so its flag is cleared by hand before the session is
    // torn down.
    NetSessionFlags.fetch_and(~kNetScriptMessage);
}

} // namespace
