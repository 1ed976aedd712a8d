/*
 * Runs CPlayerTechnology against a small database built by hand and checks which researches, unit
 * types and buildings a race-1 player is offered. The fixture fills the database and initialises
 * tech before each test, so the expected values are research indexes or type ids made of section
 * << 16 | version. From there the tests complete, disable or enable researches and buildings and
 * compare the resulting lists, including those kept per world. The last test needs no fixture and
 * checks the bit rule for mounts.
 */
#include "foundation/stream.h"
#include "objects/par_database.h"
#include "players/player_technology.h"

#include <gtest/gtest.h>

#include <vector>

namespace technology_test {

// Keeps the list's order, so every comparison through it checks the order of entries as well as
// their values.
std::vector<int32_t> Items(const CDwordArray& list)
{
    std::vector<int32_t> out;
    for (uint32_t v : list)
        out.push_back(int32_t(v));
    return out;
}

// Researches: 0 base, 1 needs 0, 2 needs 1 and itself, 3 of race 2 only, 4 needs 0.
// Sections: 0 race-1 weapons (v0 free, v1 needs 1, v2 needs 2), 1 race-0 ammunition, 2 race-0 weapons,
// 3 race-1 buildings (v0 free, v1 needs 4).
class Technology : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A research's index is its place in the order of these calls, and the Required lists
        // refer to those indexes. Inserting a record in the middle would shift every number used
        // in the tests.
        auto research = [&](int side, std::vector<int32_t> need, const char* name) {
            CTechRecord& r = db.ResearchRecords().emplace_back();
            r.Side = side;
            r.Required = need;
            r.RequiredCount = int32_t(need.size());
            r.name = name;
            r.hasName = true;
        };
        research(0, {}, "Base");
        research(1, {0}, "Lasers");
        research(0, {1, 2}, "HeavyLasers");
        research(2, {}, "Other");
        research(0, {0}, "Halls");
        // The order of calls gives the section number, the high word of a type id; the place
        // within versions gives the low word. Names get the version appended, so section 3 holds
        // "Hall0" (0x30000) and "Hall1" (0x30001).
        auto section = [&](int side, int kind, std::vector<std::vector<int32_t>> versions, const char* name) {
            CRecordClass& c = db.RecordClasses().emplace_back();
            c.side = side;
            c.category = kind;
            int n = 0;
            for (auto& need : versions) {
                CTypeRecord& rec = c.records.emplace_back();
                rec.research = need;
                rec.SetName(std::string(name) + std::to_string(n++));
            }
        };
        section(1, 2, {{}, {1}, {2}}, "Gun");
        section(0, 3, {{}}, "Shell");
        section(0, 2, {{}}, "SharedGun");
        section(1, 4, {{}, {4}}, "Hall");
        ASSERT_TRUE(db.BuildNameIndex());
        tech.Init(nullptr, 1, db);
    }

    CParDatabase db;
    CPlayerTechnology tech;
};

TEST_F(Technology, InitOffersBaseResearchesAndFamiliesOfTheRace)
{
    EXPECT_EQ(Items(tech.researchAvailable), (std::vector<int32_t>{0}));
    EXPECT_EQ(Items(tech.typeLists[3]), (std::vector<int32_t>{0}));       // race-0 weapons never offered
    EXPECT_EQ(Items(tech.typeLists[5]), (std::vector<int32_t>{1 << 16})); // race-0 ammunition is
    EXPECT_EQ(Items(tech.buildingsAvailable), (std::vector<int32_t>{3 << 16}));
}

TEST_F(Technology, ResearchUnlocksVersionsInOrderAndIgnoresItselfAsPrerequisite)
{
    tech.CompleteResearch(0, db);
    // Researches 1 and 4 need only 0 and open together; 2 still waits for 1, and 3 belongs to
    // another race.
    EXPECT_EQ(Items(tech.researchAvailable), (std::vector<int32_t>{1, 4}));
    tech.CompleteResearch(1, db);
    EXPECT_EQ(tech.FindTypeInLists(2), 1); // any version of the family answers the listed one
    // Research 2 names 1 and itself as needs; with 1 done and 2 still open the answer is already
    // true.
    EXPECT_TRUE(tech.ArePrerequisitesResearched(2, db));
    tech.CompleteResearch(2, db);
    EXPECT_EQ(tech.FindTypeInLists(0), 2);
    std::vector<int32_t> before = Items(tech.researched);
    tech.CompleteResearch(2, db);
    EXPECT_EQ(Items(tech.researched), before);
}

TEST_F(Technology, ImprovementWithoutItsPredecessorIsNotListed)
{
    // Version 2 of family 5 finds no version 1 in the list and is dropped. Version 0 may enter an
    // empty list, and version 1 then takes its place, leaving one entry for the family.
    CDwordArray list;
    CPlayerTechnology::AddTypeVersion(list, 0x50002);
    EXPECT_TRUE(list.IsEmpty());
    CPlayerTechnology::AddTypeVersion(list, 0x50000);
    CPlayerTechnology::AddTypeVersion(list, 0x50001);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{0x50001}));
    EXPECT_EQ(CPlayerTechnology::FindFamily(list, -1), -1);
}

TEST_F(Technology, DisabledResearchIsBlockedUntilEnabled)
{
    tech.EnableResearch("Lasers", false, db);
    tech.CompleteResearch(0, db);
    EXPECT_EQ(Items(tech.researchBlocked), (std::vector<int32_t>{1}));
    EXPECT_EQ(Items(tech.researchAvailable), (std::vector<int32_t>{4}));
    tech.EnableResearch("Lasers", true, db);
    // Research 1 comes back ahead of 4, which was listed earlier, so the list is not in order of
    // arrival.
    EXPECT_EQ(Items(tech.researchAvailable), (std::vector<int32_t>{1, 4}));
    EXPECT_TRUE(tech.researchBlocked.IsEmpty());
    tech.EnableResearch("NoSuchResearch", false, db);
    EXPECT_TRUE(tech.researchDisabled.IsEmpty());
}

TEST_F(Technology, BuildingsPerWorldAndDisablingBeforeEntryIsForgotten)
{
    tech.EnableBuilding(1, "Hall0", false, db);
    tech.ActivateWorld(1);
    EXPECT_EQ(Items(tech.worldBuildings[1]), (std::vector<int32_t>{3 << 16}));
    // World 1 is active now, so this time the ban holds. Research 4 then replaces Hall0 by Hall1
    // in buildingsAvailable, while the world keeps Hall0 and files Hall1 as blocked.
    tech.EnableBuilding(1, "Hall1", false, db);
    tech.CompleteResearch(0, db);
    tech.CompleteResearch(4, db);
    EXPECT_EQ(Items(tech.buildingsAvailable), (std::vector<int32_t>{(3 << 16) | 1}));
    EXPECT_EQ(Items(tech.worldBuildingsBlocked[1]), (std::vector<int32_t>{(3 << 16) | 1}));
    tech.EnableBuilding(1, "Hall1", true, db);
    EXPECT_EQ(Items(tech.worldBuildings[1]), (std::vector<int32_t>{3 << 16, (3 << 16) | 1}));
    tech.DeactivateWorld(-1);
    EXPECT_EQ(tech.worldActive[1], 0);
    EXPECT_TRUE(tech.worldBuildings[1].IsEmpty());
}

TEST_F(Technology, StartResearchDependsOnWorldSlotsAndGameMode)
{
    const char* names[4] = {"Halls", "Base", "Lasers", nullptr};
    struct Case
    {
        bool beyondFirst, network;
        std::vector<int32_t> researched;
    };
    for (const Case& c : {Case{true, false, {}}, Case{false, true, {0, 1}}, Case{false, false, {0}}}) {
        // The same object serves all three cases, so Init has to drop what the previous case
        // researched; otherwise research 4 would still be there in the second.
        tech.Init(nullptr, 1, db);
        tech.ApplyStartResearch(names, c.beyondFirst, c.network, db);
        // Research 4 ("Halls") named first needs nothing researched by this table: it is applied as stated.
        std::vector<int32_t> expect = c.beyondFirst ? std::vector<int32_t>{4} : c.researched;
        EXPECT_EQ(Items(tech.researched), expect);
    }
}

TEST(MountCompatibility, BitZeroMustMatchAndAnotherBitShared)
{
    // 0x6 and 0x2 both lack bit 0 and share bit 1. 0x7 and 0x6 share two bits but differ in bit 0,
    // and 0x1 with 0x1 has nothing in common beyond bit 0.
    EXPECT_TRUE(IsMountCompatible(0x6, 0x2));
    EXPECT_FALSE(IsMountCompatible(0x7, 0x6));
    EXPECT_FALSE(IsMountCompatible(0x1, 0x1));
    EXPECT_TRUE(IsMountCompatible(0x3, 0x3));
}

} // namespace
