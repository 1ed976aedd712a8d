// A pond on a small made map, its cells derived from the heights and the liquid as a started game derives them: a
// vehicle that may not enter water drives round it to the far bank, one whose type allows water crosses it.
#include "editor/liquid_kinds.h"
#include "fixtures/active_fixture.h"
#include "fixtures/datakit_map_fixture.h"
#include "fixtures/level_fixture.h"
#include "fixtures/map_fixture.h"
#include "objects/par_source.h"
#include "shell/session_services.h"
#include "vehicles/path_budget.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace pond_route_test {

// Tracked: terrain times on the ground classes only. Skimmer: on the water classes as well.
std::string PondTypes()
{
    std::string s = "class 1 5\n";
    for (const char* name : {"Tracked", "Skimmer"}) {
        std::map<int, std::string> words = {{14, "200"}, {38, "0"}};
        for (int w = 31; w <= 36; ++w)
            words[w] = w <= 34 || name[0] == 'S' ? "40" : "0";
        s += std::string("record \"") + name + "\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Rover", words);
    }
    return s;
}

bool IsWaterKind(int32_t kind)
{
    return kind >= kKindWaterFirst && kind <= kKindWaterLast;
}

class PondRoute : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return PondTypes(); }
    void SetUp() override
    {
        ActiveTest::SetUp();
        ResetPathBudgets();
        GetSessionTables().tickCounter = 100 << 6;
        world->border = 1;
        world->worldFlags &= ~CWorld::kHoldUpdates;
        InstallTerrain(plat::Guid{}, TerrainSet{});
        TerrainGrid.FillRect(0, 0, kMapSize, kMapSize, 2);
        // Flat ground at 2048 with a shallow basin at 1960 under water at 2000, its banks gentle enough to drive
        // on: grid point columns 27 to 36 and rows 16 to 47, across the straight way from the west to the east.
        for (int32_t y = 0; y <= 64; ++y)
            for (int32_t x = 0; x <= 64; ++x) {
                const bool basin = x >= 27 && x <= 36 && y >= 16 && y <= 47;
                const uint16_t h = basin ? 1960 : 2048;
                HeightGrid.At(x, y) = h;
                FloorGrid.At(0, x, y) = h;
                LiquidGrid.At(x, y) = uint16_t(basin ? 2000 : 0);
            }
        world->UpdateArea(world->left, world->top, world->right, world->bottom, 0);
        world->UpdateArea(world->left, world->top, world->right, world->bottom, 1);
    }
    void TearDown() override
    {
        for (CVehicle* v : vehicles) {
            if (v->flags & kGameObjectOnMap)
                v->RemoveFromMap(1);
            v->Release();
        }
        vehicles.clear();
        ClearAllRegions();
        ActiveTest::TearDown();
    }

    CVehicle* Vehicle(const char* type, int32_t x, int32_t y)
    {
        auto* v = new CVehicle();
        EXPECT_TRUE(v->InitFromType(ParDatabase().FindId(type)));
        v->SetPlayer(firstPart);
        EXPECT_EQ(v->MoveToCell(x, y, 0, 0x40, 1), 1);
        vehicles.push_back(v);
        return v;
    }

    // Drives the vehicle to the cell; whether it got there, and the water cells it stood on on the way.
    bool Drive(CVehicle& v, int32_t x, int32_t y, int32_t& waterCells)
    {
        v.MoveTo(x, y, 0);
        waterCells = 0;
        for (int32_t t = 0; t < 6000; ++t) {
            ++GetSessionTables().tickCounter;
            AdvancePathBudgets();
            v.Update();
            const int32_t cx = v.position.x >> 8, cy = v.position.y >> 8;
            waterCells += IsWaterKind(CellKind(CellGrid.Get(cx, cy))) ? 1 : 0;
            if (cx == x && cy == y && v.commandState == kCommandStateIdle && !(v.flags & kVehicleMoving))
                return true;
        }
        return false;
    }

    std::vector<CVehicle*> vehicles;
};

TEST_F(PondRoute, TheDerivedPondIsWaterThatOnlyAVehicleAllowedOnWaterCrosses)
{
    // Every cell with its four corners under the surface is water; the banks are no ground kind either.
    for (int32_t y = 15; y <= 48; ++y)
        for (int32_t x = 26; x <= 37; ++x) {
            const int32_t kind = CellKind(CellGrid.Get(x, y));
            const bool under = x >= 27 && x < 36 && y >= 16 && y < 47;
            const bool bank = !under && x >= 26 && x <= 36 && y >= 15 && y <= 47;
            if (under) {
                EXPECT_TRUE(IsWaterKind(kind)) << x << "," << y << " kind " << kind;
            } else if (bank) {
                EXPECT_FALSE(kind <= 5 || kind == 7) << x << "," << y << " kind " << kind;
            }
        }

    const struct
    {
        const char* type;
        bool entersWater;
    } cases[] = {{"Tracked", false}, {"Skimmer", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CVehicle* v = Vehicle(c.type, 20, 32);
        int32_t waterCells = 0;
        EXPECT_TRUE(Drive(*v, 44, 32, waterCells))
            << "it stands at " << (v->position.x >> 8) << "," << (v->position.y >> 8);
        if (c.entersWater)
            EXPECT_GT(waterCells, 0) << "the straight way crosses the pond";
        else
            EXPECT_EQ(waterCells, 0) << "it drives round the pond";
        v->RemoveFromMap(1);
    }
}

#ifdef VANTREL_DATAKIT

// The sample levels as the game reads and derives them: a cell under water at its four corners is water (or
// liquid that nothing enters), one with a corner under water is a shore or too steep, never plain ground; the
// ground class's path regions hold no water cell. The levels that promise water have some.
TEST(SampleLevelWater, EveryLevelKeepsItsGroundUnitsOutOfItsWater)
{
    ScopedMapSpace map;
    UseTestOutputFolder();
    ASSERT_EQ(MountDatakitLevels(VANTREL_DATAKIT), "");
    const struct
    {
        const char* level;
        bool water;
    } levels[] = {{"Valleys", true}, {"Field", false},    {"Outpost", true},    {"Crossing", true},
                  {"Slopes", false}, {"Frontier", false}, {"Battlefield", true}};
    for (const auto& c : levels) {
        SCOPED_TRACE(c.level);
        std::unique_ptr<CWorld> world(LoadDatakitLevel(c.level));
        ASSERT_TRUE(world);
        int32_t waterCells = 0, faults = 0;
        const int32_t inset = world->border + 1;
        for (int32_t y = world->top + inset; y < world->bottom - inset; ++y)
            for (int32_t x = world->left + inset; x < world->right - inset; ++x) {
                int32_t under = 0;
                for (int32_t i = 0; i < 4; ++i)
                    under += LiquidLevel(x + i % 2, y + i / 2) >= HeightGrid.Get(x + i % 2, y + i / 2) ? 1 : 0;
                const int32_t kind = CellKind(CellGrid.Get(x, y));
                bool sound = true;
                if (under == 4)
                    sound = IsWaterKind(kind) || kind == kKindClosedLiquid;
                else if (under > 0)
                    sound = kind == kKindLavaShore || kind == kKindTooSteep;
                else
                    sound = !IsWaterKind(kind);
                const CPathRegion* region = GetCellRegion(x, y, 0, 0);
                if (IsWaterKind(kind)) {
                    ++waterCells;
                    sound = sound && (!region || region->GetMovementClass() == kMoveWater);
                }
                if (!sound && ++faults <= 5)
                    ADD_FAILURE() << "cell " << x << "," << y << ": " << under << " corners under water, kind " << kind
                                  << (region ? ", region class " + std::to_string(region->GetMovementClass())
                                             : std::string());
            }
        EXPECT_EQ(faults, 0);
        EXPECT_EQ(waterCells > 0, c.water) << waterCells << " water cells";
    }
}

#endif

} // namespace pond_route_test
