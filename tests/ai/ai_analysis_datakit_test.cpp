// What the sample data gives the computer player of race 1: a design for every role that it generates, and a
// research chain four deep in front of its heavy chassis.
#include "ai/ai_analysis.h"
#include "fixtures/child_process.h"
#include "fixtures/player_fixture.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "platform/file.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "script/runtime_natives.h"
#include "shell/session_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace ai_analysis_datakit_test {

class DatakitAnalysis : public SessionTest
{
protected:
    // The sample parameter database, as datakit writes it, in place of the test database.
    static void LoadSampleDatabase()
    {
        const std::string folder = testing::TempDir() + "vantrel_datakit_analysis_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "parameters", folder}, {}, folder + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/VANTREL.par", bytes));
        CParDatabase& db = ParDatabase();
        db.Clear();
        std::string error;
        ASSERT_TRUE(db.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
        ASSERT_TRUE(db.BuildNameIndex());
    }
};

TEST_F(DatakitAnalysis, EveryGeneratedRoleHasADesignAndTheHeavyChassisIsFourResearchesAway)
{
    ASSERT_NO_FATAL_FAILURE(LoadSampleDatabase());
    CParDatabase& db = ParDatabase();

    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
    CPlayer* side = CreatePlayer(0, 1, 16, 0, 0, "Computer");
    ASSERT_NE(side, nullptr);
    CAIAnalysis* analysis = side->GetAIAnalysis();
    analysis->Update(0);
    GameRandomSeed() = 1;
    analysis->RefreshAllDesigns();

    struct Row
    {
        int32_t role;
        const char* chassis;
        const char* item;
    };
    const Row rows[] = {
        {0, "AIRaider", "AICrane"},    {1, "AIHarvester", nullptr}, {2, "AIRaider", "AIMedic"},
        {3, "AIRaider", "AIMechanic"}, {4, "AIRaider", "AITanker"}, {5, "AIScout", nullptr},
        {6, "AISupply", nullptr},      {7, "AIBuilder", nullptr},   {8, "AIRaider", "AIGun"},
        {11, "AIGunship", "AIGun"},    {12, "AIRaider", "AIDrill"}, {13, "AIHovercraft", "AIGun"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.role);
        const CUnitDesign* design = side->GetTechnology()->FindEntry(analysis->designs[row.role]);
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(design->chassis, db.FindId(row.chassis));
        EXPECT_EQ(design->places[0].equipment, row.item ? db.FindId(row.item) : -1);
    }
    EXPECT_EQ(analysis->IsAirGroupDesign(11), 1);

    const int32_t heavy = db.FindId("AIHeavy");
    int32_t cost = 0;
    EXPECT_EQ(analysis->TypeResearchTime(heavy, cost), 2 + 3 + 4 + 5);
    EXPECT_EQ(analysis->NextResearchStep(heavy), db.FindResearch("Metallurgy"));
    EXPECT_EQ(analysis->NextResearchStep(db.FindId("AIShell2")), db.FindResearch("Metallurgy"));
}

// What the designer offers a side of each race at the start: every combat chassis it may build has a slot that
// takes a weapon of the side's own (the designer lists, for a slot, the side's equipment that fits its mask).
TEST_F(DatakitAnalysis, EachRacesCombatChassisTakeAWeaponTheSideHasFromTheStart)
{
    ASSERT_NO_FATAL_FAILURE(LoadSampleDatabase());
    CParDatabase& db = ParDatabase();
    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);

    const struct
    {
        int32_t race;
        const char* chassis;
        const char* weapon;
    } rows[] = {{1, "AIRaider", "AIGun"}, {2, "KORRaider", "KORGun"}, {3, "SELRaider", "SELGun"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.chassis);
        CPlayer* side = CreatePlayer(row.race - 1, row.race, 0, 0, 0, "Person");
        ASSERT_NE(side, nullptr);
        const CPlayerTechnology* technology = side->GetTechnology();
        const int32_t chassis = db.FindId(row.chassis);
        EXPECT_NE(technology->FindAvailableChassis(chassis), -1) << "the side may build the chassis";
        CDwordArray offered;
        technology->ListMountableEquipment(db.GetRecordWord(chassis, 27), offered, db);
        bool weapon = false;
        for (uint32_t id : offered) {
            EXPECT_EQ(db.GetRecordClass(int32_t(id))->side, row.race) << "only the side's own";
            weapon = weapon || int32_t(id) == db.FindId(row.weapon);
        }
        EXPECT_TRUE(weapon) << "the first slot is offered " << row.weapon;
    }
}

} // namespace

#endif
