// Lockstep of the ground steps: 500 vehicles walk fixed path queues (new ones drawn from the shared generator
// whenever one stops) for 2,000 ticks, twice; the state hashes of the two runs must agree tick for tick.
#include "fixtures/active_fixture.h"
#include "fixtures/par_fixture.h"
#include "objects/par_database.h"
#include "script/runtime_natives.h"
#include "shell/session_services.h"
#include "vehicles/path_budget.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace ground_lockstep_test {

constexpr int kVehicles = 500;
constexpr int kTicks = 2000;

// Supplies the one vehicle type of the run. Its six ground times differ, 16 for word 31, then 20,
// 24, 28, 32 and 36 for word 36, so a step's length depends on the ground class it is planned on.
class GroundLockstep : public ActiveTest
{
protected:
    std::string ExtraTypes() const override
    {
        std::map<int, std::string> words = {{14, "200"}, {38, "0"}};
        for (int w = 31; w <= 36; ++w)
            words[w] = std::to_string(16 + 4 * (w - 31));
        return "class 1 5\nrecord \"Rover\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Rover", words);
    }
};

// One round in the FNV-1a manner, but over a whole 64-bit value instead of a byte. The product
// wraps, and the order of the calls matters: the same values mixed in another order give another
// hash.
uint64_t Mix(uint64_t h, uint64_t v)
{
    return (h ^ v) * 0x100000001B3ull;
}

// A new path of 1 to 6 directions that keeps inside cells 2-61, and the goal at its end.
void GiveRoute(CVehicle& v)
{
    // A cell is 256 position units wide, so the shift gives the cell.
    int32_t x = v.position.x >> 8;
    int32_t y = v.position.y >> 8;
    const int32_t length = 1 + GameRandom() % 6;
    std::vector<int32_t> directions;
    for (int32_t i = 0; i < length; ++i) {
        const int32_t d = GameRandom() % 8;
        const int32_t nx = x + DirectionDx[d];
        const int32_t ny = y + DirectionDy[d];
        // A direction that would leave the range is dropped but its draw is spent, so the path can
        // come out shorter than the drawn length.
        if (nx < 2 || nx > 61 || ny < 2 || ny > 61)
            continue;
        directions.push_back(d);
        x = nx;
        y = ny;
    }
    // Each direction takes three bits with the first one lowest: east then south, 1 and 2, packs
    // to 1 + (2 << 3) = 17. The number of directions goes in above them.
    uint64_t queue = 0;
    for (size_t i = 0; i < directions.size(); ++i)
        queue |= uint64_t(directions[i]) << (3 * i);
    v.pathQueue = queue | kPathReachesGoal | (uint64_t(directions.size()) << kPathCountShift);
    // The facing is either 255, for none, or a multiple of 0x20 from the mask 0xE0, one of the
    // eight directions.
    v.SetMoveGoal(x, y, 0, (GameRandom() & 1) ? 255 : (GameRandom() & 0xE0), GameRandom() & 2, -1);
}

// Plays one complete run and returns a hash for each tick. Everything it needs from outside is
// reset first, since a seed, tick count or path budget carried over from the first run would make
// the second one differ.
std::vector<uint64_t> RunVehicles(CWorldPlayer* owner)
{
    GameRandomSeed() = 12345;
    GetSessionTables().tickCounter = 0;
    ResetPathBudgets();
    std::vector<CVehicle*> vehicles;
    // Candidates lie on every second cell, 29 to a row: i = 28 gives (59, 3) and i = 29 gives (3,
    // 5). Refused cells are passed over, so i can run ahead of the number placed, and y > 60 ends
    // the search.
    for (int i = 0; vehicles.size() < size_t(kVehicles); ++i) {
        const int32_t x = 3 + (i % 29) * 2;
        const int32_t y = 3 + (i / 29) * 2;
        auto* v = new CVehicle();
        v->InitFromType(ParDatabase().FindId("Rover"));
        v->SetPlayer(owner);
        if (y > 60 || !v->MoveToCell(x, y, 0, uint8_t((i % 8) * 32), 1)) {
            v->Release();
            if (y > 60)
                break;
            continue;
        }
        vehicles.push_back(v);
    }
    std::vector<uint64_t> hashes;
    for (int tick = 0; tick < kTicks; ++tick) {
        ++GetSessionTables().tickCounter;
        AdvancePathBudgets();
        // The vehicles are updated in the order of the list, which has to be the same in both runs
        // because they compete for cells and draw from one generator. A new route is given only
        // when nothing was planned and the vehicle no longer moves.
        for (CVehicle* v : vehicles) {
            if (v->InterpolateGroundStep())
                continue;
            if (!v->PlanGroundStep() && !(v->flags & kVehicleMoving))
                GiveRoute(*v);
        }
        uint64_t h = 0xCBF29CE484222325ull;
        for (CVehicle* v : vehicles) {
            h = Mix(h, uint64_t(v->position.x) | uint64_t(v->position.y) << 16 | uint64_t(v->position.z) << 32);
            h = Mix(h, uint64_t(v->orientation[0]) | uint64_t(v->flags) << 8);
            h = Mix(h, uint64_t(v->stepTicksLeft) | uint64_t(v->stepCurve) << 16 | uint64_t(v->goalFlags) << 24);
            h = Mix(h, v->pathQueue);
        }
        // The occupancy of the ground layer is hashed as well, so a reservation left behind shows
        // up even while the vehicles themselves agree.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                h = Mix(h, CellOccupancy(CellGrid.Get(x, y), 0));
        hashes.push_back(h);
    }
    // Taking the vehicles off the map frees their cells, which the next run needs to place its own
    // on the same ones.
    for (CVehicle* v : vehicles) {
        v->RemoveFromMap(1);
        v->Release();
    }
    return hashes;
}

TEST_F(GroundLockstep, FiveHundredVehiclesRunTheSameTwice)
{
    OpenAllEdges(0, 0, 64, 64, 0);
    UpdateRegions(0, 0, 64, 64, 0);
    const std::vector<uint64_t> first = RunVehicles(firstPart);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(CellOccupancy(CellGrid.Get(x, y), 0), 0) << "every vehicle left its cells";
    const std::vector<uint64_t> second = RunVehicles(firstPart);
    ASSERT_EQ(first.size(), second.size());
    // Stops at the first tick that differs, which is where the runs parted; later differences
    // would only follow from it.
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "tick " << i;
    // The vehicles really moved: the hashes change along the run.
    EXPECT_NE(first[10], first[1000]);
    ClearAllRegions();
}

} // namespace
