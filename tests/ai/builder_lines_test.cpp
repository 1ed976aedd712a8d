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
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/order.h"
#include "vehicles/path_budget.h"
#include "world/path_regions.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace builder_lines_test {

class BuilderLines : public OutpostWorldTest
{
protected:
    void SetUp() override
    {
        OutpostWorldTest::SetUp();
        // The program sets the route searches' budgets up as it starts; without them a vehicle whose next cell is
        // a building (a tunnel entrance) waits for a fresh search for ever.
        for (PathBudgetKind kind : {kGroundPathBudget, kAirPathBudget})
            savedBudgets[kind] = GetPathBudget(kind);
        ResetPathBudgets();
    }
    void TearDown() override
    {
        // The other suites of this program run with the budgets as they found them.
        for (PathBudgetKind kind : {kGroundPathBudget, kAirPathBudget})
            const_cast<PathBudget&>(GetPathBudget(kind)) = savedBudgets[kind];
        OutpostWorldTest::TearDown();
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
    void Order(uint16_t code, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer = 0)
    {
        COrder* order = COrder::COrderWithCode(code);
        const int32_t args[6] = {x1, y1, layer, x2, y2, layer};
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
    PathBudget savedBudgets[2];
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

// Wall pieces are bought: each rises under a site of its kind, which takes the piece's cost from the side while
// it counts the piece's building time down, and stands once both are done. A side without money waits before it
// starts a piece, and goes on when money comes.
TEST_F(BuilderLines, WallPiecesRiseUnderSitesThatTakeTheirCost)
{
    ASSERT_NO_FATAL_FAILURE(Start(1));
    const int32_t wallKind = builder->GetTypeRecord()->Word(200 / 4);
    const CRecordField* end = ParDatabase().GetRecord(int32_t(uint32_t(wallKind) & 0xFFFF0000u) + 1);
    ASSERT_NE(end, nullptr);
    const int32_t cost = end->Word(4), buildTime = end->Word(5);
    ASSERT_GT(cost, 0);
    ASSERT_GT(buildTime, 0);
    ASSERT_NE(end->Word(92 / 4), -1) << "the piece names the site it rises under";

    Step(20); // the game type's start money
    part->money = 0;
    const int32_t spent = part->counters.Word(7); // construction
    Order(31, 22, 24, 24, 24);
    ASSERT_TRUE(StepUntil(20, [&] { return builder->GetCurrentOrder() != nullptr; })) << "the order reached it";
    Step(20 * 20);
    for (int32_t x = 22; x <= 24; ++x)
        EXPECT_EQ(PieceAt(x, 24), nullptr) << "nothing rises without money: " << x;
    EXPECT_NE(builder->GetCurrentOrder(), nullptr) << "the builder waits for money";

    part->AddIncome(1000, 2);
    std::vector<int32_t> siteTicks(3, 0); // ticks each cell held a site
    const bool built = StepUntil(20 * 120, [&] {
        for (int32_t x = 22; x <= 24; ++x)
            if (CMapObject* piece = PieceAt(x, 24); piece && piece->GetClassId() == 0x10201u)
                ++siteTicks[size_t(x - 22)];
        for (int32_t x = 22; x <= 24; ++x) {
            CMapObject* piece = PieceAt(x, 24);
            if (!piece || piece->GetClassId() != 0x201u)
                return false;
        }
        return builder->GetCurrentOrder() == nullptr;
    });
    ASSERT_TRUE(built) << "the builder is at " << builder->GetCellX() << "," << builder->GetCellY() << " in state "
                       << builder->GetState();
    for (int32_t x = 22; x <= 24; ++x)
        EXPECT_GE(siteTicks[size_t(x - 22)], buildTime) << "the piece took its building time under its site: " << x;
    EXPECT_EQ(part->counters.Word(7) - spent, 3 * cost) << "each piece was paid for";
    EXPECT_EQ(part->GetMoney(), 1000 - 3 * cost);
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

// A converted cell stays converted: the refresh of its area that any later change of the ground nearby brings
// derives the kinds anew, and a saved game loaded back derives them all; the cell beside the line keeps the kind
// its ground gives.
TEST_F(BuilderLines, ConvertedCellsKeepTheirKindThroughRefreshesAndALoad)
{
    ASSERT_NO_FATAL_FAILURE(Start(1));
    const int32_t y = 22;
    const int32_t beside = CellKind(CellGrid.Get(25, y));
    ASSERT_NE(beside, kKindConverted);
    Order(32, 20, y, 21, y);
    ASSERT_TRUE(StepUntil(20, [&] { return builder->GetCurrentOrder() != nullptr; })) << "the order was refused";
    ASSERT_TRUE(StepUntil(20 * 120, [&] { return builder->GetCurrentOrder() == nullptr; }));
    const auto converted = [&](const char* when) {
        for (int32_t x = 20; x <= 21; ++x)
            EXPECT_EQ(CellKind(CellGrid.Get(x, y)), kKindConverted) << x << " " << when;
        EXPECT_EQ(CellKind(CellGrid.Get(25, y)), beside) << when;
    };
    converted("when the order is done");
    CWorld* world = GetSessionTables().currentWorld;
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->UpdateArea(16, 18, 28, 26, 0), 1);
    converted("after a refresh of the area");
    Step(20);

    ASSERT_EQ(SaveGame(MakeSaveFileName(43).c_str(), "Outpost", 0), 1);
    EmptySession();
    ASSERT_EQ(LoadGame(MakeSaveFileName(43).c_str(), 0), 1);
    converted("after the load");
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
        // Each cell takes the vehicle's conversion ticks (record field 216), and the row is converted ground.
        EXPECT_GE(worked, (work.x2 - work.x1 + 1) * builder->GetTypeRecord()->Word(216 / 4));
        for (int32_t x = work.x1; x <= work.x2; ++x)
            EXPECT_EQ(CellKind(CellGrid.Get(x, work.y1)), kKindConverted) << x;
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Outpost, BuilderGroundWork,
                         testing::Values(GroundWork{"Ditch", 29, 3, 20, 22, 23, 22},
                                         GroundWork{"Levelling", 30, 4, 35, 23, 35, 23},
                                         GroundWork{"Conversion", 32, 9, 20, 22, 23, 22}),
                         [](const testing::TestParamInfo<GroundWork>& info) { return std::string(info.param.name); });

// The construction vehicle's map "!Crossing": the person's construction vehicle east of a tunnel entrance whose
// lower half opens onto the level's short tunnel (cells 38 to 41 of row 40), rock further east at column 50.
class BuilderTunnels : public BuilderLines
{
protected:
    std::vector<std::string> SampleFiles(const std::string& data) const override
    {
        std::vector<std::string> names = BuilderLines::SampleFiles(data);
        names.push_back("Levels/Crossing.lnd");
        names.push_back("Levels/!Crossing.mis");
        return names;
    }
    void StartCrossing()
    {
        ASSERT_NO_FATAL_FAILURE(StartSkirmish(31, {{0, false, 1}}));
        part = GetSessionTables().players[0]->GetWorldPlayer(0);
        ASSERT_NE(part, nullptr);
        for (CGameObject* unit : Live(part->GetUnitList()))
            if (!builder)
                builder = dynamic_cast<CBuilderVehicle*>(unit);
        ASSERT_NE(builder, nullptr) << "the side starts with a construction vehicle";
    }
    static bool Dug(int32_t x, int32_t y) { return (CellGrid.Get(x, y) & kCellTunnelLevel) != 0; }
    static int32_t Layer(const CGameObject* object) { return object->position.z >> 13; }
};

// A narrow tunnel (36) east from the end of the level's tunnel: the vehicle goes down through the entrance, digs
// cell after cell from the one it dug before, each with its look, and the tunnel is open ground for the ground's
// movement class, along which the vehicle drives to its far end and back up to the surface.
TEST_F(BuilderTunnels, ANarrowTunnelIsDugOnFromTheEntranceBelow)
{
    ASSERT_NO_FATAL_FAILURE(StartCrossing());
    const int32_t row = 40, first = 42, last = 45;
    ASSERT_TRUE(Dug(41, row)) << "the level's tunnel ends at 41";
    for (int32_t x = first; x <= last; ++x)
        ASSERT_FALSE(Dug(x, row)) << x;
    ASSERT_EQ(Layer(builder), 0);

    Order(36, first, row, last, row, 1);
    ASSERT_TRUE(StepUntil(20, [&] { return builder->GetCurrentOrder() != nullptr; })) << "the tunnel was refused";
    EXPECT_EQ(builder->GetBuildMode(), 8) << "narrow tunnel mode";
    bool below = false; // the vehicle went down the entrance
    const bool done = StepUntil(20 * 300, [&] {
        below = below || Layer(builder) == 1;
        return builder->GetCurrentOrder() == nullptr;
    });
    std::string undug;
    for (int32_t x = first; x <= last; ++x)
        if (!Dug(x, row))
            undug += " " + std::to_string(x);
    ASSERT_TRUE(done) << "the builder is still at work at " << builder->GetCellX() << "," << builder->GetCellY()
                      << " layer " << Layer(builder) << " in state " << builder->GetState() << "; undug:" << undug;
    EXPECT_TRUE(below) << "the vehicle worked from the tunnel";
    EXPECT_TRUE(undug.empty()) << "undug:" << undug;
    EXPECT_FALSE(builder->HasWorkLeft());
    // Its looks: the vehicle's first tunnel look at either end, the ones after it between.
    const int32_t look = builder->GetTypeRecord()->Word(212 / 4);
    const int32_t looks[4] = {look, look + 1, look + 2, look};
    for (int32_t x = first; x <= last; ++x) {
        EXPECT_EQ(TunnelGrid.Get(x, row), looks[x - first]) << x;
        const CPathRegion* region = GetCellRegion(x, row, 1, 0);
        EXPECT_TRUE(region && region->GetMovementClass() == 0) << "open to the ground's movement class: " << x;
    }

    // The tunnel serves: the vehicle drives back along it to where the level's tunnel begins, out to its new far
    // end, and from there up to the surface again.
    const auto moveTo = [&](int32_t x, int32_t y, int32_t layer) {
        COrder* order = COrder::COrderWithCode(7);
        order->args[0] = uint8_t(x);
        order->args[1] = uint8_t(y);
        order->args[2] = uint8_t(layer);
        CObjectArray selection;
        selection.Add(builder);
        part->QueueOrder(order, selection);
        order->Release();
        return StepUntil(20 * 120, [&] {
            return builder->GetCellX() == x && builder->GetCellY() == y && Layer(builder) == layer &&
                   builder->GetCurrentOrder() == nullptr;
        });
    };
    EXPECT_TRUE(moveTo(38, row, 1)) << "at " << builder->GetCellX() << "," << builder->GetCellY();
    EXPECT_TRUE(moveTo(last, row, 1)) << "at " << builder->GetCellX() << "," << builder->GetCellY();
    EXPECT_TRUE(moveTo(40, 43, 0)) << "at " << builder->GetCellX() << "," << builder->GetCellY() << " layer "
                                   << Layer(builder);
}

} // namespace builder_lines_test

#endif
