// A person's units on the sample data given their work the way a player gives it, through the game view: a
// harvester selected and sent with a left click onto an ore cell must get the harvest point, and its own script
// must then dig, deliver at the side's refinery and bring the money in; a unit queued at a factory must be made,
// paid for and drive out.
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "buildings/building_placement.h"
#include "gameview/game_view.h"
#include "objects/mode_table.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/harvester_vehicle.h"
#include "vehicles/order.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace person_orders_test {

template <class T, class F> T* FindIn(CObjectArray** list, F&& test)
{
    if (!list || !*list)
        return nullptr;
    for (int32_t i = 0; i < (*list)->GetSize(); ++i)
        if (auto* object = dynamic_cast<T*>((**list)[i]); object && test(*object))
            return object;
    return nullptr;
}

class PersonOrders : public OutpostWorldTest
{
protected:
    // The Outpost skirmish with the person's side alone in the first slot, its builder, harvester and view.
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartSkirmish(1, {{0, false, 1}}));
        part = GetSessionTables().players[0]->GetWorldPlayer(0);
        ASSERT_NE(part, nullptr);
        view = GetSessionTables().gameView;
        ASSERT_NE(view, nullptr) << "the person's side gets the game view";
        ASSERT_EQ(view->GetCurrentPlayer(), part);
        builder = FindIn<CVehicle>(part->GetUnitList(), [](CGameObject& unit) {
            return (uint32_t(ParDatabase().GetRecordWord(unit.GetTypeId(), 0)) & 0x2C00101u) == 0x2C00101u;
        });
        ASSERT_NE(builder, nullptr);
        harvester = FindIn<CVehicle4C00101>(part->GetUnitList(), [](CGameObject&) { return true; });
        ASSERT_NE(harvester, nullptr) << "the side starts with a harvester";
    }

    // The builder raises a building of the named type on the nearest free site around the start.
    void Raise(const char* typeName, CBuilding*& out)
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
                                      return b.GetTypeId() == type && b.workState != 19;
                                  });
                                  return out != nullptr && builder->GetState() == 0 &&
                                         !(builder->flags & kVehicleMoving);
                              }))
            << typeName << " was not raised at " << x << "," << y;
    }

    // The ore cell nearest the harvester, searched in growing squares; false when none lies within reach.
    bool NearestOre(int32_t& x, int32_t& y) const
    {
        const int32_t cx = harvester->position.x >> 8, cy = harvester->position.y >> 8;
        for (int32_t r = 1; r < 40; ++r)
            for (int32_t dy = -r; dy <= r; ++dy)
                for (int32_t dx = -r; dx <= r; ++dx)
                    if ((dx == -r || dx == r || dy == -r || dy == r) && DetailGrid.Get(cx + dx, cy + dy) != 0 &&
                        CellKind(CellGrid.Get(cx + dx, cy + dy)) < 5) {
                        x = cx + dx;
                        y = cy + dy;
                        return true;
                    }
        return false;
    }

    CWorldPlayer* part = nullptr;
    CGameView* view = nullptr;
    CVehicle* builder = nullptr;
    CVehicle4C00101* harvester = nullptr;
};

// The selected harvester's click on ore is the harvest action (cell order 13); the harvester then keeps the point,
// digs, and its deliveries at the refinery raise the side's money. A click on bare ground stays a move.
TEST_F(PersonOrders, AClickOnOreSetsTheHarvestPointAndTheHarvesterEarnsMoney)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CBuilding* refinery = nullptr;
    ASSERT_NO_FATAL_FAILURE(Raise("AURBRF", refinery));
    int32_t oreX = -1, oreY = -1;
    ASSERT_TRUE(NearestOre(oreX, oreY)) << "Outpost has ore near the start";

    view->RemoveFromSelection(nullptr);
    ASSERT_EQ(view->AddToSelection(harvester, 1, 0), 1);
    view->RecomputeModeTable();
    const int32_t harvest = view->GetCellActionKind(oreX, oreY);
    EXPECT_EQ(GetClickAction(harvest).cellOrder, 13) << "the action kind on ore is " << harvest;
    int32_t groundX = oreX, groundY = oreY;
    for (int32_t d = 1; d < 20 && DetailGrid.Get(groundX, groundY) != 0; ++d)
        groundX = oreX - d;
    ASSERT_EQ(DetailGrid.Get(groundX, groundY), 0);
    EXPECT_EQ(GetClickAction(view->GetCellActionKind(groundX, groundY)).cellOrder, 7) << "bare ground is a move";

    const int32_t money = part->GetMoney();
    view->ClickCell(oreX, oreY);
    Step(2);
    ASSERT_TRUE(harvester->HasPointA()) << "the click gave no harvest point";
    EXPECT_EQ(harvester->GetPointA().x, oreX);
    EXPECT_EQ(harvester->GetPointA().y, oreY);
    const bool earned = StepUntil(3000, [&] { return part->GetMoney() > money; });
    EXPECT_TRUE(earned) << "the harvester stands at " << (harvester->position.x >> 8) << ","
                        << (harvester->position.y >> 8) << " with " << int(harvester->loads) << " loads; the ore is at "
                        << oreX << "," << oreY;
    EmptySession();
}

// A design queued at the side's military factory by the view's order (261, as the factory's button gives it) is
// paid for, made and drives out of the factory; it then counts among the side's units.
TEST_F(PersonOrders, AUnitQueuedAtAFactoryIsMadeAndDrivesOut)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CBuilding* factory = nullptr;
    ASSERT_NO_FATAL_FAILURE(Raise("AURBFA", factory));
    CPlayerTechnology* technology = part->GetOwner()->GetTechnology();
    ASSERT_NE(technology, nullptr);
    const std::vector<CUnitDesign>& designs = technology->designLists[CPlayerTechnology::kMilitaryDesigns].designs;
    ASSERT_FALSE(designs.empty()) << "the person's side has military designs";
    const CUnitDesign& design = designs.front();
    const std::vector<CGameObject*> before = Live(part->GetUnitList());

    view->RemoveFromSelection(nullptr);
    ASSERT_EQ(view->AddToSelection(factory, 1, 0), 1);
    COrder* queue = COrder::COrderWithCode(261);
    queue->value = design.number;
    queue->args[0] = 1;
    view->PostOrder(queue, nullptr);
    queue->Release();
    const int32_t money = part->GetMoney();

    CGameObject* made = nullptr;
    const auto newUnit = [&]() -> CGameObject* {
        for (CGameObject* unit : Live(part->GetUnitList()))
            if (std::find(before.begin(), before.end(), unit) == before.end())
                return unit;
        return nullptr;
    };
    EXPECT_TRUE(StepUntil(3000, [&] { return (made = newUnit()) != nullptr; }))
        << "no unit of \"" << design.name.c_str() << "\" joined the side; the factory's work state is "
        << int(factory->workState) << ", the money " << money << " then " << part->GetMoney();
    ASSERT_NE(made, nullptr);
    EXPECT_LT(part->GetMoney(), money) << "the unit was paid for";
    EXPECT_EQ(made->GetTypeId(), design.chassis);
    // It drives on to the factory's destination point, clear of the building.
    Step(400);
    const int32_t dx = (made->position.x >> 8) - factory->GetCellX(),
                  dy = (made->position.y >> 8) - factory->GetCellY();
    EXPECT_GE(dx * dx + dy * dy, 9) << "the unit stands at " << (made->position.x >> 8) << ","
                                    << (made->position.y >> 8) << ", the factory at " << factory->GetCellX() << ","
                                    << factory->GetCellY();
    EXPECT_EQ(factory->producedObject, nullptr);
    EmptySession();
}

} // namespace person_orders_test

#endif
