// The editor's whole-map console repairs on a small world without a window: tunnels cleared inside the edge
// margin, and the edge bands copied from the cells just inside them.
#include "editor/editor.h"
#include "fixtures/map_fixture.h"
#include "foundation/console.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>

namespace map_repairs_test {

// Drives the two repairs on a 16 by 12 world and reads the shared global grids back cell by cell.
// The fixture builds the map space and then the world, each test writes known values into the
// grids, and the repair runs through the console or a direct call. Expected values come from the
// same formulas that filled the grids, so changing a formula means changing its checks too.
constexpr int kRight = 16, kBottom = 12;

class MapRepairs : public testing::Test
{
protected:
    void SetUp() override
    {
        // Right and bottom are exclusive: the last cell is (15, 11), and (16, 5) already counts as
        // outside.
        world.reset(MakeCurrentWorld(0, 0, kRight, kBottom));
        world->border = 2;
    }

    // Declared before the world so that it is destroyed after it.
    ScopedMapSpace map{2048};
    std::unique_ptr<CWorld> world;
};

TEST_F(MapRepairs, ClearingTunnelsFillsThemInsideTheMarginOnly)
{
    auto dig = [](int x, int y) {
        CellGrid.At(x, y) |= 0x80000 | 0x100 | 0x400 | 0x800;
        FloorGrid.At(1, x, y) = 2048 - 512;
        TunnelGrid.At(x, y) = 0x25;
    };
    dig(5, 5);
    dig(6, 5);
    // The digging leaves out 0x200, so it is set by hand here and on (7, 5), which is not dug:
    // clearing has to reach one cell past the tunnel.
    CellGrid.At(6, 5) |= 0x200;
    CellGrid.At(7, 5) |= 0x200;
    dig(1, 5); // in the margin
    FloorGrid.At(1, 8, 8) = 2048;
    TunnelGrid.At(8, 8) = 65; // painted rock, never dug

    // The second run must find nothing more to change.
    for (int run = 0; run < 2; ++run) {
        TheConsole().Execute("Editor.ClearTunnels");
        for (int x : {5, 6}) {
            EXPECT_EQ(CellGrid.Get(x, 5) & 0x80F00u, 0u) << x << " run " << run;
            EXPECT_EQ(FloorGrid.Get(1, x, 5), 2048) << x << " run " << run;
            EXPECT_EQ(TunnelGrid.Get(x, 5), 64);
        }
        EXPECT_EQ(CellGrid.Get(7, 5) & 0x200u, 0u) << "the right neighbour's link";
        EXPECT_EQ(FloorGrid.Get(1, 8, 8), 2048) << "ground without a tunnel keeps its floor, run " << run;
        // The tunnel texture goes back to 64 even where nothing was dug.
        EXPECT_EQ(TunnelGrid.Get(8, 8), 64);
        EXPECT_EQ(CellGrid.Get(1, 5) & 0x80000u, 0x80000u) << "the margin is left";
        EXPECT_EQ(FloorGrid.Get(1, 1, 5), 2048 - 512);
        EXPECT_EQ(TunnelGrid.Get(1, 5), 0x25);
    }
}

TEST_F(MapRepairs, MarginsRepeatTheCellsJustInside)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            HeightGrid.At(x, y) = uint16_t(2048 + 10 * x + 100 * y);
            FloorGrid.At(0, x, y) = uint16_t(1000 + 10 * x + 100 * y);
            TerrainGrid.At(x, y) = uint8_t(0x80 | ((x + y) % 8));
        }
    auto height = [](int x, int y) { return 2048 + 10 * x + 100 * y; };

    // Nothing read, a band of 0 or less: nothing changes.
    for (const char* text : {"", "wide", "0", "-3"})
        EXPECT_EQ(EditorCreateMargins(*world, text), text[0] == '0' || text[0] == '-' ? 1 : 0) << text;
    for (int y = 0; y < kBottom; ++y)
        for (int x = 0; x < kRight; ++x)
            ASSERT_EQ(HeightGrid.Get(x, y), height(x, y)) << x << "," << y;

    TheConsole().Execute("Editor.CreateMargins 2");
    struct Case
    {
        int x, y, fromX, fromY;
    };
    // With a band of 2 the source is the cell clamped to x 2..13 and y 2..9, so (14, 11) reads
    // (13, 9).
    const Case cases[] = {
        {0, 0, 2, 2},   {1, 5, 2, 5},  {15, 5, 13, 5}, {14, 11, 13, 9},
        {5, 0, 5, 2},   {5, 11, 5, 9}, {0, 11, 2, 9},  {5, 5, 5, 5}, // inside: kept
        {13, 9, 13, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeightGrid.Get(c.x, c.y), height(c.fromX, c.fromY)) << c.x << "," << c.y;
        // The floor moves by the change in height: at (0, 0) the height goes from 2048 to 2268, so
        // the floor goes from 1000 to 1220.
        EXPECT_EQ(FloorGrid.Get(0, c.x, c.y), 1000 + 10 * c.x + 100 * c.y + height(c.fromX, c.fromY) - height(c.x, c.y))
            << "the surface height follows";
        EXPECT_EQ(TerrainGrid.Get(c.x, c.y) & 7, (c.fromX + c.fromY) % 8) << c.x << "," << c.y;
    }
    EXPECT_EQ(HeightGrid.Get(kRight, 5), height(kRight, 5)) << "outside the world";

    // A band wider than half the map copies from the middle cells and never from outside the world.
    EXPECT_EQ(EditorCreateMargins(*world, "999,-1,-1"), 1);
    // The band acts as 5 here, leaving sources x 5..10 and y 5..6. The first call kept those
    // cells, so they still hold their formula heights.
    EXPECT_EQ(HeightGrid.Get(0, 0), height(5, 5));
    EXPECT_EQ(HeightGrid.Get(15, 11), height(10, 6));
    EXPECT_EQ(HeightGrid.Get(kRight, kBottom), height(kRight, kBottom));
}

} // namespace map_repairs_test
