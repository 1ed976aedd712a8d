// The sample data's weather mission run headless on a world with numbered points: its timers run on the ticks
// their periods divide, make rain at one point and clear the scenery at another, and a saved and loaded mission
// goes on with the same timers and counts.
#include "fixtures/building_fixture.h"
#include "fixtures/child_process.h"
#include "fixtures/memory_archive.h"
#include "fixtures/mounted_file.h"
#include "fixtures/script_fixture.h"
#include "platform/file.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "script/script_type.h"
#include "shell/mission_script_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace mission_script_datakit_test {

// Instance words: the state and the header word, then the script's own.
constexpr uint32_t kRainRuns = 2, kClearRuns = 3, kLastRainTick = 4;

class DatakitMissionScript : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        const std::string folder = testing::TempDir() + "vantrel_datakit_mission_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "scripts", folder}, {}, folder + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Scripts/Campaigns/WeatherMission.eco", bytes));
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        UnmountScriptFiles();
        MountTestFile("Scripts\\Campaigns\\WeatherMission.eco", bytes);
    }
    void TearDown() override
    {
        if (scenery)
            scenery->Release();
        BuildingTest::TearDown();
        UnmountScriptFiles();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
    }
    static CScriptObject* NewInstance()
    {
        CScriptModule* module = CScriptModule::Load("Scripts\\Campaigns\\WeatherMission.eco");
        EXPECT_NE(module, nullptr);
        CScriptObject* instance = module ? CScriptObject::Create(module, nullptr) : nullptr;
        if (module)
            module->Release();
        return instance;
    }
    static void RunTicks(CWorld* world, CMissionScript* mission, int32_t from, int32_t to)
    {
        for (int32_t t = from; t <= to; ++t) {
            world->tickCounter = t;
            mission->Tick();
        }
    }
    int32_t Rains() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < world->weather.items.GetSize(); ++i)
            n += world->weather.items[i].kind == kWeatherRain ? 1 : 0;
        return n;
    }

    CTestUnit* scenery = nullptr;
};

TEST_F(DatakitMissionScript, TimersRunOnTheirTicksAndSurviveASaveAndLoad)
{
    world->SetNamedPoint(1, 20, 24, 0, 0);
    world->SetNamedPoint(2, 40, 40, 0, 0);
    scenery = new CTestUnit(0x201);
    scenery->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
    scenery->position = CPoint3{uint16_t(41 * 256 + 128), uint16_t(40 * 256 + 128), 0};
    SectorGridAdd(scenery, -1, -1);

    CMissionScript* mission = world->missionScript;
    mission->TakeScript(NewInstance());
    ASSERT_NE(mission->GetScript(), nullptr);

    RunTicks(world, mission, 1, 60);
    EXPECT_EQ(mission->timerPeriods[1], 20u);
    EXPECT_EQ(mission->timerPeriods[2], 50u);
    EXPECT_EQ(mission->timerPeriods[0], CMissionScript::kTimerOff);
    CScriptObject* script = mission->GetScript();
    EXPECT_EQ(script->ReadDataWord(kRainRuns), 3u) << "ticks 20, 40 and 60";
    EXPECT_EQ(script->ReadDataWord(kClearRuns), 1u) << "tick 50";
    EXPECT_EQ(script->ReadDataWord(kLastRainTick), 60u);
    EXPECT_GE(Rains(), 1);
    EXPECT_EQ(world->weather.items[0].x, 20 / 4) << "rain at point 1";
    EXPECT_EQ(scenery->flags & kGameObjectInPlay, 0u) << "the scenery by point 2 was cleared";

    // Saved and loaded as a saved game carries it; the loaded mission goes on on the same world. The world and
    // the sides come back with the rest of a saved game, so the mission goes alone.
    mission->world = nullptr;
    mission->ForgetPlayerParts();
    MemoryArchive bytes;
    CArchive& writer = bytes.Writer();
    writer.WriteObject(mission);
    ASSERT_EQ(writer.GetState(), kStreamOk);
    mission->world = world;
    mission->RecordPlayerParts();
    CArchive& reader = bytes.Reader();
    CMissionScript* loaded = nullptr;
    reader.ReadObjectAs<CMissionScript>(loaded, CMissionScript::kClassId);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(reader.GetState(), kStreamOk);
    EXPECT_EQ(loaded->timerPeriods[1], 20u);
    EXPECT_EQ(loaded->timerPeriods[2], 50u);
    ASSERT_NE(loaded->GetScript(), nullptr);
    EXPECT_EQ(loaded->GetScript()->ReadDataWord(kRainRuns), 3u);

    loaded->world = world;
    RunTicks(world, loaded, 61, 100);
    EXPECT_EQ(loaded->GetScript()->ReadDataWord(kRainRuns), 5u) << "ticks 80 and 100";
    EXPECT_EQ(loaded->GetScript()->ReadDataWord(kClearRuns), 2u) << "tick 100";
    EXPECT_EQ(loaded->GetScript()->ReadDataWord(kLastRainTick), 100u);
    loaded->world = nullptr;
    loaded->Release();
}

} // namespace

#endif
