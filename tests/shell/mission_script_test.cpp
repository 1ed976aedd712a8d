// A world's mission object: its timers by the world's play time, the sides' parts it records, the events it
// sends its script, and its saved form.
#include "fixtures/memory_archive.h"
#include "fixtures/player_fixture.h"
#include "fixtures/script_fixture.h"
#include "players/player.h"
#include "script/native_table.h"
#include "script/script_handles.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/mission_script_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <vector>

namespace mission_script_test {

// The script file is mounted under this GUID and NewInstance loads the module by it, so both must
// use the same bytes.
constexpr uint8_t kRecorderGuid[16] = {0x31, 0x55, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1};

// Functions 0 to 13 record 100 * number + their first argument (0 without one); function 10 answers 1.
CScriptImage BuildRecorder()
{
    // Puts a small machine-code body together for each function number except 8 and 9, which get
    // no entry. A body loads a value into EAX, adds its mark, pushes the sum for the recording
    // native and returns.
    CModuleBuilder b;
    b.SetInstanceSize(8);
    for (uint32_t f = 0; f <= 13; ++f) {
        if (f == 8 || f == 9)
            continue;
        // Function 10 takes two arguments, 11 and 12 take one, and the others take none.
        // EmitReturn gets the same count.
        const uint32_t args = f == 10 ? 2 : (f == 11 || f == 12) ? 1 : 0;
        const auto entry = b.NewLabel();
        b.Bind(entry);
        // The first argument is read before the push below moves the stack pointer; after it the
        // offset 8 would point elsewhere.
        if (args > 0)
            b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 8, 4));
        else
            b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmImm32(0));
        // The mark tells which function ran: function 10 called with 7 records 1000 + 7 = 1007.
        b.Emit(AsmIdAdd, AsmReg(AsmEAX), AsmImm32(int32_t(100 * f)));
        b.Emit(AsmIdPush, AsmReg(AsmEAX));
        b.CallNative(kTestNativeRecord);
        EmitReturn(b, f == 10 ? 1 : 0, args);
        b.SetFunction(f, entry);
    }
    CScriptImage image;
    EXPECT_TRUE(b.Finish(image)) << b.GetError();
    return image;
}

class MissionScript : public SessionTest
{
protected:
    // Files mounted by an earlier test are removed before the recorder is mounted. The record is
    // shared between tests, so it starts empty.
    void SetUp() override
    {
        SessionTest::SetUp();
        InstallScriptTestNatives();
        UnmountScriptFiles();
        MountScriptFile("Scripts\\Campaigns\\Recorder.eco", kRecorderGuid, BuildRecorder());
        ScriptTestRecord().clear();
    }
    // The session is taken down first, while the script file and the natives its scripts call are
    // still in place.
    void TearDown() override
    {
        SessionTest::TearDown();
        UnmountScriptFiles();
        ScriptNativeTable().Clear();
    }
    // The module reference taken by the load is given back once the instance is made, and the
    // instance goes on working without it. A module that fails to load is reported and gives null.
    // Callers hand the instance to TakeScript.
    static CScriptObject* NewInstance()
    {
        CScriptModule* module = CScriptModule::LoadByGuid(kRecorderGuid);
        EXPECT_NE(module, nullptr);
        CScriptObject* instance = module ? CScriptObject::Create(module, nullptr) : nullptr;
        if (module)
            module->Release();
        return instance;
    }
};

TEST_F(MissionScript, ANewMissionHasEveryTimerOffAndResultOne)
{
    // This world isn't given to the session with AddWorld, so the test deletes it itself.
    CWorld* world = MakeWorld(0, 0, 64, 64);
    CMissionScript* mission = world->missionScript;
    EXPECT_EQ(mission->result, 1);
    for (uint32_t period : mission->timerPeriods)
        EXPECT_EQ(period, CMissionScript::kTimerOff);
    EXPECT_EQ(mission->world, world);
    mission->TakeScript(NewInstance());
    ASSERT_NE(mission->GetScript(), nullptr);
    EXPECT_EQ(mission->GetScript()->ReadDataWord(1), 65536u);
    EXPECT_EQ(mission->GetScript()->GetOwner(), mission);
    delete world;
}

TEST_F(MissionScript, TimersFireWhenThePlayTimeIsAMultipleOfTheirPeriod)
{
    CWorld* world = MakeWorld(0, 0, 64, 64);
    CMissionScript* mission = world->missionScript;
    mission->TakeScript(NewInstance());
    mission->timerPeriods[0] = 0; // off, never a division
    mission->timerPeriods[1] = 100;
    mission->timerPeriods[7] = 3;
    // 1 fires nothing, 100 and 200 fire timer 1, and 99, 150 and 201 fire timer 7. No time here is
    // a multiple of both periods.
    for (int32_t time : {1, 99, 100, 150, 200, 201}) {
        // Clearing inside the loop ties each record to one time, so a timer that fires late or
        // twice is noticed.
        ScriptTestRecord().clear();
        world->tickCounter = time;
        mission->Tick();
        std::vector<uint32_t> expected;
        // Timer 1 calls script function 1, which has no argument and records 100 * 1. Timer 7
        // records 700 in the same way.
        if (time % 100 == 0)
            expected.push_back(100);
        if (time % 3 == 0)
            expected.push_back(700);
        EXPECT_EQ(ScriptTestRecord(), expected) << "time " << time;
    }
    ScriptTestRecord().clear();
    // At time 0 the remainder is 0 for every period other than 0. Timers 1 to 7 therefore fire in
    // the order of their numbers, even those set to off, and timer 0 with its period of 0 stays
    // silent.
    world->tickCounter = 0;
    mission->timerPeriods[1] = CMissionScript::kTimerOff;
    mission->timerPeriods[7] = CMissionScript::kTimerOff;
    mission->Tick();
    EXPECT_EQ(ScriptTestRecord(), (std::vector<uint32_t>{100, 200, 300, 400, 500, 600, 700}))
        << "the off value still divides 0; a period of 0 never fires";
    delete world;
}

TEST_F(MissionScript, SidesThatAreNotPersistentCountOnWorldZeroOnly)
{
    // The main world begins at 64, to the right of the sub-world that takes 0 to 64, so the two
    // don't overlap. Both go to the session, and the test doesn't delete them.
    CWorld* main = MakeWorld(64, 0, 128, 64);
    CWorld* sub = MakeWorld(0, 0, 64, 80);
    ASSERT_EQ(AddWorld(main, 0, -1), 1);
    ASSERT_EQ(AddWorld(sub, 1, -1), 1);
    CPlayer* skirmish = CreatePlayer(2, 1, 16, 0, 0, "Skirmish");
    CPlayer* campaign = CreatePlayer(4, 2, 0, 1, 1, "Campaign");
    ASSERT_NE(skirmish, nullptr);
    ASSERT_NE(campaign, nullptr);
    main->missionScript->RecordPlayerParts();
    sub->missionScript->RecordPlayerParts();
    // An entry is indexed by the player's slot and holds that player's part for this mission's own
    // world: part 0 on the main world, part 1 on the sub-world.
    EXPECT_EQ(main->missionScript->playerParts[2], skirmish->GetWorldPlayer(0));
    EXPECT_EQ(main->missionScript->playerParts[4], campaign->GetWorldPlayer(0));
    EXPECT_EQ(sub->missionScript->playerParts[2], nullptr);
    EXPECT_EQ(sub->missionScript->playerParts[4], campaign->GetWorldPlayer(1));

    // The entry is cleared by hand, so the later AddPlayerPart has to fill it again. Adding the
    // skirmish side or null must leave the table as it is.
    sub->missionScript->playerParts[4] = nullptr;
    sub->missionScript->AddPlayerPart(skirmish);
    sub->missionScript->AddPlayerPart(nullptr);
    EXPECT_EQ(sub->missionScript->playerParts[2], nullptr);
    sub->missionScript->AddPlayerPart(campaign);
    EXPECT_EQ(sub->missionScript->playerParts[4], campaign->GetWorldPlayer(1));
    // Removing finds the entry by the player, so the caller needs neither the slot nor the part.
    sub->missionScript->RemovePlayerPart(campaign);
    EXPECT_EQ(sub->missionScript->playerParts[4], nullptr);
    main->missionScript->ForgetPlayerParts();
    for (CWorldPlayer* part : main->missionScript->playerParts)
        EXPECT_EQ(part, nullptr);
}

TEST_F(MissionScript, EventsReachTheScriptAndAnArtefactNeedsASide)
{
    CWorld* world = MakeWorld(0, 0, 64, 64);
    ASSERT_EQ(AddWorld(world, 0, -1), 1);
    CMissionScript* mission = world->missionScript;
    CPlayer* side = CreatePlayer(3, 1, 0, 1, 1, "Side");
    ASSERT_NE(side, nullptr);

    EXPECT_EQ(mission->OnArtefact(7, 3), 0) << "no script";
    mission->TakeScript(NewInstance());
    // Slot 5 exists but has no player, while 16 lies just past the last slot, 15. Both must be
    // turned away before the script is called.
    EXPECT_EQ(mission->OnArtefact(7, 5), 0) << "an empty slot";
    EXPECT_EQ(mission->OnArtefact(7, 16), 0);
    EXPECT_TRUE(ScriptTestRecord().empty()) << "the script is not asked for an empty slot";
    // The 1 is the answer of recorder function 10, so it proves that the script's return value
    // comes back to the caller.
    EXPECT_EQ(mission->OnArtefact(7, 3), 1);
    EXPECT_EQ(mission->AskArtefact(7, 3), 1);
    ASSERT_EQ(ScriptTestRecord().size(), 2u);
    EXPECT_EQ(ScriptTestRecord()[0], 1007u);

    ScriptTestRecord().clear();
    mission->OnMissionEnd();
    mission->OnUnitRemoved(nullptr);
    mission->OnBuildingRemoved(nullptr);
    // The mission's end calls function 13, a removed unit 11 and a removed building 12. Null
    // objects reach the script as 0, so nothing is added to the marks.
    EXPECT_EQ(ScriptTestRecord(), (std::vector<uint32_t>{1300, 1100, 1200}));
}

TEST_F(MissionScript, GoalsBriefingsSwitchesResultAndTimersSaveAndLoad)
{
    CWorld* world = MakeWorld(0, 0, 64, 64);
    CMissionScript* mission = world->missionScript;
    // Goal 1 is left untouched between two filled ones, to show that an empty goal keeps its place
    // and its empty text through saving and loading.
    mission->goals.SetSize(3);
    mission->goals[0].text = "Find the base";
    mission->goals[0].state = 1;
    mission->goals[2].text = "Hold out";
    mission->goals[2].state = 2;
    mission->goals[2].enabled = 1;
    mission->briefings.Add(CString("Day one"));
    mission->briefings.Add(CString("Day two"));
    // The two button bits together make the 3 expected after loading.
    mission->missionFlags = CMissionScript::kEndMissionButton | CMissionScript::kGoalsButton;
    mission->result = 5;
    mission->timerPeriods[4] = 250;
    // The world comes back with a saved game (the campaign suite); alone, the mission writes no world.
    mission->world = nullptr;

    MemoryArchive bytes;
    CArchive& writer = bytes.Writer();
    writer.WriteObject(mission);
    ASSERT_EQ(writer.GetState(), kStreamOk);
    CArchive& reader = bytes.Reader();
    // Reading creates a second mission object, apart from the one the world holds. The test
    // releases it at the end and deletes the world separately.
    CMissionScript* loaded = nullptr;
    reader.ReadObjectAs<CMissionScript>(loaded, CMissionScript::kClassId);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(reader.GetState(), kStreamOk);
    ASSERT_EQ(loaded->goals.GetSize(), 3);
    EXPECT_STREQ(loaded->goals[0].text.c_str(), "Find the base");
    EXPECT_EQ(loaded->goals[0].state, 1);
    EXPECT_EQ(loaded->goals[0].enabled, 0);
    EXPECT_TRUE(loaded->goals[1].text.IsEmpty());
    EXPECT_EQ(loaded->goals[2].state, 2);
    EXPECT_EQ(loaded->goals[2].enabled, 1);
    ASSERT_EQ(loaded->briefings.GetSize(), 2);
    EXPECT_STREQ(loaded->briefings[1].c_str(), "Day two");
    EXPECT_EQ(loaded->missionFlags, 3u);
    EXPECT_EQ(loaded->result, 5);
    EXPECT_EQ(loaded->timerPeriods[4], 250u);
    // A timer that was not set must come back as off; a 0 here would silence it even at time 0.
    EXPECT_EQ(loaded->timerPeriods[0], CMissionScript::kTimerOff);
    // No script was given to the saved mission, and loading must not make one up.
    EXPECT_EQ(loaded->GetScript(), nullptr);
    loaded->Release();
    delete world;
}

} // namespace
