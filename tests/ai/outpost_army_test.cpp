// A person's side in the Outpost skirmish of the sample data, under the game type the set-up screen offers first,
// raises an army with its start money: its builder raises the military factory that the build tab offers, the
// factory lists an armed design and makes a unit that comes out with its gun.
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "buildings/building_placement.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "scene/mesh.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "script/script_type.h"
#include "shell/game_start.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/harvester_vehicle.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace outpost_army_test {

class OutpostArmy : public OutpostWorldTest
{
protected:
    // As the set-up screen starts it: the first game type, its "Start units" option chosen (-1: as it comes), the
    // person in the first slot and a computer side of the same race in the second.
    static void Start(int32_t startUnits) { StartSkirmish(1, {{0, false, 1}, {1, true, 1}}, startUnits); }

    // The person in the middle and a computer side of each race in the three corners, each with the sample
    // computer player's script, as the set-up screen gives it.
    static void StartAgainstThree()
    {
        ASSERT_NO_FATAL_FAILURE(StartSkirmish(1, {{0, false, 1}, {1, true, 1}, {2, true, 2}, {3, true, 3}}));
        for (int slot = 1; slot <= 3; ++slot) {
            CAIPlayer* ai = GetSessionTables().players[slot]->GetWorldPlayer(0)->GetController();
            ASSERT_NE(ai, nullptr) << slot;
            ASSERT_EQ(ai->LoadScript("Raider"), CAIPlayer::EScriptLoad::Loaded) << slot;
        }
    }
};

template <class T, class F> T* OutpostArmyFind(CObjectArray** list, F&& test)
{
    if (!list || !*list)
        return nullptr;
    for (int32_t i = 0; i < (*list)->GetSize(); ++i)
        if (auto* object = dynamic_cast<T*>((**list)[i]); object && test(*object))
            return object;
    return nullptr;
}

TEST_F(OutpostArmy, APersonRaisesAMilitaryFactoryAndItMakesAnArmedUnit)
{
    const CParDatabase& db = ParDatabase();
    const int32_t raider = db.FindId("AIRaider"), gun = db.FindId("AIGun"), factoryType = db.FindId("AURBFA");
    ASSERT_NE(raider, -1);
    ASSERT_NE(gun, -1);
    ASSERT_NE(factoryType, -1);

    ASSERT_NO_FATAL_FAILURE(Start(-1));
    CPlayer* person = GetSessionTables().players[0];
    ASSERT_NE(person, nullptr);
    CWorldPlayer* part = person->GetWorldPlayer(0);
    ASSERT_NE(part, nullptr);
    CPlayerTechnology* technology = person->GetTechnology();

    // The design help fills the military list: a gun on the raider among the designs.
    const CUnitDesign* armed = nullptr;
    ASSERT_TRUE(StepUntil(400, [&] {
        for (const CUnitDesign& design : technology->designLists[CPlayerTechnology::kMilitaryDesigns].designs)
            if (design.chassis == raider && design.places[0].equipment == gun)
                armed = &design;
        return armed != nullptr;
    })) << "no armed design in the military list";
    const int32_t designNumber = armed->number;
    const int32_t startMoney = part->GetMoney();
    EXPECT_GE(startMoney, 20000 - 2000) << "the game type paid the start money";

    // The build tab offers the military factory; the side's builder raises it near the base.
    bool offered = false;
    for (uint32_t id : technology->worldBuildings[0])
        offered = offered || int32_t(id) == factoryType;
    ASSERT_TRUE(offered) << "the build tab lacks the military factory";
    CGameObject* builder = OutpostArmyFind<CGameObject>(part->GetUnitList(), [](CGameObject& unit) {
        return (uint32_t(ParDatabase().GetRecordWord(unit.GetTypeId(), 0)) & 0x2C00101u) == 0x2C00101u;
    });
    ASSERT_NE(builder, nullptr) << "the side starts with a builder";
    CAIPlayer* controller = part->GetController();
    ASSERT_NE(controller, nullptr);
    // The nearest cell, ring by ring around the start, where the placement cursor would show the factory fits.
    int32_t x = -1, y = -1;
    ASSERT_TRUE(FreeSiteNearStart(part, factoryType, 3, 12, x, y)) << "no place for the factory near the base";
    COrder* build = COrder::COrderWithCode(28);
    build->args[0] = uint8_t(x);
    build->args[1] = uint8_t(y);
    build->typeId = factoryType;
    dynamic_cast<CActive*>(builder)->ExecuteOrder(build);
    build->Release();

    CBuilding* factory = nullptr;
    ASSERT_TRUE(StepUntil(3000,
                          [&] {
                              factory = OutpostArmyFind<CBuilding>(part->GetBuildingList(), [&](CBuilding& b) {
                                  return b.GetTypeId() == factoryType && b.workState != 19;
                              });
                              return factory != nullptr;
                          }))
        << "the factory was not raised at " << x << "," << y;

    // Its production list holds the armed design; one is ordered and comes out with its gun.
    ASSERT_NE(factory->FindBuildableEntry(designNumber), nullptr) << "the military factory does not list it";
    COrder* produce = COrder::COrderWithCode(261);
    produce->args[0] = 1;
    produce->value = designNumber;
    factory->ExecuteOrder(produce);
    produce->Release();
    CGameObject* made = nullptr;
    ASSERT_TRUE(StepUntil(2000, [&] {
        made = OutpostArmyFind<CGameObject>(part->GetUnitList(),
                                            [&](CGameObject& unit) { return unit.GetTypeId() == raider; });
        return made != nullptr;
    })) << "the factory made nothing";
    CGameObject* weapon = made->GetEquipment(0);
    ASSERT_NE(weapon, nullptr) << "the unit came out without its gun";
    EXPECT_EQ(weapon->GetTypeId(), gun);
    EXPECT_GT(part->GetMoney(), 0) << "the start money paid for it all";
    EXPECT_LT(part->GetMoney(), startMoney);
}

// A computer side mines by its own base: in each corner of Outpost its first mine or refinery (ordered, being
// built or standing) lies in its own quarter of the map and nearer to its start than to any other side's. Its mine
// search walks outward from its start, so a corner without a field of its own once sent the third race's side to the
// person's field in the middle, where its buildings won the game within two minutes.
TEST_F(OutpostArmy, EachComputerSideMinesInItsOwnCorner)
{
    ASSERT_NO_FATAL_FAILURE(StartAgainstThree());
    const SessionTables& session = GetSessionTables();
    int32_t starts[4][2];
    for (int slot = 0; slot < 4; ++slot)
        ASSERT_TRUE(
            session.players[slot]->GetWorldPlayer(0)->GetController()->GetStartCell(starts[slot][0], starts[slot][1]));
    // Whether a type is a mine of some kind or a refinery (where the first race's harvesters unload), from a
    // preview of it.
    std::map<int32_t, bool> mineTypes;
    const auto isMine = [&](int32_t type, CWorldPlayer* part) {
        auto [at, added] = mineTypes.emplace(type, false);
        if (added)
            if (CGameObject* preview = CreateObjectOfType(type, part, true)) {
                if (auto* building = dynamic_cast<CBuilding*>(preview))
                    at->second = building->buildingType == kMine || building->buildingType == kRefinery ||
                                 building->buildingType == kMineWithRefinery ||
                                 building->buildingType == kMineWithTransportBase;
                preview->Release();
            }
        return at->second;
    };
    int32_t mines[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    const auto lookForMines = [&] {
        bool all = true;
        for (int slot = 1; slot <= 3; ++slot) {
            int32_t* mine = mines[slot];
            CPlayer* owner = session.players[slot];
            CWorldPlayer* part = owner->GetWorldPlayer(0);
            for (const CPlayerCommandRecord& queued : owner->constructionOrders.items)
                if (mine[0] == -1 && queued.worldPlayer == part && queued.order && isMine(queued.order->typeId, part)) {
                    mine[0] = queued.order->args[0];
                    mine[1] = queued.order->args[1];
                }
            for (CObjectArray** list : {part->GetConstructionSiteList(), part->GetBuildingList()})
                if (mine[0] == -1)
                    OutpostArmyFind<CBuilding>(list, [&](CBuilding& b) {
                        CGameObject* built = b.baseBuilding ? b.baseBuilding : &b;
                        if (!isMine(built->GetTypeId(), part))
                            return false;
                        mine[0] = b.GetCellX();
                        mine[1] = b.GetCellY();
                        return true;
                    });
            all = all && mine[0] != -1;
        }
        return all;
    };
    const bool placed = StepUntil(6000, lookForMines);
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE("side " + std::to_string(slot) + " from " + std::to_string(starts[slot][0]) + "," +
                     std::to_string(starts[slot][1]));
        const int32_t* mine = mines[slot];
        if (mine[0] == -1) {
            ADD_FAILURE() << "no mine in " << (placed ? "time" : "6000 ticks");
            continue;
        }
        EXPECT_EQ(mine[0] < 32, starts[slot][0] < 32) << "mine at " << mine[0] << "," << mine[1];
        EXPECT_EQ(mine[1] < 32, starts[slot][1] < 32) << "mine at " << mine[0] << "," << mine[1];
        const auto distance = [&](int other) {
            return std::max(std::abs(mine[0] - starts[other][0]), std::abs(mine[1] - starts[other][1]));
        };
        for (int other = 0; other < 4; ++other)
            if (other != slot) {
                EXPECT_LT(distance(slot), distance(other))
                    << "mine at " << mine[0] << "," << mine[1] << " is as near to side " << other << "'s start";
            }
    }
    EmptySession();
}

// "Start units": "Some" puts two raiders with their gun beside each side's base, "None" none.
TEST_F(OutpostArmy, SomeStartUnitsAreArmedRaidersBesideEachBase)
{
    const int32_t raider = ParDatabase().FindId("AIRaider"), gun = ParDatabase().FindId("AIGun");
    for (int32_t option : {0, 1}) {
        SCOPED_TRACE(option);
        ASSERT_NO_FATAL_FAILURE(Start(option));
        StepUntil(5, [] { return false; });
        for (int32_t slot : {0, 1}) {
            CWorldPlayer* part = GetSessionTables().players[slot]->GetWorldPlayer(0);
            int32_t x = -1, y = -1;
            ASSERT_TRUE(part->GetController()->GetStartCell(x, y));
            int32_t armed = 0;
            OutpostArmyFind<CGameObject>(part->GetUnitList(), [&](CGameObject& unit) {
                if (unit.GetTypeId() == raider && unit.GetEquipment(0) && unit.GetEquipment(0)->GetTypeId() == gun &&
                    std::abs((unit.position.x >> 8) - x) + std::abs((unit.position.y >> 8) - y) < 10)
                    ++armed;
                return false;
            });
            EXPECT_EQ(armed, 2 * option) << "side " << slot;
        }
        EmptySession();
    }
}

// A unit parked on a refinery's dock does not keep a harvester from it: the harvester asks it to make way,
// hands its loads over and the side earns. The computer side's builder idles on its start cell, which can be
// the dock of the refinery raised beside it; its harvester once drove up to the dock and back for good.
TEST_F(OutpostArmy, AHarvesterDeliversPastAUnitParkedOnTheDock)
{
    const CParDatabase& db = ParDatabase();
    const int32_t refineryType = db.FindId("AURBRF");
    ASSERT_NE(refineryType, -1);
    ASSERT_NO_FATAL_FAILURE(Start(-1));
    CWorldPlayer* part = GetSessionTables().players[0]->GetWorldPlayer(0);
    CVehicle* builder = OutpostArmyFind<CVehicle>(part->GetUnitList(), [](CGameObject& unit) {
        return (uint32_t(ParDatabase().GetRecordWord(unit.GetTypeId(), 0)) & 0x2C00101u) == 0x2C00101u;
    });
    ASSERT_NE(builder, nullptr);
    CVehicle4C00101* harvester =
        OutpostArmyFind<CVehicle4C00101>(part->GetUnitList(), [](CGameObject&) { return true; });
    ASSERT_NE(harvester, nullptr) << "the side starts with a harvester";

    // The refinery, raised by the builder near the base; then the builder parks on its dock.
    int32_t x = -1, y = -1;
    ASSERT_TRUE(FreeSiteNearStart(part, refineryType, 3, 12, x, y));
    COrder* build = COrder::COrderWithCode(28);
    build->args[0] = uint8_t(x);
    build->args[1] = uint8_t(y);
    build->typeId = refineryType;
    dynamic_cast<CActive*>(builder)->ExecuteOrder(build);
    build->Release();
    CBuilding* refinery = nullptr;
    ASSERT_TRUE(StepUntil(3000,
                          [&] {
                              refinery = OutpostArmyFind<CBuilding>(part->GetBuildingList(), [&](CBuilding& b) {
                                  return b.GetTypeId() == refineryType && b.workState != 19;
                              });
                              return refinery != nullptr;
                          }))
        << "the refinery was not raised at " << x << "," << y;

    int32_t x1, y1, x2, y2;
    refinery->GetDockCells(refinery->GetCellX(), refinery->GetCellY(), refinery->orientation[0], x1, y1, x2, y2);
    builder->SetCommandAt(2, x1, y1, 0); // as a script's move or a person's order parks it
    ASSERT_TRUE(StepUntil(2000, [&] {
        return (builder->position.x >> 8) == x1 && (builder->position.y >> 8) == y1 && builder->GetState() == 0 &&
               !(builder->flags & kVehicleMoving);
    })) << "the builder did not park on the dock";

    // A full harvester set to work delivers first.

    harvester->loads = uint8_t(ParDatabase().GetRecordWord(harvester->GetTypeId(), 49));
    COrder* point = COrder::COrderWithCode(13);
    point->args[0] = uint8_t(harvester->position.x >> 8);
    point->args[1] = uint8_t(harvester->position.y >> 8);
    dynamic_cast<CActive*>(harvester)->ExecuteOrder(point);
    point->Release();
    const int32_t money = part->GetMoney();
    const bool earned = StepUntil(4000, [&] { return part->GetMoney() > money; });
    EXPECT_TRUE(earned) << "the harvester stands at " << (harvester->position.x >> 8) << ","
                        << (harvester->position.y >> 8) << " with " << int(harvester->loads) << " loads, the unit at "
                        << (builder->position.x >> 8) << "," << (builder->position.y >> 8);
    EXPECT_EQ(harvester->loads, 0);
    EmptySession();
}

} // namespace outpost_army_test

#endif
