// A harvester and a container carrier of the sample data, under their own unit scripts, deliver to a refinery
// whose dock a holding unit blocks: a holding unit is never asked to make way, so the vehicle must use the
// building's other dock or another refinery near, and must not give up while both docks are taken.
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "buildings/building_placement.h"
#include "natives/player_natives.h"
#include "objects/object_creation.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "scene/mesh.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/game_start.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/container_carrier.h"
#include "vehicles/harvester_vehicle.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace dock_blocked_test {

template <class T, class F> T* FindIn(CObjectArray** list, F&& test)
{
    if (!list || !*list)
        return nullptr;
    for (int32_t i = 0; i < (*list)->GetSize(); ++i)
        if (auto* object = dynamic_cast<T*>((**list)[i]); object && test(*object))
            return object;
    return nullptr;
}

int32_t CellX(const CGameObject& o)
{
    return o.position.x >> 8;
}
int32_t CellY(const CGameObject& o)
{
    return o.position.y >> 8;
}

// How a unit stands on a dock: idle after a plain move (it may be asked to make way), holding after a move that
// holds at its goal or during work, or held by a script's order.
enum class Hold { Idle, Holding, HeldByOrder };

std::string HoldName(Hold hold)
{
    return hold == Hold::Idle ? "Idle" : hold == Hold::Holding ? "Holding" : "HeldByOrder";
}

class DockBlocked : public OutpostWorldTest
{
protected:
    // The Outpost skirmish with the person's side of the given race alone in the first slot.
    void Start(int32_t race)
    {
        ASSERT_NO_FATAL_FAILURE(StartSkirmish(1, {{0, false, race}}));
        part = GetSessionTables().players[0]->GetWorldPlayer(0);
        ASSERT_NE(part, nullptr);
        builder = FindIn<CVehicle>(part->GetUnitList(), [](CGameObject& unit) {
            return (uint32_t(ParDatabase().GetRecordWord(unit.GetTypeId(), 0)) & 0x2C00101u) == 0x2C00101u;
        });
        ASSERT_NE(builder, nullptr);
    }

    // The builder raises a building of the named type (besides the other one given) on the nearest free site
    // around the start (a mine's site must cover resources; the placement test sees to that).
    void Raise(const char* typeName, CBuilding*& out, const CBuilding* other = nullptr)
    {
        const int32_t type = ParDatabase().FindId(typeName);
        ASSERT_NE(type, -1) << typeName;
        int32_t x = -1, y = -1;
        ASSERT_TRUE(FreeSiteNearStart(part, type, 3, 24, x, y)) << "no site for " << typeName;
        COrder* build = COrder::COrderWithCode(28);
        build->args[0] = uint8_t(x);
        build->args[1] = uint8_t(y);
        build->typeId = type;
        dynamic_cast<CActive*>(builder)->ExecuteOrder(build);
        build->Release();
        out = nullptr;
        ASSERT_TRUE(StepUntil(4000,
                              [&] {
                                  out = FindIn<CBuilding>(part->GetBuildingList(), [&](CBuilding& b) {
                                      return &b != other && b.GetTypeId() == type && b.workState != 19;
                                  });
                                  return out != nullptr && builder->GetState() == 0 &&
                                         !(builder->flags & kVehicleMoving);
                              }))
            << typeName << " was not raised at " << x << "," << y;
    }

    // The unit drives onto the cell by plain moves (given again while it stops short, as a person clicks again)
    // and then holds it.
    void ParkAndHold(CVehicle* unit, int32_t x, int32_t y, Hold hold)
    {
        const auto parked = [&] {
            return CellX(*unit) == x && CellY(*unit) == y && unit->GetState() == 0 && !(unit->flags & kVehicleMoving);
        };
        for (int32_t i = 0; i < 10 && !parked(); ++i) {
            unit->SetCommandAt(2, x, y, 0);
            int32_t ticks = 0;
            StepUntil(1000, [&] {
                return parked() || (++ticks > 20 && unit->GetState() == 0 && !(unit->flags & kVehicleMoving));
            });
        }
        ASSERT_TRUE(parked()) << "the unit did not park at " << x << "," << y << ": it stands at " << CellX(*unit)
                              << "," << CellY(*unit);
        if (hold == Hold::Holding)
            unit->SetHold(0);
        else if (hold == Hold::HeldByOrder)
            unit->SetHeldByOrder(0);
        ASSERT_EQ(unit->IsNotHeld(), hold == Hold::Idle ? 1 : 0);
    }

    // A unit of the side's from a chassis and its equipment, placed near the start as a script's creation does.
    CVehicle* MakeUnit(const char* chassis, const char* equipment)
    {
        CGameObject* unit = CreateUnitFromNames(part, nullptr, chassis, equipment, nullptr, nullptr, nullptr, -1);
        if (!unit)
            return nullptr;
        int32_t x = -1, y = -1;
        part->GetController()->GetStartCell(x, y);
        part->GetController()->PlaceNear(unit, 0, x, y);
        const bool placed = (unit->flags & kGameObjectOnMap) != 0;
        auto* vehicle = dynamic_cast<CVehicle*>(unit);
        unit->Release();
        return placed ? vehicle : nullptr;
    }

    // The harvester, full, gets its own cell as the harvest point: it delivers first.
    static void SendFullToWork(CVehicle4C00101* harvester)
    {
        harvester->loads = uint8_t(ParDatabase().GetRecordWord(harvester->GetTypeId(), 49));
        COrder* point = COrder::COrderWithCode(13);
        point->args[0] = uint8_t(CellX(*harvester));
        point->args[1] = uint8_t(CellY(*harvester));
        dynamic_cast<CActive*>(harvester)->ExecuteOrder(point);
        point->Release();
    }

    // The building's other dock cell, beside the given one.
    static void OtherDock(CBuilding& building, int32_t x, int32_t y, int32_t& ox, int32_t& oy)
    {
        int32_t x1, y1, x2, y2;
        building.GetDockCells(building.GetCellX(), building.GetCellY(), building.orientation[0], x1, y1, x2, y2);
        ASSERT_NE(x2, -1) << "the refinery has a second dock";
        ox = x1 == x && y1 == y ? x2 : x1;
        oy = x1 == x && y1 == y ? y2 : y1;
    }

    CWorldPlayer* part = nullptr;
    CVehicle* builder = nullptr;
};

class DockBlockedHarvester : public DockBlocked, public testing::WithParamInterface<Hold>
{
};

// A full harvester sent to work finds the dock it was given held: it delivers at the other dock.
TEST_P(DockBlockedHarvester, DeliversAtTheOtherDock)
{
    ASSERT_NO_FATAL_FAILURE(Start(1));
    CVehicle4C00101* harvester = FindIn<CVehicle4C00101>(part->GetUnitList(), [](CGameObject&) { return true; });
    ASSERT_NE(harvester, nullptr) << "the side starts with a harvester";
    CBuilding* refinery = nullptr;
    ASSERT_NO_FATAL_FAILURE(Raise("AURBRF", refinery));
    ASSERT_EQ(harvester->SetDelivery(refinery), 1);
    const CPoint3 dock = harvester->GetPointB();
    ASSERT_NO_FATAL_FAILURE(ParkAndHold(builder, dock.x, dock.y, GetParam()));

    SendFullToWork(harvester);
    const int32_t money = part->GetMoney();
    const bool earned = StepUntil(4000, [&] { return part->GetMoney() > money; });
    EXPECT_TRUE(earned) << "the harvester stands at " << CellX(*harvester) << "," << CellY(*harvester) << " with "
                        << int(harvester->loads) << " loads; the held dock is " << dock.x << "," << dock.y;
    EXPECT_EQ(harvester->loads, 0);
    EXPECT_EQ(CellX(*builder), dock.x);
    EXPECT_EQ(CellY(*builder), dock.y);
    EmptySession();
}

INSTANTIATE_TEST_SUITE_P(, DockBlockedHarvester, testing::Values(Hold::Holding, Hold::HeldByOrder),
                         [](const testing::TestParamInfo<Hold>& info) { return HoldName(info.param); });

// Both docks held: the harvester keeps its loads and waits; once one unit lets go it delivers.
TEST_F(DockBlocked, AHarvesterWaitsWhileBothDocksAreHeldAndDeliversOnceOneIsFree)
{
    ASSERT_NO_FATAL_FAILURE(Start(1));
    CVehicle4C00101* harvester = FindIn<CVehicle4C00101>(part->GetUnitList(), [](CGameObject&) { return true; });
    ASSERT_NE(harvester, nullptr);
    CBuilding* refinery = nullptr;
    ASSERT_NO_FATAL_FAILURE(Raise("AURBRF", refinery));
    ASSERT_EQ(harvester->SetDelivery(refinery), 1);
    const CPoint3 dock = harvester->GetPointB();
    int32_t ox = -1, oy = -1;
    ASSERT_NO_FATAL_FAILURE(OtherDock(*refinery, dock.x, dock.y, ox, oy));
    CVehicle* second = MakeUnit("AIRaider", "AIGun");
    ASSERT_NE(second, nullptr);
    ASSERT_NO_FATAL_FAILURE(ParkAndHold(builder, dock.x, dock.y, Hold::Holding));
    ASSERT_NO_FATAL_FAILURE(ParkAndHold(second, ox, oy, Hold::Holding));

    SendFullToWork(harvester);
    const int32_t money = part->GetMoney();
    EXPECT_FALSE(StepUntil(2000, [&] { return part->GetMoney() > money; })) << "no dock was free";
    EXPECT_GT(harvester->loads, 0);

    second->SetHold(1);
    EXPECT_TRUE(StepUntil(3000, [&] { return part->GetMoney() > money; }))
        << "the harvester stands at " << CellX(*harvester) << "," << CellY(*harvester) << " with "
        << int(harvester->loads) << " loads";
    EmptySession();
}

struct CarrierCase
{
    Hold hold;
    bool atMine; // the unit stands on the mine's dock, else on the refinery's
};

// Both docks held, and a second refinery stands near: the harvester takes its loads there.
TEST_F(DockBlocked, AHarvesterDeliversAtAnotherRefineryWhenBothDocksAreHeld)
{
    ASSERT_NO_FATAL_FAILURE(Start(1));
    CVehicle4C00101* harvester = FindIn<CVehicle4C00101>(part->GetUnitList(), [](CGameObject&) { return true; });
    ASSERT_NE(harvester, nullptr);
    CBuilding* refinery = nullptr;
    CBuilding* second = nullptr;
    ASSERT_NO_FATAL_FAILURE(Raise("AURBRF", refinery));
    ASSERT_NO_FATAL_FAILURE(Raise("AURBRF", second, refinery));
    ASSERT_EQ(harvester->SetDelivery(refinery), 1);
    const CPoint3 dock = harvester->GetPointB();
    int32_t ox = -1, oy = -1;
    ASSERT_NO_FATAL_FAILURE(OtherDock(*refinery, dock.x, dock.y, ox, oy));
    CVehicle* other = MakeUnit("AIRaider", "AIGun");
    ASSERT_NE(other, nullptr);
    ASSERT_NO_FATAL_FAILURE(ParkAndHold(builder, dock.x, dock.y, Hold::Holding));
    ASSERT_NO_FATAL_FAILURE(ParkAndHold(other, ox, oy, Hold::HeldByOrder));

    SendFullToWork(harvester);
    const int32_t money = part->GetMoney();
    EXPECT_TRUE(StepUntil(4000, [&] { return part->GetMoney() > money; }))
        << "the harvester stands at " << CellX(*harvester) << "," << CellY(*harvester) << " with "
        << int(harvester->loads) << " loads; the refineries stand at " << refinery->GetCellX() << ","
        << refinery->GetCellY() << " and " << second->GetCellX() << "," << second->GetCellY();
    EXPECT_EQ(harvester->GetDelivery(), second);
    EmptySession();
}

class DockBlockedCarrier : public DockBlocked, public testing::WithParamInterface<CarrierCase>
{
};

// A carrier trading between its side's mine and refinery finds the dock it drives to taken: an idle unit there
// makes way, and past a holding one it loads or hands its container over at the building's other dock.
TEST_P(DockBlockedCarrier, LoadsAndDeliversPastAUnitOnTheDock)
{
    const CarrierCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(2));
    CBuilding* mine = nullptr;
    CBuilding* refinery = nullptr;
    ASSERT_NO_FATAL_FAILURE(Raise("KORBMI", mine));
    ASSERT_NO_FATAL_FAILURE(Raise("KORBRE", refinery));
    auto* carrier = dynamic_cast<CVehicle10C00101*>(MakeUnit("KORRaider", "KORGrab"));
    ASSERT_NE(carrier, nullptr) << "the race's combat chassis with its grab is a carrier";
    ASSERT_EQ(carrier->SetDestination(refinery), 1);
    CPoint3 dock = carrier->GetPointB();
    if (c.atMine) {
        int32_t x2, y2;
        int32_t x1 = -1, y1 = -1;
        mine->GetDockCells(mine->GetCellX(), mine->GetCellY(), mine->orientation[0], x1, y1, x2, y2);
        dock = CPoint3{uint16_t(x1), uint16_t(y1), 0};
    }
    ASSERT_NO_FATAL_FAILURE(ParkAndHold(builder, dock.x, dock.y, c.hold));

    // The mine gives its docks in turn: the order is given again when it named the other one.
    for (int32_t i = 0; i < 2 && (i == 0 || carrier->GetPointA().x != dock.x || carrier->GetPointA().y != dock.y);
         ++i) {
        COrder* source = COrder::COrderWithCode(22);
        source->SetTarget(mine);
        dynamic_cast<CActive*>(carrier)->ExecuteOrder(source);
        source->Release();
    }
    if (c.atMine) {
        ASSERT_EQ(carrier->GetPointA().x, dock.x);
        ASSERT_EQ(carrier->GetPointA().y, dock.y);
    }
    const int32_t money = part->GetMoney();
    const bool earned = StepUntil(5000, [&] { return part->GetMoney() > money; });
    EXPECT_TRUE(earned) << "the carrier stands at " << CellX(*carrier) << "," << CellY(*carrier)
                        << (carrier->IsHolding() ? " with" : " without") << " a container; the unit at "
                        << CellX(*builder) << "," << CellY(*builder) << " on the dock " << dock.x << "," << dock.y;
    if (c.hold != Hold::Idle) {
        EXPECT_EQ(CellX(*builder), dock.x);
        EXPECT_EQ(CellY(*builder), dock.y);
    }
    EmptySession();
}

INSTANTIATE_TEST_SUITE_P(, DockBlockedCarrier,
                         testing::Values(CarrierCase{Hold::Idle, false}, CarrierCase{Hold::Holding, false},
                                         CarrierCase{Hold::HeldByOrder, false}, CarrierCase{Hold::Holding, true}),
                         [](const testing::TestParamInfo<CarrierCase>& info) {
                             return HoldName(info.param.hold) + (info.param.atMine ? "AtTheMine" : "AtTheRefinery");
                         });

// Both docks of its refinery held, and a second refinery stands near: the carrier hands its container over there.
TEST_F(DockBlocked, ACarrierDeliversAtAnotherRefineryWhenBothDocksAreHeld)
{
    ASSERT_NO_FATAL_FAILURE(Start(2));
    CBuilding* mine = nullptr;
    CBuilding* refinery = nullptr;
    CBuilding* second = nullptr;
    ASSERT_NO_FATAL_FAILURE(Raise("KORBMI", mine));
    ASSERT_NO_FATAL_FAILURE(Raise("KORBRE", refinery));
    ASSERT_NO_FATAL_FAILURE(Raise("KORBRE", second, refinery));
    auto* carrier = dynamic_cast<CVehicle10C00101*>(MakeUnit("KORRaider", "KORGrab"));
    ASSERT_NE(carrier, nullptr);
    ASSERT_EQ(carrier->SetDestination(refinery), 1);
    const CPoint3 dock = carrier->GetPointB();
    int32_t ox = -1, oy = -1;
    ASSERT_NO_FATAL_FAILURE(OtherDock(*refinery, dock.x, dock.y, ox, oy));
    CVehicle* other = MakeUnit("KORRaider", "KORGun");
    ASSERT_NE(other, nullptr);
    ASSERT_NO_FATAL_FAILURE(ParkAndHold(builder, dock.x, dock.y, Hold::Holding));
    ASSERT_NO_FATAL_FAILURE(ParkAndHold(other, ox, oy, Hold::HeldByOrder));

    COrder* source = COrder::COrderWithCode(22);
    source->SetTarget(mine);
    dynamic_cast<CActive*>(carrier)->ExecuteOrder(source);
    source->Release();
    const int32_t money = part->GetMoney();
    EXPECT_TRUE(StepUntil(6000, [&] { return part->GetMoney() > money; }))
        << "the carrier stands at " << CellX(*carrier) << "," << CellY(*carrier)
        << (carrier->IsHolding() ? " with" : " without") << " a container; the refineries stand at "
        << refinery->GetCellX() << "," << refinery->GetCellY() << " and " << second->GetCellX() << ","
        << second->GetCellY();
    EXPECT_EQ(carrier->GetDestination(), second);
    EmptySession();
}

} // namespace dock_blocked_test

#endif
