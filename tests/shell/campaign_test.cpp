// A campaign driven by a compiled campaign script on real mission files: the script fills its mission list,
// makes its sides, starts missions on two world slots and sets a timer through the natives; the game step then
// runs its timers, start requests and the world switch, and writes the start-of-game save when one is due.
#include "fixtures/control_fixture.h"
#include "fixtures/level_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "fixtures/script_fixture.h"
#include "foundation/array.h"
#include "foundation/console.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/mission_dialog.h"
#include "players/player.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "script/script_object.h"
#include "script/script_type.h"
#include "shell/campaign_services.h"
#include "shell/mission_file.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>

namespace campaign_test {

// The tests assemble two small scripts as machine code, mount them beside two mission files and
// let StartCampaign and GameStep run them. The campaign script's handlers count their calls and
// store their arguments in its instance data, and the tests read those words to learn which
// handler ran and with what. The mission script does one thing: it reports to the campaign before
// its world goes. Session, campaign state and native table are global, so the natives are
// registered before a script starts, and the session is emptied before they are taken away.
constexpr uint8_t kCampaignGuid[16] = {0xCA, 0x3B, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1};
constexpr uint8_t kMissionGuid[16] = {0xCA, 0x3B, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 2};

// Words of the campaign script's instance data that its handlers fill.
enum : uint32_t {
    // Words 0 and 1 are left alone, as these handlers do not fill them. The last word, 8, ends at
    // byte 36, inside the 48 bytes of instance data.
    kStarted = 2,
    kStartArgument = 3,
    kStartCalls = 4,
    kEndedResult = 5,
    kEndedMission = 6,
    kTimerCalls = 7,
    kNotified = 8,
};

// Needs the address of the instance data in ECX, so EmitLoadData comes first. It overwrites EAX.
// Word 7, for example, lies at byte 28.
void AddOne(CModuleBuilder& b, uint32_t word)
{
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmECX, int32_t(4 * word), 4));
    b.Emit(AsmIdAdd, AsmReg(AsmEAX), AsmImm32(1));
    b.Emit(AsmIdMov, AsmMem(AsmECX, int32_t(4 * word), 4), AsmReg(AsmEAX));
}

// word = argument k of a handler (1 = the first after the instance data).
void StoreArg(CModuleBuilder& b, uint32_t word, uint32_t k)
{
    // The return address is at ESP and the instance data at ESP + 4, so argument 1 is at ESP + 8.
    // This holds only while the handler has pushed nothing.
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, int32_t(4 + 4 * k), 4));
    b.Emit(AsmIdMov, AsmMem(AsmECX, int32_t(4 * word), 4), AsmReg(AsmEAX));
}

// Arguments go on the stack last first, so a list reads backwards against the call: {20, 0} makes
// the call (0, 20).
void Push(CModuleBuilder& b, std::initializer_list<int32_t> lastFirst)
{
    for (int32_t value : lastFirst)
        b.Push(value);
}

// SetMission (mission, level, script, description, groups, longitude, latitude, value4..6)
void SetMission(CModuleBuilder& b, int32_t mission, uint32_t level, uint32_t script, uint32_t description)
{
    // The numbers depend on the mission, so mixed-up records would show. Mission 1 gets groups 2,
    // longitude -30, latitude 45 and the values 101, 201 and 301.
    Push(b, {300 + mission, 200 + mission, 100 + mission, 45, -30, 1 << mission});
    // A text's characters follow its length word.
    b.PushDataAddress(description + 4);
    b.PushDataAddress(script + 4);
    b.PushDataAddress(level + 4);
    b.Push(mission);
    b.CallNative(394);
}

// The state handler's first run builds the campaign: two missions, a human and a computer side, mission 1 on
// world slot 1 and mission 0 on slot 0, the human's view and timer 0 every 20 ticks.
CScriptImage BuildCampaign()
{
    CModuleBuilder b;
    b.SetInstanceSize(48);
    const uint32_t main = b.AddText("Main"), sub = b.AddText("Sub"), script = b.AddText("Mission");
    const uint32_t text = b.AddText("Hold the valley");

    const auto state = b.NewLabel(), done = b.NewLabel();
    b.Bind(state);
    EmitLoadData(b);
    // The building must happen once. Without this test, a later run of the state function would
    // add the missions and sides again.
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmECX, 4 * kStarted, 4));
    b.Emit(AsmIdCmp, AsmReg(AsmEAX), AsmImm32(0));
    b.JumpIf(5, done); // jne
    // Done before the first native call, while ECX still holds the data address; a called function
    // is free to change that register.
    EmitSetWord(b, kStarted, 1);
    SetMission(b, 0, main, script, text);
    SetMission(b, 1, sub, script, text);
    Push(b, {0, 0, 1, 0});
    b.CallNative(374); // CreateCampaignPlayer (0, race 1, human)
    Push(b, {0, 1, 2, 1});
    b.CallNative(374); // CreateCampaignPlayer (1, race 2, computer)
    // Slot 1 is started before slot 0. The test relies on this order, as it expects the main world
    // at left 64, beside the other world, which is 64 wide.
    Push(b, {1, 1});
    b.CallNative(379); // StartMission (slot 1, mission 1)
    Push(b, {0, 0});
    b.CallNative(379); // StartMission (slot 0, mission 0)
    Push(b, {0, 0});
    b.CallNative(377); // CreatePlayerView (0, 0)
    Push(b, {20, 0});
    b.CallNative(376); // SetCampaignTimer (0, 20)
    b.Bind(done);
    EmitReturn(b, 0, 0);
    b.AddState(state);

    const auto start = b.NewLabel();
    b.Bind(start);
    EmitLoadData(b);
    StoreArg(b, kStartArgument, 1);
    AddOne(b, kStartCalls);
    EmitReturn(b, 0, 1);
    // The function numbers are how the game finds the handlers: 0 takes start requests, 1 the end
    // of a mission, 2 notifications and 3 timer 0.
    b.SetFunction(0, start);

    const auto ended = b.NewLabel();
    b.Bind(ended);
    EmitLoadData(b);
    // The mission comes first and the result second: when mission 0 ends with result 3, the words
    // become 0 and 3.
    StoreArg(b, kEndedMission, 1);
    StoreArg(b, kEndedResult, 2);
    EmitReturn(b, 0, 2);
    b.SetFunction(1, ended);

    const auto notified = b.NewLabel();
    b.Bind(notified);
    EmitLoadData(b);
    // The third argument is the second number of the notification, so NotifyCampaign (5, 6) leaves
    // 6 here.
    StoreArg(b, kNotified, 3);
    EmitReturn(b, 0, 3);
    b.SetFunction(2, notified);

    const auto timer = b.NewLabel();
    b.Bind(timer);
    EmitLoadData(b);
    AddOne(b, kTimerCalls);
    EmitReturn(b, 0, 0);
    b.SetFunction(3, timer);

    // Event 1 keeps the state number and the words above with a saved game.
    const auto serialize = b.NewLabel();
    b.Bind(serialize);
    // A word left out of this list would not travel with a save. kStarted matters most, since a
    // loaded script that found it 0 would build the campaign a second time.
    EmitSerializeWords(b, 5, {0, 1, kStarted, kStartArgument, kStartCalls, kEndedResult, kEndedMission, kTimerCalls,
                              kNotified});
    EmitReturn(b, 0, 0);
    b.SetEvent(1, serialize);

    CScriptImage image;
    // EXPECT is used because ASSERT cannot leave a function that returns a value. A failed build
    // is reported and the image is returned anyway.
    EXPECT_TRUE(b.Finish(image)) << b.GetError();
    return image;
}

// The mission script tells the campaign (5, 6) when its world is about to go.
CScriptImage BuildMission()
{
    CModuleBuilder b;
    b.SetInstanceSize(16);
    const auto ending = b.NewLabel();
    b.Bind(ending);
    Push(b, {6, 5});
    b.CallNative(898); // NotifyCampaign
    EmitReturn(b, 0, 0);
    // Function 13 is the last one called on a mission's script, while the campaign can still be
    // told something.
    b.SetFunction(13, ending);
    CScriptImage image;
    EXPECT_TRUE(b.Finish(image)) << b.GetError();
    return image;
}

class Campaign : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        // This value is global, and the world switch test later reads the interface's answer from
        // it, so each test starts and ends with -1.
        InterfaceMessageBoxMode() = -1;
        // The table is emptied before registering, so the natives do not meet entries left by an
        // earlier test.
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
    }
    void TearDown() override
    {
        // The session goes first, while the natives its scripts call are still registered. The
        // base class comes last, the reverse of SetUp.
        EmptySession();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        InterfaceMessageBoxMode() = -1;
        SavedGameTest::TearDown();
    }
    // Builds a world from a fresh level, puts it in the session and saves it from there, since
    // SaveMission is given no world. EmptySession then clears the way for the next one. The seed
    // keeps the two missions' identifiers apart. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void MakeMission(const std::string& name, uint32_t width, uint32_t height, uint8_t seed)
    {
        const plat::Guid level = WriteLevel(name, width, height, seed);
        auto* made = new CWorld;
        ASSERT_EQ(LoadTestLevel(*made, level, 0, 0), 1);
        ASSERT_EQ(AddWorld(made, 0, -1), 1);
        ASSERT_EQ(SaveMission(name.c_str(), TestGuid(0x4D, seed), 0), 1);
        EmptySession();
    }
    void MakeCampaignFiles()
    {
        MakeMission("Main", 64, 64, 21);
        MakeMission("Sub", 64, 80, 22);
        // StartCampaign is given only "Test\\CampaignTST"; the folder in front and the ending come
        // from the lookup. The mission script is found by the name "Mission" in the same way.
        MountScriptFile("Scripts\\Campaigns\\Test\\CampaignTST.eco", kCampaignGuid, BuildCampaign());
        MountScriptFile("Scripts\\Campaigns\\Mission.eco", kMissionGuid, BuildMission());
    }
    // Asks the campaign state for the script at each call, so it also works after the script was
    // replaced. There must be a script, as null is not checked.
    static uint32_t Word(uint32_t word) { return GetCampaignState().script->ReadDataWord(word); }
    // StartCampaign already writes this save, so it has to be deleted before a test can show that
    // a later step writes it anew.
    static void DeleteStartSave() { CFileSystem::Global().DeleteFile(MakeSaveFileName(kStartOfGameSave).c_str()); }
};

TEST_F(Campaign, AScriptStartsItsMissionsRunsTimersAndRequestsAndSwitchesWorlds)
{
    MakeCampaignFiles();
    ASSERT_EQ(StartCampaign("Test\\CampaignTST"), 1);
    SessionTables& session = GetSessionTables();
    CampaignState& state = GetCampaignState();
    ASSERT_NE(state.script, nullptr);
    EXPECT_EQ(session.gameMode, kModeCampaign);
    EXPECT_EQ(state.script->ReadDataWord(1), 65536u);
    EXPECT_TRUE(SaveExists(kStartOfGameSave));

    // What the first run of the state function built.
    ASSERT_EQ(state.missions.size(), 2u);
    EXPECT_STREQ(state.missions[1].levelName.c_str(), "Sub");
    EXPECT_STREQ(state.missions[1].scriptName.c_str(), "Mission");
    EXPECT_EQ(state.missions[1].groups, 2u);
    EXPECT_EQ(state.missions[1].value6, 301);
    // The script's SetMission call passes no extra times, and -1 marks them as not given.
    EXPECT_EQ(state.missions[1].extra[0], -1);
    EXPECT_EQ(state.currentMission, 0);
    EXPECT_EQ(state.slotMissions[0], 0);
    EXPECT_EQ(state.slotMissions[1], 1);
    EXPECT_EQ(state.aiLevel, 1);
    ASSERT_NE(session.players[0], nullptr);
    ASSERT_NE(session.players[1], nullptr);
    EXPECT_EQ(session.players[0]->kind, 1);
    EXPECT_EQ(session.players[1]->kind, 2);
    EXPECT_EQ(session.players[0]->persistent, 1);
    ASSERT_NE(session.worlds[0], nullptr);
    ASSERT_NE(session.worlds[1], nullptr);
    EXPECT_EQ(session.worlds[0]->left, 64) << "the main world lies beside the further world";
    ASSERT_NE(session.gameView, nullptr);
    CMissionScript* mission = session.worlds[0]->missionScript;
    ASSERT_NE(mission->GetScript(), nullptr);
    EXPECT_EQ(mission->GetScript()->GetOwner(), mission);
    EXPECT_EQ(mission->GetScript()->ReadDataWord(1), 65536u);
    EXPECT_EQ(mission->playerParts[0], session.players[0]->GetWorldPlayer(0));

    // The timer fires on clock values that are multiples of 20.
    EXPECT_EQ(session.tickCounter, 6144u);
    // The clock stands at 6144 and the next multiple of 20 is 6160, so exactly 16 steps bring the
    // first call.
    for (int i = 0; i < 16; ++i)
        GameStep(0);
    EXPECT_EQ(Word(kTimerCalls), 1u) << "clock 6160";
    // These steps run from 6160 to 6200 and pass 6180 and 6200: two more calls, three in all.
    for (int i = 0; i < 40; ++i)
        GameStep(0);
    EXPECT_EQ(Word(kTimerCalls), 3u);

    // A start request reaches function 0 once, and the next step writes the start-of-game save.
    DeleteStartSave();
    TheConsole().Execute("AI.StartMission 3");
    // The console command only records the number. The script hears of it in the next game step.
    EXPECT_EQ(state.startRequest, 3);
    GameStep(0);
    EXPECT_EQ(Word(kStartArgument), 3u);
    EXPECT_EQ(Word(kStartCalls), 1u);
    // Back to -1 in the same step, which is why the second step below leaves the call count at 1.
    EXPECT_EQ(state.startRequest, -1);
    EXPECT_EQ(state.checkpointDue, 1);
    EXPECT_FALSE(SaveExists(kStartOfGameSave));
    GameStep(0);
    EXPECT_EQ(Word(kStartCalls), 1u);
    EXPECT_EQ(state.checkpointDue, 0);
    EXPECT_TRUE(SaveExists(kStartOfGameSave));

    // The mission ends: the next step removes world slot 0 after its script's last event, and the campaign
    // learns the result.
    mission->result = 3;
    DeleteStartSave();
    RequestWorldSwitch(0);
    // The request alone removes nothing; the world goes in this step. The mission pointer belongs
    // to that world and is not used again afterwards.
    GameStep(0);
    EXPECT_EQ(session.worlds[0], nullptr);
    ASSERT_NE(session.worlds[1], nullptr);
    EXPECT_EQ(Word(kNotified), 6u) << "the mission's event 13 ran before its world went";
    EXPECT_EQ(Word(kEndedMission), 0u);
    EXPECT_EQ(Word(kEndedResult), 3u);
    EXPECT_EQ(state.lastMissionResult, 3);
    EXPECT_EQ(state.slotMissions[0], -1);
    EXPECT_EQ(state.switchRequested, 0);
    ASSERT_NE(session.players[0], nullptr) << "campaign sides are persistent";
    // The switch makes a new start save due, and it is written one step later.
    GameStep(0);
    EXPECT_TRUE(SaveExists(kStartOfGameSave));

    // With one world left a switch ends the game without asking the script.
    InterfaceMessageBoxMode() = -1;
    RequestWorldSwitch(1);
    GameStep(0);
    EXPECT_EQ(InterfaceMessageBoxMode(), 6) << "the interface leaves the game at its next tick";
    EXPECT_NE(session.worlds[1], nullptr);
    // The result of the first mission is still there, so function 1 was not called again.
    EXPECT_EQ(Word(kEndedResult), 3u);
}

// The mission's end button, once its script allows it: the button asks the view's question, and Yes writes the
// end-of-mission save of the current mission before the campaign switches worlds at the next step.
TEST_F(Campaign, EndingAMissionByItsButtonWritesTheEndOfMissionSave)
{
    // The dialogs below are built from this look set, so it is loaded before the first one opens.
    // ReleaseInterfaceData at the end is its counterpart.
    ASSERT_TRUE(LoadControlLookSet());
    MakeCampaignFiles();
    ASSERT_EQ(StartCampaign("Test\\CampaignTST"), 1);
    SessionTables& session = GetSessionTables();
    CampaignState& state = GetCampaignState();
    ASSERT_NE(session.worlds[0], nullptr);
    ASSERT_NE(session.gameView, nullptr);
    const int32_t mission = state.currentMission;
    // Each mission has its own end save, numbered from a common base, so mission 0 uses the base
    // number itself.
    const int32_t saveNumber = kEndOfMissionSaveBase + mission;
    EXPECT_FALSE(SaveExists(saveNumber));
    state.missionChoiceOffered = 0;
    // The dialog's flags are global and are cleared, so the first Update starts without a button
    // from an earlier test.
    MissionDialogFlags = 0;
    MissionDialog::Update();
    EXPECT_EQ(MissionDialog::ButtonDialog(), nullptr) << "the script has not allowed the end yet";
    // This flag is the only thing changed between the two updates, so it alone brings up the
    // button.
    session.worlds[0]->missionScript->missionFlags |= CMissionScript::kEndMissionButton;
    MissionDialog::Update();
    CDialog* button = MissionDialog::ButtonDialog();
    ASSERT_NE(button, nullptr);

    button->SendMessage(kMsgCommand, 1374, 0);
    CDialog* question = nullptr;
    // Nothing hands out the question, so it is looked for among the open windows: a dialog that is
    // not the button and has a variable for its result.
    for (CWindow* window : TopLevelWindows())
        if (auto* box = dynamic_cast<CDialog*>(window); box && box != button && box->resultVariable != nullptr)
            question = box;
    ASSERT_NE(question, nullptr) << "the end button asks first";
    ASSERT_NE(question->GetItem(-1), nullptr);
    CString asked;
    // The text is compared twice, with the view's own wording and with the plain translation. The
    // second check would catch an amount of resources slipping into the question.
    session.gameView->FormatEndMissionQuestion(asked);
    EXPECT_STREQ(question->GetItem(-1)->GetText(), asked.c_str());
    EXPECT_STREQ(question->GetItem(-1)->GetText(), Translate("translateEndMissionQuestion"))
        << "the side takes no resources along from a world without mines";
    // The answer is only stored here. The button's dialog acts on it at its next timer message,
    // which the test sends by hand.
    question->SendMessage(kMsgCommand, 6, 0); // Yes
    // The timer message closes the dialog and may drop its last reference, so an extra one keeps
    // it valid for the IsOpen check.
    button->AddRef();
    button->SendMessage(kMsgTimer, 0, 0);
    EXPECT_FALSE(button->IsOpen());
    button->Release();
    EXPECT_TRUE(SaveExists(saveNumber)) << "the end-of-mission save of mission " << mission;
    // The switch is only requested. It would take a game step, which this test does not run, to
    // remove the world.
    EXPECT_EQ(state.switchRequested, 1);
    EXPECT_EQ(state.switchSendsMoney, 1);
    // The windows are removed before the interface data they use is released.
    RemoveAllTopLevelWindows();
    MissionDialogFlags = 0;
    ReleaseInterfaceData();
}

TEST_F(Campaign, ASavedCampaignLoadsBackWithItsScriptAndMissions)
{
    MakeCampaignFiles();
    ASSERT_EQ(StartCampaign("Test\\CampaignTST"), 1);
    // Sixteen steps from clock 6144 reach 6160, so timer 0 has fired once when the game is saved.
    for (int i = 0; i < 16; ++i)
        GameStep(0);
    CampaignState& state = GetCampaignState();
    state.campaignStage = 9;
    state.timerPeriods[3] = 0; // from an old save: off, never a division
    CMissionScript* mission = GetSessionTables().worlds[0]->missionScript;
    // Goal 0 keeps its defaults and goal 1 is filled, so both an empty and a full goal go through
    // the save.
    mission->goals.SetSize(2);
    mission->goals[1].text = "Hold";
    mission->goals[1].state = 2;
    mission->goals[1].enabled = 1;
    mission->briefings.Add(CString("Go north"));
    mission->missionFlags = CMissionScript::kGoalsButton;
    mission->result = 4;
    mission->timerPeriods[2] = 100;
    ASSERT_EQ(SaveGame(MakeSaveFileName(31).c_str(), "Campaign", 0), 1);

    ASSERT_EQ(LoadGame(MakeSaveFileName(31).c_str(), 0), 1);
    ASSERT_NE(state.script, nullptr);
    EXPECT_EQ(state.script->ReadDataWord(kTimerCalls), 1u);
    EXPECT_EQ(state.missions.size(), 2u);
    EXPECT_EQ(state.campaignStage, 9);
    EXPECT_EQ(state.slotMissions[1], 1);
    EXPECT_EQ(state.timerPeriods[0], 20u);
    // Loading builds the worlds anew, so the pointer taken before the save is stale and is fetched
    // again. The state reference stays good because it names the global object.
    mission = GetSessionTables().worlds[0]->missionScript;
    ASSERT_NE(mission->GetScript(), nullptr);
    // The script must point to the newly loaded mission object. A pointer kept from before the
    // load would name one that is gone.
    EXPECT_EQ(mission->GetScript()->GetOwner(), mission);
    ASSERT_EQ(mission->goals.GetSize(), 2);
    EXPECT_STREQ(mission->goals[1].text.c_str(), "Hold");
    EXPECT_EQ(mission->goals[1].state, 2);
    EXPECT_EQ(mission->goals[1].enabled, 1);
    EXPECT_TRUE(mission->goals[0].text.IsEmpty());
    ASSERT_EQ(mission->briefings.GetSize(), 1);
    EXPECT_STREQ(mission->briefings[0].c_str(), "Go north");
    EXPECT_EQ(mission->missionFlags, CMissionScript::kGoalsButton);
    EXPECT_EQ(mission->result, 4);
    EXPECT_EQ(mission->timerPeriods[2], 100u);
    // A timer nobody set comes back as off, not as 0.
    EXPECT_EQ(mission->timerPeriods[0], CMissionScript::kTimerOff);
    EXPECT_EQ(mission->world, GetSessionTables().worlds[0]);
    // The clock goes on from 6160 to 6200, so two more calls join the saved one. Timer 3, with its
    // zero period, is passed over in these same steps.
    for (int i = 0; i < 40; ++i)
        GameStep(0);
    EXPECT_EQ(state.script->ReadDataWord(kTimerCalls), 3u) << "the loaded timer runs on";
}

TEST_F(Campaign, AMissingScriptLeavesAnEmptyCampaignThatStillStarts)
{
    // No file is mounted under this name, yet the start returns 1, sets the mode and writes the
    // start save. A caller therefore cannot take the 1 as proof that the script was found.
    ASSERT_EQ(StartCampaign("Test\\Nowhere"), 1);
    CampaignState& state = GetCampaignState();
    EXPECT_EQ(state.script, nullptr);
    EXPECT_TRUE(state.missions.empty());
    EXPECT_EQ(GetSessionTables().gameMode, kModeCampaign);
    EXPECT_TRUE(SaveExists(kStartOfGameSave));
    state.startRequest = 2;
    GameStep(0);
    EXPECT_EQ(state.startRequest, 2) << "without a script nothing takes the request";
}

TEST_F(Campaign, CampaignScriptsAreListedByPrefixAndOrderedByTheirEntryValue)
{
    CFileSystem& files = CFileSystem::Global();
    const uint8_t guid[16] = {0xCA, 0x3C};
    // One script without handlers serves all three files, since the list depends on their names
    // and entry values.
    CModuleBuilder b;
    b.SetInstanceSize(8);
    CScriptImage image;
    ASSERT_TRUE(b.Finish(image));
    MountScriptFile("Scripts\\Campaigns\\AUR\\CampaignAUR.eco", guid, image);
    MountScriptFile("Scripts\\Campaigns\\AUR\\CampaignAUR-Demo.eco", guid, image);
    MountScriptFile("Scripts\\Campaigns\\AUR\\CampaignAURx.eco", guid, image);
    // The entry value orders the list: the last mounted file sorts first here.
    auto setTime = [&](const char* name, uint64_t time) {
        CFileEntry entry;
        ASSERT_NE(files.FindFile(name, entry), nullptr);
        // The value belongs to the source, not to the file. A new source with the same path is
        // added and only this entry is moved to it, so other files on the old source keep theirs.
        entry.source = files.AddSource(files.GetSources()[size_t(entry.source)].path, time);
        files.SetEntry(name, entry);
    };
    setTime("Scripts\\Campaigns\\AUR\\CampaignAUR.eco", 300);
    setTime("Scripts\\Campaigns\\AUR\\CampaignAUR-Demo.eco", 200);
    setTime("Scripts\\Campaigns\\AUR\\CampaignAURx.eco", 100);

    CStringArray names, titles, descriptions;
    // Three names match the prefix and the exclusion takes out the demo. The rest are sorted
    // upwards, 100 before 300. The names come without the common folder and the ending, in the
    // form StartCampaign accepts.
    ListCampaignScripts("AUR\\CampaignAUR", "AUR\\CampaignAUR-Demo", names, titles, descriptions);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_STREQ(names[0].c_str(), "AUR\\CampaignAURx");
    EXPECT_STREQ(names[1].c_str(), "AUR\\CampaignAUR");
    // Titles and descriptions run parallel to the names, one entry each, even for scripts that
    // supply none.
    EXPECT_EQ(titles.GetSize(), 2);
    EXPECT_EQ(descriptions.GetSize(), 2);

    CStringArray all, allTitles, allDescriptions;
    // The two prefixes differ only in letter case and still count as equal. If the exclusion were
    // applied, it would remove all three names.
    ListCampaignScripts("AUR\\CampaignAUR", "aur\\campaignaur", all, allTitles, allDescriptions);
    ASSERT_EQ(all.GetSize(), 3) << "an exclusion prefix equal to the prefix excludes nothing";
    EXPECT_STREQ(all[1].c_str(), "AUR\\CampaignAUR-Demo");

    CStringArray none, noTitles, noDescriptions;
    // The exclusion may be null, and a prefix that matches nothing leaves the list empty.
    ListCampaignScripts("KOR\\", nullptr, none, noTitles, noDescriptions);
    EXPECT_EQ(none.GetSize(), 0);
}

} // namespace
