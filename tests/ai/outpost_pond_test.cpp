// The pond of the Outpost skirmish in the sample data: a tracked unit sent to its far bank drives round it, a
// hovering one over it, and nothing that flies over it wears a ground vehicle's model (a low-flying gunship with a
// tank's hull looked like a tank driving across the water).
#include "natives/player_natives.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/vehicle.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#ifdef VANTREL_DATAKIT

namespace outpost_pond_test {

class OutpostPond : public OutpostWorldTest
{
protected:
    static void OrderMove(CActive& unit, int32_t x, int32_t y)
    {
        COrder* move = COrder::COrderWithCode(7);
        move->args[0] = uint8_t(x);
        move->args[1] = uint8_t(y);
        move->args[2] = 0;
        unit.ExecuteOrder(move);
        move->Release();
    }

    static bool StandsAt(const CVehicle& unit, int32_t x, int32_t y)
    {
        return (unit.position.x >> 8) == x && (unit.position.y >> 8) == y && unit.GetState() == 0 &&
               !(unit.flags & kVehicleMoving);
    }
};

// The pond's water fills cells 37 to 40 of rows 23 to 26, in banks gentle enough to drive: no cell round it is
// too steep. Each unit is made west of the pond (31) and sent along its row to the far side (47): the tracked
// chassis of the first two races drive round the water; the third race's tank hovers and takes the straight way
// over it.
TEST_F(OutpostPond, AHoverTankCrossesThePondAndATrackedOneDrivesRoundIt)
{
    ASSERT_NO_FATAL_FAILURE(StartSkirmish(1, {{0, false, 1}}));
    for (int32_t y = 17; y <= 33; ++y)
        for (int32_t x = 30; x <= 48; ++x)
            ASSERT_NE(CellKind(CellGrid.Get(x, y)), kKindTooSteep) << "a steep bank at " << x << "," << y;
    CWorldPlayer* part = GetSessionTables().players[0]->GetWorldPlayer(0);
    const struct
    {
        const char* chassis;
        const char* gun;
        int32_t row;
        bool hovers;
    } cases[] = {{"AIRaider", "AIGun", 23, false}, {"KORUBU1", nullptr, 24, false}, {"SELUOB1", "SELSOB1", 25, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chassis);
        for (int32_t x = 37; x <= 40; ++x)
            ASSERT_EQ(CellKind(CellGrid.Get(x, c.row)), kKindWaterFirst) << x;
        CGameObject* made = CreateUnitFromNames(part, nullptr, c.chassis, c.gun, nullptr, nullptr, nullptr, -1);
        ASSERT_NE(made, nullptr);
        made->MoveToCell(31, c.row, 0, 0x40, 1);
        auto* unit = dynamic_cast<CVehicle*>(made);
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(unit->flags & kGameObjectOnMap);

        OrderMove(*unit, 47, c.row);
        std::set<std::pair<int32_t, int32_t>> wet;
        const bool arrived = StepUntil(3000, [&] {
            const int32_t x = unit->position.x >> 8, y = unit->position.y >> 8;
            const int32_t kind = CellKind(CellGrid.Get(x, y));
            if (kind >= kKindWaterFirst && kind <= kKindWaterLast)
                wet.insert({x, y});
            return StandsAt(*unit, 47, c.row);
        });
        EXPECT_TRUE(arrived) << "it stands at " << (unit->position.x >> 8) << "," << (unit->position.y >> 8);
        if (c.hovers)
            EXPECT_GE(wet.size(), 4u) << "the straight way over the water";
        else
            EXPECT_TRUE(wet.empty()) << "it crossed " << wet.size() << " cells of the pond, the first "
                                     << wet.begin()->first << "," << wet.begin()->second;
        made->Release();
    }
}

// A flier seen from above over the water must not read as a tank on it: no chassis that flies wears the model of
// one that drives, and none of the first two races' tracked chassis may enter water.
TEST_F(OutpostPond, NoFlierWearsAGroundVehiclesModelAndNoTrackedChassisEntersWater)
{
    std::map<std::string, std::string> groundModels; // model -> a ground chassis that wears it
    std::map<std::string, std::string> flierModels;
    for (const CRecordClass& section : ParDatabase().RecordClasses())
        for (const CTypeRecord& record : section.records) {
            if (record.Word(0) != 0xC00101 || !record.GetText(1))
                continue;
            const int32_t move = record.Word(38) & 0x38;
            const bool flies = move == 24 || move == 32 || move == 40;
            (flies ? flierModels : groundModels).emplace(record.GetText(1), record.Name());
        }
    ASSERT_TRUE(flierModels.count("AURGunship")) << "the first race's gunship wears its own model";
    for (const auto& [model, flier] : flierModels)
        EXPECT_EQ(groundModels.count(model), 0u) << flier << " wears " << model << " like " << groundModels[model];

    for (const char* name : {"AIRaider", "AIHeavy", "KORRaider", "KORHeavy", "AURUBU1", "KORUBU1"}) {
        const int32_t type = ParDatabase().FindId(name);
        ASSERT_GE(type, 0) << name;
        EXPECT_EQ(ParDatabase().GetRecordWord(type, 35), 0) << name << " enters shallow water";
        EXPECT_EQ(ParDatabase().GetRecordWord(type, 36), 0) << name << " enters deep water";
    }
}

// A unit that cannot go on stayed "moving" on its cell for the rest of the game: the first race's supply unit was
// a flier with no time for the air, so every one a factory made stood in it for good; and a unit sent onto a cell
// of a terrain it cannot enter (the pond's shore) drove to the cell's border and froze there. Each vehicle type has
// a time for a terrain its movement class uses, and the first race's ground vehicles, sent onto the shore west of
// the pond, stop on the last cell before it; the builder, which drives onto the shore, stops before the water.
TEST_F(OutpostPond, AUnitSentWhereItCannotGoStopsShortAndEveryTypeCanMove)
{
    int32_t types = 0;
    for (const CRecordClass& section : ParDatabase().RecordClasses())
        for (const CTypeRecord& record : section.records) {
            if ((uint32_t(record.Word(0)) & 0xC00101u) != 0xC00101u)
                continue;
            ++types;
            const int32_t move = record.Word(38) & 0x38;
            const bool flies = move == 24 || move == 32 || move == 40;
            bool crosses = flies && record.Word(37) > 0;
            for (int32_t word = 31; word <= 36 && !flies; ++word)
                crosses = crosses || record.Word(word) > 0;
            EXPECT_TRUE(crosses) << record.Name()
                                 << (flies ? " flies without a time for the air" : " has no time for any ground");
        }
    EXPECT_GT(types, 10);

    ASSERT_NO_FATAL_FAILURE(StartSkirmish(1, {{0, false, 1}}));
    CWorldPlayer* part = GetSessionTables().players[0]->GetWorldPlayer(0);
    const struct
    {
        const char* chassis;
        const char* gun;
        int32_t last;  // the last cell of the row it may drive on: before the shore, or for a builder before the water
        int32_t slack; // rows off its own it may stop in: the shore curves, and a cell of the next row is as near
    } cases[] = {{"AIHarvester", nullptr, 34, 0},
                 {"AIBuilder", nullptr, 36, 1},
                 {"AIScout", nullptr, 34, 0},
                 {"AIRaider", "AIGun", 34, 0}};
    int32_t row = 23; // a row each
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chassis);
        CGameObject* made = CreateUnitFromNames(part, nullptr, c.chassis, c.gun, nullptr, nullptr, nullptr, -1);
        ASSERT_NE(made, nullptr);
        made->MoveToCell(31, row, 0, 0x40, 1);
        auto* unit = dynamic_cast<CVehicle*>(made);
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(unit->flags & kGameObjectOnMap);
        ASSERT_TRUE(unit->CanEnterTerrainAt(c.last, row, 0));
        ASSERT_FALSE(unit->CanEnterTerrainAt(c.last + 1, row, 0));

        OrderMove(*unit, c.last + 1, row);
        EXPECT_TRUE(StepUntil(1000,
                              [&] {
                                  for (int32_t y = row - c.slack; y <= row + c.slack; ++y)
                                      if (StandsAt(*unit, c.last, y))
                                          return true;
                                  return false;
                              }))
            << "it stands at " << std::hex << unit->position.x << "," << unit->position.y << std::dec
            << ((unit->flags & kVehicleMoving) ? ", moving" : "");
        made->Release();
        ++row;
    }
}

} // namespace outpost_pond_test

#endif
