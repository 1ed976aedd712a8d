// The campaign natives called as a script calls them, through the registered table: the mission list they
// build, and the arguments they refuse.
#include "fixtures/active_fixture.h"
#include "fixtures/player_fixture.h"
#include "fixtures/script_fixture.h"
#include "dialogs/player_profile.h"
#include "fixtures/video_clip.h"
#include "gameview/campaign_interface.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/interface_mode.h"
#include "players/player.h"
#include "scene/camera/camera_view.h"
#include "scene/startup_services.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "script/script_type.h"
#include "shell/campaign_services.h"
#include "shell/mission_script_services.h"
#include "shell/session_tables.h"
#include "sound/video_screen.h"
#include "ui/dialog.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace campaign_natives_test {

// The value itself has no meaning to the test. It only has to be the same when the script is
// mounted and when it is loaded by its identifier.
constexpr uint8_t kEventsGuid[16] = {0xCA, 0x4E, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1};

// Calls natives by their table index with raw 32-bit words, as a script would. The campaign state,
// interface flags and cameras they act on are global, so they are reset both before and after each
// test.
class CampaignNatives : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        GetCampaignState() = CampaignState{};
        // A test recognises a request to leave the game by mode 6, so the mode must start at
        // another value.
        InterfaceMessageBoxMode() = -1;
        InterfaceFlags &= ~uint32_t(kIfQuitInsteadOfMenu | kIfQuitAfterScreen);
        PlayerProfile.seenVideos.clear();
        // The three views the interface makes, each with a camera of its own that shows no world yet.
        ResetCameras();
        CameraStateTable.SetSize(3);
        CameraEntryTable.SetSize(3);
        for (int32_t i = 0; i < 3; ++i) {
            CameraStateTable[i].worldIndex = -1;
            CameraEntryTable[i].stateIndex = i;
            CameraEntryTable[i].active = 1;
        }
        CurrentCameraIndex = 0;
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
    }
    void TearDown() override
    {
        // The campaign may still hold a script, as after the event test, so it ends while the
        // natives are still registered.
        EndCampaign();
        GetCampaignState() = CampaignState{};
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        // A cut-scene that opened its screen closes with the test (and lets the game go on).
        if (CDialog* screen = OpenVideoScreenDialog())
            screen->EndDialog(-1);
        InterfaceMessageBoxMode() = -1;
        InterfaceFlags &= ~uint32_t(kIfQuitInsteadOfMenu | kIfQuitAfterScreen);
        PlayerProfile.seenVideos.clear();
        ResetCameras();
        SessionTest::TearDown();
    }
    // A missing entry is reported and answered with 0xBAD, so no null function is called. Numbers
    // below zero have to be cast to unsigned by the caller, and strings are passed as handles made
    // by Text.
    static uint32_t Call(uint32_t index, std::vector<uint32_t> args)
    {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        EXPECT_NE(entry, nullptr);
        if (!entry || !entry->function)
            return 0xBAD;
        const SScriptNativeCall call{ScriptCpu(), index, args.data(), uint32_t(args.size())};
        return entry->function(call);
    }
    static uint32_t Text(const char* text) { return ScriptHandles().FromText(text); }
    // SetMission and its short forms: 10 values, then `extras` extra values 11, 12, ...
    static void SetMission(int32_t mission, uint32_t groups, uint32_t extras = 4)
    {
        std::vector<uint32_t> args = {uint32_t(mission), Text("Level"), Text("Script"), Text("A\nB"), groups, 10, 20,
                                      4, 5, 6};
        for (uint32_t k = 0; k < extras; ++k)
            args.push_back(11 + k);
        // Each extra value selects the next native: 394 takes the ten values alone, 395 one extra,
        // and so on to 398 with four. More than four would call an unrelated index.
        Call(394 + extras, args);
    }
    static CampaignState& State() { return GetCampaignState(); }
};

TEST_F(CampaignNatives, SetMissionGrowsTheListAndFillsTheRecord)
{
    State().missions.resize(7);
    State().missions[5].reserved = 9;
    State().missions[5].state = 0x3F;
    SetMission(5, 3, 1);
    ASSERT_EQ(State().missions.size(), 7u) << "a longer list keeps its length";
    State().missions.clear();

    // Index 5 in an empty list needs six records, and the five in front of it are left blank.
    SetMission(5, 3, 1);
    ASSERT_EQ(State().missions.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(State().missions[size_t(i)].scriptName.IsEmpty()) << i;
    const MissionRecord& record = State().missions[5];
    EXPECT_STREQ(record.levelName.c_str(), "Level");
    EXPECT_STREQ(record.scriptName.c_str(), "Script");
    EXPECT_STREQ(record.description.c_str(), "A\nB");
    EXPECT_EQ(record.state, 0u);
    EXPECT_EQ(record.groups, 3u);
    EXPECT_EQ(record.longitude, 10);
    EXPECT_EQ(record.latitude, 20);
    EXPECT_EQ(record.value4, 4);
    EXPECT_EQ(record.value6, 6);
    EXPECT_EQ(record.extra[0], 11);
    // Extra values that were not passed are stored as -1 and not as 0.
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(record.extra[k], -1) << k;

    struct SExtra
    {
        uint32_t mission, k, expected;
    };
    // The record has four extra values and the list six missions, so value 4, mission 9 and
    // mission -1 are all out of range. They answer -1, the same as an extra value that was never
    // set.
    for (const SExtra& c : {SExtra{5, 0, 11}, SExtra{5, 1, uint32_t(-1)}, SExtra{5, 4, uint32_t(-1)},
                            SExtra{9, 0, uint32_t(-1)}, SExtra{uint32_t(-1), 0, uint32_t(-1)}})
        EXPECT_EQ(Call(381, {c.mission, c.k}), c.expected) << c.mission << " " << c.k;

    // With four extras the last one is 11 + 3 = 14.
    SetMission(2, 1, 4);
    EXPECT_EQ(State().missions[2].extra[3], 14);
    SetMission(-1, 1);
    EXPECT_EQ(State().missions.size(), 6u) << "a negative index is ignored";
}

TEST_F(CampaignNatives, OutOfRangeArgumentsChangeNothing)
{
    // Five records make 0 to 4 the valid missions. The state, stage and tick counter get values of
    // their own, so a call that reset one of them to zero would also show.
    State().missions.resize(5);
    State().missions[1].state = 0x12;
    State().campaignStage = 7;

    struct SCase
    {
        const char* what;
        uint32_t index;
        std::vector<uint32_t> args;
    };
    // Several values lie one past the last accepted one: outcome 16, stage 256 and timer 8 are
    // refused here, while 15, 255 and 7 are accepted at the end of the test.
    const SCase refused[] = {
        {"outcome above 15", 370, {1, 16}},
        {"mission outside the list", 370, {5, 3}},
        {"negative mission", 370, {uint32_t(-1), 3}},
        {"stage 256", 371, {256}},
        {"negative stage", 371, {uint32_t(-1)}},
        {"timer 8", 376, {8, 5}},
        {"negative timer", 376, {uint32_t(-1), 5}},
        {"player slot 15", 374, {15, 1, 0, 0}},
        {"race 0", 374, {3, 0, 0, 0}},
        {"race 4", 374, {3, 4, 1, 0}},
        {"world slot 4", 379, {4, 1}},
        {"negative world slot", 378, {uint32_t(-1), 1, 0}},
        {"day time 16384", 353, {16384}},
        {"event 9", 1135, {9, 1, 2, 3, 4}},
        {"view 3", 366, {3}},
        {"camera on an empty world slot", 364, {1, 2, 3, 4, 5, 0, 2}},
    };
    GetSessionTables().tickCounter = 6144;
    // The same set of values is checked after every call, so a refused call that touches something
    // other than its own target is caught too.
    for (const SCase& c : refused) {
        Call(c.index, c.args);
        EXPECT_EQ(State().missions.size(), 5u) << c.what;
        EXPECT_EQ(State().missions[1].state, 0x12u) << c.what;
        EXPECT_EQ(State().campaignStage, 7) << c.what;
        EXPECT_EQ(State().currentMission, 0) << c.what;
        for (uint32_t period : State().timerPeriods)
            EXPECT_EQ(period, 0u) << c.what;
        for (CPlayer* player : GetSessionTables().players)
            EXPECT_EQ(player, nullptr) << c.what;
        EXPECT_EQ(GetSessionTables().tickCounter, 6144u) << c.what;
        EXPECT_EQ(GetViewCameraState(0)->scriptDriven, 0) << c.what;
    }

    struct SQuery
    {
        uint32_t index;
        std::vector<uint32_t> args;
        uint32_t expected;
    };
    // State 0x12 is split between the queries: 369 returns the low four bits, 2, while 386 returns
    // bit 4, which is 16, and 387 finds its own bit clear. Missions outside the list answer 0.
    for (const SQuery& q : {SQuery{369, {1}, 2}, SQuery{369, {5}, 0}, SQuery{369, {uint32_t(-1)}, 0},
                            SQuery{386, {1}, 16}, SQuery{387, {1}, 0}, SQuery{386, {7}, 0}, SQuery{372, {}, 7},
                            SQuery{380, {}, 0}})
        EXPECT_EQ(Call(q.index, q.args), q.expected) << q.index;

    Call(370, {1, 15});
    // 0x12 with its low four bits set to 15 becomes 0x1F, and bit 4 is untouched.
    EXPECT_EQ(State().missions[1].state, 0x1Fu) << "the outcome replaces bits 0-3 only";
    Call(371, {255});
    EXPECT_EQ(State().campaignStage, 255);
    Call(376, {0, 0});
    EXPECT_EQ(State().timerPeriods[0], kCampaignTimerOff) << "a period of 0 turns the timer off";
    Call(376, {7, 30});
    EXPECT_EQ(State().timerPeriods[7], 30u);
}

TEST_F(CampaignNatives, StartingAMissionBeyondTheListOnlyNamesTheCurrentMission)
{
    State().missions.resize(5);
    // A value of -1 stands for no mission in the slot, so a start would be seen as a change.
    State().slotMissions[0] = -1;
    Call(379, {0, 7});
    EXPECT_EQ(State().currentMission, 7);
    EXPECT_EQ(State().slotMissions[0], -1) << "nothing started";
    // Mission 2 is inside the list, but its record is blank. The call passes the range check and
    // stops at the empty script name.
    Call(379, {0, 2});
    EXPECT_EQ(State().currentMission, 2);
    EXPECT_EQ(State().slotMissions[0], -1) << "an empty script name cannot be started";
    // Slot 2 asks for mission 9. The current mission stays 2, which shows that the number was not
    // taken over from a slot other than 0.
    Call(378, {2, 9, 0});
    EXPECT_EQ(State().currentMission, 2) << "only slot 0 names the current mission";
}

TEST_F(CampaignNatives, CampaignPlayersAreMadePersistentAndNamelessAndGetTheirView)
{
    // The arguments are slot, race, a computer flag and a name. Flag 1 gives kind 2, and flag 0
    // further down gives kind 1, a local human. Slot 14 is the last one, as 15 is refused.
    Call(374, {14, 3, 1, Text("Ignored")});
    CPlayer* computer = GetSessionTables().players[14];
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(computer->kind, 2);
    EXPECT_EQ(computer->persistent, 1);
    EXPECT_EQ(computer->race, 3);
    EXPECT_STRNE(computer->GetNameText(), "Ignored") << "the name argument is not used";
    Call(374, {0, 1, 0, 0});
    CPlayer* human = GetSessionTables().players[0];
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->kind, 1);
    EXPECT_EQ(human->isLocal, 1);

    // The two sums differ, so an answer of 1500 rules out both the computer's 900 and the total of
    // 2400.
    human->moneySentToOrbit = 1500;
    computer->moneySentToOrbit = 900;
    EXPECT_EQ(Call(373, {}), 1500u) << "the first human side's";

    CWorld* world = MakeWorld(0, 0, 64, 64);
    ASSERT_EQ(AddWorld(world, 1, -1), 1);
    Call(377, {5, 1}); // slot 5 is empty: the view is for slot 0 on world 1
    ASSERT_NE(GetSessionTables().gameView, nullptr);
    EXPECT_EQ(GetSessionTables().gameView->GetCurrentPlayer(), human->GetWorldPlayer(1));
}

TEST_F(CampaignNatives, GroupsAreEnabledShownAndAskedAsAWholeOrExactly)
{
    // The list's size is used as the next index, so the three calls append missions 0, 1 and 2
    // with the group bits 001, 011 and 110.
    for (uint32_t groups : {1u, 3u, 6u})
        SetMission(int32_t(State().missions.size()), groups);
    // One common bit is enough here: 1 & 2 is 0, while 3 & 2 and 6 & 2 are both 2.
    Call(388, {2, 1}); // EnableGroup: missions 1 and 2
    EXPECT_EQ(State().missions[0].state, 0u);
    EXPECT_EQ(State().missions[1].state, kMissionEnabled);
    EXPECT_EQ(State().missions[2].state, kMissionEnabled);
    // The masked groups are 1 & 3 = 1, 3 & 3 = 3 and 6 & 3 = 2, so only mission 0 equals the
    // wanted 1.
    Call(391, {3, 1, 1}); // ShowGroupExact: (groups AND 3) = 1, mission 0 only
    EXPECT_EQ(State().missions[0].state, kMissionVisible);
    EXPECT_EQ(State().missions[1].state, kMissionEnabled);
    // Only 6 & 6 gives 6. Mission 1 shares a bit with the mask, but 3 & 6 is 2, so it stays
    // enabled.
    Call(389, {6, 6, 0}); // EnableGroupExact off: mission 2
    EXPECT_EQ(State().missions[2].state, 0u);
    Call(393, {1, 1}); // ShowMission
    Call(392, {1, 0}); // EnableMission off

    struct SQuery
    {
        uint32_t index;
        std::vector<uint32_t> args;
        uint32_t expected;
    };
    // Missions 0 and 1 are now visible, and none is enabled. Query 385 with group 2 answers 1
    // although mission 2 is hidden, so one visible member is enough. Group 4 holds only mission 2
    // and answers 0. The exact query 383 with 3 and 1 finds mission 0, and with 3 and 2 only the
    // hidden mission 2.
    for (const SQuery& q :
         {SQuery{384, {2}, 0}, SQuery{385, {2}, 1}, SQuery{385, {4}, 0}, SQuery{383, {3, 1}, 1},
          SQuery{383, {3, 2}, 0}, SQuery{382, {7, 1}, 0}, SQuery{387, {1}, kMissionVisible}, SQuery{386, {1}, 0}})
        EXPECT_EQ(Call(q.index, q.args), q.expected) << q.index << " " << q.args[0];
}

// Function 11 of the campaign and function 14 of a mission store their fourth argument in data word 2.
CScriptImage BuildEventScript()
{
    CModuleBuilder b;
    // Sixteen bytes are four data words, so word 2 at offset 8 lies inside the instance.
    b.SetInstanceSize(16);
    const auto store = b.NewLabel();
    b.Bind(store);
    EmitLoadData(b);
    // The arguments are four bytes each and the fourth is at offset 20, so the first is at 8,
    // behind two other words on the stack.
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 20, 4));
    b.Emit(AsmIdMov, AsmMem(AsmECX, 8, 4), AsmReg(AsmEAX));
    EmitReturn(b, 0, 4);
    // Both function numbers share one body, so one module can serve as the campaign's script and
    // as a mission's.
    b.SetFunction(11, store);
    b.SetFunction(14, store);
    CScriptImage image;
    EXPECT_TRUE(b.Finish(image)) << b.GetError();
    return image;
}

TEST_F(CampaignNatives, ScriptEventsReachTheCampaignAndEveryMissionScript)
{
    UnmountScriptFiles();
    MountScriptFile("Scripts\\Campaigns\\Events.eco", kEventsGuid, BuildEventScript());
    CScriptModule* module = CScriptModule::LoadByGuid(kEventsGuid);
    ASSERT_NE(module, nullptr);
    State().script = CScriptObject::Create(module, nullptr);
    CWorld* first = MakeWorld(0, 0, 64, 64);
    CWorld* second = MakeWorld(64, 0, 128, 64);
    ASSERT_EQ(AddWorld(first, 0, -1), 1);
    // World slot 1 stays empty and the world in slot 2 gets no script, so the event has to pass
    // over both kinds of gap.
    ASSERT_EQ(AddWorld(second, 2, -1), 1);
    first->missionScript->TakeScript(CScriptObject::Create(module, nullptr));
    module->Release();

    // The fourth value is 99, so if the refused event reached the script, its data word would no
    // longer be 0.
    Call(1135, {9, 1, 2, 3, 99});
    EXPECT_EQ(State().script->ReadDataWord(2), 0u) << "event 9 does nothing";
    Call(1135, {0, 1, 2, 3, 4});
    // The event number is not passed on as one of the four values. The script receives 1, 2, 3 and
    // 4 and stores the last one.
    EXPECT_EQ(State().script->ReadDataWord(2), 4u);
    EXPECT_EQ(first->missionScript->GetScript()->ReadDataWord(2), 4u);
    EXPECT_EQ(second->missionScript->GetScript(), nullptr) << "a world without script is skipped";
    UnmountScriptFiles();
}

// With a real file the video waits for the end of the frame loop, which the interface leaves (a restart, not
// the end of the program) once it is back in the menus; the game is left at the interface's next tick either way.
TEST_F(CampaignNatives, AnEndingVideoNeedsARealFileButTheGameEndsAnyway)
{
    SetPendingVideo("");
    Call(354, {Text("video\\nowhere.wd1")});
    EXPECT_EQ(GetPendingVideo(), "");
    EXPECT_EQ(InterfaceMessageBoxMode(), 6) << "the game is left";
    EXPECT_EQ(InterfaceFlags & (kIfQuitInsteadOfMenu | kIfQuitAfterScreen), 0u) << "the front end comes back";

    // Reset so that the second mode 6 can only come from the second call.
    InterfaceMessageBoxMode() = -1;
    ASSERT_TRUE(MountTestClip("Ending", 5, 0x102030));
    Call(354, {Text("Video\\Ending.wd1")});
    EXPECT_EQ(GetPendingVideo(), "Video\\Ending.wd1");
    EXPECT_EQ(InterfaceMessageBoxMode(), 6);
    EXPECT_EQ(InterfaceFlags & (kIfQuitInsteadOfMenu | kIfQuitAfterScreen), uint32_t(kIfQuitInsteadOfMenu))
        << "the frame loop ends in the menus, and the pass after the video starts anew";
    // The pending video is global and TearDown does not clear it, so the test empties it itself.
    SetPendingVideo("");
}

TEST_F(CampaignNatives, CamerasFollowTheScriptOnlyOnAnAvailableWorld)
{
    CWorld* world = MakeWorld(0, 0, 64, 64);
    ASSERT_EQ(AddWorld(world, 1, -1), 1);
    Call(374, {0, 1, 0, 0});
    CreateGameView(GetSessionTables().players[0], 1);
    SetActiveViewPane(0);
    SetViewPaneWorldIndex(0, 1);

    // One bit for each world: 1 allows world 0 only, and 3 allows worlds 0 and 1. The camera call
    // is the same both times, so the mask alone makes the difference.
    State().availableWorlds = 1;
    Call(364, {10, 20, 30, 64, 32, 1, 1});
    EXPECT_EQ(GetViewCameraState(-1)->scriptDriven, 0) << "world 1 is not available";

    State().availableWorlds = 3;
    Call(364, {10, 20, 30, 64, 32, 1, 1});
    // The pointer is used for the rest of the test, so later checks see what the following calls
    // changed in the same camera.
    const CameraState* camera = GetViewCameraState(-1);
    EXPECT_EQ(camera->scriptDriven, 1);
    EXPECT_FLOAT_EQ(camera->x, 10.0f);
    EXPECT_FLOAT_EQ(camera->zoom, 30.0f);
    // 64 / 256 is a quarter turn, which is pi / 2 in radians.
    EXPECT_FLOAT_EQ(camera->heading, 3.14159265f / 2) << "64 256ths of a turn";
    EXPECT_EQ(GetViewLayer(-1), 1) << "layer 1 is the tunnels";
    // Native 366 stores the camera before the move below, and 365 brings that copy back at the
    // end.
    Call(366, {uint32_t(-1)});
    Call(362, {50, 60, 70, 0, 0, 0, 1, 40, 1});
    EXPECT_EQ(camera->movesLeft, 40);
    // The move only records its target and the 40 steps left, while the layer changes at once.
    EXPECT_FLOAT_EQ(camera->moveTarget[0], 50.0f);
    EXPECT_EQ(GetViewLayer(-1), 0);
    Call(365, {uint32_t(-1)});
    EXPECT_FLOAT_EQ(camera->x, 10.0f) << "the stored copy comes back";
}

// The game view's own selection of its current world: the objects are the local side's (a foreign one would
// only be selected alone), with their selection marks.
TEST_F(CampaignNatives, SelectUnitReplacesOrAddsToTheSelectionOfMapObjectsOnly)
{
    CWorld* world = MakeWorld(0, 0, 64, 64);
    ASSERT_EQ(AddWorld(world, 0, -1), 1);
    Call(374, {0, 1, 0, 0});
    CWorldPlayer* part = GetSessionTables().players[0]->GetWorldPlayer(0);
    ASSERT_NE(part, nullptr);
    auto* first = new CTestActive;
    auto* second = new CTestActive;
    auto* notOnMap = new CTestActive(0x204);
    for (CTestActive* unit : {first, second}) {
        // Only these two units get the flags. The third never becomes an object on the map and is
        // refused later for that reason.
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        unit->SetPlayer(part);
    }
    const uint32_t a = ScriptHandles().FromObject(first), b = ScriptHandles().FromObject(second);
    Call(1230, {a, 0});
    EXPECT_FALSE(first->IsMarked80()) << "no game view";
    CGameView* view = CreateGameView(GetSessionTables().players[0], 0);
    // Collects the objects in the selection's order, so the comparisons check the order as well as
    // the members.
    auto selected = [view] {
        std::vector<CRefPersistentObject*> objects;
        for (CRefPersistentObject* object : view->GetCurrentSelection())
            objects.push_back(object);
        return objects;
    };
    // A second argument of 0 replaces the selection and 1 adds to it.
    Call(1230, {a, 0});
    Call(1230, {b, 1});
    EXPECT_EQ(selected(), (std::vector<CRefPersistentObject*>{first, second}));
    EXPECT_TRUE(first->IsMarked80() && second->IsMarked80());
    Call(1230, {b, 0});
    EXPECT_EQ(selected(), (std::vector<CRefPersistentObject*>{second}));
    EXPECT_FALSE(first->IsMarked80()) << "left the selection";
    Call(1230, {ScriptHandles().FromObject(notOnMap), 1});
    // This word was not handed out by ScriptHandles in the test. Like the unit that is not on the
    // map, it must leave the selection as it was and not empty it.
    Call(1230, {0x7777, 1});
    EXPECT_EQ(selected(), (std::vector<CRefPersistentObject*>{second}));
    // The view goes first, since its selection still refers to a unit. After that the test drops
    // its own references.
    DestroyGameView();
    first->Release();
    second->Release();
    notOnMap->Release();
}

} // namespace

namespace campaign_natives_test {

TEST_F(CampaignNatives, NamesFromScriptsStayInsideTheDataFolders)
{
    CWorld* world = MakeWorld(0, 0, 64, 64);
    ASSERT_EQ(AddWorld(world, 1, -1), 1);
    Call(374, {0, 1, 0, 0});
    // Videos played by native 358 go through the game view. With a view in place, an empty list of
    // seen videos is due to the name and not to a missing view.
    CreateGameView(GetSessionTables().players[0], 1);

    // The names cover steps up to a parent folder, a drive with and without a separator, and a
    // path from the root written with either slash.
    const char* outside[] = {"..\\..\\etc\\passwd", "C:\\video.wd1", "\\video.wd1", "/tmp/video.wd1", "Z:video"};
    for (const char* name : outside) {
        Call(358, {Text(name)});
        EXPECT_TRUE(PlayerProfile.seenVideos.empty()) << name;
        SetPendingVideo("");
        Call(354, {Text(name)});
        EXPECT_EQ(GetPendingVideo(), "") << name;

        State().missions.clear();
        // The name is tried once as the level and once as the script, each with a valid partner.
        // The list stays empty, so a refused name does not even leave a blank record.
        Call(394, {0, Text(name), Text("Script"), Text("D"), 1, 2, 3, 4, 5, 6});
        Call(394, {1, Text("Level"), Text(name), Text("D"), 1, 2, 3, 4, 5, 6});
        EXPECT_TRUE(State().missions.empty()) << name;
    }
    // A name inside the video folder plays through the game view, which adds it to the player's seen videos.
    ASSERT_TRUE(MountTestClip("Landing", 5, 0x203040));
    Call(358, {Text("Landing")});
    ASSERT_EQ(PlayerProfile.seenVideos.size(), 1u);
    EXPECT_STREQ(PlayerProfile.seenVideos[0].c_str(), "Landing");

    // Index 4096 would need 4097 records and is refused, while 4095 is the last index that fits
    // and grows the list to exactly 4096.
    Call(394, {4096, Text("Level"), Text("Script"), Text("D"), 1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(State().missions.empty()) << "a saved game holds at most 4096 missions";
    Call(394, {4095, Text("Level"), Text("Script"), Text("D"), 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(State().missions.size(), 4096u);
}

} // namespace
