// Lockstep of route following: 500 ground vehicles get seeded move orders through their script interface
// whenever they stand idle, search their routes within the budget and make way for each other; two runs from the
// same seed must agree tick for tick.
#include "fixtures/active_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/rover_type.h"
#include "objects/par_database.h"
#include "script/runtime_natives.h"
#include "shell/session_services.h"
#include "vehicles/path_budget.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace route_lockstep_test {

constexpr int kVehicles = 500;
constexpr int kTicks = 800;

class RouteLockstep : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return RoverTypeSource("6"); }
};

// Folds one 64-bit word into the hash: xor first, then a wrapping multiply by the 64-bit FNV
// prime. The result depends on the order of the words, so fields must be fed in a fixed sequence.
uint64_t Mix(uint64_t h, uint64_t v)
{
    return (h ^ v) * 0x100000001B3ull;
}

std::vector<uint64_t> RunOrders(CWorldPlayer* owner, int32_t& moves)
{
    // The random seed, the tick counter and the search budgets outlive a run, so each run sets
    // them back before its first vehicle; a leftover value could make the second run drift from
    // the first.
    GameRandomSeed() = 777;
    GetSessionTables().tickCounter = 100 << 6;
    ResetPathBudgets();
    std::vector<CVehicle*> vehicles;
    // Start cells lie two apart in rows of 30: i = 31 gives cell (4, 4) with direction 7 * 32 =
    // 224. The last candidate, i = 899, gives (60, 60), still on the 64-cell map. A refused cell
    // is skipped.
    for (int i = 0; vehicles.size() < size_t(kVehicles) && i < 900; ++i) {
        auto* v = new CVehicle();
        v->InitFromType(ParDatabase().FindId("Rover"));
        v->SetPlayer(owner);
        if (!v->MoveToCell(2 + (i % 30) * 2, 2 + (i / 30) * 2, 0, uint8_t((i % 8) * 32), 1)) {
            v->Release();
            continue;
        }
        vehicles.push_back(v);
    }
    std::vector<uint64_t> hashes;
    moves = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        ++GetSessionTables().tickCounter;
        AdvancePathBudgets();
        for (CVehicle* v : vehicles) {
            // Only an idle vehicle draws from the shared random stream, so one that falls idle a
            // tick early shifts the draws of those after it.
            if (v->commandState == kCommandStateIdle && GameRandom() % 8 == 0) {
                // Remainders 0 to 12 become offsets -6 to 6: from cell 3 a remainder of 0 gives
                // -3, which is clamped to 1.
                const int32_t x = std::clamp((v->position.x >> 8) + GameRandom() % 13 - 6, 1, 62);
                const int32_t y = std::clamp((v->position.y >> 8) + GameRandom() % 13 - 6, 1, 62);
                v->MoveTo(x, y, 0);
                ++moves;
            }
            v->Update();
        }
        // Each tick hashes from the same start value, so an entry describes that tick's state
        // alone.
        uint64_t h = 0xCBF29CE484222325ull;
        for (CVehicle* v : vehicles) {
            h = Mix(h, uint64_t(v->position.x) | uint64_t(v->position.y) << 16 | uint64_t(v->orientation[0]) << 32);
            h = Mix(h, uint64_t(v->flags) | uint64_t(v->commandState) << 32);
            h = Mix(h, uint64_t(v->stepTicksLeft) | uint64_t(v->goalFlags) << 16 | uint64_t(v->makeWayDirs) << 32 |
                           uint64_t(v->makeWayWait) << 40);
            h = Mix(h, v->pathQueue);
        }
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                h = Mix(h, CellOccupancy(CellGrid.Get(x, y), 0));
        hashes.push_back(h);
    }
    for (CVehicle* v : vehicles) {
        v->RemoveFromMap(1);
        v->Release();
    }
    return hashes;
}

TEST_F(RouteLockstep, FiveHundredVehiclesUnderSeededOrdersRunTheSameTwice)
{
    OpenAllEdges(0, 0, 64, 64, 0);
    UpdateRegions(0, 0, 64, 64, 0);
    int32_t firstMoves = 0, secondMoves = 0;
    const std::vector<uint64_t> first = RunOrders(firstPart, firstMoves);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(CellOccupancy(CellGrid.Get(x, y), 0), 0) << "every vehicle left its cells";
    const std::vector<uint64_t> second = RunOrders(firstPart, secondMoves);
    EXPECT_EQ(firstMoves, secondMoves);
    // Without enough orders, two runs of standing vehicles would agree trivially.
    EXPECT_GT(firstMoves, kVehicles);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "tick " << i;
    EXPECT_NE(first[10], first[kTicks - 1]);
    ClearAllRegions();
}

} // namespace
