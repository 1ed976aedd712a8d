// The network game screen run by its procedure on a host and a client of one process: the templates hold what
// the procedure addresses, the host cannot take himself out, a kicked player moves to the first open slot or
// stays without one (with his race where the map gives the races), a client cannot change the random-positions
// box and starts a session without the last one's race; options of fixed races, how a name that is not ready
// blinks, the timer's chat step, leaving, and the receive status.
#include "fixtures/game_setup_fixture.h"
#include "fixtures/script_fixture.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "lockstep_machines.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "platform/clock.h"
#include "ui/scheme.h"

#include <cstring>

namespace net_game_screen_test {

using lockstep_machines::Machines;

CDialog* FromTemplate(const char* name)
{
    auto* dialog = new CDialog;
    if (!dialog->CreateFromTemplate(name, GetInterfaceScheme(kLookDialog))) {
        dialog->Release();
        return nullptr;
    }
    return dialog;
}

class NetGameScreen : public GameSetupTest
{
protected:
    void SetUp() override
    {
        GameSetupTest::SetUp();
        uint8_t bytes[16];
        const plat::Guid versus = SetupGuid('N', 2);
        versus.ToBytes(bytes);
        MountScriptFile("Scripts\\GameTypes\\Versus.eco", bytes, BuildGameTypeModule(0, 1), 14);
        m_ = std::make_unique<Machines>(2);
    }
    void TearDown() override
    {
        for (CDialog* d : {host_, client_})
            if (d) {
                d->CloseItems();
                d->Release();
            }
        TheGameSetupState().EmptyLists();
        TheGameSetupState().ReleaseGameType();
        m_.reset();
        GameSetupTest::TearDown();
    }
    Machines& m() { return *m_; }
    // The host's screen on the first machine, run by its procedure, with the four-player level chosen.
    void OpenHostOnFourPlayerLevel()
    {
        GameSetupState& state = TheGameSetupState();
        m().Activate(0);
        host_ = FromTemplate("DIALOG86");
        ASSERT_NE(host_, nullptr);
        ASSERT_EQ(host_->Run(NetGameScreenProc, 0, 0, 0), 1);
        ASSERT_EQ(state.SetupFlags, 0) << "the host's lists were filled";
        const auto level = std::find(state.levels.begin(), state.levels.end(), four);
        ASSERT_NE(level, state.levels.end());
        SetupList(host_, kSetupLevelList)->SetCurSel(int32_t(level - state.levels.begin()));
        host_->SendMessage(kMsgSelectionChanged, kSetupLevelList, 0);
    }

    std::unique_ptr<Machines> m_;
    CDialog* host_ = nullptr;
    CDialog* client_ = nullptr;
};

TEST_F(NetGameScreen, TheTemplatesHoldEveryControlTheProcedureAddresses)
{
    std::vector<int32_t> both = {133,
                                 kSetupGameTypeCombo,
                                 kSetupLevelList,
                                 kSetupSurfaceText,
                                 kSetupSizeText,
                                 kSetupResourcesText,
                                 kSetupRandomPositionsBox,
                                 kSetupChatList,
                                 1373};
    for (int32_t k = 0; k < kSetupOptionCount; ++k) {
        both.push_back(kSetupFirstOptionCombo + k);
        both.push_back(kSetupFirstOptionLabel + k);
    }
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        both.push_back(kSetupFirstSlotCombo + k);
        both.push_back(kSetupFirstRaceCombo + k);
    }
    host_ = FromTemplate("DIALOG86");
    client_ = FromTemplate("DIALOG87");
    ASSERT_NE(host_, nullptr);
    ASSERT_NE(client_, nullptr);
    for (int32_t id : both) {
        EXPECT_NE(host_->GetItem(id), nullptr) << id;
        EXPECT_NE(client_->GetItem(id), nullptr) << id;
    }
    EXPECT_NE(host_->GetItem(264), nullptr);
    EXPECT_EQ(client_->GetItem(264), nullptr);
    for (int32_t id : {kSetupMaxPlayersText, kSetupUpdateBox, kSetupRecvStatusText}) {
        EXPECT_EQ(host_->GetItem(id), nullptr) << id;
        EXPECT_NE(client_->GetItem(id), nullptr) << id;
    }
    EXPECT_NE(SetupCombo(host_, kSetupFirstSlotCombo), nullptr) << "the host picks from lists";
    EXPECT_EQ(SetupCombo(client_, kSetupFirstSlotCombo), nullptr) << "a client's slot fields are read-only";
}

TEST_F(NetGameScreen, TheHostKeepsHisSlotAndAKickedPlayerMovesToTheFirstOpenSlot)
{
    GameSetupState& state = TheGameSetupState();
    ASSERT_NO_FATAL_FAILURE(OpenHostOnFourPlayerLevel());
    ASSERT_EQ(state.PublishSetup(host_, kSetupPublishSend, 0), 1); // seats both players
    const int32_t host = int32_t(m().Session(0).ownId), guest = int32_t(m().Session(1).ownId);
    ASSERT_EQ(state.slotPlayerIds[0], host);
    ASSERT_EQ(state.slotPlayerIds[1], guest);

    auto choose = [&](int32_t slot, int32_t item) {
        SetupCombo(host_, kSetupFirstSlotCombo + slot)->SetCurSel(item);
        host_->SendMessage(kMsgComboChanged, kSetupFirstSlotCombo + slot, 0);
    };
    // Another item in the host's own slot puts his name back.
    choose(0, 0);
    EXPECT_EQ(state.slotValues[0], 256);
    EXPECT_EQ(state.slotPlayerIds[0], host);
    EXPECT_EQ(ComboSelection(SetupCombo(host_, kSetupFirstSlotCombo)), 2);
    // A computer player in the guest's slot moves him to the first open slot.
    choose(1, 3);
    EXPECT_EQ(state.slotValues[1], 2);
    EXPECT_EQ(state.slotPlayerIds[1], 0);
    EXPECT_EQ(state.slotValues[2], 256);
    EXPECT_EQ(state.slotPlayerIds[2], guest);
    // With no open slot left he stays without one (the next publication drops him only while counting down).
    choose(3, 1);
    choose(2, 1);
    EXPECT_EQ(std::count(std::begin(state.slotPlayerIds), std::end(state.slotPlayerIds), guest), 0);
    // The host takes another slot: his old one opens. An empty slot's list offers the host's own name for that,
    // after none and closed and before the computer players, whose values count from it.
    const std::vector<std::string> first = {TranslateKey("translateInterfacePlayerNone").c_str(),
                                            TranslateKey("translateMultiplayerSlotClosed").c_str(),
                                            SetupLocalPlayerName()};
    ASSERT_EQ(state.slotNames.size(), first.size() + size_t(state.computerCount));
    EXPECT_EQ(std::vector<std::string>(state.slotNames.begin(), state.slotNames.begin() + 3), first);
    choose(3, 2);
    EXPECT_EQ(state.slotPlayerIds[3], host);
    EXPECT_EQ(state.slotValues[0], 0);
    EXPECT_EQ(ComboSelection(SetupCombo(host_, kSetupFirstSlotCombo)), 0) << "his old slot shows none";
    m().Deactivate();
}

TEST_F(NetGameScreen, OnlyTheHostDecidesRandomPositions)
{
    client_ = FromTemplate("DIALOG87");
    ASSERT_NE(client_, nullptr);
    GameSetupState client;
    // A session that counts down already takes nobody in.
    for (const char* name : {"2Game", "1Game"}) {
        m().Activate(0);
        NetSetSessionName(reinterpret_cast<const uint8_t*>(name), std::strlen(name));
        // The new name travels to the client first.
        auto seen = [&] {
            m().Activate(1);
            uint8_t bytes[260] = {};
            return NetGetSessionName(bytes, sizeof bytes) > 0 && bytes[0] == uint8_t(name[0]);
        };
        for (int i = 0; i < 2000 && !seen(); ++i)
            m().Step(1);
        ASSERT_TRUE(seen());
        client.InitClient(client_);
        if (name[0] == '2') {
            EXPECT_EQ(client.SetupFlags, kSetupFailed);
        }
    }
    ASSERT_EQ(client.SetupFlags, kSetupWaiting) << "an open session";
    auto* box = dynamic_cast<CButton*>(client_->GetItem(kSetupRandomPositionsBox));
    ASSERT_NE(box, nullptr);
    box->SetCheck(1); // the click checked it
    client.ToggleRandomPositions(client_);
    EXPECT_EQ(box->IsChecked(), 0);
    EXPECT_EQ(dynamic_cast<CButton*>(client_->GetItem(kSetupUpdateBox))->IsChecked(), 1);
    m().Deactivate();
}

bool Visible(CDialog* dialog, int32_t id)
{
    CControl* control = dialog->GetItem(id);
    return control && !(control->GetState() & kControlHidden);
}

TEST_F(NetGameScreen, OptionsOfAGameTypeWithoutRaceChoiceGiveTheSlotsTheMapsRaces)
{
    uint8_t bytes[16];
    const plat::Guid fixed = SetupGuid('N', 3);
    fixed.ToBytes(bytes);
    MountScriptFile("Scripts\\GameTypes\\Fixed.eco", bytes, BuildGameTypeModule(0, 0), 14);
    // The other suites' hosts list one network game type: this one goes with the test.
    struct Unmount
    {
        ~Unmount() { CFileSystem::Global().RemoveEntry("Scripts\\GameTypes\\Fixed.eco"); }
    } unmount;
    GameSetupState& state = TheGameSetupState();
    ASSERT_NO_FATAL_FAILURE(OpenHostOnFourPlayerLevel());
    const auto type = std::find(state.gameTypes.begin(), state.gameTypes.end(), fixed);
    ASSERT_NE(type, state.gameTypes.end());
    state.HostSelectGameType(host_, int32_t(type - state.gameTypes.begin()));
    ASSERT_EQ(state.RacesSelectable(), 0);
    ASSERT_EQ(state.PublishSetup(host_, kSetupPublishSend, 0), 1); // seats both players
    // A computer in slot 2; the races of slots 0 to 2 were chosen freely before.
    SetupCombo(host_, kSetupFirstSlotCombo + 2)->SetCurSel(3);
    host_->SendMessage(kMsgComboChanged, kSetupFirstSlotCombo + 2, 0);
    for (int32_t k = 0; k < 3; ++k)
        SetupCombo(host_, kSetupFirstRaceCombo + k)->SetCurSel(0);

    state.HostSetOption(host_, 0, 1);
    const int32_t mapRaces[] = {1, 2, 3};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(ComboSelection(SetupCombo(host_, kSetupFirstRaceCombo + k)), mapRaces[k]) << k;
        EXPECT_TRUE(Visible(host_, kSetupFirstRaceCombo + k)) << k;
    }
    // Random positions with fixed races hide every race box of an occupied slot.
    dynamic_cast<CButton*>(host_->GetItem(kSetupRandomPositionsBox))->SetCheck(1);
    state.HostSetOption(host_, 0, 0);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_FALSE(Visible(host_, kSetupFirstRaceCombo + k)) << k;
    m().Deactivate();
}

TEST_F(NetGameScreen, AKickedPlayerTakesTheMapsRaceOfHisSlotAlong)
{
    uint8_t bytes[16];
    const plat::Guid fixed = SetupGuid('N', 3);
    fixed.ToBytes(bytes);
    MountScriptFile("Scripts\\GameTypes\\Fixed.eco", bytes, BuildGameTypeModule(0, 0), 14);
    struct Unmount
    {
        ~Unmount() { CFileSystem::Global().RemoveEntry("Scripts\\GameTypes\\Fixed.eco"); }
    } unmount;
    GameSetupState& state = TheGameSetupState();
    ASSERT_NO_FATAL_FAILURE(OpenHostOnFourPlayerLevel());
    const auto type = std::find(state.gameTypes.begin(), state.gameTypes.end(), fixed);
    ASSERT_NE(type, state.gameTypes.end());
    state.HostSelectGameType(host_, int32_t(type - state.gameTypes.begin()));
    ASSERT_EQ(state.PublishSetup(host_, kSetupPublishSend, 0), 1); // seats both players
    state.HostSetOption(host_, 0, 1);                               // the map's races: 1, 2, 3, 1
    const int32_t guest = int32_t(m().Session(1).ownId);
    ASSERT_EQ(state.slotPlayerIds[1], guest);
    ASSERT_EQ(ComboSelection(SetupCombo(host_, kSetupFirstRaceCombo + 1)), 2);
    auto choose = [&](int32_t slot, int32_t item) {
        SetupCombo(host_, kSetupFirstSlotCombo + slot)->SetCurSel(item);
        host_->SendMessage(kMsgComboChanged, kSetupFirstSlotCombo + slot, 0);
    };
    choose(2, 1); // closed
    choose(1, 3); // a computer player takes the guest's slot
    ASSERT_EQ(state.slotPlayerIds[3], guest) << "the first open slot";
    EXPECT_EQ(ComboSelection(SetupCombo(host_, kSetupFirstRaceCombo + 3)), 2) << "his race went with him";
    m().Deactivate();
}

TEST_F(NetGameScreen, ANameThatIsNotReadyBlinksAndOneInItsOwnColourIsMarkedSteadilyWhileItWaits)
{
    GameSetupState& state = TheGameSetupState();
    ASSERT_NO_FATAL_FAILURE(OpenHostOnFourPlayerLevel());
    ASSERT_EQ(state.PublishSetup(host_, kSetupPublishSend, 0), 1); // seats both players
    const int32_t guest = int32_t(m().Session(1).ownId);
    ASSERT_EQ(state.slotPlayerIds[1], guest);
    NetPlayerEntry& entry = m().Session(0).players[size_t(NetFindPlayer(plat::NetId(guest)))];
    const std::string red = "<0xff0000ff>";
    struct Case
    {
        const char* name;
        bool ready, exchanging;
        std::string blinkOn, blinkOff; // the shown name in either phase
    };
    const std::string coded = "<0x00ff00ff>Ann";
    const Case cases[] = {
        {"Ann", true, false, "Ann", "Ann"},
        {"Ann", false, false, red + "Ann", "Ann"},
        {"Ann", true, true, red + "Ann", "Ann"},
        {coded.c_str(), true, false, red + coded, coded},
        {coded.c_str(), false, false, red + coded, red + coded},
        {coded.c_str(), false, true, red + coded, coded},
    };
    for (const Case& c : cases) {
        entry.name = c.name;
        entry.state = c.ready ? 7 : 3;
        state.transfers.clear();
        if (c.exchanging) {
            SetupTransfer transfer;
            transfer.peer = guest;
            transfer.flags = kSetupFileMission | kSetupTransferSends;
            state.transfers.push_back(transfer);
        }
        for (const bool on : {true, false}) {
            state.blinkTime = plat::TickCountMs();
            state.blinkOn = on;
            state.RefreshSlots(host_, 1);
            CString shown;
            SetupCombo(host_, kSetupFirstSlotCombo + 1)->List()->GetItemText(2, shown);
            EXPECT_EQ(std::string(shown.c_str()), on ? c.blinkOn : c.blinkOff)
                << c.name << " ready " << c.ready << " exchanging " << c.exchanging << " blink " << on;
        }
    }
    state.transfers.clear();
    m().Deactivate();
}

TEST_F(NetGameScreen, AClientsScreenStartsWithoutTheRaceOfTheLastSession)
{
    GameSetupState& state = TheGameSetupState();
    state.ownRace = 3; // what the last session's host accepted
    m().Activate(0);
    NetSetSessionName(reinterpret_cast<const uint8_t*>("1Game"), 5);
    auto seen = [&] {
        m().Activate(1);
        uint8_t name[260] = {};
        return NetGetSessionName(name, sizeof name) > 0 && name[0] == '1';
    };
    for (int i = 0; i < 2000 && !seen(); ++i)
        m().Step(1);
    ASSERT_TRUE(seen());
    client_ = FromTemplate("DIALOG87");
    ASSERT_NE(client_, nullptr);
    ASSERT_EQ(client_->Run(NetGameScreenProc, 0, 0, 0), 1);
    ASSERT_EQ(state.SetupFlags & kSetupFailed, 0);
    // The player picks a race: the box shows his own race until the host accepts it.
    CComboBox* race = SetupCombo(client_, kSetupFirstRaceCombo + 1);
    ASSERT_NE(race, nullptr);
    race->SetCurSel(2);
    client_->SendMessage(kMsgComboChanged, kSetupFirstRaceCombo + 1, 0);
    EXPECT_EQ(ComboSelection(race), 0);
    m().Deactivate();
}

// The host publishes every few seconds: each record a guest reads must leave the race list he opened open.
TEST_F(NetGameScreen, AHostsRecordLeavesTheGuestsOpenRaceListOpen)
{
    // Host and guest are one build: the record carries the stamp the guest looks up.
    const plat::Guid savedStamp = std::exchange(ProgramStamp, LookUpProgramStamp());
    struct Restore
    {
        plat::Guid stamp;
        ~Restore() { ProgramStamp = stamp; }
    } restore{savedStamp};
    GameSetupState& state = TheGameSetupState();
    m().Activate(0);
    NetSetSessionName(reinterpret_cast<const uint8_t*>("1Game"), 5);
    ASSERT_NO_FATAL_FAILURE(OpenHostOnFourPlayerLevel());

    client_ = FromTemplate("DIALOG87");
    ASSERT_NE(client_, nullptr);
    GameSetupState client;
    for (int i = 0; i < 2000 && client.SetupFlags != kSetupWaiting; ++i) {
        m().Step(1);
        m().Activate(1);
        client.InitClient(client_);
    }
    ASSERT_EQ(client.SetupFlags, kSetupWaiting);
    CComboBox* own = SetupCombo(client_, kSetupFirstRaceCombo + 1);
    ASSERT_NE(own, nullptr);
    // One record read by the guest after another host's publication.
    auto exchange = [&] {
        m().Activate(0);
        ASSERT_EQ(state.PublishSetup(host_, kSetupPublishSend, 0), 1);
        ++SetupSerial;
        const uint64_t before = m().Session(1).serverDataTime;
        for (int i = 0; i < 2000 && m().Session(1).serverDataTime == before; ++i)
            m().Step(1);
        m().Activate(1);
        ASSERT_EQ(client.ReadHostSetup(client_), 1);
    };
    exchange();
    exchange();
    ASSERT_EQ(client.slotValues[1], 257) << "the guest sits in the second slot";
    ASSERT_FALSE(own->GetState() & kControlDisabled);
    own->ToggleList();
    ASSERT_TRUE(own->IsListOpen());
    exchange();
    EXPECT_TRUE(own->IsListOpen());
    EXPECT_FALSE(own->GetState() & kControlDisabled);
    EXPECT_TRUE(SetupCombo(client_, kSetupFirstRaceCombo)->GetState() & kControlDisabled) << "the host's own";
    own->ToggleList();
    m().Deactivate();
}

TEST_F(NetGameScreen, TheTimersChatStepTakesLinesAndStopsOnFailureStartOrAnAnsweredQuestion)
{
    client_ = FromTemplate("DIALOG87");
    ASSERT_NE(client_, nullptr);
    GameSetupState client;
    client.SetupFlags = 0;
    m().Activate(1);
    CListBox* chat = SetupList(client_, kSetupChatList);
    ASSERT_NE(chat, nullptr);
    NetAppendChatLine("Ann: hello");
    EXPECT_EQ(client.UpdateChat(client_), 1);
    ASSERT_EQ(chat->GetCount(), 1);
    CString line;
    chat->GetItemText(0, line);
    EXPECT_STREQ(line.c_str(), "Ann: hello");

    // Starting, or a message box open: the timer stops and the lines wait.
    for (int32_t flags : {kSetupStarting, kSetupBoxOpen}) {
        client.SetupFlags = flags;
        NetAppendChatLine("later");
        EXPECT_EQ(client.UpdateChat(client_), 0) << flags;
        EXPECT_EQ(chat->GetCount(), 1) << flags;
        EXPECT_EQ(client.exitAnswer, 7) << flags;
    }
    // A closed message box, or a failure: the screen goes with answer 6.
    client.messageBoxResult = 1;
    EXPECT_EQ(client.UpdateChat(client_), 0);
    EXPECT_EQ(client.exitAnswer, 6);
    client.exitAnswer = 7;
    client.SetupFlags = kSetupFailed;
    EXPECT_EQ(client.UpdateChat(client_), 0);
    EXPECT_EQ(client.exitAnswer, 6);
    // In a lobby-launched game the answered exit question ends the screen once.
    NetSessionFlags = NetSessionFlags.load() | kNetLobbyConnection;
    client.SetupFlags = 0;
    EXPECT_EQ(client.UpdateChat(client_), 0);
    EXPECT_EQ(client.exitAnswer, -1);
    EXPECT_EQ(client.UpdateChat(client_), 1);
    NetSessionFlags = NetSessionFlags.load() & ~kNetLobbyConnection;
    m().Deactivate();
}

TEST_F(NetGameScreen, LeavingCancelsTheGameForEverybodyOnTheHostAndWaitsOutTheCountdownOnAClient)
{
    GameSetupState& host = TheGameSetupState();
    m().Activate(0);
    NetSetSessionName(reinterpret_cast<const uint8_t*>("1Game"), 5);
    host_ = FromTemplate("DIALOG86");
    ASSERT_NE(host_, nullptr);
    ASSERT_EQ(host_->Run(NetGameScreenProc, 0, 0, 0), 1);
    ASSERT_EQ(host.SetupFlags, 0);
    ASSERT_EQ(host.Leave(host_), 1);
    EXPECT_EQ(host.SetupFlags, 0);
    EXPECT_EQ(host.gameTypeScript, nullptr);
    uint8_t name[260] = {};
    ASSERT_EQ(NetGetSessionName(name, sizeof name), 5u);
    EXPECT_EQ(name[0], '3') << "the session is taken out of the lists";
    EXPECT_EQ(m().Session(0).players.size(), 1u) << "the others were dropped";
    // The client reads the cancel command.
    auto cancelled = [&] {
        m().Activate(1);
        std::vector<uint8_t> block(4096);
        const uint32_t size = NetGetHostData(block.data(), uint32_t(block.size()));
        SetupPublication p;
        return size > 0 && size <= block.size() && ReadSetupPublication(block.data(), size, p) &&
               (p.info.flags & kSetupCommandCancel);
    };
    for (int i = 0; i < 2000 && !cancelled(); ++i)
        m().Step(1);
    EXPECT_TRUE(cancelled());
    m().Deactivate();
}

TEST_F(NetGameScreen, AClientCannotLeaveDuringTheCountdown)
{
    GameSetupState client;
    m().Activate(1);
    client.SetupFlags = kSetupCountdown;
    EXPECT_EQ(client.Leave(nullptr), 0);
    client.SetupFlags = kSetupStarting;
    EXPECT_EQ(client.Leave(nullptr), 0);
    EXPECT_EQ(m().Session(1).players.size(), 2u);
    client.SetupFlags = 0;
    EXPECT_EQ(client.Leave(nullptr), 1);
    m().Deactivate();
}

TEST_F(NetGameScreen, TheReceiveStatusShowsInTheFieldsOfIncomingFilesAndBlinks)
{
    TheTranslationMap().Set("translateMultiplayerRecvStatus", "Receiving...");
    client_ = FromTemplate("DIALOG87");
    ASSERT_NE(client_, nullptr);
    GameSetupState client;
    client.SetupFlags = kSetupIncoming;
    SetupTransfer type, level;
    type.flags = kSetupFileGameType | kSetupTransferReceives;
    level.flags = kSetupFileLand | kSetupTransferReceives;
    client.transfers = {type, level};
    ShowSetupItem(client_, kSetupRecvStatusText, false);
    // Two records a timer: the fifth count flips the status.
    std::vector<bool> shown;
    for (int i = 0; i < 5; ++i) {
        client.ShowReceiveStatus(client_);
        shown.push_back(Visible(client_, kSetupRecvStatusText));
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, false}));
    EXPECT_STREQ(client_->GetItem(kSetupGameTypeCombo)->GetText(), "Receiving...");
    EXPECT_STREQ(client_->GetItem(kSetupLevelList)->GetText(), "Receiving...");
    // Nothing asked for or coming: nothing changes.
    client.SetupFlags = 0;
    for (int i = 0; i < 5; ++i)
        client.ShowReceiveStatus(client_);
    EXPECT_FALSE(Visible(client_, kSetupRecvStatusText));
}

} // namespace net_game_screen_test
