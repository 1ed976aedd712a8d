// "Destruction" on the sample data's Outpost lets the person choose a race other than the map's for its corner.
// The side keeps the level's start objects of its slot as the mission lists them: a building of the map's race is
// a captured one for a side of another race, which neither the Buildings tab nor the end of the game counts, but
// the vehicles serve it.
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/game_start.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/order.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace race_choice_test {

class RaceChoice : public SampleWorldTest, public testing::WithParamInterface<int32_t>
{
protected:
    std::string SampleSteps() const override
    {
        return "parameters,levels,skirmish mission,game types,unit scripts,computer-player scripts,meshes,race models";
    }
    std::vector<std::string> SampleFiles(const std::string& data) const override
    {
        std::vector<std::string> names = {"Terrains/Zezoz1.dat", "Levels/Outpost.lnd", "Levels/Outpost.mis",
                                          "Scripts/GameTypes/Single/Destruction.eco",
                                          "Scripts/GameTypes/Single/Outposts.eco"};
        AddScriptAndMeshFiles(data, names);
        return names;
    }

    // As the set-up screen starts the game type: its level-loading choice and whether races may be chosen come
    // from its functions 8 and 9. The person in the middle with `race`, a computer side of each race in the
    // corners, as the level gives them.
    static void Start(const char* gameType, int32_t race, int32_t computers = 3)
    {
        CScriptModule* module = CScriptModule::Load((std::string("Scripts\\GameTypes\\Single\\") + gameType).c_str());
        ASSERT_NE(module, nullptr);
        CScriptObject* script = CScriptObject::Create(module, nullptr);
        module->Release();
        ASSERT_NE(script, nullptr);
        script->CallEvent(2);
        const int32_t f9 = int32_t(script->CallFunction(9)), f8 = int32_t(script->CallFunction(8));
        const uint8_t missionBytes[16] = {0x5A, 0x7E, 0x44, 0x4B, 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        GameStartSettings settings;
        SetGameStartMission(settings, plat::Guid::FromBytes(missionBytes), 15, f8 == 0 ? 15 : 0, f9 != 0, false);
        for (int slot = 0; slot < 16; ++slot)
            SetGameStartSlot(settings, slot, kSlotEmpty, 0, 0, nullptr, nullptr);
        SetGameStartSlot(settings, 0, 0, race, 1, "Person", nullptr);
        for (int slot = 1; slot <= computers; ++slot)
            SetGameStartSlot(settings, slot, kSlotComputer, slot, 0, "Computer", nullptr);
        settings.gameType = script;
        ASSERT_EQ(StartMultiplayerGame(settings), 1);
    }

    static CWorldPlayer* Person() { return GetSessionTables().players[0]->GetWorldPlayer(0); }

    // Every unit and building that the side owns on the map, whether or not its lists hold it.
    static std::vector<CGameObject*> Owned(CWorldPlayer* part)
    {
        std::vector<CGameObject*> found;
        CWorld* world = GetSessionTables().worlds[0];
        for (int32_t sy = world->top / kSectorSize; sy < (world->bottom + kSectorSize - 1) / kSectorSize; ++sy)
            for (int32_t sx = world->left / kSectorSize; sx < (world->right + kSectorSize - 1) / kSectorSize; ++sx)
                ForEachInSector(sx, sy, [&](CGameObject* object) {
                    if (object->holder == nullptr && object->GetPlayer() == part && (object->flags & kGameObjectOnMap))
                        found.push_back(object);
                    return true;
                });
        return found;
    }
    static size_t Counted(CWorldPlayer* part)
    {
        return Live(part->GetUnitList()).size() + Live(part->GetBuildingList()).size();
    }
};

TEST_P(RaceChoice, ThePersonKeepsTheLevelsStartObjectsOfItsSlot)
{
    const int32_t race = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start("Destruction.eco", race));
    Step(3);
    // The level's outpost of the first race, as the mission's object lines give it.
    std::vector<std::string> names;
    CBuilding* headquarters = nullptr;
    for (CGameObject* object : Owned(Person())) {
        names.push_back(SampleTypeName(object));
        EXPECT_EQ(SampleTypeRace(object), 1) << SampleTypeName(object);
        if (SampleTypeName(object) == "AURBHQ")
            headquarters = dynamic_cast<CBuilding*>(object);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"AIBuilder", "AIHarvester", "AURBHQ"}));
    ASSERT_NE(headquarters, nullptr);
    EXPECT_EQ(headquarters->GetCellX(), 28);
    EXPECT_EQ(headquarters->GetCellY(), 32);
    // A building of another race than its owner's is a captured one: it works as a plain building and the side's
    // lists leave it out. Its vehicles serve the side all the same.
    EXPECT_EQ(headquarters->buildingType, race == 1 ? uint32_t(kHeadquarters) : uint32_t(kForeignBuilding));
    EXPECT_EQ(Live(Person()->GetBuildingList()).size(), race == 1 ? 1u : 0u);
    EXPECT_EQ(Live(Person()->GetUnitList()).size(), 2u) << "the level's builder and harvester";
    // The computer sides of the map's races keep the level's bases.
    for (int32_t slot = 1; slot <= 3; ++slot) {
        CWorldPlayer* part = GetSessionTables().players[slot]->GetWorldPlayer(0);
        EXPECT_EQ(Live(part->GetBuildingList()).size(), 1u) << "slot " << slot << "'s headquarters";
        for (CGameObject* object : Owned(part))
            EXPECT_EQ(SampleTypeRace(object), slot) << SampleTypeName(object);
    }

    // A few hundred ticks on, the person still plays: its vehicles keep it in the game.
    CMissionScript* mission = GetSessionTables().worlds[0]->missionScript;
    ASSERT_NE(mission, nullptr);
    mission->result = -1;
    Step(300);
    EXPECT_EQ(mission->result, -1) << "no end for the person while its start objects stand";
}

// The person's builder, of the first race and of the second, raises each building of the build tab that fits
// beside the base, one after the other, and each stands finished: the second race's military factory once seemed to
// stay a site. A shipyard ordered on the pond's shore north-east of the start once left the builder moving for good,
// and then, with the builder halted, stood unbuilt: no cell beside it was ground the builder could drive on.
TEST_F(RaceChoice, TheBuilderRaisesEachBuildingOfTheBuildTab)
{
    for (const int32_t race : {1, 2}) {
        SCOPED_TRACE("race " + std::to_string(race));
        ASSERT_NO_FATAL_FAILURE(Start("Destruction.eco", race, 0));
        Step(3);
        CWorldPlayer* part = Person();
        CBuilderVehicle* builder = nullptr;
        for (CGameObject* unit : Live(part->GetUnitList()))
            if (!builder)
                builder = dynamic_cast<CBuilderVehicle*>(unit);
        ASSERT_NE(builder, nullptr) << "the side starts with a builder";
        const CObjectHolder held(builder);
        part->AddMoney(100000);
        const int32_t money = part->GetMoney();
        std::vector<std::string> raised;
        int32_t price = 0;
        for (uint32_t id : GetSessionTables().players[0]->GetTechnology()->worldBuildings[0]) {
            ASSERT_TRUE(builder->flags & kGameObjectOnMap) << "the builder is gone";
            const int32_t type = int32_t(id);
            const CRecordField* record = ParDatabase().GetRecord(type);
            ASSERT_NE(record, nullptr);
            const std::string name = record->GetName();
            int32_t x = -1, y = -1;
            const int32_t kind = record->Word(kBuildingWordType);
            // A wall post belongs to the wall work, which has tests of its own; a mine wants its field; an add-on
            // is ordered by the building it stands beside.
            if (kind >= kSiloAddOn && kind <= kSolarAddOn)
                continue;
            if (kind == kShipyard) {
                // By the pond north-east of the start, its water above it; the cells beside it are shore and
                // steep bank, which the builder must drive on.
                x = 37;
                y = 28;
            } else if (kind == kLaserWallTower || !FreeSiteNearStart(part, type, 3, 14, x, y)) {
                continue;
            }
            COrder* build = COrder::COrderWithCode(28);
            build->args[0] = uint8_t(x);
            build->args[1] = uint8_t(y);
            build->typeId = type;
            builder->ExecuteOrder(build);
            build->Release();
            const bool stands = StepUntil(3000, [&] {
                for (CGameObject* object : Live(part->GetBuildingList()))
                    if (object->GetTypeId() == type && std::abs(object->GetCellX() - x) <= 2 &&
                        std::abs(object->GetCellY() - y) <= 2)
                        return true;
                return false;
            });
            ASSERT_TRUE(stands) << name << " ordered at " << x << "," << y << " does not stand; the builder is at "
                                << builder->GetCellX() << "," << builder->GetCellY();
            raised.push_back(name);
            price += record->Word(4);
        }
        EXPECT_GE(raised.size(), 7u) << "among them both factories";
        EXPECT_NE(std::find(raised.begin(), raised.end(), race == 1 ? "AURBWB" : "KORBWB"), raised.end());
        EXPECT_NE(std::find(raised.begin(), raised.end(), race == 1 ? "AURBFA" : "KORBFA"), raised.end());
        EXPECT_EQ(part->GetMoney(), money - price) << "each paid its price";
        EmptySession();
    }
}

// A computer side of the first race and one of the second, wanting a shipyard, look for its site from their corners
// and find one on the pond's shore from which their builder can raise it: a cell beside it the builder can drive on.
TEST_F(RaceChoice, AComputerSideFindsAShipyardSiteItsBuilderCanWorkFrom)
{
    ASSERT_NO_FATAL_FAILURE(Start("Destruction.eco", 3, 2));
    Step(300); // the sides have taken up their builders
    for (const int32_t slot : {1, 2}) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        CWorldPlayer* part = GetSessionTables().players[slot]->GetWorldPlayer(0);
        CAIPlayer* controller = part->GetController();
        ASSERT_NE(controller, nullptr);
        CBuilderVehicle* builder = nullptr;
        for (CGameObject* unit : Live(part->GetUnitList()))
            if (!builder)
                builder = dynamic_cast<CBuilderVehicle*>(unit);
        ASSERT_NE(builder, nullptr) << "the side starts with a builder";
        int32_t type = -1;
        for (uint32_t id : GetSessionTables().players[slot]->GetTechnology()->worldBuildings[0])
            if (const CRecordField* record = ParDatabase().GetRecord(int32_t(id));
                record && record->Word(kBuildingWordType) == kShipyard)
                type = int32_t(id);
        ASSERT_NE(type, -1) << "the race has a shipyard";
        CGameObject* preview = CreateObjectOfType(type, part, true);
        ASSERT_NE(preview, nullptr);
        int32_t x = 0, y = 0;
        ASSERT_TRUE(controller->GetStartCell(x, y));
        controller->BuildKeepOutMap(14);
        const bool found = controller->FindPlace(AIPlaceTest::General, *preview, x, y, true);
        const uint8_t direction = uint8_t(controller->GetLastRotation() * 64);
        preview->Release();
        ASSERT_TRUE(found) << "the pond has shore for a shipyard";
        bool workable = false;
        for (const auto& [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
            workable = workable || builder->CanEnterTerrainAt(x + dx, y + dy, 0);
        EXPECT_TRUE(workable) << "the site " << x << "," << y << " turned " << int(direction)
                              << " has no cell beside it the builder can drive on";
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeRaces, RaceChoice, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return std::string(info.param == 1 ? "Aurelian" : info.param == 2 ? "Korvan" : "Selenite");
                         });

// The map's own race keeps the level's outpost, headquarters and all; with its vehicles gone the headquarters
// alone keeps the person in the game.
TEST_F(RaceChoice, TheMapsRaceKeepsTheHeadquartersWhichKeepsTheSideInTheGame)
{
    ASSERT_NO_FATAL_FAILURE(Start("Destruction.eco", 1));
    Step(3);
    ASSERT_EQ(Live(Person()->GetBuildingList()).size(), 1u);
    CObjectArray** units = Person()->GetUnitList();
    while (*units && (*units)->GetSize() > 0)
        static_cast<CGameObject*>((**units)[(*units)->GetSize() - 1])->Kill(0, 0);
    CMissionScript* mission = GetSessionTables().worlds[0]->missionScript;
    mission->result = -1;
    Step(300);
    EXPECT_EQ(mission->result, -1) << "not beaten while the headquarters stands";
}

// Where the races are the map's, nothing changes: the level's outpost comes whole.
TEST_F(RaceChoice, OutpostsKeepsTheLevelsStartObjects)
{
    ASSERT_NO_FATAL_FAILURE(Start("Outposts.eco", 1));
    Step(3);
    EXPECT_EQ(Live(Person()->GetBuildingList()).size(), 1u);
    EXPECT_EQ(Live(Person()->GetUnitList()).size(), 2u) << "the level's builder and harvester";
}

} // namespace race_choice_test

#endif
