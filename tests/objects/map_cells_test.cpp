/*
 * Builds small maps and checks how map objects occupy cells, close passages, stand on the ground,
 * and are found and drawn by cell. A test opens a ScopedMapSpace, installs the types from
 * CellTypes, places objects with MoveToCell or by setting their position, and reads the global
 * grids or query results. Occupancy has to be written before the cell queries and footprint
 * updates that depend on it. Query answers are counted references, which the tests release. Cells
 * are 256 units wide, y grows to the south, and a full turn is 256 steps with 0 north and 64 east.
 */
#include "fixtures/map_fixture.h"
#include "fixtures/object_fixture.h"
#include "fixtures/par_fixture.h"
#include "foundation/math_tables.h"
#include "objects/footprint.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "vehicles/vehicle_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace map_cells_test {

int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

// Types that differ in just the words under test. Word 20 gives Raft and Skimmer their way of
// following the ground, word 21 makes Deck a bridge piece while Wall is none, and word 31 makes
// Gate a special building and Depot an ordinary one. Post has none of these and serves as the
// plain case.
std::string CellTypes()
{
    std::string s = "class 0 6\n";
    s += "record \"Post\"\n" + ParTypeWords(0x1, 21, "Meshes\\Post", {{14, "10"}});
    // A unit: an active object, placed as a plain map object.
    s += "record \"Rig\"\n" + ParTypeWords(0x101, 31, "Meshes\\Rig", {{14, "10"}});
    s += "record \"Raft\"\n" + ParTypeWords(0x1, 21, "Meshes\\Raft", {{14, "10"}, {20, "1"}});
    s += "record \"Skimmer\"\n" + ParTypeWords(0x1, 21, "Meshes\\Skimmer", {{14, "10"}, {20, "2"}});
    s += "record \"Wall\"\n" + ParTypeWords(0x201, 24, "Meshes\\Wall", {{14, "10"}});
    s += "record \"Deck\"\n" + ParTypeWords(0x201, 24, "Meshes\\Deck", {{14, "10"}, {21, "256"}});
    s += "record \"Gate\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Gate", {{14, "10"}, {31, "16"}});
    s += "record \"Depot\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Depot", {{14, "10"}, {31, "5"}});
    return s;
}

// The caller owns the reference it gets. The check is an EXPECT because the fatal ASSERT forms
// cannot be used in a function that returns a value.
CMapObject* Make(const char* type)
{
    CMapObject* object = dynamic_cast<CMapObject*>(CreateObjectByType(Id(type)));
    EXPECT_NE(object, nullptr) << type;
    return object;
}

// Airborne throughout, with idle set by the test, so that the cell queries can be tried on a busy
// and on an idle flyer without a real aircraft.
class CFlyer : public CMapObject
{
public:
    int32_t IsAirborne() override { return 1; }
    int32_t IsAirborneAndIdle() override { return idle; }
    int32_t idle = 0;
};

// Counts over the 11 by 11 cells around (cx, cy) on layer 0, so cells wrongly reported as adjacent
// further out are caught as well as missing ones.
int CountAdjacent(const CMapObject& object, int cx, int cy)
{
    int count = 0;
    for (int y = cy - 5; y <= cy + 5; ++y)
        for (int x = cx - 5; x <= cx + 5; ++x)
            count += object.IsCellAdjacent(x, y, 0);
    return count;
}

TEST(Footprint, TablesGrowTheFootprintInTheEightByEightGrid)
{
    // A 4 by 4 mask starts with its highest bit at row 0, column 0, and sits one cell in from the
    // grid's edge, which leaves room to grow. Bit 8 of 0x0100 is the eighth cell, row 1, column 3,
    // and lands at (2, 4).
    EXPECT_EQ(ExpandNibbleMask(0x8000), GridBit(1, 1));
    EXPECT_EQ(ExpandNibbleMask(0x0001), GridBit(4, 4));
    EXPECT_EQ(ExpandNibbleMask(0x0100), GridBit(2, 4));
    uint64_t square = 0;
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 2; ++c)
            square |= GridBit(r, c);
    // Growing takes in all eight neighbours, so the single cell at (1, 1) becomes the 3 by 3
    // square from (0, 0) to (2, 2). The cross table takes in only the four cells that share an
    // edge.
    EXPECT_EQ(ExpandFootprint(0x8000), square);
    EXPECT_EQ(FootprintSquareTable[0], square);
    EXPECT_EQ(FootprintCrossTable[15], GridBit(4, 4) | GridBit(3, 4) | GridBit(5, 4) | GridBit(4, 3) | GridBit(4, 5));
    CellRect rect;
    // Right and bottom are exclusive. 0xCC00 is a 2 by 2 block; grown it covers grid rows and
    // columns 0 to 3, so with the origin at (10, 20) it spans 10 to 14 and 20 to 24.
    GetFootprintBounds(ExpandFootprint(0xCC00), 10, 20, rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 14);
    EXPECT_EQ(rect.bottom, 24);
    GetFootprintBounds(ExpandNibbleMask(0x0660), 0, 0, rect);
    EXPECT_EQ(rect.left, 2);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 4);
    EXPECT_EQ(rect.bottom, 4);
}

// The bounds are read off the grid's bits at once: they must be those of the set cells, row by row and column by
// column, for grids that touch each edge, a lone cell in each corner, the full grid and the empty one.
TEST(Footprint, BoundsAreThoseOfTheSetCellsWhereverTheyLie)
{
    const uint64_t grids[] = {0,
                              ~uint64_t(0),
                              GridBit(0, 0),
                              GridBit(7, 7),
                              GridBit(0, 7),
                              GridBit(7, 0),
                              GridBit(3, 5) | GridBit(6, 1),
                              ExpandFootprint(0xCC00),
                              ExpandNibbleMask(0x0660),
                              ExpandNibbleMask(0x8001),
                              0x0102040810204080ull,
                              0x00FF000000000000ull};
    for (const uint64_t grid : grids) {
        // What the empty grid must give: a rectangle without area at the origin. The negative x
        // origin also checks that the offset is added as a signed value.
        CellRect expected{-5, 9, -5, 9};
        int firstRow = 8, lastRow = -1, firstColumn = 8, lastColumn = -1;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
                if (GridHasCell(grid, row, column)) {
                    firstRow = std::min(firstRow, row), lastRow = std::max(lastRow, row);
                    firstColumn = std::min(firstColumn, column), lastColumn = std::max(lastColumn, column);
                }
        // Adds 1 to the last row and column because the far sides are exclusive. The full grid
        // gives -5 to 3 across and 9 to 17 down.
        if (lastRow >= 0)
            expected = CellRect{-5 + firstColumn, 9 + firstRow, -5 + lastColumn + 1, 9 + lastRow + 1};
        CellRect rect;
        GetFootprintBounds(grid, -5, 9, rect);
        EXPECT_EQ(rect.left, expected.left) << std::hex << grid;
        EXPECT_EQ(rect.top, expected.top) << std::hex << grid;
        EXPECT_EQ(rect.right, expected.right) << std::hex << grid;
        EXPECT_EQ(rect.bottom, expected.bottom) << std::hex << grid;
    }
}

TEST(Footprint, MasksTurnWithTheDirectionAndHangOnTheirAnchor)
{
    ScopedMapSpace map;
    InstallTestWorld(CellTypes());
    CMapObject* post = Make("Post");
    // Makes the object use its mesh's footprint masks; with singleCell set, the masks are ignored,
    // as the end of this test shows.
    post->singleCell = 0;
    post->mesh->footprint[0] = 0x0000CC00;               // anchor row 0, column 0
    post->mesh->footprint[1] = 0x4000CC00;               // anchor column 1
    post->mesh->footprint[2] = 0x1000CC00 | 0x80000000u; // anchor row 1, column 2
    // Each quarter turn has its own mask: direction 10 still uses slot 0, 64 uses slot 1, and 128
    // below uses slot 2.
    EXPECT_EQ(post->GetDirectionMask(10), 0x0000CC00u);
    EXPECT_EQ(post->GetDirectionMask(64), 0x4000CC00u);
    EXPECT_FALSE(post->IsInFootprintMask(-1, 0)) << "anchor column 0";
    EXPECT_TRUE(post->IsInFootprintMask(1, 1));
    EXPECT_FALSE(post->IsInFootprintMask(2, 0));
    post->orientation[0] = 64;
    // Offsets are counted from the anchor. With anchor column 1 the offset -1 falls on mask column
    // 0, which is set, and +1 falls on column 2, which is not.
    EXPECT_TRUE(post->IsInFootprintMask(-1, 0));
    EXPECT_FALSE(post->IsInFootprintMask(1, 0));
    post->orientation[0] = 128;
    // The anchor is row 1, column 2, so the offset (-2, -1) leads to the mask's first cell, while
    // the anchor's own cell is not set.
    EXPECT_TRUE(post->IsInFootprintMask(-2, -1));
    EXPECT_FALSE(post->IsInFootprintMask(0, 0)) << "the anchor need not lie in the mask";

    post->position = CPoint3{10 * 256 + 128, 10 * 256 + 128, 0};
    post->orientation[0] = 0;
    EXPECT_TRUE(post->IsCellInFootprint(11, 11, 0));
    EXPECT_FALSE(post->IsCellInFootprint(11, 11, 1)) << "another layer";
    // A 2 by 2 footprint has two neighbours on each of its four sides; the corners do not count.
    EXPECT_EQ(CountAdjacent(*post, 10, 10), 8);
    EXPECT_TRUE(post->IsCellAdjacent(12, 10, 0));
    EXPECT_FALSE(post->IsCellAdjacent(12, 12, 0)) << "corners are not adjacent";
    // Asks as if the object stood at (20, 20), without moving it from (10, 10).
    EXPECT_TRUE(post->IsCellAdjacentAt(20, 19, 0, 20, 20, 0));

    post->singleCell = 1;
    EXPECT_EQ(CountAdjacent(*post, 10, 10), 4);
    EXPECT_TRUE(post->IsCellAdjacent(10, 9, 0));
    EXPECT_FALSE(post->IsCellAdjacent(11, 11, 0));
    EXPECT_FALSE(post->IsCellAdjacent(10, 9, 1));
    post->Release();
}

TEST(Footprint, AdjacentCellsPreferFreeOnesFarAway)
{
    ScopedMapSpace map;
    InstallTestWorld(CellTypes());
    CMapObject* post = Make("Post");
    post->position = CPoint3{10 * 256 + 128, 10 * 256 + 128, 0};
    CellGrid.At(9, 10) = WithCellOccupancy(0, 0, 1); // west, nearest to the asker, held by a vehicle
    const CPoint3 asker{8 * 256 + 128, 10 * 256 + 128, 0};
    int32_t cell = -1;
    // The asker stands at (8, 10). North and south are equally far and east is further away. West
    // would be nearest, but a vehicle holds it, so it is kept as a last resort.
    ASSERT_TRUE(post->FindAdjacentCell(asker, kMoveGround, -1, -1, cell));
    EXPECT_EQ(cell, PackCell(10, 9)) << "north, the first of the free cells at the least distance";
    // The third argument names a cell to leave out; without the north cell the equally distant
    // south cell wins.
    ASSERT_TRUE(post->FindAdjacentCell(asker, kMoveGround, PackCell(10, 9), -1, cell));
    EXPECT_EQ(cell, PackCell(10, 11));

    // Structures rule a cell out altogether, while a vehicle only makes it the last choice. With
    // occupancy 3 in the west as well, no cell is left and the search fails.
    for (auto [x, y] : {std::pair{10, 9}, {11, 10}, {10, 11}})
        CellGrid.At(x, y) = WithCellOccupancy(0, 0, 4);
    ASSERT_TRUE(post->FindAdjacentCell(asker, kMoveGround, -1, -1, cell));
    EXPECT_EQ(cell, PackCell(9, 10)) << "only the vehicle's cell is left";
    CellGrid.At(9, 10) = WithCellOccupancy(0, 0, 3);
    EXPECT_FALSE(post->FindAdjacentCell(asker, kMoveGround, -1, -1, cell));

    // The asker's own cell counts as free; kinds must suit the passability.
    const CPoint3 inWest{9 * 256 + 10, 10 * 256 + 10, 0};
    ASSERT_TRUE(post->FindAdjacentCell(inWest, kMoveGround, -1, -1, cell));
    EXPECT_EQ(cell, PackCell(9, 10));
    EXPECT_FALSE(post->FindAdjacentCell(inWest, kMoveWater, -1, -1, cell));
    // The cell is free to the asker either way; only its kind decides. Water movement is refused
    // on kind 0 and accepted on kind 9.
    SetCellKinds(9, 10, {"9"});
    ASSERT_TRUE(post->FindAdjacentCell(inWest, kMoveWater, -1, -1, cell));
    EXPECT_EQ(cell, PackCell(9, 10));

    // On the lower layer a cell counts as kind 0 only where it has that layer.
    CellGrid.Fill(0);
    // 8192 is the height of one layer, so the object now stands on layer 1, where none of its
    // neighbours can be used until one gets the tunnel bit.
    post->position.z = 8192;
    EXPECT_FALSE(post->FindAdjacentCell(asker, kMoveGround, -1, -1, cell));
    CellGrid.At(11, 10) |= kCellTunnelLevel;
    ASSERT_TRUE(post->FindAdjacentCell(asker, kMoveGround, -1, -1, cell));
    EXPECT_EQ(cell, PackCell(11, 10));
    post->Release();
}

TEST(Footprint, FlatAdjacentCellsRankEvennessFirst)
{
    ScopedMapSpace map;
    InstallTestWorld(CellTypes());
    CMapObject* post = Make("Post");
    post->singleCell = 0;
    post->mesh->footprint[0] = 0xCC00;
    // Around a 2 by 2 footprint at (20, 20) the ground falls away to the north and west; south and east stay flat.
    for (int x = 15; x < 25; ++x)
        for (int y = 15; y < 20; ++y)
            HeightGrid.At(x, y) = uint16_t(2048 - (20 - y) * 100);
    // Runs after the northern loop and overwrites the cells both cover, so the north-west corner
    // falls away to the west.
    for (int y = 15; y < 25; ++y)
        for (int x = 15; x < 20; ++x)
            HeightGrid.At(x, y) = uint16_t(2048 - (20 - x) * 100);
    const CPoint3 nearNorthWest{19 * 256, 19 * 256, 0};
    int32_t cell = -1;
    // Evenness outranks distance: the asker stands by the north-west corner, yet a flat cell on
    // the far side wins over the sloping ones beside it.
    ASSERT_TRUE(post->FindFlatAdjacentCell(20, 20, 0, 0, nearNorthWest, kMoveGround, 2048, -1, -1, cell));
    EXPECT_TRUE(cell == PackCell(22, 20) || cell == PackCell(20, 22)) << std::hex << cell;
    EXPECT_EQ(cell, PackCell(22, 20)) << "east before south at the same distance, in row order";
    // Lava shore counts as the worst ground: the uneven north comes next, the nearest first.
    SetCellKinds(22, 20, {"6", "6"});
    SetCellKinds(20, 22, {"66"});
    ASSERT_TRUE(post->FindFlatAdjacentCell(20, 20, 0, 0, nearNorthWest, kMoveGround, 2048, -1, -1, cell));
    EXPECT_EQ(cell, PackCell(20, 19));
    // A standing height above the ground counts over the footprint's corner points.
    SetCellKinds(22, 20, {"0", "0"});
    SetCellKinds(20, 22, {"00"});
    // The standing height is now 500 above the flat ground at 2048 and 600 above the slope's 1948.
    // The flat cells are still the least uneven, so the first answer returns.
    ASSERT_TRUE(post->FindFlatAdjacentCell(20, 20, 0, 0, nearNorthWest, kMoveGround, 2548, -1, -1, cell));
    EXPECT_EQ(cell, PackCell(22, 20)) << "500 uneven east and south, 600 north and west";
    post->Release();
}

TEST(Footprint, UnitsSeeTheObjectFromTheirCell)
{
    ScopedMapSpace map;
    InstallTestWorld(CellTypes());
    CMapObject* post = Make("Post");
    post->position = CPoint3{10 * 256 + 128, 10 * 256 + 128, 0};
    // The answer is the way a unit in that cell has to face to look at the object: from the south
    // it looks north, which is 0.
    EXPECT_EQ(post->GetDirectionFromCell(10, 12), 0) << "from straight south";
    EXPECT_EQ(post->GetDirectionFromCell(8, 10), 64) << "from straight west";
    EXPECT_EQ(post->GetDirectionFromCell(10, 5), 128);
    EXPECT_EQ(post->GetDirectionFromCell(13, 10), 192);
    EXPECT_EQ(post->GetDirectionFromCell(11, 11), 224) << "north-west";
    EXPECT_EQ(post->GetDirectionFromCell(9, 9), 96) << "south-east";
    // The object lies two cells west and one north. The table is indexed by the ratio times 256,
    // so 1/2 reads entry 128, and the angle is added to west, 192.
    EXPECT_EQ(post->GetDirectionFromCell(12, 11), 192 + ArctangentTable[128]);
    EXPECT_EQ(post->GetDirectionFromCell(11, 12), 256 - ArctangentTable[128]);
    post->singleCell = 0;
    post->mesh->footprint[0] = 0xCC00;
    EXPECT_EQ(post->GetDirectionFromCell(12, 11), 192) << "beside the footprint: along the axis";
    EXPECT_EQ(post->GetDirectionFromCell(11, 12), 0);
    // Past the corner the direction goes to the object's own cell (10, 10), not to the nearest
    // footprint cell: 2 rows by 3 columns gives 256 * 2 / 3, cut to 170.
    EXPECT_EQ(post->GetDirectionFromCell(13, 12), 192 + ArctangentTable[170]) << "beyond the footprint's corner";
    EXPECT_EQ(DirectionOfDelta(1, -1), 32);
    EXPECT_EQ(DirectionOfDelta(-3, 0), 192);
    // No distance at all has no direction; the answer is then fixed at 64.
    EXPECT_EQ(DirectionOfDelta(0, 0), 64);
    post->Release();
}

TEST(Footprint, OccupancyAndTallCellsGoIntoTheGrids)
{
    ScopedMapSpace map;
    HeightGrid.At(5, 6) = 2000;
    // The floor is the ground plus the given height, 2000 + 400, and the same height is kept
    // roughly in the tall nibble. Clearing the occupancy takes both back, even though the height
    // is passed again.
    SetCellOccupancy(4, 5, 6, 0, 400);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(5, 6), 0), 4);
    EXPECT_EQ(FloorGrid.Get(0, 5, 6), 2400);
    EXPECT_EQ(GetTallNibble(5, 6), 1);
    SetCellOccupancy(0, 5, 6, 0, 400);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(5, 6), 0), 0);
    EXPECT_EQ(FloorGrid.Get(0, 5, 6), 2000);
    EXPECT_EQ(GetTallNibble(5, 6), 0);
    SetCellOccupancy(4, 5, 6, 0, 1500);
    EXPECT_EQ(GetTallNibble(5, 6), 15) << "capped at the nibble";
    SetCellOccupancy(2, 5, 6, 1, 100);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(5, 6), 1), 2);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(5, 6), 0), 4);
    // Layer 1 does not follow the height grid: its floor starts from 2048, although the ground
    // above this cell is at 2000. Layer 0 keeps its own occupancy.
    EXPECT_EQ(FloorGrid.Get(1, 5, 6), 2148);
    SetCellOccupancy(4, 5, 6, 2, 100); // no such layer: nothing
    // Column 300 lies outside the 256 wide grids, so the call changes nothing.
    SetCellOccupancy(4, 300, 6, 0, 100);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(5, 6), 1), 2);

    InstallTestWorld(CellTypes());
    CMapObject* post = Make("Post");
    post->position = CPoint3{30 * 256 + 1, 30 * 256 + 1, 8192};
    post->singleCell = 0;
    post->mesh->footprint[0] = 0x4000CC00; // anchor column 1
    // -1 stands for the object's own cell, layer and direction. The anchor is column 1, so the
    // block covers columns 29 and 30 although the object stands in column 30.
    post->SetCellOccupancy(3, -1, -1, -1, -1);
    EXPECT_EQ(DumpCellEdges(28, 29, 33, 32, 1), "00 00 00 00 00\n"
                                                "00 03 03 00 00\n"
                                                "00 03 03 00 00\n");
    post->mesh->footprint[1] = 0x4000C000; // a quarter turn: one row, anchor column 1
    // Given a cell and direction, the call works there instead of at the object. The one-row mask
    // around (29, 30) covers columns 28 and 29, so column 30 keeps its 3.
    post->SetCellOccupancy(0, 29, 30, 1, 64);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(29, 30), 1), 0);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(30, 30), 1), 3);
    post->Release();
}

TEST(Footprint, UpdateFootprintClosesTheEdgesUnderIt)
{
    ScopedMapSpace map;
    InstallTestWorld(CellTypes());
    OpenAllEdges(0, 0, 40, 40, 0);
    CMapObject* post = Make("Post");
    post->singleCell = 0;
    post->mesh->footprint[0] = 0xCC00;
    post->MoveToCell(8, 8, 0, 0, 1);
    // Needed before UpdateFootprint, which reads the occupancy to decide which passages to close.
    post->SetCellOccupancy(kOccupancyStructure, -1, -1, -1, -1);
    post->UpdateFootprint();
    // The high digit holds the cell's four passages on this layer, the low digit its occupancy.
    // The structure's cells lose all four; the cells to the west, east and south lose those that
    // lead past it, and the row above stays f0.
    EXPECT_EQ(DumpCellEdges(7, 7, 11, 12, 0), "f0 f0 f0 f0\n"
                                              "70 04 04 90\n"
                                              "70 04 04 90\n"
                                              "70 20 20 b0\n"
                                              "f0 f0 f0 f0\n");

    // A single cell between a structure and open ground: the passages past the structure stay open, the
    // others close; a set edge-mask bit keeps its passage open.
    CMapObject* wall = Make("Wall"); // a passive object: it occupies its own cell
    wall->MoveToCell(21, 20, 0, 0, 1);
    CellGrid.At(20, 20) = WithCellOccupancy(CellGrid.Get(20, 20), 0, kOccupancyStructure);
    wall->UpdateFootprint();
    EXPECT_EQ(DumpCellEdges(20, 19, 23, 22, 0), "f0 f0 f0\n"
                                                "f4 04 90\n"
                                                "70 60 b0\n");
    // Passages closed by the update before stay closed, so each case starts with all of them open
    // again.
    OpenAllEdges(0, 0, 40, 40, 0);
    CellGrid.At(20, 20) = WithCellOccupancy(CellGrid.Get(20, 20), 0, 0);
    wall->mesh->edgeMasks[0] = uint64_t(1) << 62; // cell 0, passage 1: between east and north
    wall->UpdateFootprint();
    // One passage differs from a plain lone wall: the cell to the east keeps 0x40 and shows d0
    // instead of 90.
    EXPECT_EQ(DumpCellEdges(20, 19, 23, 22, 0), "f0 f0 f0\n"
                                                "70 04 d0\n"
                                                "70 20 b0\n");
    // A bridge south of it on layer 0 keeps the two passages beside the bridge open; vehicles close nothing.
    OpenAllEdges(0, 0, 40, 40, 0);
    SetCellKinds(21, 21, {"5"});
    // The mask lives in the mesh and was set for the case above; left in place it would keep its
    // passage open here too.
    wall->mesh->edgeMasks[0] = 0;
    wall->UpdateFootprint();
    EXPECT_EQ(DumpCellEdges(20, 19, 23, 22, 0), "f0 f0 f0\n"
                                                "70 04 90\n"
                                                "70 e0 b0\n");
    OpenAllEdges(0, 0, 40, 40, 0);
    CMapObject* tank = Make("Tank");
    tank->MoveToCell(30, 30, 0, 0, 1);
    tank->UpdateFootprint();
    EXPECT_EQ(CellGrid.Get(30, 30) & 0xF0, 0xF0u);
    post->Release();
    wall->Release();
    tank->Release();
}

TEST(Ground, CellHeightsFollowTheKind)
{
    ScopedMapSpace map;
    InstallTestWorld(CellTypes());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            LiquidGrid.At(x, y) = 2100;
    // One character per cell from x 1 to x 6, so each height below belongs to the kind at the same
    // place in the string.
    SetCellKinds(1, 1, {"0869e5"});
    EXPECT_EQ(GetCellHeight(1, 1), 2048);
    EXPECT_EQ(GetCellHeight(2, 1), 2100);
    // The surface is at 2100, so 2100 - 32 = 2068 beats the terrain's 2048. With a lower surface
    // the terrain would count.
    EXPECT_EQ(GetCellHeight(3, 1), 2068) << "lava shore: the surface minus 32 when that is higher";
    EXPECT_EQ(GetCellHeight(4, 1), 2100);
    EXPECT_EQ(GetCellHeight(5, 1), 2100);
    EXPECT_EQ(GetCellHeight(6, 1), 2048) << "a bridge cell without a bridge: the terrain";
    CMapObject* deck = Make("Deck");
    deck->MoveToCell(6, 1, 0, 0, 1);
    deck->position.z = 2300;
    // As soon as a bridge piece stands in the bridge cell, its own height replaces the terrain's.
    EXPECT_EQ(GetCellHeight(6, 1), 2300);

    CMapObject* raft = Make("Raft");
    CMapObject* skimmer = Make("Skimmer");
    EXPECT_EQ(GetAltitudeAtCell(*raft, 2, 1, false), 2048) << "map objects stand on the terrain under water";
    // The skimmer rides 64 above whatever the raft would stand on: the terrain here, the bridge at
    // 2300 further down.
    EXPECT_EQ(GetAltitudeAtCell(*skimmer, 2, 1, false), 2048 + 64);
    EXPECT_EQ(GetAltitudeAtCell(*skimmer, 2, 1, true), 2048 + 64);
    EXPECT_EQ(GetAltitudeAtCell(*raft, 6, 1, false), 2300);
    EXPECT_EQ(GetAltitudeAtCell(*skimmer, 6, 1, false), 2364);
    raft->Release();
    skimmer->Release();
    deck->Release();
}

TEST(Ground, AlignToGroundOnFlatAndSlopedGround)
{
    ScopedMapSpace map;
    InstallTestWorld(CellTypes());
    CMapObject* raft = Make("Raft");
    raft->mesh->extents[0] = 64;
    raft->mesh->extents[1] = 64;
    raft->mesh->extents[2] = 128;
    raft->mesh->extents[3] = 128;
    raft->position = CPoint3{50 * 256 + 128, 50 * 256 + 128, 0};
    // Both tilt angles start off zero, so the zeros below show that flat ground resets them.
    raft->orientation[1] = 9;
    raft->orientation[2] = 7;
    EXPECT_EQ(raft->AlignToGround(raft->position, raft->orientation, true, false), 2048);
    EXPECT_EQ(raft->position.z, 2048);
    EXPECT_EQ(raft->orientation[1], 0);
    EXPECT_EQ(raft->orientation[2], 0);

    CMapObject* skimmer = Make("Skimmer");
    skimmer->position = raft->position;
    EXPECT_EQ(skimmer->AlignToGround(skimmer->position, skimmer->orientation, true, false), 2048 + 64);
    EXPECT_EQ(skimmer->position.z, 2048 + 64);

    // Ground rising to the north by 16 per cell: facing north the nose goes up, facing south down.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            HeightGrid.At(x, y) = uint16_t(2048 + (100 - y) * 16);
    raft->orientation[0] = 0;
    // The object stands half a cell into row 50, so the ground is taken between the rows: 2048 +
    // 49.5 * 16 = 2840.
    const int32_t ground = 2048 + 50 * 16 - 8;
    EXPECT_EQ(raft->AlignToGround(raft->position, raft->orientation, true, false), ground);
    EXPECT_EQ(raft->position.z, ground);
    // Half a cell ahead the ground is 8 higher. That angle is about 2.5 of 256 steps and is cut to
    // 2; facing south it becomes -2, stored in an unsigned byte, hence the cast.
    EXPECT_EQ(int8_t(raft->orientation[1]), 2) << "atan(8 / 128) of a turn";
    EXPECT_EQ(raft->orientation[2], 0);
    raft->orientation[0] = 128;
    raft->AlignToGround(raft->position, raft->orientation, true, false);
    EXPECT_EQ(int8_t(raft->orientation[1]), -2);
    raft->orientation[0] = 64;
    raft->AlignToGround(raft->position, raft->orientation, true, false);
    EXPECT_EQ(raft->orientation[1], 0);
    EXPECT_NE(raft->orientation[2], 0) << "sideways the slope rolls";

    // Only the height.
    raft->orientation[1] = 33;
    // With the last flag set the height is taken but the tilt stays as it was.
    raft->AlignToGround(raft->position, raft->orientation, true, true);
    EXPECT_EQ(raft->orientation[1], 33);

    // The tunnel level and bridges only when asked for.
    CPoint3 below{raft->position.x, raft->position.y, uint16_t(8192 + 500)};
    uint8_t angles[3] = {0, 5, 5};
    // The height lies in layer 1. Without leave to use it the call returns 0 and changes nothing.
    EXPECT_EQ(raft->AlignToGround(below, angles, false, false), 0);
    EXPECT_EQ(below.z, 8192 + 500);
    // The returned height is counted within the layer, while the stored z includes the layer's
    // 8192. The floor down there is level, so the tilt is cleared despite the slope above.
    EXPECT_EQ(raft->AlignToGround(below, angles, true, false), 2048);
    EXPECT_EQ(below.z, 8192 + 2048);
    EXPECT_EQ(angles[1], 0);
    EXPECT_EQ(skimmer->AlignToGround(below, angles, true, false), 2048 + 64);
    SetCellKinds(50, 50, {"5"});
    CPoint3 onBridge = raft->position;
    EXPECT_EQ(raft->AlignToGround(onBridge, angles, false, false), 0);
    // No bridge piece stands here, so the cell's single terrain value is used, 2848, and not the
    // 2840 measured between the rows.
    EXPECT_EQ(raft->AlignToGround(onBridge, angles, true, false), HeightGrid.Get(50, 50));

    // UpdateGround aligns objects of an altitude class and leaves the others.
    SetCellKinds(50, 50, {"0"});
    raft->orientation[0] = 0;
    raft->position.z = 0;
    raft->UpdateGround();
    EXPECT_EQ(raft->position.z, ground);
    CMapObject* post = Make("Post");
    post->position = raft->position;
    post->position.z = 5;
    post->UpdateGround();
    EXPECT_EQ(post->position.z, 5);
    post->Release();
    raft->Release();
    skimmer->Release();
}

TEST(CellQueries, FindTheObjectStandingAtACell)
{
    ScopedMapSpace map;
    InstallTestWorld(CellTypes());
    CMapObject* found = nullptr;
    CMapObject* post = Make("Post");
    post->MoveToCell(12, 12, 0, 0, 1);
    EXPECT_EQ(GetObjectsInCell(12, 12, 0, found), nullptr) << "no occupancy, no air marks: nothing is looked for";
    post->SetCellOccupancy(1, -1, -1, -1, -1);
    EXPECT_EQ(GetObjectsInCell(12, 12, 0, found), post);
    // One reference is the test's, one is held by the sector list since MoveToCell, and one came
    // with the answer and has to be released.
    EXPECT_EQ(post->refCount, 3) << "a counted answer";
    found->Release();
    EXPECT_EQ(GetFirstObjectInCell(12, 12, 0, found), post);
    found->Release();
    EXPECT_EQ(GetObjectAtCell(12, 12, 0, found), nullptr) << "not a structure";
    EXPECT_EQ(GetFirstObjectInCell(12, 12, 1, found), nullptr);
    EXPECT_EQ(GetFirstObjectInCell(13, 12, 0, found), nullptr);

    // Airborne objects: busy ones only through the air marks, idle ones like grounded ones.
    CFlyer* flyer = new CFlyer;
    ASSERT_TRUE(flyer->InitFromType(-1));
    flyer->MoveToCell(14, 12, 0, 0, 1);
    EXPECT_EQ(GetObjectsInCell(14, 12, 0, found), nullptr);
    AirMarkGrid.At(14, 12) = 4;
    // The cell itself is empty, so the air mark alone starts the search and a busy flyer may be
    // answered.
    EXPECT_EQ(GetObjectsInCell(14, 12, 0, found), flyer);
    found->Release();
    CellGrid.At(14, 12) = WithCellOccupancy(0, 0, 1);
    EXPECT_EQ(GetObjectsInCell(14, 12, 0, found), nullptr) << "gated: a busy flyer is skipped";
    flyer->idle = 1;
    EXPECT_EQ(GetObjectsInCell(14, 12, 0, found), flyer);
    found->Release();

    // Structures, special buildings and bridges.
    CMapObject* wall = Make("Wall");
    wall->MoveToCell(20, 20, 1, 0, 1);
    // Occupancy is written straight into the grid, so the query sees a structure in the cell; 1 is
    // the layer the wall was placed on.
    SetCellOccupancy(4, 20, 20, 1, 0);
    EXPECT_EQ(GetObjectAtCell(20, 20, 1, found), wall);
    found->Release();
    CMapObject* gate = Make("Gate");
    gate->MoveToCell(22, 20, 0, 0, 1);
    CMapObject* depot = Make("Depot");
    depot->MoveToCell(23, 20, 0, 0, 1);
    SetCellOccupancy(4, 22, 20, 0, 0);
    SetCellOccupancy(4, 23, 20, 0, 0);
    CMapObject* special = GetSpecialBuildingAtCell(22, 20, 0);
    EXPECT_EQ(special, gate);
    // This query hands its counted reference back as the return value, not through found.
    ReleaseRef(special);
    EXPECT_EQ(GetSpecialBuildingAtCell(23, 20, 0), nullptr) << "kind 5 is not special";
    EXPECT_EQ(GetSpecialBuildingAtCell(20, 20, 1), nullptr) << "a passive object is no building";

    CMapObject* deck = Make("Deck");
    deck->MoveToCell(25, 20, 0, 0, 1);
    SetCellKinds(25, 20, {"0"}); // the piece made its cell a bridge cell; take that away
    EXPECT_EQ(GetBridgeAtCell(25, 20, 0, found), nullptr) << "not a bridge cell";
    SetCellKinds(25, 20, {"5"});
    EXPECT_EQ(GetBridgeAtCell(25, 20, 0, found), deck);
    found->Release();
    SetCellKinds(20, 20, {"5"});
    EXPECT_EQ(GetBridgeAtCell(20, 20, 0, found), nullptr) << "the wall has no bridge flag";

    // Vehicles, on layers and by flight level; placed as map objects, so the cells stay as the test sets them.
    CMapObject* tank = Make("Tank");
    // The qualified call skips the vehicle's own MoveToCell.
    tank->CMapObject::MoveToCell(30, 30, 0, 0, 1);
    CMapObject* copter = Make("Copter");
    copter->CMapObject::MoveToCell(31, 30, 0, 0, 1);
    EXPECT_EQ(GetVehicleAtCell(30, 30, 0, found), nullptr);
    SetCellOccupancy(1, 30, 30, 0, 0);
    SetCellOccupancy(1, 31, 30, 0, 0);
    EXPECT_EQ(GetVehicleAtCell(30, 30, 0, found), tank);
    found->Release();
    EXPECT_EQ(NextObjectOnLayer(30, 30, 0, found), tank);
    found->Release();
    EXPECT_EQ(NextObjectOnLayer(31, 30, 0, found), nullptr) << "a flyer without bits 18 and 19";
    copter->flags |= 1u << 19;
    EXPECT_EQ(NextObjectOnLayer(31, 30, 0, found), copter);
    found->Release();
    VehicleReaders readers;
    // Replaces the vehicles' altitude check with a fixed band of levels 3 to 5. Being answered
    // takes both a mark for the level and a vehicle inside its band: level 4 has both, level 7
    // only the mark.
    readers.isInAltitudeRange = [](CGameObject&, int32_t level) { return level >= 3 && level <= 5; };
    SetVehicleReaders(readers);
    EXPECT_EQ(NextMarkedObjectInCell(31, 30, 4, found), nullptr) << "no mark for level 4";
    AirMarkGrid.At(31, 30) = 1 << 4 | 1 << 7;
    EXPECT_EQ(NextMarkedObjectInCell(31, 30, 4, found), copter);
    found->Release();
    EXPECT_EQ(NextMarkedObjectInCell(31, 30, 7, found), nullptr) << "outside its band";
    // The readers are global, so the default ones are put back before the next test.
    SetVehicleReaders(VehicleReaders());

    // Dead entries are dropped by the query that meets them; nothing dead is ever answered.
    tank->flags &= ~kObjectInitialized;
    EXPECT_EQ(GetVehicleAtCell(30, 30, 0, found), nullptr);
    // A sector covers 4 by 4 cells, so cells 30 and 31 share sector 7. The query removed the dead
    // tank and gave up the list's reference, which leaves the tank with the test's own.
    EXPECT_EQ(SectorGrid.Get(7, 7)->GetSize(), 1) << "the copter stays";
    EXPECT_EQ(tank->refCount, 1);
    tank->Release();
    for (CMapObject* object : {post, static_cast<CMapObject*>(flyer), wall, gate, depot, deck, copter})
        object->Release();
}

TEST(CellQueries, RectangleUpdatesTouchTheObjectsOfTheirSectors)
{
    ScopedMapSpace map;
    InstallTestWorld(CellTypes());
    // The updates work only inside the current world, here 64 by 64 cells; the last rectangle of
    // this test lies beyond it.
    CWorld* world = MakeCurrentWorld(0, 0, 64, 64);
    OpenAllEdges(0, 0, 64, 64, 0);
    OpenAllEdges(0, 0, 64, 64, 1);
    CMapObject* wall = Make("Wall");
    wall->MoveToCell(10, 10, 0, 0, 1);
    CMapObject* farWall = Make("Wall");
    farWall->MoveToCell(14, 10, 0, 0, 1); // same sector row, outside the grown rectangle
    CMapObject* raft = Make("Raft");
    raft->MoveToCell(11, 11, 0, 0, 1);
    CMapObject* below = Make("Wall");
    below->MoveToCell(9, 9, 1, 0, 1);
    // The result tells whether an object was updated. The wall closes its passages, bits 0xF0 on
    // layer 0; the wall on layer 1 keeps its bits 0xF00 because the update is for one layer.
    EXPECT_EQ(UpdateFootprintsInRect(CellRect{10, 10, 12, 12}, 0), 1);
    EXPECT_EQ(CellGrid.Get(10, 10) & 0xF0, 0u);
    EXPECT_EQ(CellGrid.Get(14, 10) & 0xF0, 0xF0u);
    EXPECT_EQ(CellGrid.Get(9, 9) & 0xF00, 0xF00u) << "the other layer";
    EXPECT_EQ(UpdateFootprintsInRect(CellRect{40, 40, 41, 41}, 0), 0);
    raft->position.z = 1;
    EXPECT_EQ(UpdateGroundInRect(CellRect{11, 11, 12, 12}, 0), 1);
    EXPECT_EQ(raft->position.z, 2048);
    EXPECT_EQ(UpdateFootprintsInRect(CellRect{100, 100, 110, 110}, 0), 0) << "outside the current world";
    for (CMapObject* object : {wall, farWall, raft, below})
        object->Release();
    delete world;
}

struct Drawn
{
    int32_t marker, owner, colour, x, y, layer, present;
};

// The drawer below captures nothing, so it needs a place it can reach without one. The list
// outlives a test, which is why the test clears it first.
std::vector<Drawn>& DrawnMarkers()
{
    static std::vector<Drawn> drawn;
    return drawn;
}

TEST(CellQueries, MinimapMarkersOnlyWhereThePlayerMaySeeThem)
{
    ScopedMapSpace map;
    InstallTestWorld(CellTypes());
    DrawnMarkers().clear();
    SetWorldMapObjectDrawer(
        [](int32_t marker, uint16_t owner, int32_t colour, int32_t x, int32_t y, int32_t layer, int32_t present) {
            DrawnMarkers().push_back(Drawn{marker, owner, colour, x, y, layer, present});
        });
    CWorld world;
    world.right = world.bottom = 64;
    CMapObject* post = Make("Post");
    // Drawing passes several gates in turn: a minimap world, the world's bounds, cover, visibility
    // and, for units, the owner's side. The test opens or closes one at a time and watches whether
    // the list grows.
    post->ShowCellOnMinimap(80, 5, 5, 0, 1);
    EXPECT_TRUE(DrawnMarkers().empty()) << "no minimap world";
    WorldMapWorld = &world;
    WorldMapPlayerMask = 1 << 2;
    post->ShowCellOnMinimap(80, 5, 5, 0, 1);
    ASSERT_EQ(DrawnMarkers().size(), 1u);
    EXPECT_EQ(DrawnMarkers()[0].owner, 0);
    EXPECT_EQ(DrawnMarkers()[0].colour, 16);
    // Right and bottom are exclusive, so column 64 is already outside.
    post->ShowCellOnMinimap(80, 64, 5, 0, 1);
    EXPECT_EQ(DrawnMarkers().size(), 1u) << "outside the world";
    // Cell (5, 5) lies in sector (1, 1). A set bit hides that sector from the player with the same
    // bit, on layer 0 only.
    SectorCoverGrid.At(0, 1, 1) = 1 << 2;
    post->ShowCellOnMinimap(80, 5, 5, 0, 1);
    EXPECT_EQ(DrawnMarkers().size(), 1u) << "a covered sector";
    post->ShowCellOnMinimap(80, 5, 5, 1, 0);
    EXPECT_EQ(DrawnMarkers().size(), 2u) << "the other layer is not covered";
    post->SetVisibilityMask(1 << 3);
    // Cell (9, 9) is in an uncovered sector, so only the mask can refuse here: bit 3 does not meet
    // the minimap player's bit 2.
    post->ShowCellOnMinimap(80, 9, 9, 0, 1);
    EXPECT_EQ(DrawnMarkers().size(), 2u) << "not seen by the minimap's player";

    CPlayer side;
    side.sideMask = 1 << 6;
    CWorldPlayer part;
    part.owner = &side;
    CMapObject* tank = Make("Rig");
    ASSERT_NE(tank, nullptr);
    tank->SetPlayer(&part);
    // Visible to everyone, so the owner's side is the only thing left that can hide it.
    tank->SetVisibilityMask(0xFFFF);
    tank->ShowCellOnMinimap(7, 9, 9, 0, 1);
    EXPECT_EQ(DrawnMarkers().size(), 2u) << "a side the minimap does not show";
    // Once the side is among those shown, the same call draws, and the marker carries the side's
    // mask as its owner, where the post without a player gave 0.
    WorldMapShownSides = 1 << 6;
    tank->ShowCellOnMinimap(7, 9, 9, 0, 1);
    ASSERT_EQ(DrawnMarkers().size(), 3u);
    EXPECT_EQ(DrawnMarkers()[2].owner, 1 << 6);
    EXPECT_EQ(DrawnMarkers()[2].marker, 7);
    tank->Release();
    post->Release();
    SetWorldMapObjectDrawer(nullptr);
}

} // namespace
