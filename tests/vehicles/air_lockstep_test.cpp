// Lockstep: fifty fliers under orders drawn from the game's generator, run twice from the same seed, give the
// same state tick by tick.
#include "fixtures/air_fixture.h"
#include "objects/active.h"
#include "script/runtime_natives.h"
#include "vehicles/path_budget.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace air_lockstep_test {

// Flies the same seeded fleet twice and compares one 64-bit hash per tick, so a difference is
// reported with the first tick that shows it. Run places the fliers, gives random orders to those
// not moving, steps the others, then folds vehicle state and both grids into the hash. It takes
// the fleet off the map at its end, which GridsClear confirms, because the second run has to start
// from the same empty map. The member moved brings out how many fliers ended away from their
// starting cells.
class AirLockstep : public AirTest
{
protected:
    // Multiplying after each exclusive-or makes the result depend on the order of the values, so
    // two fliers that swap states change the hash.
    static void Mix(uint64_t& hash, uint64_t value) { hash = (hash ^ value) * 0x100000001B3ull; }

    std::vector<uint64_t> Run(int32_t fliers, int32_t ticks)
    {
        // Seed and path budgets outlive a run; without both resets the second run would begin from
        // what the first left.
        GameRandomSeed() = 12345;
        ResetPathBudgets();
        const char* types[] = {"Copter", "Glider", "Gyro"};
        std::vector<CVehicle*> fleet;
        // Ten to a row, five cells apart, rows nine apart: flier 23 is a Gyro at (23, 26) facing 7
        // x 32 = 224.
        for (int32_t i = 0; i < fliers; ++i)
            fleet.push_back(Vehicle(types[i % 3], 8 + (i % 10) * 5, 8 + (i / 10) * 9, uint8_t((i % 8) * 32)));
        std::vector<uint64_t> hashes;
        for (int32_t tick = 0; tick < ticks; ++tick) {
            AdvancePathBudgets();
            for (CVehicle* v : fleet) {
                if (v->commandState != kVehicleStateMoving) {
                    if (GameRandom() % 16 == 0) {
                        // Drawn in separate statements to fix the order of the draws; C++ leaves
                        // the order of evaluating a call's arguments open.
                        const int32_t x = 4 + GameRandom() % 56;
                        const int32_t y = 4 + GameRandom() % 56;
                        SendTo(*v, x, y, GameRandom() % 4);
                    }
                    continue;
                }
                if (!v->InterpolateOrPlanStep() && !(v->flags & kVehicleMoving))
                    v->commandState = kCommandStateIdle;
            }
            uint64_t hash = 0xCBF29CE484222325ull;
            for (CVehicle* v : fleet) {
                Mix(hash, v->position.x | uint64_t(v->position.y) << 16 | uint64_t(v->position.z) << 32);
                Mix(hash, v->orientation[0] | v->orientation[1] << 8 | v->orientation[2] << 16);
                Mix(hash, v->altitudeQueue);
                Mix(hash, v->pathQueue);
                Mix(hash, v->flags);
                Mix(hash, v->stepTicksLeft | uint64_t(v->rotorSpeed) << 16 | uint64_t(v->goalFlags) << 24);
            }
            // Hashing the grids too catches a reservation that differs while the vehicles still
            // agree.
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    Mix(hash, AirMarkGrid.Get(x, y) | uint64_t(CellGrid.Get(x, y)) << 16);
            hashes.push_back(hash);
        }
        moved = 0;
        // Counted before the fleet leaves the map. A flier that returned to its starting cell does
        // not count as moved.
        for (int32_t i = 0; i < fliers; ++i)
            moved += (fleet[size_t(i)]->position.x >> 8) != 8 + (i % 10) * 5 ||
                     (fleet[size_t(i)]->position.y >> 8) != 8 + (i / 10) * 9;
        for (CVehicle* v : fleet)
            v->RemoveFromMap(1);
        return hashes;
    }

    static bool GridsClear()
    {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (AirMarkGrid.Get(x, y) != 0 || CellOccupancy(CellGrid.Get(x, y), 0) != 0)
                    return false;
        return true;
    }

    int32_t moved = 0;
};

TEST_F(AirLockstep, FiftyFliersUnderSeededOrdersRunTheSameTwice)
{
    const std::vector<uint64_t> first = Run(50, 1500);
    EXPECT_GT(moved, 25);
    EXPECT_TRUE(GridsClear()) << "every flier that left the map gave back its levels and cells";
    const std::vector<uint64_t> second = Run(50, 1500);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "tick " << i;
    // Guards against a hash that stands still, which would make the comparison above pass without
    // proving anything.
    EXPECT_NE(first.front(), first.back());
}

} // namespace
