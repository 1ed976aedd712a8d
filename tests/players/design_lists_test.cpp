/*
 * Checks how a side keeps its unit designs and how designs saved in the profile enter a game. The
 * first group works on a bare technology object: adding, comparing, naming, upgrading, moving and
 * removing designs in its lists. The second runs a session with a player and a game view, where a
 * waiting profile design is queued as an order on the world part once its parts are researched,
 * and reaches the technology's lists only when the part is updated. The type database, the
 * translations, the weapon rating and the profile lists are shared between tests, so the tests set
 * them up and clear them around their work.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/technology_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "objects/par_database.h"
#include "objects/weapon_type_stats.h"
#include "players/design_lists.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/profile_designs.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace design_lists_test {

int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

std::string Text(const CString& text)
{
    return std::string(text.c_str(), size_t(text.GetLength()));
}

// A null name stands for an empty place and becomes -1, as does a null chassis. Places after the
// fourth are ignored.
CUnitDesign Design(const char* chassis, std::vector<std::pair<const char*, const char*>> places = {},
                   int32_t shield = -1, const char* name = "")
{
    CUnitDesign design;
    design.chassis = chassis ? Id(chassis) : -1;
    for (size_t i = 0; i < places.size() && i < 4; ++i) {
        design.places[i].equipment = places[i].first ? Id(places[i].first) : -1;
        design.places[i].subEquipment = places[i].second ? Id(places[i].second) : -1;
    }
    design.shieldGenerator = shield;
    design.name = name;
    return design;
}

// Keeps the list order, so one comparison checks both which designs are there and how they are
// sorted.
std::vector<int32_t> Numbers(const std::vector<CUnitDesign>& list)
{
    std::vector<int32_t> numbers;
    for (const CUnitDesign& design : list)
        numbers.push_back(design.number);
    return numbers;
}

class Designs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first, as the technology below is initialised from this database.
        InstallTechnologyTestDatabase();
        TheTranslationMap().Clear();
        TheTranslationMap().Set("translateTank", "Tank");
        TheTranslationMap().Set("translateTank2", "Tank II");
        TheTranslationMap().Set("translateTruck", "Truck");
        // Only Laser gets a short name here. Radar and Boat have no entry, which the test of
        // default names relies on.
        TheTranslationMap().Set("translateShortLaser", "L");
        tech.Init(nullptr, 1, ParDatabase());
        tech.CompleteResearch(ParDatabase().FindResearch("Base"), ParDatabase());
    }
    void TearDown() override { TheTranslationMap().Clear(); }
    void Complete(const char* research) { tech.CompleteResearch(ParDatabase().FindResearch(research), ParDatabase()); }
    // Returns the list itself, so a reference held by a test shows later changes; a design copied
    // out of it does not.
    std::vector<CUnitDesign>& List(int k) { return tech.designLists[k].designs; }

    CPlayerTechnology tech;
};

TEST_F(Designs, CategoryPriceTimeAndListOfANewDesign)
{
    struct Case
    {
        CUnitDesign design;
        int32_t category, price, time, list;
    };
    // Price and time are sums over the chassis and its parts: a Truck with Radar and Laser costs
    // 40 + 20 + 30 = 90 and takes 20 + 5 + 10 = 35. A Laser as sub-equipment is enough to turn the
    // Truck from 0x21 to 0x11 and into the military list, while an armed Boat still goes to the
    // water list.
    const Case cases[] = {
        {Design("Tank", {{"Laser", "Pod"}}, 1), 0x11, 100 + 30 + 7 + 9, 50 + 10 + 1,
         CPlayerTechnology::kMilitaryDesigns},
        {Design("Truck"), 0x21, 40, 20, CPlayerTechnology::kCivilDesigns},
        {Design("Truck", {{"Radar", nullptr}}), 0x21, 60, 25, CPlayerTechnology::kCivilDesigns},
        {Design("Truck", {{"Radar", "Laser"}}), 0x11, 90, 35, CPlayerTechnology::kMilitaryDesigns},
        {Design("Boat", {{"Laser", nullptr}}), 0x12, 90, 40, CPlayerTechnology::kWaterDesigns},
    };
    int32_t expected = 0;
    for (const Case& c : cases) {
        // Numbers run on across all lists, so each design gets the next one whichever list it
        // lands in.
        EXPECT_EQ(tech.AddDesign(c.design), expected);
        const CUnitDesign& added = List(c.list).front();
        EXPECT_EQ(added.number, expected++);
        CUnitDesign copy = added;
        EXPECT_EQ(DesignCategory(copy), c.category);
        EXPECT_EQ(DesignPrice(copy), c.price);
        EXPECT_EQ(DesignTime(copy), c.time);
    }
    EXPECT_EQ(Numbers(List(CPlayerTechnology::kMilitaryDesigns)), (std::vector<int32_t>{3, 0})) << "newest first";
    EXPECT_EQ(tech.AddDesign(Design(nullptr)), 5) << "a design without chassis uses up its number";
    EXPECT_EQ(tech.FindEntry(5), nullptr);
    EXPECT_EQ(tech.nextDesignNumber, 6);
    // Each of these searches looks in its own list only: the Boat with number 4 is found as a
    // water design and not as a military one.
    EXPECT_EQ(tech.FindWaterDesign(4)->number, 4);
    EXPECT_EQ(tech.FindMilitaryDesign(4), nullptr);
}

TEST_F(Designs, AnEqualDesignUnderAnotherNameKeepsItsNumber)
{
    // An unknown design is added and gets a new number. The second call finds it by its contents,
    // with the name left out of the comparison, so the list does not grow.
    const int32_t number = tech.GetDesignNumber(Design("Tank", {{"Laser", nullptr}}, -1, "Mine"));
    EXPECT_EQ(tech.GetDesignNumber(Design("Tank", {{"Laser", nullptr}}, -1, "Yours")), number);
    EXPECT_EQ(List(CPlayerTechnology::kMilitaryDesigns).size(), 1u);
    CUnitDesign other = Design("Tank", {{"Laser", nullptr}});
    other.scriptIdentity[0] = 1;
    EXPECT_NE(tech.GetDesignNumber(other), number) << "another script is another design";
}

TEST_F(Designs, DefaultNamesFromTranslations)
{
    // The default name is the translated chassis, a blank and the weapon's short name. A missing
    // short name leaves the chassis alone, and a missing chassis name leaves nothing.
    tech.AddDesign(Design("Tank", {{"Laser", nullptr}}));
    EXPECT_EQ(Text(List(0).front().name), "Tank L");
    tech.AddDesign(Design("Truck", {{"Radar", nullptr}}));
    EXPECT_EQ(Text(List(1).front().name), "Truck") << "an untranslated short name adds no blank";
    tech.AddDesign(Design("Boat"));
    EXPECT_EQ(Text(List(2).front().name), "") << "an untranslated chassis";
    CUnitDesignEntry entry(Design("Tank", {{"Laser2", nullptr}}));
    SetEditorDesignDefaultName(entry);
    EXPECT_EQ(Text(entry.name), "Tank L") << "the short name of the family's base version";
}

TEST_F(Designs, ResearchUpgradesDesignsAndOnlyDefaultNamesFollow)
{
    // New designs go to the front, so this one ends up at index 1 and the one named Custom at
    // index 0.
    tech.AddDesign(Design("Tank", {{"Laser", nullptr}, {"Laser", nullptr}}));
    tech.AddDesign(Design("Tank", {{"Radar", "Laser"}}, -1, "Custom"));
    Complete("Hull2");
    auto& military = List(CPlayerTechnology::kMilitaryDesigns);
    ASSERT_EQ(military.size(), 2u);
    EXPECT_EQ(military[1].chassis, Id("Tank2"));
    // Two Lasers are mounted, but the short name appears once.
    EXPECT_EQ(Text(military[1].name), "Tank II L");
    CUnitDesign upgraded = military[1];
    EXPECT_EQ(DesignPrice(upgraded), 150 + 30 + 30);
    EXPECT_EQ(military[0].chassis, Id("Tank2"));
    EXPECT_EQ(Text(military[0].name), "Custom");
    Complete("Lasers");
    EXPECT_EQ(military[1].places[0].equipment, Id("Laser2"));
    EXPECT_EQ(military[1].places[1].equipment, Id("Laser2"));
    EXPECT_EQ(military[0].places[0].subEquipment, Id("Laser2"));
    EXPECT_EQ(Text(military[0].name), "Custom");
    // Copied anew because the earlier copy still holds the old Lasers. The price rises from 150 +
    // 30 + 30 to 150 + 35 + 35.
    upgraded = military[1];
    EXPECT_EQ(DesignPrice(upgraded), 150 + 35 + 35);
    EXPECT_EQ(DesignCategory(upgraded), 0x11);
}

TEST_F(Designs, UpdatesKeepOrMoveTheDesignByItsCategory)
{
    const int32_t armed = tech.AddDesign(Design("Truck", {{"Laser", nullptr}}));
    const int32_t civil = tech.AddDesign(Design("Truck"));
    CUnitDesign disarmed = Design("Truck", {{"Radar", nullptr}});
    disarmed.number = armed;
    // Without a weapon the Truck changes to the civil list, where it goes in front under its old
    // number. The result is 2 for such a move and 1 when the design stays in its list.
    EXPECT_EQ(tech.UpdateDesign(disarmed), 2);
    EXPECT_TRUE(List(CPlayerTechnology::kMilitaryDesigns).empty());
    EXPECT_EQ(Numbers(List(CPlayerTechnology::kCivilDesigns)), (std::vector<int32_t>{armed, civil}));
    CUnitDesign afloat = Design("Boat");
    afloat.number = civil;
    EXPECT_EQ(tech.UpdateDesign(afloat), 1) << "the civil bit still matches the civil list";
    EXPECT_EQ(tech.FindCivilDesign(civil)->chassis, Id("Boat"));
    CUnitDesign unknown = Design("Truck");
    unknown.number = 77;
    // An unknown number also returns 1 and adds nothing, so the result alone does not tell an
    // update from a miss.
    EXPECT_EQ(tech.UpdateDesign(unknown), 1);
    EXPECT_EQ(tech.FindEntry(77), nullptr);
}

TEST_F(Designs, MovingAndRemoving)
{
    // The shield value differs in each round, so no two of the designs are equal.
    for (int i = 0; i < 4; ++i)
        tech.AddDesign(Design("Truck", {{i % 2 ? "Radar" : nullptr, nullptr}}, i));
    const int32_t water = tech.AddDesign(Design("Boat"));
    auto& civil = List(CPlayerTechnology::kCivilDesigns);
    ASSERT_EQ(Numbers(civil), (std::vector<int32_t>{3, 2, 1, 0}));
    // The moved design lands directly behind the target, whichever way it travels: 3 goes behind 1
    // here, and 0 goes behind 2 in the next move.
    tech.MoveDesign(3, 1);
    EXPECT_EQ(Numbers(civil), (std::vector<int32_t>{2, 1, 3, 0}));
    tech.MoveDesign(0, 2);
    EXPECT_EQ(Numbers(civil), (std::vector<int32_t>{2, 0, 1, 3}));
    // Moving a design onto itself, onto one in another list or onto an unknown number must leave
    // the order alone.
    tech.MoveDesign(1, 1);
    tech.MoveDesign(1, water);
    tech.MoveDesign(1, 99);
    EXPECT_EQ(Numbers(civil), (std::vector<int32_t>{2, 0, 1, 3})) << "a target elsewhere changes nothing";
    tech.RemoveDesign(0);
    // The second call finds the design no longer in its list, so the removed list still holds it
    // once.
    tech.RemoveDesign(0);
    EXPECT_EQ(Numbers(civil), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(Numbers(List(CPlayerTechnology::kRemovedDesigns)), (std::vector<int32_t>{0}));
}

WeaponTypeStats FixedRating(const CTypeRecord& weapon, const CPlayerTechnology&)
{
    WeaponTypeStats stats;
    // Laser2 is the weapon priced at 35, so it gets damage -1 and the anti-air mark; other weapons
    // do as much damage as they cost.
    stats.damage = weapon.Word(4) == 35 ? -1 : weapon.Word(4);
    stats.range = weapon.Word(5);
    stats.antiAir = weapon.Word(4) == 35;
    stats.ammunition = 3;
    return stats;
}

TEST_F(Designs, WeaponStatsCombineTheMountedWeapons)
{
    SetWeaponTypeRating(FixedRating);
    int32_t damage = 0, range = 0, antiAir = 0, ammunition = 0;
    tech.GetDesignWeaponStats(Design(nullptr), damage, range, antiAir, ammunition);
    // Without a chassis all four results are -1, which adds up to -4.
    EXPECT_EQ(damage + range + antiAir + ammunition, -4);
    tech.GetDesignWeaponStats(Design("Tank", {{"Laser", "Laser2"}, {"Laser", nullptr}}), damage, range, antiAir,
                              ammunition);
    // Two Lasers at 30 each make 60. The Laser2 counts only towards anti-air and ammunition, where
    // three weapons at 3 each join the chassis load of 7.
    EXPECT_EQ(damage, 60) << "a weapon of damage -1 adds nothing";
    EXPECT_EQ(range, 12);
    EXPECT_EQ(antiAir, 1);
    EXPECT_EQ(ammunition, 7 + 9) << "the chassis load and each weapon's";
    tech.GetDesignWeaponStats(Design("Truck", {{"Radar", nullptr}}), damage, range, antiAir, ammunition);
    EXPECT_EQ(ammunition, -1);
    // The rating function is global, so it is taken out again before other tests run.
    SetWeaponTypeRating(nullptr);
}

TEST_F(Designs, ProfileFamiliesToggle)
{
    auto& profile = ProfileDesignList(1);
    profile.clear();
    CUnitDesign design = Design("Tank2", {{"Laser2", "Pod"}}, 1, "Mine");
    EXPECT_FALSE(IsProfileDesign(1, design));
    // The profile stores the family's base versions: Tank2 becomes Tank and Laser2 becomes Laser.
    // Any version of the same design therefore finds the entry.
    ToggleProfileDesign(1, design);
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(profile[0].chassis, Id("Tank"));
    EXPECT_EQ(profile[0].places[0].equipment, Id("Laser"));
    EXPECT_TRUE(IsProfileDesign(1, Design("Tank", {{"Laser", "Pod"}}, 1, "Mine")));
    EXPECT_FALSE(IsProfileDesign(1, Design("Tank", {{"Laser", "Pod"}}, 1, "mine"))) << "names are case-sensitive";
    EXPECT_FALSE(IsProfileDesign(1, Design("Tank", {{"Laser", "Pod"}}, 2, "Mine")));
    // The upgraded form matches the stored base form, so the second toggle removes the entry
    // instead of adding another.
    ToggleProfileDesign(1, design);
    EXPECT_TRUE(profile.empty());
}

class Pending : public TechnologySessionTest
{
protected:
    void SetUp() override
    {
        TechnologySessionTest::SetUp();
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        player = CreatePlayer(0, 1, 0, 1, 0, "A");
        CreateGameView(player, 0);
        // The profile list outlives a single test, so it is emptied both here and in TearDown.
        ProfileDesignList(1).clear();
    }
    void TearDown() override
    {
        ProfileDesignList(1).clear();
        TechnologySessionTest::TearDown();
    }
    void Complete(const char* name) { player->CompleteResearch(ResearchIndexOf(name)); }

    CPlayer* player = nullptr;
};

TEST_F(Pending, ProfileDesignsWaitUntilEveryPartIsResearched)
{
    auto& profile = ProfileDesignList(1);
    profile.push_back(DesignFamilyForm(Design("Tank", {{"Laser", "Pod"}}, 2, "Shielded")));
    profile.push_back(DesignFamilyForm(Design("Truck", {{"Radar", nullptr}}, -1, "Scout")));
    profile.push_back(DesignFamilyForm(Design("Tank", {{nullptr, nullptr}, {nullptr, nullptr}, {"Laser", nullptr}})));
    CPendingDesignList pending;
    // The first argument is the race whose profile list is taken, the second says whether the list
    // is active.
    pending.Attach(1, 1);
    ASSERT_EQ(pending.designs.size(), 3u);
    pending.ApplyAll();
    ASSERT_EQ(pending.designs.size(), 2u) << "the scout is buildable at once; the tank has no slot 2";
    CWorldPlayer* part = player->GetWorldPlayer(0);
    // A design that can be built leaves the pending list as an order on the world part; the
    // technology does not have it yet.
    ASSERT_EQ(part->orderQueue.size(), 1u);
    EXPECT_EQ(part->orderQueue[0].design.chassis, Id("Truck"));
    EXPECT_EQ(Text(part->orderQueue[0].design.name), "Scout");
    Complete("Base");
    // This brings only shield version 1, while the first design asks for 2, so it has to go on
    // waiting.
    Complete("Shields2");
    pending.ApplyAll();
    EXPECT_EQ(pending.designs.size(), 2u) << "shield version 1 is below the wanted level 2";
    Complete("Lasers");
    Complete("Shields3");
    pending.ApplyAll();
    ASSERT_EQ(pending.designs.size(), 1u);
    ASSERT_EQ(part->orderQueue.size(), 2u);
    const CUnitDesign& shielded = part->orderQueue[1].design;
    EXPECT_EQ(shielded.places[0].equipment, Id("Laser2")) << "the newest listed version";
    EXPECT_EQ(shielded.places[0].subEquipment, Id("Pod"));
    EXPECT_EQ(shielded.shieldGenerator, 2);
    // The number is still open here, because the technology assigns it when the order is carried
    // out.
    EXPECT_EQ(shielded.number, -1);
    // Works off both queued orders, and only now do the designs appear in the technology's lists.
    part->Update(0);
    EXPECT_EQ(player->GetTechnology()->designLists[CPlayerTechnology::kCivilDesigns].designs.size(), 1u);
    EXPECT_EQ(player->GetTechnology()->designLists[CPlayerTechnology::kMilitaryDesigns].designs.size(), 1u);
}

TEST_F(Pending, AResearchThatOpensAFamilyTriesTheDesignsThatUseIt)
{
    ProfileDesignList(1).push_back(DesignFamilyForm(Design("Truck", {{"Rocket", nullptr}}, -1, "Rocketeer")));
    ProfileDesignList(1).push_back(DesignFamilyForm(Design("Boat", {{"Rocket", nullptr}})));
    CPendingDesignList pending;
    pending.Attach(1, 1);
    pending.ApplyAll();
    ASSERT_EQ(pending.designs.size(), 2u);
    Complete("Base");
    Complete("Lasers");
    // A completed research makes the list try its designs only if it opens the base version of a
    // family. Lasers merely adds a newer version, so nothing is tried.
    pending.OnResearchCompleted(ResearchIndexOf("Lasers"));
    EXPECT_EQ(pending.designs.size(), 2u) << "Lasers opens no base version";
    Complete("Optics");
    pending.OnResearchCompleted(ResearchIndexOf("Optics"));
    EXPECT_TRUE(pending.designs.empty());
    EXPECT_EQ(player->GetWorldPlayer(0)->orderQueue.size(), 2u);
    CPendingDesignList inactive;
    // The profile still holds both designs, since applying them does not use them up. Their parts
    // are researched by now, so only the inactive state keeps them waiting.
    inactive.Attach(1, 0);
    inactive.OnResearchCompleted(ResearchIndexOf("Optics"));
    EXPECT_EQ(inactive.designs.size(), 2u);
}

// The view takes the profile designs of its side's race when it gets its player, adds those the side can build
// on its first tick (once: a second tick queues nothing), and the rest as research opens their parts.
TEST_F(Pending, TheGameViewBringsTheProfileDesignsIntoTheGame)
{
    // The view made in SetUp took its designs while the profile was empty. A new one has to be
    // created after the profile is filled.
    DestroyGameView();
    ProfileDesignList(1).push_back(DesignFamilyForm(Design("Truck", {{"Radar", nullptr}}, -1, "Scout")));
    ProfileDesignList(1).push_back(DesignFamilyForm(Design("Truck", {{"Rocket", nullptr}}, -1, "Rocketeer")));
    CGameView* view = CreateGameView(player, 0);
    EXPECT_EQ(view->production.race, 1);
    ASSERT_EQ(view->production.designs.size(), 2u);
    CWorldPlayer* part = player->GetWorldPlayer(0);
    view->Tick(0);
    view->Tick(0);
    ASSERT_EQ(part->orderQueue.size(), 1u);
    EXPECT_EQ(Text(part->orderQueue[0].design.name), "Scout");
    // Until this update the Scout is only an order; afterwards it stands in the civil list.
    part->Update(0);
    const auto& civil = player->GetTechnology()->designLists[CPlayerTechnology::kCivilDesigns].designs;
    ASSERT_EQ(civil.size(), 1u);
    EXPECT_EQ(Text(civil[0].name), "Scout");
    Complete("Base");
    Complete("Lasers");
    Complete("Optics");
    // The view is told of the research directly, and Optics is the one that opens the Rocket
    // family.
    view->OnResearchDone(ResearchIndexOf("Optics"), 1);
    EXPECT_TRUE(view->production.designs.empty()) << "the rocket's research lets the last one in";
}

TEST_F(Pending, TheSavedFormRefillsFromTheProfile)
{
    ProfileDesignList(1).push_back(DesignFamilyForm(Design("Truck")));
    CPendingDesignList pending;
    pending.Attach(1, 1);
    MemoryArchive memory;
    CArchive& out = memory.Writer();
    pending.Save(out);
    EXPECT_EQ(out.GetState(), 0);
    CPendingDesignList loaded;
    CArchive& in = memory.Reader();
    // The saved form has no room for the designs themselves. Loading reads the race and the active
    // state and fills the list again from the profile, so the designs follow whatever the profile
    // holds at that moment.
    EXPECT_EQ(memory.Size(), 16);
    loaded.Load(in);
    EXPECT_EQ(loaded.loaded, 1);
    EXPECT_EQ(loaded.active, 1);
    EXPECT_EQ(loaded.race, 1);
    EXPECT_EQ(loaded.designs.size(), 1u);
}

} // namespace
