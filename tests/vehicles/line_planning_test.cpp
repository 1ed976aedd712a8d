/*
 * Checks the rules for where walls, trenches, bridges and tunnels may go: tests of single cells,
 * tests of bridge and tunnel starts and ends, and planners that turn a start and an end into a
 * list of cells. The tests write cell kinds and heights straight into the grids. A plan carries
 * its result in the z of each cell: 0 is not built, 1 is a span or a cell to dig, and 2 is a
 * bridge end. Bridge pieces are real map objects, because their height decides whether a bridge
 * can join them.
 */
#include "fixtures/building_fixture.h"
#include "fixtures/map_fixture.h"
#include "fixtures/object_fixture.h"
#include "fixtures/par_fixture.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "scene/mesh.h"
#include "vehicles/line_plans.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace line_planning_test {

// The order is left, top, right, bottom, as in the rectangle the last test builds from the world's
// fields.
const int32_t kRect[4] = {0, 0, 64, 64};

// A river across row 10 from column 12 to 15, its bed at 1800 under flat land at 2048.
void River(int from = 12, int to = 15, uint16_t bed = 1800)
{
    // The river fills rows 0 to 39 and not just row 10, so slanted lines that end between rows 6
    // and 14 still have to cross it.
    for (int y = 0; y < 40; ++y)
        for (int x = from; x <= to; ++x) {
            CellGrid.At(x, y) = 9;
            HeightGrid.At(x, y) = bed;
        }
}

// Changes heights only and leaves the cell kinds alone. River writes the bed height into its own
// columns, so for those columns this has to be called after it.
void SetCorners(int from, int to, uint16_t height)
{
    for (int y = 0; y < 40; ++y)
        for (int x = from; x <= to; ++x)
            HeightGrid.At(x, y) = height;
}

// The members are public because the lambdas in the case tables reach them through a
// LinePlanning&, which protected access from the derived test classes would not allow.
class LinePlanning : public ::testing::Test
{
public:
    void SetUp() override
    {
        InstallTestWorld("class 0 6\nrecord \"Deck\"\n" +
                         ParTypeWords(0x201, 24, "Meshes\\Deck", {{14, "10"}, {21, "256"}}));
    }
    void TearDown() override
    {
        for (CMapObject* piece : pieces)
            piece->Release();
    }

    // A bridge piece with its deck at the height, on a bridge cell.
    void Piece(int x, int y, int deck)
    {
        auto* piece = dynamic_cast<CMapObject*>(CreateObjectByType(ParDatabase().FindId("Deck")));
        // A failed ASSERT leaves only this helper; the calling test runs on without the piece.
        ASSERT_NE(piece, nullptr);
        piece->MoveToCell(x, y, 0, 0, 1);
        // Written after the move, so that the height asked for by the test is the one that stays.
        piece->position.z = uint16_t(deck);
        // This replaces the whole cell value, not just its kind, so anything stored there before
        // is lost.
        CellGrid.At(x, y) = kKindBridge;
        pieces.push_back(piece);
    }

    ScopedMapSpace map;
    std::vector<CMapObject*> pieces;
};

// Gives one digit per cell in the order of the plan. An empty string means a plan without cells,
// which is different from "000000", six cells of which none can be built.
std::string States(const CPoint3Array& cells)
{
    std::string out;
    for (const CPoint3& cell : cells)
        out += char('0' + cell.z);
    return out;
}

TEST_F(LinePlanning, TheBuildCellTestByKindLayerAndOccupancy)
{
    CellGrid.At(5, 5) = kKindLavaShore;
    CellGrid.At(6, 5) = kKindBridge;
    CellGrid.At(7, 5) = WithCellOccupancy(0, 0, 2);
    CellGrid.At(8, 5) = 11;
    CellGrid.At(9, 5) = kCellTunnelLevel;
    // A cell is 256 units wide, so this point is the middle of cell (7, 5), the one marked as
    // occupied above.
    const CPoint3 own{7 * 256 + 128, 5 * 256 + 128, 0};
    struct Case
    {
        const char* name;
        int kind, x, y, layer, allowOwn, skip, expected;
    };
    // Kind 11 is the steep ground. A wall refuses it, flat terrain takes it, and a trench takes it
    // when skip is set. On layer 1 the dug level counts instead: cell (9, 5) has one, cell (4, 5)
    // does not.
    const Case cases[] = {
        {"free land", kBuildWall, 4, 5, 0, 0, 0, 1},
        {"lava shore", kBuildWall, 5, 5, 0, 0, 0, 0},
        {"bridge cell", kBuildTrench, 6, 5, 0, 0, 0, 0},
        {"occupied", kBuildWall, 7, 5, 0, 0, 0, 0},
        {"the own cell when allowed", kBuildWall, 7, 5, 0, 1, 0, 1},
        {"steep ground for a wall", kBuildWall, 8, 5, 0, 0, 0, 0},
        {"steep ground levelled", kBuildFlatTerrain, 8, 5, 0, 0, 0, 1},
        {"steep ground for a trench that skips the kind", kBuildTrench, 8, 5, 0, 0, 1, 1},
        {"undug tunnel layer", kBuildWideTunnel, 4, 5, 1, 0, 0, 0},
        {"dug tunnel layer", kBuildWideTunnel, 9, 5, 1, 0, 0, 1},
        {"outside the map", kBuildWall, -1, 5, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestBuildCell(c.kind, c.x, c.y, c.layer, own, kRect, c.allowOwn, c.skip), c.expected) << c.name;
}

TEST_F(LinePlanning, BridgeAndTunnelStartTests)
{
    River();
    CellGrid.At(30, 30) = 9; // a pond of one cell
    CellGrid.At(40, 20) = kCellTunnelLevel;
    CellGrid.At(42, 20) = kCellTunnelLevel;
    // The rock lies between dug cells at 42 and 44, so a missing dug neighbour cannot be what
    // refuses a tunnel start there.
    TunnelGrid.At(43, 20) = kTunnelRockByte;
    CellGrid.At(44, 20) = kCellTunnelLevel;
    struct Case
    {
        const char* name;
        std::function<int32_t()> test;
        int32_t expected;
    };
    // The river fills columns 12 to 15, so 11 and 16 are its banks. A wide start also needs a
    // second bank cell beside the first, and a pond of one cell offers none.
    const Case cases[] = {
        {"narrow on the bank", [] { return TestNarrowBridgeStart(11, 10, 0); }, 1},
        {"narrow on the far bank", [] { return TestNarrowBridgeStart(16, 10, 0); }, 1},
        {"narrow in the water", [] { return TestNarrowBridgeStart(12, 10, 0); }, 0},
        {"narrow inland", [] { return TestNarrowBridgeStart(5, 5, 0); }, 0},
        {"narrow on layer 1", [] { return TestNarrowBridgeStart(11, 10, 1); }, 0},
        {"wide on the bank", [] { return TestWideBridgeStart(11, 10, 0); }, 1},
        {"narrow beside a pond", [] { return TestNarrowBridgeStart(29, 30, 0); }, 1},
        {"wide beside a pond: no partner", [] { return TestWideBridgeStart(29, 30, 0); }, 0},
        {"tunnel beside a dug cell", [] { return TestTunnelStart(41, 20, 1); }, 1},
        {"tunnel on a dug cell", [] { return TestTunnelStart(40, 20, 1); }, 0},
        {"tunnel into rock", [] { return TestTunnelStart(43, 20, 1); }, 0},
        {"tunnel with nothing dug beside", [] { return TestTunnelStart(50, 20, 1); }, 0},
        {"tunnel on the surface", [] { return TestTunnelStart(41, 20, 0); }, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.test(), c.expected) << c.name;
}

TEST_F(LinePlanning, BridgeEndsByKindHeightAndOccupancy)
{
    // Row 20, running toward x + 1 (code 2) from the cell at x = 21.
    struct Case
    {
        const char* name;
        std::function<void(LinePlanning&)> setUp;
        int32_t expected;
    };
    // Overwrites all three cells, so a case that also places a piece calls this first; otherwise
    // the bridge kind of the piece would be lost.
    auto row = [](uint32_t behind, uint32_t cell, uint32_t next) {
        CellGrid.At(20, 20) = behind;
        CellGrid.At(21, 20) = cell;
        CellGrid.At(22, 20) = next;
    };
    // An end needs solid, level ground behind it and something to cross in front. A piece counts
    // as an end by its own height: over flat ground at 2048, one at 2100 passes and one at 2000
    // does not.
    const Case cases[] = {
        {"land to water", [&](LinePlanning&) { row(0, 0, 9); }, 1},
        {"land to lava shore", [&](LinePlanning&) { row(0, 7, 6); }, 1},
        {"land to land", [&](LinePlanning&) { row(0, 0, 0); }, 0},
        {"water behind", [&](LinePlanning&) { row(9, 0, 9); }, 0},
        {"steep ground behind", [&](LinePlanning&) { row(11, 0, 9); }, 0},
        {"an occupied end", [&](LinePlanning&) { row(0, WithCellOccupancy(0, 0, 2), 9); }, 0},
        {"occupied water", [&](LinePlanning&) { row(0, 0, WithCellOccupancy(9, 0, 2)); }, 0},
        {"steep ground below the end",
         [&](LinePlanning&) {
             row(0, 12, 11);
             // Flat land lies at 2048, so 2047 is a single unit lower, and that is enough for
             // steep ground to count as something to cross.
             HeightGrid.At(22, 20) = 2047;
         },
         1},
        {"steep ground level with the end", [&](LinePlanning&) { row(0, 0, 11); }, 0},
        {"a piece over water",
         [&](LinePlanning& t) {
             row(0, 0, 9);
             t.Piece(21, 20, 2100);
         },
         1},
        {"a piece beside a piece of its deck",
         [&](LinePlanning& t) {
             t.Piece(21, 20, 2100);
             t.Piece(22, 20, 2100);
         },
         1},
        {"a piece beside a piece of another deck",
         [&](LinePlanning& t) {
             t.Piece(21, 20, 2100);
             t.Piece(22, 20, 2000);
         },
         0},
        {"a piece over lower ground", [&](LinePlanning& t) { t.Piece(21, 20, 2100); }, 1},
        {"a piece over higher ground", [&](LinePlanning& t) { t.Piece(21, 20, 2000); }, 0},
        {"a bridge cell without its piece", [&](LinePlanning&) { row(0, kKindBridge, 9); }, 0},
    };
    for (const Case& c : cases) {
        ResetMapSpace();
        for (CMapObject* piece : pieces)
            piece->Release();
        // The pieces were released just above; if they stayed in the list, the next case or
        // TearDown would release them again.
        pieces.clear();
        c.setUp(*this);
        EXPECT_EQ(TestBridgeEnd(21, 20, kBridgeTowardXPlus), c.expected) << c.name;
    }
    EXPECT_EQ(TestBridgeEnd(21, 20, 4), 0) << "no such direction";
}

TEST_F(LinePlanning, NarrowBridgePlans)
{
    struct Case
    {
        const char* name;
        std::function<void(LinePlanning&)> setUp;
        CPoint3 start, end;
        uint8_t result;
        std::string states;
        int32_t deck;
    };
    // The digits run from start to end. For columns 11 to 17, "2111120" is an end at 11, spans
    // over the water at 12 to 15, an end at 16 and nothing at 17, which lies past the far bank.
    const Case cases[] = {
        {"far bank", [](LinePlanning&) { River(); }, {11, 10, 0}, {17, 10, 0}, 1, "2111120", 2048},
        {"far bank, going west", [](LinePlanning&) { River(); }, {16, 10, 0}, {10, 10, 0}, 1, "2111120", 2048},
        {"same cell", [](LinePlanning&) { CellGrid.At(11, 9) = 9; }, {11, 10, 0}, {11, 10, 0}, 1, "2", 2048},
        {"same cell facing no water", [](LinePlanning&) { River(); }, {11, 10, 0}, {11, 10, 0}, 0, "0", 0},
        {"a start in the water", [](LinePlanning&) { River(); }, {12, 10, 0}, {17, 10, 0}, 0, "000000", 0},
        {"banks 320 apart in height",
         [](LinePlanning&) {
             River();
             // At a difference of 320 the far bank is no longer taken as an end. The spans stay in
             // the plan, the result is still 1 and the deck keeps the height of the start.
             SetCorners(16, 20, 2048 + 320);
         },
         {11, 10, 0},
         {17, 10, 0},
         1,
         "2111100",
         2048},
        {"banks 319 apart in height",
         [](LinePlanning&) {
             River();
             // One unit less and the banks are joined, with the deck halfway between them: (2367 +
             // 2048) / 2 gives 2207 in whole numbers.
             SetCorners(16, 20, 2048 + 319);
         },
         {11, 10, 0},
         {17, 10, 0},
         1,
         "2111120",
         (2048 + 319 + 2048) / 2},
        {"rising ground and no far bank",
         [](LinePlanning&) {
             River(12, 17);
             // From column 14 the ground rises to 2100, above the deck at 2048, so the span stops
             // after column 13.
             SetCorners(14, 17, 2100);
         },
         {11, 10, 0},
         {17, 10, 0},
         1,
         "2110000",
         2048},
        {"512 below the deck stops the span",
         [](LinePlanning&) {
             River();
             // The usual bed at 1800 is only 248 below the deck. At 1536 column 13 is exactly 512
             // below, so the plan breaks off there; at 1537, in the next case, it goes on.
             SetCorners(13, 13, 2048 - 512);
         },
         {11, 10, 0},
         {17, 10, 0},
         1,
         "2100000",
         2048},
        {"511 below the deck is spanned",
         [](LinePlanning&) {
             River();
             SetCorners(13, 13, 2048 - 511);
         },
         {11, 10, 0},
         {17, 10, 0},
         1,
         "2111120",
         2048},
        {"from an existing piece",
         [](LinePlanning& t) {
             River();
             // The deck comes from the piece at the start, 2100, and is not averaged with the far
             // bank at 2048. The piece at column 13 has the same height, so the line runs on
             // through it.
             t.Piece(11, 10, 2100);
             t.Piece(13, 10, 2100);
         },
         {11, 10, 0},
         {17, 10, 0},
         1,
         "2111120",
         2100},
        {"a piece of another deck stops it",
         [](LinePlanning& t) {
             River();
             t.Piece(11, 10, 2100);
             // This piece is 100 units lower than the deck, so the line ends before it and only
             // column 12 is spanned.
             t.Piece(13, 10, 2000);
         },
         {11, 10, 0},
         {17, 10, 0},
         1,
         "2100000",
         2100},
        {"the surface only", [](LinePlanning&) { River(); }, {11, 10, 1}, {17, 10, 0}, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMapSpace();
        for (CMapObject* piece : pieces)
            piece->Release();
        pieces.clear();
        c.setUp(*this);
        CPoint3Array cells;
        int32_t deck = 0;
        EXPECT_EQ(PlanNarrowLine(c.start, c.end, cells, deck), c.result);
        EXPECT_EQ(States(cells), c.states);
        // The deck height is compared only for plans that succeed.
        if (c.result) {
            EXPECT_EQ(deck, c.deck);
        }
    }
}

TEST_F(LinePlanning, AWideBridgeEndsOnAPairOfCellsAtEachBank)
{
    River();
    CPoint3Array cells;
    int32_t deck = 0;
    ASSERT_EQ(PlanWideLine({11, 10, 0}, {17, 10, 0}, cells, deck), 1);
    EXPECT_EQ(deck, 2048);
    std::string byColumn;
    for (const CPoint3& cell : cells) {
        // A cell is either on the line itself or one row beside it, so the two tracks of the
        // bridge stay next to each other.
        EXPECT_EQ(std::abs(cell.y - 10), cell.y == 10 ? 0 : 1) << cell.x << "," << cell.y;
        if (cell.z != 0)
            byColumn += std::to_string(cell.x) + ":" + char('0' + cell.z) + " ";
    }
    // Each column from 11 to 16 appears twice, once for each track: a pair of ends, four pairs of
    // spans and a pair of ends.
    EXPECT_EQ(byColumn, "11:2 11:2 12:1 12:1 13:1 13:1 14:1 14:1 15:1 15:1 16:2 16:2 ");
    EXPECT_EQ(PlanWideLine({11, 10, 0}, {17, 10, 1}, cells, deck), 0) << "both ends on the surface";
}

TEST_F(LinePlanning, SlantedWideBridgesEndOnAdjacentPairsOnBothBanks)
{
    River();
    for (int endY : {6, 8, 10, 12, 14}) {
        for (bool west : {false, true}) {
            SCOPED_TRACE(std::to_string(endY) + (west ? " westward" : " eastward"));
            // Both directions start on a bank and aim one column past the opposite one. The end
            // row differs from the start row by up to 4 over 6 columns.
            const CPoint3 start{uint16_t(west ? 16 : 11), 10, 0}, end{uint16_t(west ? 10 : 17), uint16_t(endY), 0};
            CPoint3Array cells;
            int32_t deck = 0;
            ASSERT_EQ(PlanWideLine(start, end, cells, deck), 1);
            ASSERT_GE(cells.GetSize(), 4);
            std::vector<int> ends;
            for (int i = 0; i < cells.GetSize(); ++i) {
                const CPoint3& cell = cells[i];
                const int kind = CellKind(CellGrid.Get(cell.x, cell.y));
                if (cell.z == 1) {
                    EXPECT_EQ(kind, 9) << "a span over land at " << cell.x << "," << cell.y;
                }
                if (cell.z == 2) {
                    EXPECT_EQ(kind, 0) << "an end in the water at " << cell.x << "," << cell.y;
                    ends.push_back(i);
                }
            }
            // Has to stop the test on failure, because the checks below index all four entries.
            ASSERT_EQ(ends.size(), 4u);
            EXPECT_EQ(ends[0], 0);
            EXPECT_EQ(ends[1], 1);
            EXPECT_EQ(ends[3], ends[2] + 1) << "the far pair follows the span";
            // Entries 0 and 1 are the pair at the start, 2 and 3 the pair at the far bank. With
            // equal x and a total distance of 1, the cells of a pair differ by one row.
            for (int pair : {0, 2}) {
                const CPoint3 &a = cells[ends[size_t(pair)]], &b = cells[ends[size_t(pair) + 1]];
                EXPECT_EQ(std::abs(a.x - b.x) + std::abs(a.y - b.y), 1) << "a pair side by side";
                EXPECT_EQ(a.x, b.x) << "across a line along x";
            }
            EXPECT_EQ(deck, 2048);
        }
    }
}

TEST_F(LinePlanning, TunnelPlansSkipDugCellsAndStopAtRock)
{
    CellGrid.At(12, 20) = kCellTunnelLevel;
    TunnelGrid.At(14, 20) = kTunnelRockByte;
    CPoint3Array cells;
    EXPECT_EQ(PlanNarrowTunnel({10, 20, 1}, {16, 20, 1}, cells), 1);
    // Column 12 is already dug, so it gets 0, but the tunnel goes on to 13. The rock at 14 ends
    // it, and 15 and 16 stay 0 although nothing blocks them.
    EXPECT_EQ(States(cells), "1101000");
    EXPECT_EQ(PlanNarrowTunnel({10, 20, 0}, {16, 20, 1}, cells), 0);
    EXPECT_EQ(PlanWideTunnel({10, 20, 1}, {11, 20, 1}, cells), 1);
    // Two columns times two tracks make 4 cells. The array held 7 cells after the first plan, so a
    // new plan replaces the old cells and does not add to them.
    EXPECT_EQ(cells.GetSize(), 4);
    EXPECT_EQ(States(cells), "1111");
}

class ExitCellTest : public BuildingTest
{
};

TEST_F(ExitCellTest, AWallKeepsOffTheExitOfANearbyFactory)
{
    CBuilding* factory = Place("Factory", firstPart, 20, 20);
    CMesh* mesh = GiveMesh(*factory, 1, 1, 10);
    // All 64 points are marked as absent and only point 48 gets a place, one cell of 256 units
    // along x. The exit of the factory at (20, 20) therefore falls in cell (21, 20).
    mesh->points.resize(64, CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
    mesh->points[48] = CPoint3{256, 0, 0};
    CPoint3 exit;
    uint8_t direction = 0;
    factory->GetExitCell(exit, direction);
    ASSERT_EQ(exit.x >> 8, 21);
    ASSERT_EQ(exit.y >> 8, 20);
    const int32_t rect[4] = {world->left, world->top, world->right, world->bottom};
    // A zero point lies in cell (0, 0), so allowing the own cell cannot excuse the exit cell in
    // the checks below.
    const CPoint3 own{};
    EXPECT_EQ(TestBuildCell(kBuildWall, 21, 20, 0, own, rect, 1, 1), 0);
    EXPECT_EQ(TestBuildCell(kBuildTrench, 21, 20, 0, own, rect, 1, 0), 1) << "only walls keep off";
    // One cell beyond the exit a wall is allowed again.
    EXPECT_EQ(TestBuildCell(kBuildWall, 22, 20, 0, own, rect, 1, 0), 1);
    EXPECT_EQ(TestBuildCell(kBuildWall, 21, 20, 1, own, rect, 1, 0), 0) << "no tunnel level there";
}

} // namespace
