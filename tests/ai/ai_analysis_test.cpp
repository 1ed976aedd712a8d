/*
 * Tests how the computer player's analysis chooses designs, weapons, research and allies, using a
 * small parameter database whose scores and times can be worked out by hand. The fixture installs
 * that database, creates a side of race 1 and hands out the side's analysis and technology. Tests
 * that look into the lists or scores call RebuildLists or Update first. Weapon choice draws random
 * numbers, so tests set the seed just before a call whose result depends on it. The last groups
 * save and load the analysis and write fuzz seeds.
 */
#include "ai/ai_analysis.h"
#include "ai/ai_player.h"
#include "fixtures/memory_archive.h"
#include "fixtures/par_fixture.h"
#include "fixtures/player_fixture.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "script/runtime_natives.h"
#include "shell/session_tables.h"
#include "vehicles/vehicle_fuzz_seeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace ai_analysis_test {

// Makes the text of one record; the caller puts the class line in front. The research line belongs
// between the name and the words and is left out for a type that needs none. It takes one research
// name, which is why Twin, with two, is written out by hand below.
std::string Record(const char* name, const std::string& words, const char* research = nullptr)
{
    std::string s = std::string("record \"") + name + "\"\n";
    if (research)
        s += std::string("research \"") + research + "\"\n";
    return s + words;
}

// The needs text goes in as it stands, so callers pass the name with its own quotes. Cost is 10
// throughout, which keeps the expected sums simple. Side 0 leaves the side line out.
std::string Research(const char* name, int time, const char* needs = nullptr, int side = 0)
{
    std::string s = std::string("research_record \"") + name + "\"\ncost 10 10\ntime " + std::to_string(time) + " " +
                    std::to_string(time) + "\n";
    if (side)
        s += "side " + std::to_string(side) + "\n";
    if (needs)
        s += std::string("requires ") + needs + "\n";
    return s;
}

using Words = std::map<int, std::string>;

// Race 1 chassis, each its own family: a combat tank (slot masks 2), a walker whose slot nothing fits, the
// harvester, scout, two builders, the flying supply craft, a flying combat jet and a boat of the water group,
// and two chassis that need research (Heavy behind Armour1, Odd behind Armour2). Weapons: Gun (preferred,
// single shots), Cannon (salvos, carries a Pod), Pod (sub-mount 4), Dud (a zero-round salvo weapon) and Laser
// (behind R1). Ammunition Shell of weapon kind 1. Equipment: Crane (held), Drill (tool), Medic and Radar
// (support masks 8 and 4). A kind-4 Lab behind R4 (R1 <- R2 <- R3 <- R4) and kind-7 shields behind R1, Self,
// LoopA, and both R2 and Armour1.
void InstallAnalysisDatabase()
{
    // Word 27 of a chassis is the mask of its first slot, matched against word 15 of a weapon or
    // equipment. The 2 here meets Gun, Cannon, Crane and others; the 16 of Walker and Odd meets
    // nothing in this database.
    const Words combat = {{14, "200"}, {16, "50"}, {27, "2"}, {31, "1"}};
    std::string s;
    s += "class 1 1\n" + Record("Tank", ParTypeWords(0xC00101, 49, "M", combat));
    s += "class 1 1\n" + Record("Walker", ParTypeWords(0xC00101, 49, "M", {{14, "900"}, {27, "16"}, {31, "1"}}));
    s += "class 1 1\n" + Record("Harvester", ParTypeWords(0x4C00101, 60, "M", {{27, "2"}}));
    s += "class 1 1\n" + Record("Scout", ParTypeWords(0x8C00101, 59, "M", {{27, "2"}, {31, "1"}}));
    s += "class 1 1\n" + Record("BuilderA", ParTypeWords(0x2C00101, 81, "M", {}));
    s += "class 1 1\n" + Record("BuilderB", ParTypeWords(0x2C00101, 81, "M", {}));
    s += "class 1 1\n" + Record("Supply", ParTypeWords(0x1C00101, 54, "M", {{38, "24"}}));
    s +=
        "class 1 1\n" + Record("Jet", ParTypeWords(0xC00101, 49, "M", {{14, "100"}, {27, "2"}, {37, "1"}, {38, "24"}}));
    s += "class 1 1\n" +
         Record("Boat", ParTypeWords(0xC00101, 49, "M", {{14, "100"}, {27, "2"}, {35, "1"}, {38, "16"}}));
    s += "class 1 1\n" + Record("Heavy", ParTypeWords(0xC00101, 49, "M", {{14, "300"}, {27, "2"}}), "Armour1");
    s += "class 1 1\n" + Record("Odd", ParTypeWords(0xC00101, 49, "M", {{14, "500"}, {27, "16"}}), "Armour2");
    // Word 23 is the rounds of a salvo, word 34 the damage and word 31 the reload less one: 9
    // gives Gun a reload of 10, 19 gives Cannon 20 and -1 gives Dud 0. Cannon's word 16 is the
    // mask of its sub-mount, met by word 15 of the Pod.
    const Words gun = {{15, "2"}, {23, "1"}, {24, "\"Shell\""}, {26, "1"}, {27, "1"}, {30, "0"}, {31, "9"}, {34, "5"}};
    const Words cannon = {{15, "2"}, {16, "4"}, {23, "4"},  {24, "\"Shell\""},
                          {26, "1"}, {30, "1"}, {31, "19"}, {34, "40"}};
    s += "class 1 2\n" + Record("Gun", ParTypeWords(0x102, 37, "M", gun));
    s += "class 1 2\n" + Record("Cannon", ParTypeWords(0x102, 37, "M", cannon));
    s += "class 1 2\n" + Record("Pod", ParTypeWords(0x102, 37, "M", {{15, "4"}, {31, "4"}, {34, "3"}}));
    s += "class 1 2\n" + Record("Dud", ParTypeWords(0x102, 37, "M", {{15, "8"}, {23, "0"}, {30, "1"}, {31, "-1"}}));
    s += "class 1 2\n" + Record("Laser", ParTypeWords(0x102, 37, "M", gun), "R1");
    s += "class 0 3\n" + Record("Shell", ParTypeWords(0x10401, 36, "M", {{21, "1"}, {29, "3"}, {33, "7"}}));
    s += "class 1 6\n" + Record("Crane", ParTypeWords(0x402, 23, "M", {{15, "2"}}));
    s += "class 1 6\n" + Record("Drill", ParTypeWords(0x202, 44, "M", {{15, "2"}}));
    s += "class 1 6\n" + Record("Medic", ParTypeWords(0x802, 25, "M", {{15, "2"}, {19, "8"}}));
    s += "class 1 6\n" + Record("Radar", ParTypeWords(0x802, 25, "M", {{15, "2"}, {19, "4"}}));
    s += "class 1 4\n" + Record("Lab", ParTypeWords(0x10101, 82, "M", {{27, "2"}}), "R4");
    s += "class 0 7\n" + Record("Shield", "word 5 0 0 0 0\n", "R1");
    s += "class 0 7\n" + Record("Mirror", "word 5 0 0 0 0\n", "Self");
    s += "class 0 7\n" + Record("Knot", "word 5 0 0 0 0\n", "LoopA");
    s += "class 0 7\nrecord \"Twin\"\nresearch \"R2\" \"Armour1\"\nword 5 0 0 0 0\n";
    s += "class 0 8\n" + Record("StartNone", "word none 0 0 0 0 0 0 0\n");
    s += "class 0 10\n" + ParIntervalRecords();
    s += "class 0 9\n";
    s += Record("__SPECIAL_UPDATES_FIRST__", "word \"Tank\" 0\n");
    s += Record("FirstList", "word \"Tank\" 0\n");
    s += Record("SecondList", "word \"StartNone\" 0\n");
    for (int k = 3; k < 13; ++k)
        s += Record(("Special" + std::to_string(k)).c_str(), "word \"Tank\" 0\n");
    s += ParIntervalSpecials();
    // Times rise along the chain, so R4 takes 1 + 2 + 3 + 4 = 10 from the start and a skipped or
    // doubled step shows in the sum. Self and the two Loop entries require themselves, directly or
    // through each other, and Alien belongs to side 2.
    s += Research("R1", 1);
    s += Research("R2", 2, "\"R1\"");
    s += Research("R3", 3, "\"R2\"");
    s += Research("R4", 4, "\"R3\"");
    s += Research("Self", 1, "\"Self\"");
    s += Research("LoopA", 1, "\"LoopB\"");
    s += Research("LoopB", 1, "\"LoopA\"");
    s += Research("Alien", 1, nullptr, 2);
    s += Research("Armour1", 1);
    s += Research("Armour2", 1);
    // The database is shared, so whatever an earlier fixture put there is removed before the
    // compiled text goes in.
    ParDatabase().Clear();
    CompileTestPar(s, ParDatabase());
}

int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

int32_t R(const char* name)
{
    return ParDatabase().FindResearch(name);
}

class Analysis : public SessionTest
{
protected:
    void SetUp() override { Start(true); }
    // Without a world the side has no parts, so its saved form is small enough to read back on its own.
    void Start(bool withWorld)
    {
        // The base set-up runs first and the database is replaced before the side is created, so
        // the side never works with the earlier records.
        SessionTest::SetUp();
        InstallAnalysisDatabase();
        if (withWorld)
            AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        side = CreatePlayer(0, 1, 16, 0, 0, "Computer");
        ASSERT_NE(side, nullptr);
        analysis = side->GetAIAnalysis();
        technology = side->GetTechnology();
        ASSERT_TRUE(analysis && technology);
        // A fixed start makes the draws the same in each run.
        GameRandomSeed() = 12345;
    }

    // A seed whose next draw leaves the weapon preference flag of a combat design off.
    void SeedWithoutPreference()
    {
        // Repeats one step of the game's generator ahead of time and takes the first seed whose
        // draw is not divisible by 3. Seed 1 gives 2745024, shifted right by 16 that is 41, and 41
        // % 3 = 2, so the search ends at once.
        uint32_t seed = 1;
        while (((seed * 214013u + 2531011u) >> 16 & 0x7FFF) % 3 == 0)
            ++seed;
        GameRandomSeed() = seed;
    }
    void Complete(const char* research) { technology->CompleteResearch(R(research), ParDatabase()); }
    const CUnitDesign* Design(int32_t role) { return technology->FindEntry(analysis->designs[role]); }
    // Gives -1 for a role without a design, so a failed expectation does not follow a null
    // pointer.
    int32_t Chassis(int32_t role)
    {
        const CUnitDesign* design = Design(role);
        return design ? design->chassis : -1;
    }
    // Returns a copy of the keys in queue order, which a test can keep and compare after the queue
    // has changed.
    std::vector<int32_t> Queue() const
    {
        std::vector<int32_t> keys;
        for (const auto& order : side->researchQueue.items)
            keys.push_back(order.key);
        return keys;
    }

    CPlayer* side = nullptr;
    // Both pointers below are borrowed from the side and are not released here.
    CAIAnalysis* analysis = nullptr;
    CPlayerTechnology* technology = nullptr;
};

TEST_F(Analysis, UpdateResetsTheFourBaseRolesAndRefreshFillsTheTable)
{
    // Update is the reset: it rebuilds the lists and makes the designs of four roles. The
    // remaining roles wait for RefreshAllDesigns.
    analysis->Update(0);
    EXPECT_EQ(analysis->analysisFlags, 0u);
    EXPECT_FALSE(analysis->weapons.items.empty()) << "the lists are rebuilt first";
    EXPECT_EQ(Chassis(1), Id("Harvester"));
    EXPECT_EQ(Chassis(7), Id("BuilderB")) << "the last builder chassis";
    EXPECT_EQ(Chassis(0), Id("Tank"));
    EXPECT_EQ(Chassis(6), Id("Supply"));
    EXPECT_EQ(analysis->designs[8], -1) << "only roles 1, 7, 0 and 6 are made by the reset";

    // Made-up ids in two roles that have no generator. The refresh must leave them alone, and
    // GetDesign must return the stored id even when asked to make a new one.
    analysis->designs[9] = 41;
    analysis->designs[10] = 42;
    // Without the preference flag role 8 takes the higher-scoring Cannon; with it the Gun would
    // win and the row below would fail.
    SeedWithoutPreference();
    analysis->RefreshAllDesigns();
    EXPECT_EQ(analysis->designs[9], 41);
    EXPECT_EQ(analysis->designs[10], 42);
    EXPECT_EQ(analysis->GetDesign(9, 1), 41);
    EXPECT_EQ(analysis->designs[4], -1) << "no support equipment with mask bit 2";

    struct Row
    {
        int32_t role;
        const char* chassis;
        const char* item; // slot 0
        int look;         // -1: the block stays zero
    };
    const Row rows[] = {
        {0, "Tank", "Crane", 2},  {1, "Harvester", nullptr, 4}, {2, "Tank", "Medic", -1},    {3, "Tank", "Radar", -1},
        {5, "Scout", nullptr, 6}, {6, "Supply", nullptr, 7},    {7, "BuilderB", nullptr, 3}, {8, "Tank", "Cannon", 0},
        {11, "Jet", nullptr, 8},  {12, "Tank", "Drill", 5},     {13, "Boat", nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.role);
        const CUnitDesign* design = Design(row.role);
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(design->chassis, Id(row.chassis));
        // Roles 11 and 13 draw their own preference flag: either weapon may be theirs.
        if (row.role != 11 && row.role != 13)
            EXPECT_EQ(design->places[0].equipment, row.item ? Id(row.item) : -1);
        else
            EXPECT_NE(design->places[0].equipment, -1);
        // The expected block: a fixed prefix in bytes 0 to 7, the kind of side in byte 14 and the
        // row's look in byte 15. Rows with look -1 expect sixteen zero bytes.
        uint8_t look[16] = {};
        if (row.look >= 0) {
            const uint8_t prefix[8] = {0xEA, 0xEA, 0xEA, 0xEA, 0x50, 0x21, 0x50, 0x21};
            std::copy(prefix, prefix + 8, look);
            look[14] = 1; // a computer side
            look[15] = uint8_t(row.look);
        }
        EXPECT_TRUE(std::equal(look, look + 16, design->scriptIdentity));
    }
    EXPECT_EQ(Design(8)->places[0].subEquipment, Id("Pod")) << "the Cannon's sub-mount gets its best weapon";
    EXPECT_EQ(analysis->IsAirGroupDesign(11), 1);
    EXPECT_EQ(analysis->IsAirGroupDesign(8), 0);
    // Role 4 holds no design at this point, so this also checks the answer for an empty role.
    EXPECT_EQ(analysis->IsAirGroupDesign(4), 0);
}

TEST_F(Analysis, AGeneratorThatFindsNothingStoresMinusOne)
{
    // Any stored id serves. With 0 as second argument GetDesign returns what is stored; with 1 it
    // runs the generator, and a generator that finds nothing overwrites the old id with -1.
    analysis->designs[4] = 7;
    EXPECT_EQ(analysis->GetDesign(4, 0), 7);
    EXPECT_EQ(analysis->GetDesign(4, 1), -1);
    EXPECT_EQ(analysis->designs[4], -1);
    // The table has 14 roles, so 14 is the first index past its end.
    EXPECT_EQ(analysis->GetDesign(14, 1), -1);
    EXPECT_EQ(analysis->GetDesign(-1, 0), -1);
}

TEST_F(Analysis, ADeletedDesignStaysUntilForgotten)
{
    // Role 1 uses the harvester with an empty slot, so no weapon draw can change the design
    // between these calls.
    const int32_t id = analysis->GetDesign(1, 1);
    ASSERT_NE(id, -1);
    EXPECT_EQ(analysis->GetDesign(1, 1), id) << "an equal design keeps its id";
    technology->RemoveDesign(id);
    EXPECT_EQ(analysis->GetDesign(1, 1), id) << "the deleted design stays stored";
    // The same id is put into a second role to show that forgetting clears it wherever it is
    // stored.
    analysis->designs[5] = id;
    analysis->ForgetDesign(id);
    EXPECT_EQ(analysis->designs[1], -1);
    EXPECT_EQ(analysis->designs[5], -1);
    // The new design has the same content but another id, so the id of a deleted design is not
    // given out again.
    const int32_t fresh = analysis->GetDesign(1, 1);
    EXPECT_NE(fresh, -1);
    EXPECT_NE(fresh, id);
}

TEST_F(Analysis, AChangedDesignGetsANewIdAndTheNewestShieldWhenAsked)
{
    analysis->RebuildLists();
    // The seed is set again before each of the three calls. The weapon choice is then the same in
    // all of them, and a new id can come only from the change under test.
    SeedWithoutPreference();
    const int32_t before = analysis->GetDesign(8, 1);
    ASSERT_NE(before, -1);
    // With the control bit the type word takes the side's shield of the chassis's family; the tank has none, so
    // the design is unchanged, but the bit is read without trouble.
    side->GetWorldPlayer(0)->GetController()->controls |= CAIAnalysis::kControlNewestShield;
    SeedWithoutPreference();
    EXPECT_EQ(analysis->GetDesign(8, 1), before);
    // Kind 1 is a person's side. Byte 14 of the look block turns to 0, which is enough to make a
    // different design.
    side->kind = 1;
    SeedWithoutPreference();
    const int32_t human = analysis->GetDesign(8, 1);
    EXPECT_NE(human, before) << "a human side's look block differs";
    EXPECT_EQ(Design(8)->scriptIdentity[14], 0);
}

TEST_F(Analysis, WeaponScores)
{
    analysis->RebuildLists();
    // Gun: single shots, reload 10: damage 50, rate 100, burst 100; Cannon: 4-round salvos, reload 20: damage
    // 200, rate 200, burst 200. The best Shell hit is 7.
    const uint32_t gun = 50 + 7 * (100 * 50 + 100 * 200) * 10;
    // Gun comes to 50 + 7 * 25000 * 10 = 1750050 and Cannon to 200 + 7 * 80000 * 10 = 5600200, so
    // the Cannon wins unless the preference is asked for.
    const uint32_t cannon = 200 + 7 * (200 * 200 + 200 * 200) * 10;
    // ScoreWeapons returns an index into this list and not a type id. The lambda turns it into the
    // id and keeps -1 for no weapon.
    const auto& list = technology->typeLists[3];
    auto name = [&](int32_t index) { return index < 0 ? -1 : int32_t(list[index]); };

    struct Row
    {
        int32_t mask;
        bool prefer;
        const char* weapon;
        uint32_t score;
    };
    const Row rows[] = {
        {2, false, "Cannon", cannon}, {2, true, "Gun", gun}, // the Cannon lacks the preference flag and scores 1
        {4, false, "Pod", 0},                                // filled below: Pod has no ammunition, score = damage
        {8, false, nullptr, 0}, // Dud: zero rounds, zero reload; scores 0 and is never chosen
        {1, false, nullptr, 0}, // bit 0 differs from every mount mask
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        // The middle argument is the random percentage; 0 leaves the scores exact.
        const auto [index, score] = analysis->ScoreWeapons(row.mask, 0, row.prefer);
        EXPECT_EQ(name(index), row.weapon ? Id(row.weapon) : -1);
        if (row.mask != 4)
            EXPECT_EQ(score, row.score);
        else
            EXPECT_EQ(score, 5u * 3u) << "reload 5, damage 3, no hit";
    }

    // With a random percentage p every score is scaled by (draw % p + p / 2 + 100) / 100, one draw a weapon.
    GameRandomSeed() = 99;
    // A copy of the game's generator, advanced by hand. The draws must be taken in the order in
    // which the weapons are scored, Gun before Cannon, so the two lines below cannot be swapped.
    uint32_t seed = 99;
    auto draw = [&seed] {
        seed = seed * 214013u + 2531011u;
        return int32_t((seed >> 16) & 0x7FFF);
    };
    // With p = 30 the factor lies between 115 and 144 percent. Even the best Gun, about 2.5
    // million, stays below the worst Cannon, about 6.4 million, and the largest product still fits
    // in 32 bits.
    const uint32_t gunScaled = gun * uint32_t(draw() % 30 + 15 + 100) / 100;
    const uint32_t cannonScaled = cannon * uint32_t(draw() % 30 + 15 + 100) / 100;
    const auto [index, score] = analysis->ScoreWeapons(2, 30, false);
    EXPECT_EQ(score, std::max(gunScaled, cannonScaled));
    EXPECT_EQ(name(index), Id(cannonScaled > gunScaled ? "Cannon" : "Gun"));
    EXPECT_EQ(GameRandomSeed(), seed) << "exactly one draw for each fitting weapon";
}

TEST_F(Analysis, ChooseWeaponsForABuildingSlot)
{
    analysis->RebuildLists();
    // The Lab has mask 2 in slot 0, like the tank, so the same weapons compete. Its missing
    // research does not matter to this question.
    const int32_t lab = Id("Lab");
    // The pair is the weapon and the weapon of its sub-mount; the second is -1 for the Gun, which
    // has no sub-mount mask.
    EXPECT_EQ(analysis->ChooseWeapons(lab, 0, false), std::make_pair(Id("Cannon"), Id("Pod")));
    EXPECT_EQ(analysis->ChooseWeapons(lab, 0, true), std::make_pair(Id("Gun"), -1));
    EXPECT_EQ(analysis->ChooseWeapons(lab, 1, false), std::make_pair(-1, -1)) << "slot 1 has mask 0";
    EXPECT_EQ(analysis->ChooseWeapons(lab, 4, false), std::make_pair(-1, -1));
    // The cast selects the overload that takes an object.
    EXPECT_EQ(analysis->ChooseWeapons(static_cast<CGameObject*>(nullptr), 0, false), std::make_pair(-1, -1));
}

TEST_F(Analysis, ResearchTimesOverPrerequisiteChains)
{
    struct Row
    {
        const char* research;
        int32_t time;
        int32_t cost;
    };
    // Each research costs 10; a research adds its own cost once more for every prerequisite it still needs.
    const Row fresh[] = {
        {"R1", 1, 10},         {"R2", 3, 30},          {"R4", 10, 70},
        {"Self", 0x10000, 10}, {"LoopA", 0x10001, 30}, // a loop in the data is not available, not endless
        {"Alien", 0x10000, 0},
    };
    for (const Row& row : fresh) {
        SCOPED_TRACE(row.research);
        int32_t cost = 0;
        EXPECT_EQ(analysis->ResearchTime(R(row.research), cost), row.time);
        EXPECT_EQ(cost, row.cost);
    }
    int32_t cost = 0;
    EXPECT_EQ(analysis->TypeResearchTime(Id("Lab"), cost), 10);
    EXPECT_EQ(cost, 70);
    cost = 0;
    EXPECT_EQ(analysis->TypeResearchTime(Id("Twin"), cost), 3 + 1) << "each prerequisite counted once";
    EXPECT_EQ(cost, 30 + 10);
    // The step returned is the deepest one still open, the one that can be started now. -2 reports
    // a chain that cannot be finished and -1 a type that needs nothing.
    EXPECT_EQ(analysis->NextResearchStep(Id("Lab")), R("R1"));
    EXPECT_EQ(analysis->NextResearchStep(Id("Mirror")), -2);
    EXPECT_EQ(analysis->NextResearchStep(Id("Knot")), -2);
    EXPECT_EQ(analysis->NextResearchStep(Id("Tank")), -1) << "nothing to research";

    // With R1 done, R4 takes 2 + 3 + 4 = 9. R2 no longer has an open prerequisite and costs 10, R3
    // costs 20 + 10 = 30 and R4 20 + 30 = 50.
    Complete("R1");
    cost = 0;
    EXPECT_EQ(analysis->ResearchTime(R("R1"), cost), 0);
    EXPECT_EQ(cost, 0);
    EXPECT_EQ(analysis->ResearchTime(R("R4"), cost), 9);
    EXPECT_EQ(cost, 50);
    EXPECT_EQ(analysis->NextResearchStep(Id("Lab")), R("R2"));

    // Switching R3 off blocks R3 itself and R4 behind it. The last two calls pass indices outside
    // the research list, which count as not available too.
    side->EnableResearch("R3", 0);
    cost = 0;
    EXPECT_EQ(analysis->ResearchTime(R("R4"), cost), 0x10000) << "a switched-off prerequisite";
    EXPECT_EQ(analysis->ResearchTime(R("R3"), cost), 0x10000);
    EXPECT_EQ(analysis->ResearchTime(-1, cost), 0x10000);
    EXPECT_EQ(analysis->ResearchTime(1000, cost), 0x10000);
}

TEST_F(Analysis, ResearchListsFollowTheDatabase)
{
    analysis->RebuildLists();
    // Searches by type id, so the test does not depend on the order of the list. It returns null
    // when the chassis is missing.
    auto findChassis = [&](const char* name) -> const AIChassisResearch* {
        for (const auto& item : analysis->chassis.items)
            if (item.type == Id(name))
                return &item;
        return nullptr;
    };
    const AIChassisResearch* supply = findChassis("Supply");
    ASSERT_NE(supply, nullptr);
    EXPECT_EQ(supply->classFlags, 0x808);
    EXPECT_EQ(findChassis("BuilderA")->classFlags, 0x201);
    EXPECT_EQ(findChassis("Boat")->classFlags, 0x4);
    EXPECT_EQ(findChassis("Walker")->classFlags, 0x1);
    // Heavy waits for Armour1 alone, whose time is 1.
    EXPECT_EQ(findChassis("Heavy")->time, 1);
    EXPECT_EQ(findChassis("Heavy")->slotCount, 1);
    EXPECT_EQ(analysis->ammunition.items.size(), 1u);
    EXPECT_EQ(analysis->ammunition.items[0].hit, 7);
    // Crane and Drill are the equipment, Medic and Radar the support, with the Medic's mask 8
    // first. The four entries of kind 7 include Mirror and Knot, although their research can never
    // be finished.
    EXPECT_EQ(analysis->equipment.items.size(), 2u);
    EXPECT_EQ(analysis->equipment.items[0].word0, 1) << "held equipment";
    EXPECT_EQ(analysis->support.items.size(), 2u);
    EXPECT_EQ(analysis->support.items[0].word0, 8);
    EXPECT_EQ(analysis->kind7.items.size(), 4u);
    ASSERT_EQ(analysis->kind4.items.size(), 1u);
    EXPECT_EQ(analysis->kind4.items[0].cost, 70) << "the Lab has an open step: its cost counts once";
}

TEST_F(Analysis, ChooseResearchQueuesOnePickForEachKind)
{
    side->QueueResearch(R("R2"));
    ASSERT_FALSE(Queue().empty());
    const std::vector<int32_t> waiting = Queue();
    analysis->ChooseResearch();
    EXPECT_EQ(Queue(), waiting) << "nothing while the queue is not empty";
    // ChooseResearch does nothing while something is queued, so the queue is emptied before each
    // of the two real choices.
    side->researchQueue.items.clear();

    analysis->ChooseResearch();
    const std::vector<int32_t> picked = Queue();
    // The count must be exactly 1. R1 is wanted both as a weapon research and as another research,
    // and may still be queued just once.
    auto queued = [&](const char* name) { return std::count(picked.begin(), picked.end(), R(name)) == 1; };
    EXPECT_TRUE(queued("R1")) << "Laser, the only open weapon; also the cheapest other research (Shield)";
    EXPECT_TRUE(queued("Armour1")) << "Heavy beats Odd once Odd's unfitting slot halves its score";
    EXPECT_FALSE(queued("Armour2"));
    EXPECT_FALSE(queued("Self"));
    EXPECT_FALSE(queued("LoopA"));

    side->researchQueue.items.clear();
    // Clears bit 3 of the mask and leaves the other kinds on. Armour1 is wanted for the Heavy
    // chassis, so it must disappear from the choice.
    analysis->researchKindMask = ~0x8;
    analysis->ChooseResearch();
    const std::vector<int32_t> masked = Queue();
    EXPECT_EQ(std::count(masked.begin(), masked.end(), R("Armour1")), 0) << "ground chassis masked off";
}

// The controller's research step is the analysis's choice: it used to log itself and queue nothing, so a
// computer side never researched.
class CResearchingAI : public CAIPlayer
{
public:
    using CAIPlayer::CAIPlayer;
    using CAIPlayer::ChooseResearch;
};

TEST_F(Analysis, TheControllersResearchStepQueuesTheAnalysisChoice)
{
    CWorldPlayer* part = side->GetWorldPlayer(0);
    ASSERT_NE(part, nullptr);
    // A second controller for the same part, made so that the test can call the step directly. It
    // is reference counted and goes with Release.
    auto* ai = new CResearchingAI(part);
    ai->ChooseResearch();
    ai->Release();
    const std::vector<int32_t> picked = Queue();
    EXPECT_EQ(std::count(picked.begin(), picked.end(), R("R1")), 1);
    EXPECT_EQ(std::count(picked.begin(), picked.end(), R("Armour1")), 1);
}

TEST_F(Analysis, ResearchDoneRefreshesAComputerSideOnly)
{
    // Kind 1 is a person's side, for which finished research must change neither designs nor
    // queue; kind 2 is a computer side and gets both.
    side->kind = 1;
    analysis->OnResearchDone();
    EXPECT_EQ(analysis->designs[8], -1);
    EXPECT_TRUE(Queue().empty());
    side->kind = 2;
    analysis->OnResearchDone();
    EXPECT_NE(analysis->designs[8], -1);
    EXPECT_FALSE(Queue().empty());
}

TEST_F(Analysis, AllianceRequests)
{
    CPlayer* human = CreatePlayer(1, 1, 0, 1, 0, "Human");
    CPlayer* other = CreatePlayer(2, 1, 16, 0, 0, "Other");
    ASSERT_TRUE(human && other);
    CAIPlayer* controller = side->GetWorldPlayer(0)->GetController();
    // The refusal flag is set on the asked side's controller. It turns down the person in slot 1
    // but not the computer side in slot 2.
    controller->features |= CAIPlayer::kFeatureRefuseRequests;
    EXPECT_EQ(analysis->AcceptsAllianceFrom(2), 1) << "computer sides always";
    EXPECT_EQ(analysis->AcceptsAllianceFrom(1), 0);
    controller->features &= ~CAIPlayer::kFeatureRefuseRequests;
    EXPECT_EQ(analysis->AcceptsAllianceFrom(1), 1);
    // Slots run from 0 to 15, so 16 is refused even though requests are accepted here.
    EXPECT_EQ(analysis->AcceptsAllianceFrom(16), 0);
    // The flag is set again because without it a refusal of slot 5 would not show that the empty
    // slot was seen as no computer side.
    controller->features |= CAIPlayer::kFeatureRefuseRequests;
    EXPECT_EQ(analysis->AcceptsAllianceFrom(5), 0) << "an empty slot is no computer side";
}

class SavedAnalysis : public Analysis
{
protected:
    void SetUp() override { Start(false); }
};

TEST_F(SavedAnalysis, SaveThenLoadGivesTheSameBytes)
{
    analysis->Update(0);
    analysis->RefreshAllDesigns();
    // Values changed by hand, so that a field left out of the saved form would show up in the
    // comparison.
    analysis->researchKindMask = 0x15;
    analysis->weapons.growBy = 6;
    MemoryArchive first;
    ASSERT_TRUE(analysis->Save(first.Writer()));
    auto* copy = new CAIAnalysis;
    ASSERT_TRUE(copy->Load(first.Reader()));
    ASSERT_NE(copy->player, nullptr);
    EXPECT_EQ(copy->researchKindMask, 0x15);
    EXPECT_EQ(copy->chassis.items.size(), analysis->chassis.items.size());
    EXPECT_TRUE(std::equal(copy->designs, copy->designs + 14, analysis->designs));
    // Saving the loaded copy again and comparing bytes covers the fields that the expectations
    // above do not name.
    MemoryArchive second;
    ASSERT_TRUE(copy->Save(second.Writer()));
    ASSERT_TRUE(second.Reader().IsUsable());
    EXPECT_EQ(std::vector<uint8_t>(first.Bytes(), first.Bytes() + first.Size()),
              std::vector<uint8_t>(second.Bytes(), second.Bytes() + second.Size()));
    // The load created a side for the copy, and no session holds it, so the test has to delete it.
    delete copy->player;
    copy->Release();
}

TEST_F(SavedAnalysis, ATruncatedListFailsTheLoad)
{
    analysis->RebuildLists();
    MemoryArchive out;
    ASSERT_TRUE(analysis->Save(out.Writer()));
    // Cut the bytes inside the research lists: the stream fails and no list holds a half-read element.
    std::vector<uint8_t> bytes(out.Bytes(), out.Bytes() + out.Size() - 40);
    // The stream is given the addresses of the block pointer and the size, so both must outlive
    // the reader. The inner scope ends the reader before the block is freed.
    void* block = std::malloc(bytes.size());
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(block));
    int32_t size = int32_t(bytes.size());
    auto* copy = new CAIAnalysis;
    {
        CArchive reader(new CMemoryStream(&block, &size, kStreamRead));
        EXPECT_FALSE(copy->Load(reader));
    }
    std::free(block);
    // This list lies in the cut part of the data, and a failed read must leave it empty and not
    // partly filled.
    EXPECT_TRUE(copy->kind4.items.empty());
    // The refused read freed the side it made for the analysis: no owner took it.
    copy->player = nullptr;
    copy->Release();
}

} // namespace

namespace ai_analysis_test {

// Writes the seed corpus of the analysis fuzz target. Disabled in normal runs; regenerate with
//   VANTREL_SEED_DIR=tests/fuzz/corpus build/dev/tests/test_ai --gtest_also_run_disabled_tests
//   --gtest_filter='*FuzzSeeds*'
TEST_F(Analysis, DISABLED_FuzzSeeds)
{
    // Two starting points for the fuzzer: an analysis fresh from its constructor, and one with
    // filled lists and designs.
    auto* plain = new CAIAnalysis;
    SaveFuzzSeed("ai_analysis_load", "plain.bin", plain);
    plain->Release();

    analysis->Update(0);
    SeedWithoutPreference();
    analysis->RefreshAllDesigns();
    // The player travels as a reference; the seeds leave it out so that they hold the analysis alone.
    analysis->player = nullptr;
    SaveFuzzSeed("ai_analysis_load", "lists.bin", analysis);
    // Puts the side back, so that the analysis is whole again before the fixture is taken down.
    analysis->player = side;
}

} // namespace
