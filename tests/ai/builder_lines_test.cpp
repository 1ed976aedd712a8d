// A person's construction vehicle on the sample data takes the line orders the interface gives it (two points),
// and its unit script works them piece by piece: a wall of five pieces along a row, and a narrow bridge across the
// pond of Outpost that units can then cross.
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "shell/game_step.h"
#include "shell/session_tables.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/order.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace builder_lines_test {

class BuilderLines : public SampleWorldTest
{
protected:
    std::string SampleSteps() const override
    {
        return "parameters,levels,skirmish mission,game types,unit scripts,computer-player scripts,meshes,race models";
    }
    std::vector<std::string> SampleFiles(const std::string& data) const override
    {
        std::vector<std::string> names = {"Terrains/Zezoz1.dat", "Levels/Outpost.lnd", "Levels/Outpost.mis",
                                          "Scripts/GameTypes/Single/Outposts.eco"};
        AddScriptAndMeshFiles(data, names);
        return names;
    }

    // Outpost with the person's side alone, of the race, and its construction vehicle.
    void Start(int32_t race)
    {
        ASSERT_NO_FATAL_FAILURE(StartSkirmish(1, {{0, false, race}}));
        part = GetSessionTables().players[0]->GetWorldPlayer(0);
        ASSERT_NE(part, nullptr);
        for (CGameObject* unit : Live(part->GetUnitList()))
            if (!builder)
                builder = dynamic_cast<CBuilderVehicle*>(unit);
        ASSERT_NE(builder, nullptr) << "the side starts with a construction vehicle";
    }

    // A line order as the interface queues it for the selected builder once the player has given both points.
    void Order(uint16_t code, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        COrder* order = COrder::COrderWithCode(code);
        const int32_t args[6] = {x1, y1, 0, x2, y2, 0};
        for (int i = 0; i < 6; ++i)
            order->args[i] = uint8_t(args[i]);
        CObjectArray selection;
        selection.Add(builder);
        part->QueueOrder(order, selection);
        order->Release();
    }

    // The passive piece standing on the surface cell, or none.
    static CMapObject* PieceAt(int32_t x, int32_t y)
    {
        CMapObject* found = nullptr;
        GetFirstObjectInCell(x, y, 0, found);
        CMapObject* piece = found && (found->GetClassId() & 0x201u) == 0x201u ? found : nullptr;
        ReleaseRef(found);
        return piece;
    }

    // The bridge piece on the cell (a vehicle may stand on it), or none.
    static CMapObject* BridgeAt(int32_t x, int32_t y)
    {
        CMapObject* found = nullptr;
        GetBridgeAtCell(x, y, 0, found);
        ReleaseRef(found);
        return found;
    }

    CWorldPlayer* part = nullptr;
    CBuilderVehicle* builder = nullptr;
};

// Five cells of a row west of the outpost: a wall order (31) gives an end piece at each end and three straight
// pieces between them, each of the side's wall kind, and the order ends when the last one stands.
TEST_F(BuilderLines, AWallOfFivePiecesStandsAlongTheRow)
{
    ASSERT_NO_FATAL_FAILURE(Start(1));
    const int32_t wallKind = builder->GetTypeRecord()->Word(200 / 4);
    ASSERT_NE(wallKind, -1) << "the builder names a wall kind";
    Order(31, 22, 24, 26, 24);
    ASSERT_TRUE(StepUntil(20, [&] { return builder->GetCurrentOrder() != nullptr; })) << "the order reached it";
    EXPECT_EQ(builder->GetBuildMode(), 2) << "wall mode";
    const bool built = StepUntil(20 * 120, [&] {
        for (int32_t x = 22; x <= 26; ++x)
            if (!PieceAt(x, 24))
                return false;
        return builder->GetCurrentOrder() == nullptr;
    });
    std::string missing;
    for (int32_t x = 22; x <= 26; ++x)
        if (!PieceAt(x, 24))
            missing += " " + std::to_string(x) + ",24";
    ASSERT_TRUE(built) << "missing pieces:" << missing << "; the builder is at " << builder->GetCellX() << ","
                       << builder->GetCellY() << " in state " << builder->GetState();
    for (int32_t x = 22; x <= 26; ++x) {
        CMapObject* piece = PieceAt(x, 24);
        EXPECT_EQ(uint32_t(piece->GetTypeId()) & 0xFFFF0000u, uint32_t(wallKind) & 0xFFFF0000u) << x;
        const int32_t shape = piece->GetTypeId() & 0xFFFF;
        EXPECT_EQ(shape, x == 22 || x == 26 ? 1 : 2) << "an end at either end, straight between: " << x;
    }
    EXPECT_FALSE(builder->HasWorkLeft());
}

// A narrow bridge (34) over the pond north-east of the outpost along row 25, from the last land cell before its
// shore and water to the first beyond them: a piece stands on each, the two end pieces on the land, and the
// ground's movement class can cross from shore to shore.
TEST_F(BuilderLines, ANarrowBridgeSpansThePond)
{
    ASSERT_NO_FATAL_FAILURE(Start(1));
    ASSERT_NE(builder->GetTypeRecord()->Word(208 / 4), -1) << "the builder names a bridge kind";
    const int32_t row = 25;
    // What a bridge spans: water and its shore (kind 6).
    auto spanned = [](int32_t x, int32_t y) {
        const int kind = CellKind(CellGrid.Get(x, y));
        return kind == 6 || (kind >= kKindWaterFirst && kind <= kKindWaterLast);
    };
    int32_t west = -1, east = -1;
    for (int32_t x = 30; x < 50 && east < 0; ++x) {
        if (west < 0 && !spanned(x, row) && spanned(x + 1, row))
            west = x;
        else if (west >= 0 && spanned(x - 1, row) && !spanned(x, row))
            east = x;
    }
    ASSERT_GE(west, 0) << "the pond crosses row " << row;
    ASSERT_GT(east, west + 1);
    // Every cell of the row from shore to shore in a region of the ground's movement class.
    const auto crossable = [&] {
        for (int32_t x = west; x <= east; ++x) {
            const CPathRegion* region = GetCellRegion(x, row, 0, 0);
            if (!region || region->GetMovementClass() != 0)
                return false;
        }
        return true;
    };
    ASSERT_FALSE(crossable()) << "the pond is open water";
    Order(34, west, row, east, row);
    ASSERT_TRUE(StepUntil(20, [&] { return builder->GetCurrentOrder() != nullptr; })) << "the bridge was refused";
    EXPECT_EQ(builder->GetBuildMode(), 6) << "narrow bridge mode";
    const bool built = StepUntil(20 * 240, [&] { return builder->GetCurrentOrder() == nullptr; });
    std::string missing;
    for (int32_t x = west; x <= east; ++x)
        if (!BridgeAt(x, row))
            missing += " " + std::to_string(x) + "," + std::to_string(row);
    ASSERT_TRUE(built) << "the builder is still at work at " << builder->GetCellX() << "," << builder->GetCellY()
                       << "; no piece yet on" << missing;
    EXPECT_TRUE(missing.empty()) << "no bridge on" << missing;
    EXPECT_FALSE(builder->HasWorkLeft());
    EXPECT_TRUE(crossable()) << "a vehicle on the ground can drive from shore to shore";
}

// The ground orders on the surface, each on a short line: a ditch (29) digs the row down, a levelling (30) on the
// pond's bank brings the heights of its patch closer together, a conversion (32) works cell after cell. Each order
// reaches the builder, which works it and lets it go.
struct GroundWork
{
    const char* name;
    uint16_t code;
    int32_t mode;
    int32_t x1, y1, x2, y2;
};

class BuilderGroundWork : public BuilderLines, public testing::WithParamInterface<GroundWork>
{
};

// The largest height difference among the grid points of the cells from (x1, y1) to (x2, y2).
int32_t HeightSpread(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int32_t low = 1 << 16, high = -1;
    for (int32_t y = y1; y <= y2 + 1; ++y)
        for (int32_t x = x1; x <= x2 + 1; ++x) {
            low = std::min<int32_t>(low, HeightGrid.Get(x, y));
            high = std::max<int32_t>(high, HeightGrid.Get(x, y));
        }
    return high - low;
}

TEST_P(BuilderGroundWork, TheOrderIsWorkedAndLetGo)
{
    const GroundWork work = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(1));
    const int32_t height = HeightGrid.Get(work.x1, work.y1);
    const int32_t spread = HeightSpread(work.x1, work.y1, work.x2, work.y2);
    Order(work.code, work.x1, work.y1, work.x2, work.y2);
    ASSERT_TRUE(StepUntil(20, [&] { return builder->GetCurrentOrder() != nullptr; })) << "the order was refused";
    EXPECT_EQ(builder->GetBuildMode(), work.mode);
    int32_t worked = 0; // ticks in the work state
    ASSERT_TRUE(StepUntil(20 * 120, [&] {
        worked += builder->GetState() == 68 ? 1 : 0;
        return builder->GetCurrentOrder() == nullptr;
    })) << "the builder is still at work at " << builder->GetCellX() << "," << builder->GetCellY();
    EXPECT_FALSE(builder->HasWorkLeft());
    EXPECT_GT(worked, 0) << "the builder worked";
    switch (work.code) {
    case 29:
        EXPECT_LT(HeightGrid.Get(work.x1, work.y1), height) << "the ditch goes down";
        break;
    case 30:
        EXPECT_LT(HeightSpread(work.x1, work.y1, work.x2, work.y2), spread) << "the patch is flatter";
        break;
    default:
        // Each cell takes the vehicle's conversion ticks (record field 216).
        EXPECT_GE(worked, (work.x2 - work.x1 + 1) * builder->GetTypeRecord()->Word(216 / 4));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Outpost, BuilderGroundWork,
                         testing::Values(GroundWork{"Ditch", 29, 3, 20, 22, 23, 22},
                                         GroundWork{"Levelling", 30, 4, 35, 23, 35, 23},
                                         GroundWork{"Conversion", 32, 9, 20, 22, 23, 22}),
                         [](const testing::TestParamInfo<GroundWork>& info) { return std::string(info.param.name); });

} // namespace builder_lines_test

#endif
