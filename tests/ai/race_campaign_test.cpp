// Every side's campaign and tutorial as the front end's race menus start them: the name of the menu entry lists
// one script, which starts its mission with the person of that side's race and its own start objects. The second
// and third sides' campaigns are won when their enemies are gone and lost with the person's side; a tutorial is
// won once a vehicle has driven off and a building stands, and lost with the person's side.
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "foundation/array.h"
#include "gameview/game_view.h"
#include "objects/game_object.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "shell/campaign_services.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "vehicles/vehicle.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace race_campaign_test {

struct Entry
{
    const char* name;             // the front end's name of the entry
    int32_t race;                 // the person's
    std::vector<int32_t> enemies; // the races of sides 1 onwards
};

const Entry kEntries[] = {
    {"AUR\\CampaignAUR", 1, {1, 2, 3}}, {"KOR\\CampaignKOR", 2, {1, 3}}, {"SEL\\CampaignSEL", 3, {2, 1}},
    {"AUR\\TutorialAUR", 1, {}},        {"KOR\\TutorialKOR", 2, {}},     {"SEL\\TutorialSEL", 3, {}},
};

class RaceCampaign : public SampleWorldTest
{
protected:
    // The cells where the third race's vehicles of a side wait by its base.
    static std::vector<std::pair<int32_t, int32_t>> WaitingCells(CWorldPlayer* side)
    {
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (CGameObject* unit : Live(side->GetUnitList()))
            if (SampleTypeName(unit) == "SELUOB1")
                cells.emplace_back(unit->position.x >> 8, unit->position.y >> 8);
        return cells;
    }
    std::string SampleSteps() const override
    {
        return "parameters,levels,skirmish mission,campaign missions,scripts,campaign choice,computer-player scripts,"
               "unit scripts,meshes,race models";
    }
    std::vector<std::string> SampleFiles(const std::string& data) const override
    {
        std::vector<std::string> names = {"Terrains/Zezoz1.dat", "Levels/Outpost.lnd", "Levels/Outpost.mis",
                                          "Levels/Field.lnd"};
        for (const char* folder :
             {"Levels", "Scripts/Campaigns", "Scripts/Campaigns/AUR", "Scripts/Campaigns/KOR", "Scripts/Campaigns/SEL"})
            for (const std::string& name : SampleFolderFiles(data, folder))
                if (name.find('!') != std::string::npos || name.find(".eco") != std::string::npos)
                    names.push_back(name);
        AddScriptAndMeshFiles(data, names);
        return names;
    }

    static CWorldPlayer* Side(int32_t slot)
    {
        CPlayer* player = GetSessionTables().players[slot];
        return player ? player->GetWorldPlayer(0) : nullptr;
    }
    static CMissionScript* Mission()
    {
        CWorld* world = GetSessionTables().worlds[0];
        return world ? world->missionScript : nullptr;
    }
    // Every unit and building of the side leaves the world at once.
    static void Wipe(int32_t slot)
    {
        CWorldPlayer* part = Side(slot);
        for (CObjectArray** list : {part->GetUnitList(), part->GetBuildingList()})
            while (*list && (*list)->GetSize() > 0)
                static_cast<CGameObject*>((**list)[(*list)->GetSize() - 1])->Kill(0, 0);
    }
    // The entry's one script, found as the front end finds it, started.
    static void Start(const char* name)
    {
        CStringArray names, titles, descriptions;
        ListCampaignScripts(name, nullptr, names, titles, descriptions);
        // The first side's two campaigns are offered in a choice; every other entry starts its one script at once.
        const bool choice = std::string(name) == "AUR\\CampaignAUR";
        ASSERT_EQ(names.GetSize(), choice ? 2 : 1);
        bool listed = false;
        for (int32_t i = 0; i < names.GetSize(); ++i) {
            listed = listed || std::string(names[i].c_str()) == name;
            EXPECT_FALSE(titles[i].IsEmpty()) << "a title of its own";
        }
        EXPECT_TRUE(listed);
        ASSERT_EQ(StartCampaign(name), 1);
        Step(3);
        ASSERT_NE(Mission(), nullptr);
        ASSERT_NE(Mission()->GetScript(), nullptr) << "the mission's script runs";
    }
    // A building of the person's race at the first free site around the headquarters, raised the way the race
    // raises it: by the builder's order for the first two races; the third race's comes down by air, which the
    // test does not fly, so its building is placed.
    static void Raise(int32_t race)
    {
        CWorldPlayer* part = Side(0);
        const char* const types[4] = {"", "AURBRF", "KORBRE", "SELBPP"};
        const int32_t type = ParDatabase().FindId(types[race]);
        ASSERT_NE(type, -1) << types[race];
        int32_t x = -1, y = -1;
        ASSERT_TRUE(FreeSiteAround(*part, type, 28, 32, 4, 20, x, y)) << "no site for " << types[race];
        if (race == 3) {
            const std::string line =
                std::to_string(x) + ", " + std::to_string(y) + ", 0, 0, 0, 100, 0, 0, -1 " + types[race];
            int32_t linkX = -1, linkY = -1, linkLayer = -1;
            ASSERT_NE(CreateObjectFromLineV3(line.c_str(), false, linkX, linkY, linkLayer), nullptr);
            return;
        }
        CActive* builder = FirstBuilder(*part);
        ASSERT_NE(builder, nullptr) << "the side starts with a builder";
        OrderBuild(*builder, type, x, y);
    }
};

TEST_F(RaceCampaign, EveryEntryStartsItsMissionWithTheSidesOfItsRaces)
{
    for (const Entry& entry : kEntries) {
        SCOPED_TRACE(entry.name);
        ASSERT_NO_FATAL_FAILURE(Start(entry.name));
        CPlayer* person = GetSessionTables().players[0];
        ASSERT_NE(person, nullptr);
        EXPECT_EQ(person->kind, 1) << "the person";
        EXPECT_EQ(person->race, entry.race);
        EXPECT_GE(Side(0)->GetMoney(), 20000) << "an account is empty until the mission pays it in";
        ASSERT_EQ(Mission()->goals.GetSize(), 2);
        EXPECT_GE(Mission()->briefings.GetSize(), 1) << "the mission opens with its briefing";
        bool headquarters = false;
        for (CObjectArray** list : {Side(0)->GetUnitList(), Side(0)->GetBuildingList()})
            for (CGameObject* object : Live(list)) {
                EXPECT_EQ(SampleTypeRace(object), entry.race) << SampleTypeName(object);
                if (auto* building = dynamic_cast<CBuilding*>(object))
                    headquarters = headquarters || building->buildingType == kHeadquarters;
            }
        EXPECT_TRUE(headquarters) << "the person's headquarters stands";
        EXPECT_GT(Live(Side(0)->GetUnitList()).size(), 0u) << "and its vehicles";
        for (size_t i = 0; i < entry.enemies.size(); ++i) {
            const int32_t slot = int32_t(i) + 1;
            SCOPED_TRACE(slot);
            CPlayer* enemy = GetSessionTables().players[slot];
            ASSERT_NE(enemy, nullptr);
            EXPECT_EQ(enemy->kind, 2) << "played by the computer";
            EXPECT_STRNE(enemy->GetNameText(), "") << "messages name it: \"... has been eliminated\"";
            EXPECT_EQ(enemy->race, entry.enemies[i]);
            EXPECT_NE(Side(slot)->GetController()->GetScript(), nullptr) << "it plays by a computer-player script";
            EXPECT_GT(Live(Side(slot)->GetBuildingList()).size(), 0u) << "its base stands in its corner";
            for (CGameObject* object : Live(Side(slot)->GetUnitList()))
                EXPECT_EQ(SampleTypeRace(object), entry.enemies[i]) << SampleTypeName(object);
        }
        for (int32_t slot = int32_t(entry.enemies.size()) + 1; slot < 4; ++slot)
            EXPECT_EQ(GetSessionTables().players[slot], nullptr) << "no side " << slot;
        EmptySession();
    }
}

TEST_F(RaceCampaign, TheOtherSidesCampaignsAreWonWithTheEnemiesGoneAndLostWithThePersonsSide)
{
    for (const Entry& entry : {kEntries[1], kEntries[2]})
        for (const bool won : {true, false}) {
            SCOPED_TRACE(std::string(entry.name) + (won ? " won" : " lost"));
            ASSERT_NO_FATAL_FAILURE(Start(entry.name));
            Step(100);
            CMissionScript* mission = Mission();
            ASSERT_EQ(mission->goals.GetSize(), 2);
            EXPECT_EQ(mission->goals[0].state, 0) << "nothing is decided yet";
            if (won) {
                for (size_t slot = 1; slot <= entry.enemies.size(); ++slot)
                    Wipe(int32_t(slot));
            } else {
                Wipe(0);
            }
            Step(220);
            EXPECT_EQ(mission->result, won ? 1 : 0) << "the closing message's result";
            EXPECT_EQ(mission->goals[0].state, won ? 1 : 2) << "keep the headquarters standing";
            EXPECT_EQ(mission->goals[1].state, won ? 1 : 0) << "drive the enemies out";
            EmptySession();
        }
}

// "Outpost Watch" tells the player that the warlords leave the outpost alone for seven and a half minutes. Played
// for eight minutes by a player who does nothing, and by one who does what the briefing says, raising a factory
// beside the headquarters on the side of the nearest warlord's camp, the person loses nothing: no unit or
// building is destroyed and no shot takes hit points off anything of the side, construction sites included. The
// camp's waiting vehicles, sixteen cells from the outpost, took the builder there for an intruder.
TEST_F(RaceCampaign, OutpostWatchLeavesTheOutpostAloneForItsFirstEightMinutes)
{
    for (const bool idle : {true, false}) {
        SCOPED_TRACE(idle ? "idle" : "building beside the headquarters");
        ASSERT_NO_FATAL_FAILURE(Start(kEntries[0].name));
        CWorldPlayer* person = Side(0);
        if (!idle) {
            // Five cells south-west of the headquarters (28,32), toward the third race's camp in that corner.
            const int32_t type = ParDatabase().FindId("AURBFA");
            ASSERT_NE(type, -1);
            int32_t x = -1, y = -1;
            ASSERT_TRUE(FreeSiteAround(*person, type, 24, 37, 0, 2, x, y));
            CActive* builder = FirstBuilder(*person);
            ASSERT_NE(builder, nullptr);
            OrderBuild(*builder, type, x, y);
        }
        // Every object the side has had, held, with the hit points it was last seen with and whether it was a site.
        struct Seen
        {
            CObjectHolder held;
            int32_t hitPoints;
            bool site;
        };
        std::vector<Seen> seen;
        std::string losses;
        const auto look = [&](int32_t tick) {
            for (CObjectArray** list :
                 {person->GetUnitList(), person->GetBuildingList(), person->GetConstructionSiteList()})
                for (CGameObject* object : Live(list)) {
                    auto known = std::find_if(seen.begin(), seen.end(),
                                              [&](const Seen& entry) { return entry.held.Get() == object; });
                    if (known == seen.end()) {
                        seen.push_back({CObjectHolder(object), object->GetHP(),
                                        list == person->GetConstructionSiteList()});
                        continue;
                    }
                    if (object->GetHP() < known->hitPoints)
                        losses += SampleTypeName(object) + " hit by tick " + std::to_string(tick) + "\n";
                    known->hitPoints = object->GetHP();
                }
        };
        for (int32_t tick = 0; tick < 9600; tick += 100) {
            look(tick);
            Step(100);
        }
        look(9600);
        // A finished site leaves the map for its building; anything else that left it was destroyed.
        for (const Seen& entry : seen) {
            auto* object = static_cast<CGameObject*>(entry.held.Get());
            if (!entry.site && !(object->flags & kGameObjectOnMap))
                losses += SampleTypeName(object) + " destroyed\n";
        }
        EXPECT_EQ(losses, "");
        if (!idle)
            EXPECT_EQ(seen.size(), 5u) << "the headquarters, two vehicles, the site and the factory";
        EXPECT_NE(Mission()->goals[0].state, 2) << "the mission is not lost";
        seen.clear();
        EmptySession();
    }
}

// The second side's campaign gives the person seven and a half minutes before any enemy may attack. A military
// factory raised south-west of the headquarters stands about twelve cells from where the third race's vehicles
// wait by their base, within their guard: they may take it on, but go back to where they waited and do not go on
// from it to the rest of the outpost. The headquarters stands when the grace ends.
TEST_F(RaceCampaign, APlatoonWaitingAtHomeLeavesTheOutpostAloneThroughTheGrace)
{
    ASSERT_NO_FATAL_FAILURE(Start(kEntries[1].name));
    CWorldPlayer* person = Side(0);
    CWorldPlayer* enemy = Side(2);
    const int32_t type = ParDatabase().FindId("KORBFA");
    ASSERT_NE(type, -1);
    int32_t x = -1, y = -1;
    ASSERT_TRUE(FreeSiteAround(*person, type, 24, 37, 0, 6, x, y));
    CActive* builder = FirstBuilder(*person);
    ASSERT_NE(builder, nullptr);
    OrderBuild(*builder, type, x, y);
    auto count = [&](int32_t buildingType) {
        int32_t n = 0;
        for (CGameObject* object : Live(person->GetBuildingList()))
            if (auto* building = dynamic_cast<CBuilding*>(object))
                n += building->buildingType == buildingType;
        return n;
    };
    // The headquarters lies in the middle of the map, the third race's base in the south-west corner.
    auto nearestToTheMiddle = [&] {
        int32_t nearest = 1000;
        for (CGameObject* unit : Live(enemy->GetUnitList()))
            nearest = std::min(
                nearest, std::max(std::abs((unit->position.x >> 8) - 28), std::abs((unit->position.y >> 8) - 32)));
        return nearest;
    };
    int32_t closest = 1000;
    for (int32_t tick = 0; tick < 9000; tick += 100) {
        Step(100);
        closest = std::min(closest, nearestToTheMiddle());
    }
    EXPECT_EQ(count(kHeadquarters), 1) << "the headquarters stands when the grace ends";
    EXPECT_NE(Mission()->goals[0].state, 2) << "the mission is not lost";
    EXPECT_GT(closest, 6) << "the third race's vehicles came up to the headquarters";
    EmptySession();
}

// The same side's vehicles still take on an enemy that comes up to them by their base, and go back to where
// they stood once it is gone.
TEST_F(RaceCampaign, AComputerSideUnderGraceStillDefendsItsBase)
{
    ASSERT_NO_FATAL_FAILURE(Start(kEntries[1].name));
    Step(1200);
    CWorldPlayer* home = Side(2);
    const std::vector<std::pair<int32_t, int32_t>> posts = WaitingCells(home);
    ASSERT_FALSE(posts.empty()) << "its vehicles wait by its base";
    const std::string line = std::to_string(posts[0].first + 4) + ", " + std::to_string(posts[0].second - 4) +
                             ", 0, 0, 0, 100, 0, 0, -1 KORRaider # KORGun";
    int32_t linkX = -1, linkY = -1, linkLayer = -1;
    CGameObject* intruder = CreateObjectFromLineV3(line.c_str(), false, linkX, linkY, linkLayer);
    ASSERT_NE(intruder, nullptr);
    CObjectHolder held(intruder);
    EXPECT_TRUE(StepUntil(2000, [&] { return !(intruder->flags & kGameObjectOnMap); })) << "the intruder is beaten";
    auto away = [&] {
        int32_t far = 0;
        for (CGameObject* unit : Live(home->GetUnitList()))
            if (SampleTypeName(unit) == "SELUOB1") {
                int32_t nearest = 1000;
                for (const auto& [px, py] : posts)
                    nearest = std::min(nearest, std::max(std::abs((unit->position.x >> 8) - px),
                                                         std::abs((unit->position.y >> 8) - py)));
                far = std::max(far, nearest);
            }
        return far;
    };
    EXPECT_TRUE(StepUntil(2000, [&] { return away() <= 2; })) << "its vehicles are back, " << away() << " cells off";
    held.Release();
    EmptySession();
}

// A finished factory of the person twelve cells from where the third race's vehicles wait, inside their guard:
// during the grace the vehicles do not set out on it, and no shot reaches it. They went for it, and for the rest of
// the outpost from there, while their side still had attacks switched off.
TEST_F(RaceCampaign, ABuildingTwelveCellsFromAWaitingPlatoonStandsThroughTheGrace)
{
    ASSERT_NO_FATAL_FAILURE(Start(kEntries[1].name));
    Step(1200);
    CWorldPlayer* person = Side(0);
    const std::vector<std::pair<int32_t, int32_t>> posts = WaitingCells(Side(2));
    ASSERT_FALSE(posts.empty()) << "its vehicles wait by its base";
    // The game's distance: the larger difference plus half the smaller.
    auto distance = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        const int32_t dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
        return std::max(dx, dy) + std::min(dx, dy) / 2;
    };
    const int32_t type = ParDatabase().FindId("KORBFA");
    ASSERT_NE(type, -1);
    // Toward the person's headquarters in the middle of the map.
    int32_t x = -1, y = -1;
    ASSERT_TRUE(FreeSiteAround(*person, type, posts[0].first + 6, posts[0].second - 9, 0, 3, x, y));
    const std::string line = std::to_string(x) + ", " + std::to_string(y) + ", 0, 0, 0, 100, 0, 0, -1 KORBFA";
    int32_t linkX = -1, linkY = -1, linkLayer = -1;
    CGameObject* factory = CreateObjectFromLineV3(line.c_str(), false, linkX, linkY, linkLayer);
    ASSERT_NE(factory, nullptr);
    CObjectHolder held(factory);
    int32_t nearest = 1000;
    for (const auto& [px, py] : posts)
        nearest = std::min(nearest, distance(px, py, factory->position.x >> 8, factory->position.y >> 8));
    ASSERT_GE(nearest, 11);
    ASSERT_LE(nearest, 13);
    const int32_t hitPoints = factory->GetHP();
    int32_t closest = 1000;
    for (int32_t tick = 1200; tick < 9000 && (factory->flags & kGameObjectOnMap); tick += 100) {
        Step(100);
        for (CGameObject* unit : Live(Side(2)->GetUnitList()))
            closest = std::min(closest, distance(unit->position.x >> 8, unit->position.y >> 8, factory->position.x >> 8,
                                                 factory->position.y >> 8));
    }
    EXPECT_TRUE(factory->flags & kGameObjectOnMap) << "the factory stands when the grace ends";
    EXPECT_EQ(factory->GetHP(), hitPoints) << "nothing fired on it";
    EXPECT_GT(closest, 8) << "the third race's vehicles came up to it";
    held.Release();
    EmptySession();
}

// The tutorial's steps as a player takes them: a start vehicle selected in the game view and sent across the
// field with a click on the ground achieves the first goal, a building raised the second, which wins.
TEST_F(RaceCampaign, ATutorialIsWonByMovingAndBuilding)
{
    for (const Entry& entry : {kEntries[3], kEntries[4], kEntries[5]}) {
        SCOPED_TRACE(entry.name);
        ASSERT_NO_FATAL_FAILURE(Start(entry.name));
        CMissionScript* mission = Mission();
        Step(400);
        EXPECT_EQ(mission->goals[0].state, 0) << "the vehicles wait for the player";
        EXPECT_EQ(mission->goals[1].state, 0);

        CGameView* view = GetSessionTables().gameView;
        ASSERT_NE(view, nullptr) << "the person's side gets the game view";
        CGameObject* first = nullptr;
        for (CGameObject* unit : Live(Side(0)->GetUnitList()))
            if ((unit->position.x >> 8) == 31 && (unit->position.y >> 8) == 29)
                first = unit;
        ASSERT_NE(first, nullptr) << "the tutorial's first vehicle stands where its script looks";
        view->RemoveFromSelection(nullptr);
        ASSERT_EQ(view->AddToSelection(first, 1, 0), 1);
        view->RecomputeModeTable();
        view->ClickCell(31, 40);
        EXPECT_TRUE(StepUntil(1200, [&] { return mission->goals[0].state == 1; })) << "the vehicle drove off";
        EXPECT_EQ(mission->goals[1].state, 0) << "no building yet";

        ASSERT_NO_FATAL_FAILURE(Raise(entry.race));
        EXPECT_TRUE(StepUntil(4000, [&] { return mission->goals[1].state == 1; })) << "the building stands";
        EXPECT_EQ(mission->result, 1) << "won";
        EmptySession();
    }
}

// A tutorial saved after its first step goes on from that step after the load: the building wins it.
TEST_F(RaceCampaign, ATutorialLoadsBackAtItsStep)
{
    ASSERT_NO_FATAL_FAILURE(Start(kEntries[3].name));
    Step(40);
    // The harvester beside the builder leaves its cell: any start vehicle that drives off counts.
    CGameObject* second = nullptr;
    for (CGameObject* unit : Live(Side(0)->GetUnitList()))
        if ((unit->position.x >> 8) == 33 && (unit->position.y >> 8) == 29)
            second = unit;
    ASSERT_NE(second, nullptr);
    second->Kill(0, 0);
    ASSERT_TRUE(StepUntil(40, [&] { return Mission()->goals[0].state == 1; })) << "its cell is empty";
    ASSERT_EQ(SaveGame(MakeSaveFileName(42).c_str(), "Tutorial", 0), 1);
    EmptySession();

    ASSERT_EQ(LoadGame(MakeSaveFileName(42).c_str(), 0), 1);
    ASSERT_NE(Mission(), nullptr);
    ASSERT_NE(Mission()->GetScript(), nullptr);
    EXPECT_EQ(Mission()->goals[0].state, 1);
    EXPECT_EQ(Mission()->goals[1].state, 0);
    Step(40);
    EXPECT_EQ(Mission()->goals[1].state, 0) << "the loaded side's buildings are not new";
    ASSERT_NO_FATAL_FAILURE(Raise(1));
    EXPECT_TRUE(StepUntil(4000, [&] { return Mission()->goals[1].state == 1; }));
    EXPECT_EQ(Mission()->result, 1);
    EmptySession();
}

TEST_F(RaceCampaign, ATutorialIsLostWithThePersonsSide)
{
    ASSERT_NO_FATAL_FAILURE(Start(kEntries[4].name));
    CMissionScript* mission = Mission();
    Step(40);
    Wipe(0);
    Step(60);
    EXPECT_EQ(mission->result, 0);
    EXPECT_EQ(mission->goals[0].state, 2);
    EXPECT_EQ(mission->goals[1].state, 2);
    EmptySession();
}

} // namespace race_campaign_test

#endif
