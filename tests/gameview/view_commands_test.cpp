// View commands: the codes that are no view commands, save and load outside network games, the recording orders
// and buttons, the numbered group and platoon keys, select visible with its modifier, the page switches and the
// build commands; then pause and speed in single-player and network games.
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "dialogs/game_dialogs.h"
#include "fixtures/level_fixture.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/selection_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_speed.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "gameview/interface_calls.h"
#include "gameview/interface_mode.h"
#include "gameview/net_command_bytes.h"
#include "net/net_services.h"
#include "objects/par_database.h"
#include "panels/panel_services.h"
#include "panels/side_panel.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace view_commands_test {

// Fixture for tests that press view commands by number. ExecuteCommand takes the code and a key
// state, 1 for press and 0 for release. Results are read back from the order queue, the outgoing
// network message, the panel state or the camera table. Much of that state is process-wide, so
// SetUp and TearDown both reset it.
class ViewCommands : public SelectionTest
{
protected:
    // The base set-up comes first because the two units at the end are placed for its firstPart.
    // Neither unit is selected here; a test that needs a selection calls SelectOwn.
    void SetUp() override
    {
        SelectionTest::SetUp();
        NetResetSession();
        ResetInterfaceTexts();
        ResetPanelState();
        CGiveToAllyDialog::ResetAmount();
        SetGameRate(20);
        savedFlags = InterfaceFlags;
        own = Unit(firstPart, 10, 10);
        other = Unit(firstPart, 12, 12);
    }
    // An ASSERT leaves a test early, so the mode, session flags, pause, rate and text option that
    // tests change are put back here and not at the end of each test. The base tear-down runs
    // last, after the view's surroundings are back in their start state.
    void TearDown() override
    {
        NetSessionFlags = 0;
        GetSessionTables().gameMode = kModeStartUp;
        SetGamePaused(0);
        NetResetSession();
        SetGameRate(20);
        ShowSetSpeedTextInSingle = 1;
        InterfaceFlags = savedFlags;
        ResetPanelState();
        SelectionTest::TearDown();
    }

    // Removing nullptr empties the whole selection, so own is the single selected object
    // afterwards, whatever was selected before.
    void SelectOwn()
    {
        view->RemoveFromSelection(nullptr);
        view->AddToSelection(own, 0, 0);
    }
    // A network game; the local machine is a client or the host.
    void Network(bool client)
    {
        // Mode and flags are set together. The flags are assigned, not or-ed in, so a second call
        // also drops bits gained since the first, such as a pause request.
        GetSessionTables().gameMode = kModeNetwork;
        NetSessionFlags = kNetGameOpen | (client ? kNetClient : 0u);
    }
    // The codes this machine sent as network commands (the last one is still in the view's buffer).
    int32_t LastSentCode() const { return GetU16(view->GetMessage(), 12); }
    // The byte that follows the two-byte code at offset 12, so the first argument of the order.
    // The buffer keeps its content when nothing new is sent, so tests also compare
    // NetPendingCommandCount.
    uint8_t LastSentByte0() const { return view->GetMessage()[14]; }
    // Codes in queue order. Comparing the result with a one-element vector checks both that the
    // order was posted and that no second one came with it.
    std::vector<int32_t> QueuedCodes() const
    {
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < QueuedCount(); ++i)
            codes.push_back(Queued(i)->code);
        return codes;
    }

    CTestUnit* own = nullptr;
    CTestUnit* other = nullptr;
    // Interface flags as they were before the test; the page switch test sets and clears
    // kIfSidePanel in them.
    uint32_t savedFlags = 0;
};

TEST_F(ViewCommands, CodesThatAreNoViewCommandsDoNothing)
{
    // With own selected, a refusal cannot be blamed on a missing selection, which would also keep
    // a recording from starting.
    SelectOwn();
    // Some of these are order codes and not keys: 242 is what command 161 posts when a recording
    // starts, and 160 is sent by PostPlayerLeftOrder. Zero, a negative code and 400 cover values
    // outside the command range.
    const int32_t codes[] = {121, 242, 125, 130, 134, 158, 159, 160, 216, 0, -5, 400};
    for (int32_t code : codes) {
        EXPECT_EQ(view->ExecuteCommand(code, 1, 1), 0) << code;
        EXPECT_EQ(view->recording, 0) << code;
    }
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_EQ(view->activeDialog, nullptr);
}

TEST_F(ViewCommands, SaveAndLoadOpenOneDialogOutsideNetworkGamesOnly)
{
    // The dialog lists and writes its files in the output folder: this process's own, not the working folder.
    UseTestOutputFolder();
    EXPECT_NE(view->ExecuteCommand(135, 1, 1), 0);
    auto* dialog = dynamic_cast<CSaveLoadDialog*>(view->activeDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetMode(), 0);
    EXPECT_EQ(view->ExecuteCommand(136, 1, 1), 0) << "not over an open dialog";
    EXPECT_EQ(view->activeDialog, dialog);
    // Ending the dialog does not clear activeDialog. The view has to tell a closed dialog from an
    // open one, or command 136 would stay blocked after the first save.
    dialog->EndDialog(-1);
    EXPECT_NE(view->ExecuteCommand(136, 1, 1), 0) << "a closed dialog is replaced";
    ASSERT_NE(dynamic_cast<CSaveLoadDialog*>(view->activeDialog), nullptr);
    EXPECT_EQ(static_cast<CSaveLoadDialog*>(view->activeDialog)->GetMode(), 1);
    view->activeDialog->EndDialog(-1);
    // The closed dialog stays in activeDialog, so the network part compares against this pointer
    // instead of expecting null.
    CDialog* closed = view->activeDialog;

    Network(false);
    for (int32_t code : {135, 136, 137})
        EXPECT_EQ(view->ExecuteCommand(code, 1, 1), 0) << code;
    EXPECT_EQ(view->activeDialog, closed) << "nothing opens in a network game";
    EXPECT_TRUE(InterfacePrintedMessages().empty()) << "no quick save message";
}

TEST_F(ViewCommands, RecordingPostsItsOrdersAndSwitchesThePanelButtons)
{
    PanelState& panel = GetPanelState();
    // Repeat does nothing while not recording; execute posts in any state.
    EXPECT_EQ(view->ExecuteCommand(163, 1, 1), 0);
    view->ExecuteCommand(164, 1, 1);
    EXPECT_EQ(QueuedCodes(), std::vector<int32_t>{244});
    // The 244 posted above must go, or the count of zero below would fail although nothing new was
    // posted.
    firstPart->orderQueue.clear();

    // Without an own commandable selection nothing starts, on either edge of the quick-record key.
    view->ExecuteCommand(161, 1, 1);
    view->ExecuteCommand(162, 1, 1);
    view->ExecuteCommand(162, 0, 1);
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_FALSE(panel.recordButton || panel.quickRecordButton);

    SelectOwn();
    struct Step
    {
        // One key event and what it must leave behind: the order code posted, then
        // view->recording, where 0 is idle, 1 a normal recording and 2 a quick one.
        int32_t code, keyDown, posted, recording;
        bool record, quick;
    };
    // The rows run in order, each from the state the row before left. 161 toggles: 242 starts and
    // 243 ends. 162 records while held: 245 on press and 246 on release. 163 and 164 each end a
    // running recording of either kind shown here, posting 247 and 244.
    const Step steps[] = {{161, 1, 242, 1, true, false}, {161, 1, 243, 0, false, false},
                          {162, 1, 245, 2, false, true}, {162, 0, 246, 0, false, false},
                          {161, 1, 242, 1, true, false}, {163, 1, 247, 0, false, false},
                          {162, 1, 245, 2, false, true}, {164, 1, 244, 0, false, false}};
    for (const Step& s : steps) {
        // Emptied before each step, so the comparison sees this step's order alone.
        firstPart->orderQueue.clear();
        view->ExecuteCommand(s.code, s.keyDown, 1);
        EXPECT_EQ(QueuedCodes(), std::vector<int32_t>{s.posted}) << s.code << " " << s.keyDown;
        EXPECT_EQ(view->recording, s.recording) << s.code;
        EXPECT_EQ(panel.recordButton, s.record) << s.code;
        EXPECT_EQ(panel.quickRecordButton, s.quick) << s.code;
    }
    // The last step ended a quick recording with 164 while its key was still down. The release
    // that follows must not post a second end.
    firstPart->orderQueue.clear();
    view->ExecuteCommand(162, 0, 1);
    EXPECT_EQ(QueuedCount(), 0) << "a release after the recording ended posts nothing";
}

TEST_F(ViewCommands, AGroupOrPlatoonKeyPressedTwiceSelectsThenCentres)
{
    SelectOwn();
    view->ExecuteCommand(167, 1, 1); // group 3 made of the selection
    view->RemoveFromSelection(nullptr);
    view->ResetMode(0); // another key came between
    // Cell -1 lies off the map, so reading -1 back after the first press proves that the camera
    // was not moved.
    LookAtCell(-1, -1, -1);
    view->ExecuteCommand(177, 1, 1);
    EXPECT_EQ(view->GetFirstSelected(), own) << "the first press selects";
    int32_t x = 0, y = 0, layer = 0;
    GetLookAtCell(x, y, layer);
    EXPECT_EQ(x, -1) << "and leaves the camera";
    view->ExecuteCommand(177, 1, 1);
    GetLookAtCell(x, y, layer);
    EXPECT_EQ(x, 10) << "the second press centres the camera on the group";
    EXPECT_EQ(y, 10);

    view->ExecuteCommand(188, 1, 1);
    // The key number sits in the upper 16 bits, here with 0xFFFF below it: 3 * 65536 + 65535 =
    // 262143. The stored value is what lets a second press be recognised as a repeat.
    EXPECT_EQ(view->lastGroupKey, 3 * 65536 + 0xFFFF);
    view->ExecuteCommand(188, 1, 1);
    EXPECT_EQ(view->lastGroupKey, 3 * 65536 + 0xFFFF) << "a second press keeps the platoon key";
}

TEST_F(ViewCommands, SelectVisibleReadsItsChangeModeFromTheModifierKeys)
{
    // A unit of the other side. The selection sizes of 2 below show that it is not taken along.
    Unit(secondPart, 20, 20);
    // Ctrl adds, Alt removes, nothing replaces.
    view->RemoveFromSelection(nullptr);
    // other is selected already, so adding own and other gives 2 and not 3: a unit does not enter
    // the selection twice.
    view->AddToSelection(other, 0, 0);
    // The command reads the keys when it runs, so each modifier is held down around the call and
    // released after it. A key left down would change the mode of the next call.
    Key(0x1D, true);
    view->ExecuteCommand(195, 1, 1);
    Key(0x1D, false);
    EXPECT_EQ(view->GetCurrentSelection().GetSize(), 2) << "the own units, added";
    Key(0xB8, true);
    view->ExecuteCommand(195, 1, 1);
    Key(0xB8, false);
    EXPECT_EQ(view->GetFirstSelected(), nullptr) << "removed again";
    view->ExecuteCommand(195, 1, 1);
    EXPECT_EQ(view->GetCurrentSelection().GetSize(), 2);
}

TEST_F(ViewCommands, PageSwitchesNeedThePageAndAShownSidePanel)
{
    ScopedSidePanel side;
    first->race = 1;
    view->BuildSidePanel();
    // The page commands refuse to work while this flag is off, so it is set before the first one.
    // The refusal itself is tested at the end.
    InterfaceFlags |= kIfSidePanel;
    EXPECT_EQ(view->ExecuteCommand(206, 1, 1), 0) << "races 1 and 2 have no build page";
    EXPECT_NE(view->ExecuteCommand(205, 1, 1), 0);
    EXPECT_EQ(SidePanelTabs()->GetCurSel(), 0);
    first->race = 3;
    // The tabs are chosen by race when the panel is built, so a change of race shows only after
    // building it again.
    view->BuildSidePanel();
    EXPECT_NE(view->ExecuteCommand(206, 1, 1), 0);
    EXPECT_EQ(SidePanelTabs()->GetCurSel(), 1) << "the build page: the second tab";
    EXPECT_EQ(view->currentTab, 1);
    InterfaceFlags &= ~kIfSidePanel;
    EXPECT_EQ(view->ExecuteCommand(205, 1, 1), 0) << "a hidden side panel";
    EXPECT_EQ(SidePanelTabs()->GetCurSel(), 1);
}

TEST_F(ViewCommands, BuildCommandsOfRaceThreeStartTheirBuildingPlacement)
{
    first->race = 3;
    const int32_t plant = ParDatabase().FindId("Plant");
    const int32_t wall = ParDatabase().FindId("Wall");
    // The wall comes first and the plant second, yet 217 must pick the plant and 241 the wall. The
    // command looks for a fitting type in the list and does not go by position.
    GetPanelState().buildTypes = {wall, plant};
    SetGameViewCursorCell(30, 30);
    view->ExecuteCommand(217, 1, 1);
    EXPECT_EQ(view->mode, 4);
    EXPECT_EQ(view->pendingOrder, 292);
    EXPECT_EQ(view->placingType, plant);
    EXPECT_EQ(view->placementKind, 7);
    view->ExecuteCommand(241, 1, 1);
    EXPECT_EQ(view->pendingOrder, 293) << "the laser wall is drawn as a line";
    EXPECT_EQ(view->placementKind, 1);
    EXPECT_EQ(view->placingType, wall);
    // Placement is left completely, so that mode 0 after command 238 means that it started
    // nothing, not that an old placement was still being cancelled.
    view->CancelTargetMode();
    view->OnEscape(0);
    view->ExecuteCommand(238, 1, 1);
    EXPECT_EQ(view->mode, 0) << "no tower in the list";
}

TEST_F(ViewCommands, SpeedKeysInASinglePlayerGameKeepTheLimitsAndSayWhatTheyDid)
{
    TheTranslationMap().Set("translateMessageSpeedUp", "faster");
    struct Case
    {
        int32_t code;
        uint32_t before, after;
        bool printed;
    };
    // 155 steps up by 5 but stops at 50, so 48 becomes 50 and not 53. 156 stops at 5, so 8 becomes
    // 5. 157 returns to 20. Where the rate is already at its target, nothing is printed.
    const Case cases[] = {{155, 48, 50, true}, {155, 50, 50, false}, {156, 8, 5, true},
                          {156, 5, 5, false},  {157, 35, 20, true},  {157, 20, 20, false}};
    for (const Case& c : cases) {
        SetGameRate(c.before);
        InterfacePrintedMessages().clear();
        view->ExecuteCommand(c.code, 1, 1);
        EXPECT_EQ(GameRate.load(), c.after) << c.code << " at " << c.before;
        EXPECT_EQ(!InterfacePrintedMessages().empty(), c.printed) << c.code << " at " << c.before;
    }
    SetGameRate(20);
    InterfacePrintedMessages().clear();
    ShowSetSpeedTextInSingle = 0;
    view->ExecuteCommand(155, 1, 1);
    EXPECT_EQ(GameRate.load(), 25u);
    EXPECT_TRUE(InterfacePrintedMessages().empty()) << "no text with the option off";
    // In a single-player game the rate changes at once, without an order in the queue.
    EXPECT_EQ(QueuedCount(), 0);
    // The translation map outlives the test, so the key is set back to stand for itself.
    TheTranslationMap().Set("translateMessageSpeedUp", "translateMessageSpeedUp");
}

TEST_F(ViewCommands, SpeedStepsOfTheOptionsLeaveANetworkGameAlone)
{
    SetGameRate(48);
    EXPECT_EQ(IncreaseGameSpeed(), 50u);
    SetGameRate(8);
    EXPECT_EQ(DecreaseGameSpeed(), 5u);
    EXPECT_EQ(DecreaseGameSpeed(), 5u);
    EXPECT_EQ(SetGameSpeed(30), 30u);
    // From here the first three calls only report the current rate of 30. NetResetGameSpeed is the
    // one that still changes it, back to 20.
    Network(false);
    EXPECT_EQ(IncreaseGameSpeed(), 30u);
    EXPECT_EQ(SetGameSpeed(10), 30u);
    EXPECT_EQ(ResetGameSpeed(), 30u);
    EXPECT_EQ(NetResetGameSpeed(), 20u);
}

TEST_F(ViewCommands, ThePauseKeyOfASinglePlayerGameTogglesTheGame)
{
    for (int32_t mode : {kModeCampaign, kModeSkirmish}) {
        GetSessionTables().gameMode = mode;
        // A pause is left scheduled here. Toggling by key must also drop it to -1, or the game
        // could stop again after it was resumed.
        view->pauseAfterTick = 3;
        view->ExecuteCommand(154, 1, 1);
        EXPECT_NE(IsGamePaused(), 0u) << mode;
        view->ExecuteCommand(154, 1, 1);
        EXPECT_EQ(IsGamePaused(), 0u) << mode;
        EXPECT_EQ(view->pauseAfterTick, -1);
    }
}

TEST_F(ViewCommands, OnlyASinglePlayerGameIsPausedByTheInterface)
{
    // In these modes the request is refused. The mode comes back in place of the 1 that a
    // single-player game returns for pausing and resuming alike.
    for (int32_t mode : {kModeEditor, kModeNoGame, kModeStartUp}) {
        GetSessionTables().gameMode = mode;
        EXPECT_EQ(CGameInterface::PauseSinglePlayer(1), mode) << "the mode is the answer";
        EXPECT_EQ(IsGamePaused(), 0u) << mode;
    }
    GetSessionTables().gameMode = kModeSkirmish;
    EXPECT_EQ(CGameInterface::PauseSinglePlayer(1), 1);
    EXPECT_NE(IsGamePaused(), 0u);
    EXPECT_EQ(CGameInterface::PauseSinglePlayer(0), 1);
    EXPECT_EQ(IsGamePaused(), 0u);
}

TEST_F(ViewCommands, NetworkSpeedKeysTravelAsOrdersAndChangeNothingHere)
{
    Network(true);
    view->allPlayersReady = 1;
    SetGameRate(20);
    view->ExecuteCommand(155, 1, 1);
    EXPECT_EQ(GameRate.load(), 20u) << "until the command comes back";
    // The count tells whether a key sent anything. It stays at 1 below when the rate is already 20
    // for a reset or 50 for a speed-up.
    EXPECT_EQ(NetPendingCommandCount(), 1);
    EXPECT_EQ(LastSentCode(), 155);
    view->ExecuteCommand(157, 1, 1);
    EXPECT_EQ(NetPendingCommandCount(), 1) << "already the default";
    SetGameRate(50);
    view->ExecuteCommand(155, 1, 1);
    EXPECT_EQ(NetPendingCommandCount(), 1) << "already the fastest";
    // The control orders of the options: host only; the leaving player from anyone who notices.
    view->PostTurnLengthOrder(7);
    view->PostWaitSettingOrder(9);
    EXPECT_EQ(NetPendingCommandCount(), 1);
    // A client may send this one. The leaving player's number, 3, travels in the first argument
    // byte.
    view->PostPlayerLeftOrder(3);
    EXPECT_EQ(LastSentCode(), 160);
    EXPECT_EQ(LastSentByte0(), 3);
}

TEST_F(ViewCommands, EachMachineMayAskForFivePausesAndOnlyItsOwnCanEndOnAClient)
{
    Network(true);
    TheTranslationMap().Set("translateNetMessagePauseLimitExeeded", "no more pauses");
    // Each round sends one request, then presses again while it runs. In round i the count
    // therefore ends at i + 1, and the second press does not use up another pause.
    for (int32_t i = 0; i < 5; ++i) {
        view->ExecuteCommand(154, 1, 1);
        EXPECT_EQ(LastSentCode(), 154);
        EXPECT_EQ(LastSentByte0(), 1);
        EXPECT_EQ(view->pauseRequested, 1);
        view->ExecuteCommand(154, 1, 1);
        EXPECT_EQ(NetPendingCommandCount(), i + 1) << "a running request is not repeated";
        view->pauseRequested = 0; // the pause display ended it
    }
    EXPECT_EQ(view->pausesUsed, 5);
    view->ExecuteCommand(154, 1, 1);
    EXPECT_EQ(NetPendingCommandCount(), 5) << "the sixth only prints the limit";
    ASSERT_EQ(InterfacePrintedMessages().size(), 1u);
    EXPECT_EQ(InterfacePrintedMessages()[0], "no more pauses");
    TheTranslationMap().Set("translateNetMessagePauseLimitExeeded", "translateNetMessagePauseLimitExeeded");

    // Another machine's pause, carried out through the interface: a client cannot end it, the host can (its
    // resume request goes to the session).
    CGameInterface::NetPause(1);
    ASSERT_NE(IsGamePaused(), 0u);
    view->ExecuteCommand(154, 1, 1);
    EXPECT_NE(NetSessionFlags.load() & kNetPauseRequest, 0u);
    // Turning the machine into the host assigns the session flags anew, which loses the pause
    // request, so it is set again before the host presses the key.
    Network(false);
    NetSetPause(1);
    view->ExecuteCommand(154, 1, 1);
    EXPECT_EQ(NetSessionFlags.load() & kNetPauseRequest, 0u);
}

// The camera commands that look somewhere: the assembly point of a factory (kept in cells), the other end of a
// teleport, and the last three talk events of the side, newest first and stepping back on a repeat.
TEST_F(ViewCommands, CameraCommandsFindTheAssemblyPointTheTeleportsOtherEndAndTalkEvents)
{
    // Less than one cell of difference on each axis counts as a hit, so a camera at the middle of
    // a cell passes: 30.5 matches 30.
    auto cameraAt = [](int x, int y) {
        return std::abs(CameraStateTable[0].x - float(x)) < 1.0f && std::abs(CameraStateTable[0].y - float(y)) < 1.0f;
    };
    CBuilding* works = BuildingTest::Place("Works", firstPart, 20, 20);
    works->flags |= kGameObjectInPlay | kGameObjectOnMap;
    COrder* assemble = COrder::COrderWithCode(251);
    assemble->args[0] = 30;
    assemble->args[1] = 34;
    ASSERT_EQ(works->ExecuteOrder(assemble), 1);
    // The test gives up its own reference once the order has been carried out.
    assemble->Release();
    ASSERT_EQ(works->GetDestinationPoint().x, 30);
    view->RemoveFromSelection(nullptr);
    view->AddToSelection(works, 1, 0);
    EXPECT_EQ(view->ExecuteCommand(144, 1, 1), 1);
    EXPECT_TRUE(cameraAt(30, 34)) << CameraStateTable[0].x << " " << CameraStateTable[0].y;
    EXPECT_EQ(CameraStateTable[0].tunnelView, 0);
    CBuilding* hut = BuildingTest::Place("Hut", firstPart, 44, 44);
    view->RemoveFromSelection(nullptr);
    view->AddToSelection(hut, 1, 0);
    view->ExecuteCommand(144, 1, 1);
    // The camera still shows the factory's point, not the hut at (44, 44), so the command left it
    // alone.
    EXPECT_TRUE(cameraAt(30, 34)) << "a building that sends no units has no assembly point";

    CBuilding* near = BuildingTest::Place("Teleport", firstPart, 10, 40);
    CBuilding* far = BuildingTest::Place("Teleport", firstPart, 40, 30);
    view->RemoveFromSelection(nullptr);
    view->AddToSelection(near, 1, 0);
    EXPECT_EQ(view->ExecuteCommand(145, 1, 1), 0) << "a teleport without a link";
    // The link is set on the near teleport alone, which is enough to look from there to the far
    // one. It is taken off again below.
    near->SetLinkedBuildingRaw(far);
    EXPECT_EQ(view->ExecuteCommand(145, 1, 1), 1);
    EXPECT_TRUE(cameraAt(40, 30));
    near->SetLinkedBuildingRaw(nullptr);
    view->RemoveFromSelection(nullptr);
    view->AddToSelection(works, 1, 0);
    EXPECT_EQ(view->ExecuteCommand(145, 1, 1), 0) << "not a teleport";

    // A third coordinate of 0xFFFF marks a slot without an event. Clearing all slots lets the next
    // press show that the camera stays at (40, 30).
    for (CPoint3& point : first->reportPositions)
        point = CPoint3{0, 0, 0xFFFF};
    first->reportNext = 0;
    view->ExecuteCommand(150, 1, 1);
    EXPECT_TRUE(cameraAt(40, 30)) << "no talk event yet";
    // Positions count 256 units to a cell, and 128 puts the point in the middle: cell 25 gives 25
    // * 256 + 128 = 6528.
    auto at = [](int x, int y) { return CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0}; };
    first->AddReportPosition(at(25, 26));
    first->AddReportPosition(at(27, 28));
    first->AddReportPosition(at(29, 30));
    struct Step
    {
        int x, y;
    };
    int press = 0;
    // Three presses walk back from the newest event to the oldest, and the fourth wraps round to
    // the newest.
    for (const Step& step : {Step{29, 30}, Step{27, 28}, Step{25, 26}, Step{29, 30}}) {
        view->ExecuteCommand(150, 1, 1);
        EXPECT_TRUE(cameraAt(step.x, step.y)) << "press " << press << ": " << CameraStateTable[0].x;
        ++press;
    }
    // The next press would have stepped back to (27, 28). A new event restarts the walk from
    // itself.
    first->AddReportPosition(at(31, 32));
    view->ExecuteCommand(150, 1, 1);
    EXPECT_TRUE(cameraAt(31, 32)) << "a new event is shown first";
}

TEST_F(ViewCommands, FollowingTheSelectionTogglesAndLeavesBuildingsAlone)
{
    CBuilding* works = BuildingTest::Place("Works", firstPart, 20, 20);
    view->AddToSelection(works, 1, 0);
    view->ExecuteCommand(151, 1, 1);
    EXPECT_EQ(CameraStateTable[0].follow, nullptr) << "a building is not followed";
    // This drops the building from the selection, which would otherwise still hold it beside the
    // unit.
    SelectOwn();
    view->ExecuteCommand(151, 1, 1);
    EXPECT_EQ(CameraStateTable[0].follow, own);
    view->ExecuteCommand(151, 1, 1);
    EXPECT_EQ(CameraStateTable[0].follow, nullptr) << "a second press lets go";
}

// Giving units needs an own commandable selection, giving money a game of one world; both need an ally run by
// the computer and the side's permission, and no other dialog open.
TEST_F(ViewCommands, TheGiveDialogsOpenOnlyUnderTheirConditions)
{
    CWorldPlayer* allyPart = secondPart;
    // The cases write to the ally's controller, so the test stops here if there is none.
    ASSERT_NE(allyPart->controller, nullptr);
    struct Case
    {
        const char* what;
        bool ally, controllerOn, selection, secondWorld;
        int32_t unitsAllowed, moneyAllowed;
        bool units, money;
    };
    // The first row meets all conditions and each later row breaks one, so a failure points to the
    // condition at fault. The last two columns say whether the units and the money dialog must
    // open.
    const Case cases[] = {
        {"everything given", true, true, true, false, 1, 1, true, true},
        {"no ally", false, true, true, false, 1, 1, false, false},
        {"the ally's computer player is off", true, false, true, false, 1, 1, false, false},
        {"nothing selected", true, true, false, false, 1, 1, false, true},
        {"two worlds", true, true, true, true, 1, 1, true, false},
        {"units not allowed", true, true, true, false, 0, 1, false, true},
        {"money not allowed", true, true, true, false, 1, 0, true, false},
    };
    const uint32_t savedAllies = first->allies, savedFeatures = allyPart->controller->features;
    for (const Case& c : cases) {
        // Allies are a bit mask over player indices; a player of index 1 would be bit value 2.
        first->allies = c.ally ? 1u << second->index : 0u;
        allyPart->controller->features = c.controllerOn ? CAIPlayer::kFeatureOn : 0u;
        first->giveUnitsToAllies = c.unitsAllowed;
        first->giveMoneyToAllies = c.moneyAllowed;
        // The same world fills the second slot. What matters is that the slot is occupied, which
        // makes it a game of two worlds.
        GetSessionTables().worlds[1] = c.secondWorld ? world : nullptr;
        if (c.selection)
            SelectOwn();
        else
            view->RemoveFromSelection(nullptr);
        for (int32_t mode : {0, 1}) {
            // A dialog left from the step before would block the command under test. It is ended,
            // taken out of the view and then released, so the view never points to a released
            // dialog.
            if (view->activeDialog) {
                view->activeDialog->EndDialog(-1);
                std::exchange(view->activeDialog, nullptr)->Release();
            }
            view->ExecuteCommand(mode == 0 ? 142 : 143, 1, 1);
            auto* give = dynamic_cast<CGiveToAllyDialog*>(view->activeDialog);
            EXPECT_EQ(give != nullptr, mode == 0 ? c.units : c.money) << c.what << ", mode " << mode;
            if (give) {
                EXPECT_EQ(give->GetMode(), mode);
            }
        }
        // Over the open money dialog no other opens.
        if (view->activeDialog) {
            CDialog* open = view->activeDialog;
            view->ExecuteCommand(142, 1, 1);
            EXPECT_EQ(view->activeDialog, open) << c.what;
        }
    }
    GetSessionTables().worlds[1] = nullptr;
    first->allies = savedAllies;
    allyPart->controller->features = savedFeatures;
    first->giveUnitsToAllies = first->giveMoneyToAllies = 1;
}

// The restart question names what restarts: the game for a skirmish or a campaign of one world, the mission
// while the first world is played, else the base; a network game asks nothing.
TEST_F(ViewCommands, TheRestartQuestionNamesWhatRestarts)
{
    // Each key is its own translation, so the caption of the box can be compared with the key
    // directly.
    for (const char* key :
         {"translateRestartGameSingleMessage", "translateRestartMissionMessage", "translateRestartBaseMessage"})
        TheTranslationMap().Set(key, CString(key));
    struct Case
    {
        int32_t mode;
        bool secondWorld, firstWorld;
        const char* key;
    };
    SessionTables& session = GetSessionTables();
    CWorld* const firstWorld = session.worlds[0];
    for (const Case& c :
         {Case{kModeSkirmish, true, true, "translateRestartGameSingleMessage"},
          Case{kModeCampaign, false, true, "translateRestartGameSingleMessage"},
          Case{kModeCampaign, true, true, "translateRestartMissionMessage"},
          Case{kModeCampaign, true, false, "translateRestartBaseMessage"}, Case{kModeNetwork, false, true, nullptr}}) {
        session.gameMode = c.mode;
        if (c.mode == kModeNetwork)
            NetSessionFlags = kNetGameOpen;
        // The first slot is emptied for the base case and filled again from the saved pointer in
        // later rounds.
        session.worlds[0] = c.firstWorld ? firstWorld : nullptr;
        session.worlds[1] = c.secondWorld ? world : nullptr;
        session.worlds[2] = c.secondWorld && !c.firstWorld ? world : nullptr; // two worlds without the first
        view->AskRestart();
        // The question is found through the focus, so each round has to begin without a focus
        // window. The network case depends on that to see null.
        auto* box = dynamic_cast<CDialog*>(GetFocusWindow());
        if (!c.key) {
            EXPECT_EQ(box, nullptr) << "a network game";
        } else {
            ASSERT_NE(box, nullptr) << c.key;
            CWindow* text = box->GetItem(-1);
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text->GetCaption(), c.key);
        }
        // Both steps are needed before the next round: the box is removed, then the focus is
        // cleared so that it cannot be taken for the next question.
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        NetSessionFlags = 0;
    }
    // The session tables are global, so the world slots are put back for the tests that follow.
    session.worlds[0] = firstWorld;
    session.worlds[1] = session.worlds[2] = nullptr;
}

} // namespace view_commands_test
