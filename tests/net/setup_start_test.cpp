// The start of a network game with a host and two clients of one process: readiness, the countdown in the chat,
// the start record with shuffled slots and resolved races, identical settings on every machine, and the
// lockstep state each begins with.
#include "fixtures/game_setup_fixture.h"
#include "fixtures/script_fixture.h"
#include "foundation/translation.h"
#include "lockstep_machines.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "shell/game_timing.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"

namespace setup_start_test {

using lockstep_machines::Machines;

class NetStart : public GameSetupTest
{
protected:
    void SetUp() override
    {
        GameSetupTest::SetUp();
        uint8_t bytes[16];
        versus = SetupGuid('N', 1);
        versus.ToBytes(bytes);
        MountScriptFile("Scripts\\GameTypes\\Versus.eco", bytes, BuildGameTypeModule(0, 1), 14);
        m_ = std::make_unique<Machines>(3);
        // Another test may have read a record of another build; this one is of ours.
        ProgramStamp = LookUpProgramStamp();
        m_->Activate(0);
        const std::string name = "1Game";
        NetSetSessionName(reinterpret_cast<const uint8_t*>(name.data()), name.size());
        for (NetPlayerEntry& e : m_->Session(0).players)
            e.state = e.id == m_->Session(0).ownId ? 7 : 0;
        NetSetTicksPerTurn(7);
        for (int i = 0; i < 3; ++i) {
            dialogs_[i] = CreateNetSetupScreen();
            ASSERT_NE(dialogs_[i], nullptr);
            states_[i].seedSource = [] { return 3u; };
        }
        m_->Deactivate();
        // A client's screen opens only on the name of an open game: it must have come before the test opens it.
        ASSERT_TRUE(m_->AwaitDelivery());
        for (int i = 1; i < 3; ++i) {
            m_->Activate(i);
            uint8_t bytes[260] = {};
            ASSERT_GT(NetGetSessionName(bytes, sizeof bytes), 0u);
            ASSERT_EQ(bytes[0], uint8_t('1')) << i;
        }
        m_->Deactivate();
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i) {
            states_[i].EmptyLists();
            states_[i].ReleaseGameType();
            if (dialogs_[i]) {
                dialogs_[i]->CloseItems();
                dialogs_[i]->Release();
            }
        }
        m_.reset();
        GameSetupTest::TearDown();
    }
    // One network step, then the timers of every machine that has not started; a decided start gives the
    // session back at once (the screen's closing would, after the game began). The step waits for the network
    // first: the screens count silence on the fake clock, which would otherwise run ahead of a busy machine's
    // network threads and take a client for gone.
    void Tick()
    {
        EXPECT_TRUE(m_->AwaitDelivery());
        m_->Step(0);
        for (int i = 0; i < 3; ++i) {
            if (started_[i] || states_[i].SetupFlags == kSetupFailed)
                continue;
            m_->Activate(i);
            if (i == 0)
                states_[0].HostTick(dialogs_[0]);
            else
                states_[i].ClientTick(dialogs_[i]);
            if (states_[i].SetupFlags == kSetupStarting) {
                started_[i] = true;
                NetPrepareStart(states_[i].start.settings, i == 0);
                NetUnlockSession();
                turnAtStart_[i] = m_->Session(i).currentTurn;
            }
        }
        m_->Deactivate();
    }
    bool TickUntil(const std::function<bool()>& done, int limit = 4000)
    {
        for (int i = 0; i < limit && !done(); ++i)
            Tick();
        return done();
    }
    bool AllReady()
    {
        const auto& players = m_->Session(0).players;
        return players.size() == 3 &&
               std::all_of(players.begin(), players.end(), [](const NetPlayerEntry& e) { return e.state == 7; });
    }
    // Both clients open their set-up screens, then the host's machine is active again.
    void OpenClients()
    {
        for (int i = 1; i < 3; ++i) {
            m_->Activate(i);
            states_[i].InitClient(dialogs_[i]);
        }
        m_->Activate(0);
    }
    // The host opens the screen, the clients join, and everybody is ready: the host's machine is left active.
    void OpenHostAndClientsReady()
    {
        m_->Activate(0);
        states_[0].InitHost(dialogs_[0]);
        OpenClients();
        ASSERT_TRUE(TickUntil([&] { return AllReady(); }));
        m_->Activate(0);
    }

    plat::Guid versus;
    std::unique_ptr<Machines> m_;
    CDialog* dialogs_[3] = {};
    GameSetupState states_[3];
    bool started_[3] = {};
    // Turns run on the clock once a machine has started; under load the last machine starts turns later.
    int32_t turnAtStart_[3] = {};
};

TEST_F(NetStart, ThreeMachinesCountDownAndStartWithTheSameSettings)
{
    m_->Activate(0);
    states_[0].InitHost(dialogs_[0]);
    ASSERT_EQ(states_[0].SetupFlags, 0);
    ASSERT_EQ(states_[0].gameTypes, std::vector<plat::Guid>{versus});
    const auto level = std::find(states_[0].levels.begin(), states_[0].levels.end(), four);
    ASSERT_NE(level, states_[0].levels.end());
    const int32_t index = int32_t(level - states_[0].levels.begin());
    SetupList(dialogs_[0], kSetupLevelList)->SetCurSel(index);
    states_[0].SelectLevel(dialogs_[0], index);
    dynamic_cast<CButton*>(dialogs_[0]->GetItem(kSetupRandomPositionsBox))->SetCheck(1);
    for (int i = 1; i < 3; ++i) {
        m_->Activate(i);
        states_[i].InitClient(dialogs_[i]);
        ASSERT_EQ(states_[i].SetupFlags, kSetupWaiting) << i;
    }
    m_->Deactivate();

    // Until every client sent its banner list and a keepalive without missing files nobody may start.
    m_->Activate(0);
    EXPECT_EQ(states_[0].BeginCountdown(dialogs_[0]), 0);
    ASSERT_TRUE(TickUntil([&] { return AllReady(); }));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(states_[i].SetupFlags & kSetupWaiting, 0);
        EXPECT_EQ(states_[i].missingFiles, 0);
        EXPECT_NE(states_[i].gameTypeScript, nullptr) << "the client loaded the host's game type";
    }
    m_->Activate(0);
    ASSERT_EQ(states_[0].BeginCountdown(dialogs_[0]), 1);
    EXPECT_NE(states_[0].SetupFlags & kSetupCountdown, 0);
    m_->Deactivate();

    ASSERT_TRUE(TickUntil([&] { return started_[0] && started_[1] && started_[2]; }));

    // The count reached every chat in order.
    for (int i = 1; i < 3; ++i) {
        m_->Activate(i);
        std::vector<std::string> lines;
        NetGetChatLines(lines);
        std::vector<std::string> counts;
        for (const std::string& line : lines)
            if (line.size() == 1 && line[0] >= '1' && line[0] <= '5')
                counts.push_back(line);
        EXPECT_EQ(counts, (std::vector<std::string>{"5", "4", "3", "2", "1"})) << i;
        EXPECT_EQ(NetGetTicksPerTurn(), 7) << "the host's timing came with the start";
    }
    m_->Deactivate();

    const GameStartSettings& host = states_[0].start.settings;
    int32_t humans = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const GameStartSettings& mine = states_[i].start.settings;
        EXPECT_EQ(mine.missionGuid, four);
        EXPECT_EQ(mine.flags, host.flags);
        int32_t local = -1;
        for (int32_t s = 0; s < 16; ++s) {
            EXPECT_EQ(mine.slots[s] & ~kSlotLocal, host.slots[s] & ~kSlotLocal) << "slot " << s;
            EXPECT_STREQ(mine.names[s].c_str(), host.names[s].c_str()) << "slot " << s;
            if (mine.slots[s] & kSlotLocal) {
                EXPECT_EQ(local, -1);
                local = s;
            }
        }
        ASSERT_GE(local, 0);
        // Each machine plays the slot of its own table entry, and every table agrees whose slot is whose.
        m_->Activate(i);
        CNetSession& session = m_->Session(i);
        EXPECT_EQ(int32_t(session.players[size_t(mine.slots[local] & 0x1F)].id), int32_t(session.ownId));
        for (const NetPlayerEntry& e : session.players)
            for (const NetPlayerEntry& h : m_->Session(0).players)
                if (e.id == h.id) {
                    EXPECT_EQ(e.state, h.state) << "player " << e.id;
                }
        EXPECT_EQ(session.absentSlots, m_->Session(0).absentSlots);
        EXPECT_EQ(turnAtStart_[i], 1);
    }
    for (int32_t s = 0; s < 16; ++s)
        humans += (host.slots[s] & 0x1F) < 16 ? 1 : 0;
    EXPECT_EQ(humans, 3);
    m_->Deactivate();
}

// A client's chat line that reached the host's screen a moment before the host pressed Start: the countdown makes
// room in the host's chat list for the count, and the line stays there. It was wiped unread with the older ones.
TEST_F(NetStart, AChatLineThatCameJustBeforeTheStartStaysOnTheHostsScreen)
{
    // The host's network screen, which holds the chat list.
    auto* hostScreen = new CDialog;
    ASSERT_TRUE(hostScreen->CreateFromTemplate("DIALOG86", GetInterfaceScheme(kLookDialog)));
    dialogs_[0]->CloseItems();
    dialogs_[0]->Release();
    dialogs_[0] = hostScreen;
    ASSERT_NO_FATAL_FAILURE(OpenHostAndClientsReady());
    CListBox* chat = SetupList(dialogs_[0], kSetupChatList);
    ASSERT_NE(chat, nullptr);
    m_->Activate(1);
    ASSERT_EQ(NetSendChatText("Second: wait for me", nullptr, 0xFFFF), 1);
    m_->Deactivate();
    std::vector<std::string> shown;
    const auto hostReads = [&] {
        m_->Activate(0);
        states_[0].UpdateChat(dialogs_[0]);
        shown.clear();
        for (int32_t i = 0; i < chat->GetCount(); ++i) {
            CString text;
            chat->GetItemText(i, text);
            shown.push_back(text.c_str());
        }
        m_->Deactivate();
        // The narrow list wraps the line; its first part begins with the speaker.
        return std::any_of(shown.begin(), shown.end(),
                           [](const std::string& line) { return line.rfind("Second: wait", 0) == 0; });
    };
    ASSERT_TRUE(TickUntil(hostReads)) << "the line reached the host's screen";
    m_->Activate(0);
    ASSERT_EQ(states_[0].BeginCountdown(dialogs_[0]), 1);
    m_->Deactivate();
    EXPECT_TRUE(hostReads()) << "the countdown began";
    Tick();
    EXPECT_TRUE(hostReads()) << "the count goes on beside it";
}

TEST_F(NetStart, TooFewPlayersLeftAtTheEndOfTheCountdownShowsTheMessage)
{
    m_->Activate(0);
    states_[0].InitHost(dialogs_[0]);
    const auto level = std::find(states_[0].levels.begin(), states_[0].levels.end(), four);
    ASSERT_NE(level, states_[0].levels.end());
    SetupList(dialogs_[0], kSetupLevelList)->SetCurSel(int32_t(level - states_[0].levels.begin()));
    states_[0].SelectLevel(dialogs_[0], int32_t(level - states_[0].levels.begin()));
    OpenClients();
    ASSERT_TRUE(TickUntil([&] { return AllReady(); }));
    // Both clients fall silent: the start drops them and the host has nobody to play with.
    states_[1].SetupFlags = states_[2].SetupFlags = kSetupFailed;
    for (int i = 0; i < 20; ++i)
        Tick();
    m_->Activate(0);
    ASSERT_EQ(states_[0].BeginCountdown(dialogs_[0]), 1);
    ASSERT_TRUE(TickUntil([&] { return states_[0].SetupFlags == kSetupBoxOpen; }, 400));
    EXPECT_NE(states_[0].messageBox, nullptr);
    EXPECT_FALSE(started_[0]);
    m_->Activate(0);
    EXPECT_EQ(m_->Session(0).players.size(), 1u);
    states_[0].OnScreenClosed(dialogs_[0]);
    EXPECT_EQ(states_[0].messageBox, nullptr);
    m_->Deactivate();
}

TEST_F(NetStart, TheHostsLevelListStartsOnItsFirstRow)
{
    m_->Activate(0);
    states_[0].InitHost(dialogs_[0]);
    ASSERT_FALSE(states_[0].levels.empty());
    EXPECT_EQ(SetupList(dialogs_[0], kSetupLevelList)->GetCurSel(), 0) << "a start needs a row, untouched or not";
    EXPECT_EQ(states_[0].SelectedLevel(dialogs_[0]), 0);
    m_->Deactivate();
}

// The start settings cannot be built (no level row is chosen when the count ends): the host shows the failure, keeps
// its slots as they were, announces no start, and publishes nothing over the cancel while the box is open.
TEST_F(NetStart, AStartThatCannotBeBuiltShowsTheFailureAndKeepsTheSlots)
{
    OpenHostAndClientsReady();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(states_[0].BeginCountdown(dialogs_[0]), 1);
    SetupList(dialogs_[0], kSetupLevelList)->SetCurSel(-1);
    const std::vector<int32_t> values(std::begin(states_[0].slotValues), std::end(states_[0].slotValues));
    const std::vector<int32_t> ids(std::begin(states_[0].slotPlayerIds), std::end(states_[0].slotPlayerIds));
    const std::string starts = TranslateKey("translateMultiplayerStartSession").c_str();
    m_->Deactivate();
    ASSERT_TRUE(TickUntil([&] { return states_[0].SetupFlags == kSetupBoxOpen; }, 400));
    EXPECT_NE(states_[0].messageBox, nullptr);
    EXPECT_EQ(std::vector<int32_t>(std::begin(states_[0].slotValues), std::end(states_[0].slotValues)), values);
    EXPECT_EQ(std::vector<int32_t>(std::begin(states_[0].slotPlayerIds), std::end(states_[0].slotPlayerIds)), ids);
    // A publication is due at once; the open box holds it back.
    states_[0].lastExchange = 0;
    for (int i = 0; i < 20; ++i)
        Tick();
    EXPECT_EQ(states_[0].lastExchange, 0u) << "nothing is published over the cancel";
    EXPECT_EQ(states_[0].SetupFlags, kSetupBoxOpen);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(started_[i]) << i;
        m_->Activate(i);
        std::vector<std::string> lines;
        NetGetChatLines(lines);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), starts), 0) << "no start was announced on " << i;
    }
    m_->Activate(0);
    states_[0].OnScreenClosed(dialogs_[0]);
    m_->Deactivate();
}

// A start record with a game rate that no host can have (the console takes 1 to kMaxGameRate): every machine must
// tick at the host's rate, so the clients refuse the start and leave rather than run at a rate of their own.
class NetStartRate : public NetStart, public ::testing::WithParamInterface<uint32_t>
{
};

TEST_P(NetStartRate, AStartWithARateNoHostCanHaveIsRefusedByTheClients)
{
    // The machines of one process share the rate; the next test must find the default.
    struct Restore
    {
        ~Restore() { SetGameRate(20); }
    } restore;
    OpenHostAndClientsReady();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(states_[0].BeginCountdown(dialogs_[0]), 1);
    m_->Deactivate();
    GameRate = GetParam(); // past the console's range, as only a broken or hostile host publishes
    ASSERT_TRUE(TickUntil(
        [&] { return started_[0] && states_[1].SetupFlags == kSetupFailed && states_[2].SetupFlags == kSetupFailed; }));
    EXPECT_FALSE(started_[1]);
    EXPECT_FALSE(started_[2]);
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, NetStartRate, ::testing::Values(0u, kMaxGameRate + 1));

} // namespace setup_start_test
