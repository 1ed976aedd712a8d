// The editor's altitude brushes, texture painting, height fit, slope limiter and the water tools on a flat world
// without a window.
#include "editor/editor.h"
#include "fixtures/map_fixture.h"
#include "foundation/vector_stream.h"
#include "gameview/input.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>

namespace brush_tools_test {

// The world's rectangle, with right and bottom exclusive: 64 x 64 cells. Starting at 16 rather
// than 0 keeps world edges distinct from grid edges.
constexpr int kLeft = 16, kTop = 16, kRight = 80, kBottom = 80;

// Fills a half-open rectangle of HeightGrid and nothing else: FloorGrid keeps its old values,
// which matters where a test compares the two.
void SetHeights(int x0, int y0, int x1, int y1, int height)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            HeightGrid.At(x, y) = uint16_t(height);
}

int Level(int x, int y)
{
    // The low 13 bits hold the liquid level; the top three bits carry something else and are
    // masked off.
    return LiquidGrid.Get(x, y) & 0x1FFF;
}

// A terrain with tiles for every mix of rock (1), soil (3) and grass (4) only.
TerrainSet MixTerrain()
{
    // Each code packs four corner classes of three bits, giving 3 x 3 x 3 x 3 = 81 codes. Corners
    // 4, 3, 3, 3 become 2048 + 192 + 24 + 3 = 2267.
    TerrainSet set;
    set.climate = 3;
    set.textureSet = "MIX";
    const int mix[3] = {1, 3, 4};
    for (int a : mix)
        for (int b : mix)
            for (int c : mix)
                for (int d : mix)
                    set.codes.push_back(uint16_t(a << 9 | b << 6 | c << 3 | d));
    // The set is written and read back, so the tests get what the terrain reader builds from the
    // codes and not the bare input. The writer is closed before its bytes are read.
    std::vector<uint8_t> bytes;
    CVectorStream out(bytes, kStreamWrite);
    WriteTerrainBody(out, set);
    out.Close();
    TerrainSet back;
    CVectorStream in(bytes, kStreamRead);
    EXPECT_TRUE(ReadTerrainBody(in, kTerrainChunk, "Terrains\\MIX.dat", back));
    return back;
}

int Class(int x, int y)
{
    // The low three bits are the corner's class. Bit 0x80 of the same value chooses the cell's
    // diagonal and is left out here.
    return TerrainGrid.Get(x, y) & 7;
}

class BrushTools : public testing::Test
{
protected:
    // The world is made first, then the editor's global state is reset. The tool flags are cleared
    // because a height fit can switch clamping on, which would change how a later brush treats the
    // band's limits.
    void SetUp() override
    {
        world.reset(MakeCurrentWorld(kLeft, kTop, kRight, kBottom));
        world->border = 2;
        EditorResetState();
        ResetEditorTerrainState();
        EditorToolFlags = 0;
    }
    void TearDown() override
    {
        // Runs while the world and the map space still exist, since members are destroyed after
        // TearDown.
        EditorResetState();
        ResetEditorTerrainState();
    }
    // An altitude brush of the size index with the force.
    void Brush(CEditorView& view, int brush, int sizeIndex, int force)
    {
        // The fields are set before the mode switch, because callers read brushSize and brushMask
        // right after this call and expect them to match.
        view.brushForce = force;
        view.altitudeBrush = brush;
        view.altitudeSizeIndex = sizeIndex;
        view.SetToolMode(kModeAltitudes);
    }

    // Declared before the world so that it is built first and destroyed last. Heights start at
    // 2048, the base of many expected values below.
    ScopedMapSpace map{2048};
    std::unique_ptr<CWorld> world;
};

TEST(LimitTriangleCorner, KeepsTheCornerWithinTheLimitOfTheOthers)
{
    struct Case
    {
        int h[3];
        int corner;
        int expected;
        int changed;
    };
    // The allowed band runs from the higher of the other two corners minus the limit to the lower
    // one plus the limit. With 1000 and 1100 and a limit of 512 that is 588 to 1512.
    const Case cases[] = {
        {{1000, 1000, 1000}, 0, 1000, 0}, // inside the band
        {{2000, 1000, 1100}, 0, 1512, 1}, // above min + limit
        {{100, 1000, 1100}, 0, 588, 1},   // below max - limit
        {{0, 1000, 3000}, 0, 2000, 1},    // no band: the middle of low 2488 and high 1512
        {{1000, 1000, 1600}, 2, 1512, 1},
    };
    for (const Case& c : cases) {
        // The function changes the array in place, so a copy keeps the original heights for the
        // failure messages.
        int h[3] = {c.h[0], c.h[1], c.h[2]};
        EXPECT_EQ(LimitTriangleCorner(h, c.corner, 512), c.changed) << c.h[0] << " " << c.h[1] << " " << c.h[2];
        EXPECT_EQ(h[c.corner], c.expected) << c.h[0] << " " << c.h[1] << " " << c.h[2];
    }
}

TEST_F(BrushTools, SizeIndexTwoGivesARoundMaskOfRadiusFour)
{
    CEditorView view;
    Brush(view, 3, 2, 10);
    // Size index 0 gives 2 cells, 1 gives 4 and 2 gives 8.
    EXPECT_EQ(view.brushSize, 8);
    const char* rows[8] = {"..xxxx..", ".xxxxxx.", "xxxxxxxx", "xxxxxxxx",
                           "xxxxxxxx", "xxxxxxxx", ".xxxxxx.", "..xxxx.."};
    for (int r = 0; r < 8; ++r)
        for (int q = 0; q < 8; ++q)
            EXPECT_EQ(view.brushMask[r][q] != 0, rows[r][q] == 'x') << r << "," << q;
    // The first row past the brush has to be empty in the full 30 x 30 mask.
    for (int q = 0; q < 30; ++q)
        EXPECT_EQ(view.brushMask[8][q], 0);
}

TEST_F(BrushTools, MasksOfEveryBrushAndSize)
{
    CEditorView view;
    for (int brush = 0; brush <= 10; ++brush)
        for (int index = 0; index < 5; ++index) {
            // One view serves all combinations, so the smallest size of a brush follows the
            // largest of the one before; stale cells beyond the new size would show up below.
            Brush(view, brush, index, 40);
            view.brushIndex = brush;
            view.BuildBrushMask();
            const int s = view.brushSize;
            int nonZero = 0;
            for (int r = 0; r < 30; ++r)
                for (int q = 0; q < 30; ++q) {
                    if (r >= s || q >= s) {
                        EXPECT_EQ(view.brushMask[r][q], 0) << brush << "/" << index;
                    }
                    nonZero += view.brushMask[r][q] != 0;
                }
            const int centre = view.brushMask[s / 2][s / 2];
            // At size 2, s / 2 + 1 is 2 and lies outside the mask, so 4 cells remain; from size 4
            // on the full 9 fit.
            if (brush == 9)
                EXPECT_EQ(nonZero, s / 2 + 1 < s ? 9 : 4) << "crack at size " << s;
            else if (brush == 3 || brush == 6)
                EXPECT_EQ(centre, 40);
            else if (brush == 4 || brush == 5 || brush == 8 || brush == 10)
                EXPECT_EQ(centre, 1);
            else if (brush == 2 || brush == 7)
                EXPECT_TRUE(centre >= 60 && centre <= 127) << centre; // about 100 +- force
            else
                EXPECT_GT(centre, 0);
        }
}

TEST_F(BrushTools, FlatRaisesByTheForceAndClampsAtTheTop)
{
    CEditorView view;
    Brush(view, 3, 2, 10);
    SetHeights(20, 20, 28, 28, 2000);
    // Four below the upper limit of 6719, so a step of 10 would reach 6725 and has to be cut.
    HeightGrid.At(24, 24) = 6715;
    EditorToolFlags |= kToolClampHeights;
    // The rectangle is as wide as the brush, so mask cell (0, 0) falls on (20, 20). The last
    // argument is the button: 1 raises, 2 lowers.
    view.ApplyAltitudeBrush(20, 20, 28, 28, 1);
    EXPECT_EQ(HeightGrid.Get(23, 23), 2010);
    EXPECT_EQ(HeightGrid.Get(20, 20), 2000) << "outside the mask";
    EXPECT_EQ(HeightGrid.Get(24, 24), 6719);
    // The surface moves by the difference, not to the new height: SetHeights left it at 2048 while
    // the ground went from 2000 to 2010.
    EXPECT_EQ(FloorGrid.Get(0, 23, 23), 2048 + 10) << "the surface follows the change";
}

TEST_F(BrushTools, TheHeldLeftButtonWorksTheToolOfTheModeAroundTheCell)
{
    // Input state is global and outlives the test, so it is saved here and put back at the end.
    const uint8_t savedInput = InputFlags, savedShift = KeyState[0x2A];
    CEditorView view;
    Brush(view, 3, 2, 10);
    // The middle of cell 40, at 256 units a cell.
    const int point = 40 * 256 + 128;
    struct Case
    {
        uint8_t input, shift;
        int height, buttons;
    };
    // Both buttons cancel; the left raises, with the left Shift it lowers.
    const Case cases[] = {{0x03, 0, 2048, 0}, {0x01, 0, 2058, 1}, {0x01, 0x80, 2048, 2}};
    // The cases build on each other: 2048 is left alone, raised to 2058, then lowered back to
    // 2048.
    for (const Case& c : cases) {
        InputFlags = c.input;
        KeyState[0x2A] = c.shift;
        view.OnLButtonDown(point, point);
        EXPECT_EQ(view.OnDragMove(point, point, c.input), 1);
        EXPECT_EQ(HeightGrid.Get(40, 40), c.height) << int(c.input) << " " << int(c.shift);
        EXPECT_EQ(HeightGrid.Get(37, 40), c.height) << "the brush's left edge, " << int(c.input);
        EXPECT_EQ(view.buttons, c.buttons);
    }
    EXPECT_EQ(view.cursorCellX, 40);
    // The altitude rectangle 37..45 reaches one more cell left, and the dirty rectangle one more up and left.
    EXPECT_EQ(EditorDirtyRect[0], 35);
    EXPECT_EQ(EditorDirtyRect[1], 36);
    EXPECT_EQ(EditorDirtyRect[2], 45);
    EXPECT_EQ(EditorDirtyRect[3], 45);

    // Painting needs tiles for the corner mixes it makes, so a terrain with soil and grass is
    // installed and the ground set to soil.
    InstallTerrain(plat::Guid{}, MixTerrain());
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kLeft; x < kRight; ++x)
            TerrainGrid.At(x, y) = 3;
    view.textureSizeIndex = 2;
    view.SetToolMode(kModeTextures);
    view.SelectTexture(4);
    InputFlags = 0x01;
    // The last case left Shift held, which would turn this stroke into the right button's.
    KeyState[0x2A] = 0;
    view.OnLButtonDown(0, 0);
    view.OnDragMove(50 * 256, 50 * 256, InputFlags);
    EXPECT_EQ(Class(50, 50), 4);
    EXPECT_EQ(Class(54, 50), 3);
    // The installed terrain is global too; an empty one takes its place for later tests.
    InstallTerrain(plat::Guid{}, TerrainSet());
    InputFlags = savedInput;
    KeyState[0x2A] = savedShift;
}

TEST_F(BrushTools, MinMaxFlattensToTheLowestOrHighest)
{
    CEditorView view;
    Brush(view, 4, 2, 10);
    HeightGrid.At(23, 23) = 1500;
    HeightGrid.At(24, 24) = 3000;
    // Button 2 flattens to the lowest masked height, 1500 at (23, 23). Cell (20, 20) lies outside
    // the round mask and keeps 2048.
    view.ApplyAltitudeBrush(20, 20, 28, 28, 2);
    EXPECT_EQ(HeightGrid.Get(24, 24), 1500);
    EXPECT_EQ(HeightGrid.Get(22, 25), 1500);
    EXPECT_EQ(HeightGrid.Get(20, 20), 2048);
    // The masked cells are all 1500 by now, so this one is the highest and button 1 lifts the
    // others to it.
    HeightGrid.At(23, 23) = 2500;
    view.ApplyAltitudeBrush(20, 20, 28, 28, 1);
    EXPECT_EQ(HeightGrid.Get(24, 24), 2500);
}

TEST_F(BrushTools, AverageAndEnlargeAndConstance)
{
    CEditorView view;
    Brush(view, 5, 0, 50); // size 2: the four cells of the mask
    HeightGrid.At(30, 30) = 3048;
    HeightGrid.At(31, 31) = 5000;
    // For force 50 the factor is 1.67. Being above 1, it carries a cell past the mean of its
    // neighbours.
    const double k = 50 * 0.036 - 0.13;
    view.ApplyAltitudeBrush(30, 30, 32, 32, 1);
    // Every value comes from the heights before the stroke.
    EXPECT_EQ(HeightGrid.Get(31, 30), int(2048 + ((3048 + 5000 + 2048 + 2048) / 4 - 2048) * k));
    // The four neighbours are all 2048, so the peak drops by about 1670 to roughly 1378, below its
    // surroundings.
    EXPECT_EQ(HeightGrid.Get(30, 30), int(3048 + (2048 - 3048) * k));

    Brush(view, 6, 1, 10);
    SetHeights(30, 30, 34, 34, 2000);
    HeightGrid.At(31, 31) = 2100; // mean of the twelve masked cells 2008
    // Cells above the mean rise by the force and cells below it sink, so 2100 becomes 2110 and
    // 2000 becomes 1990.
    view.ApplyAltitudeBrush(30, 30, 34, 34, 1);
    EXPECT_EQ(HeightGrid.Get(31, 31), 2110);
    EXPECT_EQ(HeightGrid.Get(32, 32), 1990);

    Brush(view, 8, 1, 10);
    SetHeights(40, 40, 44, 44, 3000);
    // Button 2 picks up the level under the brush and button 1 lays it down elsewhere, so the
    // order of the two strokes matters.
    view.ApplyAltitudeBrush(40, 40, 44, 44, 2);
    view.ApplyAltitudeBrush(50, 50, 54, 54, 1);
    EXPECT_EQ(HeightGrid.Get(51, 51), 3000);
    EXPECT_EQ(view.constanceLevel, 3000);
}

TEST_F(BrushTools, OutOfBandWithoutClampLeavesTheCellAfterFittingTheField)
{
    CEditorView view;
    Brush(view, 3, 2, 10);
    SetHeights(20, 20, 28, 28, 6715);
    HeightGrid.At(60, 60) = 7000;
    // 6715 + 10 is beyond 6719. With clamping off the cell keeps its height, yet the fit reaches
    // cells far outside the stroke, such as (60, 60).
    view.ApplyAltitudeBrush(20, 20, 28, 28, 1);
    EXPECT_EQ(HeightGrid.Get(23, 23), 6715) << "left";
    EXPECT_EQ(HeightGrid.Get(60, 60), 6719) << "the field was clamped";
}

TEST_F(BrushTools, FitShiftsASpanIntoTheBand)
{
    SetHeights(kLeft, kTop, kRight, kBottom, 1000);
    HeightGrid.At(30, 30) = 2000;
    EXPECT_EQ(EditorFitHeightRange(*world, 0), 0) << "inside the band";
    // The second argument forces centring even when the heights already lie within 768 to 6719.
    // The result, 3243 to 4243, leaves 2475 below and 2476 above.
    EXPECT_EQ(EditorFitHeightRange(*world, 1), 1);
    // free 4951, shift 2475 - 1000 + 768.
    EXPECT_EQ(HeightGrid.Get(20, 20), 1000 + 2243);
    EXPECT_EQ(HeightGrid.Get(30, 30), 2000 + 2243);
    EXPECT_EQ(EditorToolFlags & kToolClampHeights, 0u);

    // A span of 6232 exceeds the band's 5951, so no shift can help and each height is cut to the
    // limits instead.
    SetHeights(kLeft, kTop, kRight, kBottom, 768);
    HeightGrid.At(30, 30) = 7000;
    EXPECT_EQ(EditorFitHeightRange(*world, 0), 1);
    EXPECT_EQ(HeightGrid.Get(30, 30), 6719);
    EXPECT_EQ(HeightGrid.Get(20, 20), 768);
    EXPECT_NE(EditorToolFlags & kToolClampHeights, 0u) << "a span beyond the band turns clamping on";
}

TEST_F(BrushTools, NormalizeLimitsSlopes)
{
    CEditorView view;
    Brush(view, 10, 2, 10);
    HeightGrid.At(24, 24) = 5000;
    view.ApplyAltitudeBrush(20, 20, 28, 28, 1);
    EXPECT_LE(HeightGrid.Get(24, 24), 2048 + 512);
    // Compares horizontal neighbours; x + 1 reaches 27, the last column of the stroke.
    for (int y = 21; y < 27; ++y)
        for (int x = 21; x < 27; ++x)
            EXPECT_LE(std::abs(HeightGrid.Get(x, y) - HeightGrid.Get(x + 1, y)), 512) << x << "," << y;
}

TEST_F(BrushTools, WaterRaisesFromTheLowestCornerAndNeverEntersTheFirstRowOrColumn)
{
    CEditorView view;
    SetHeights(kLeft, kTop, kRight, kBottom, 3000);
    SetHeights(kLeft, kTop, kLeft + 5, kTop + 5, 1000); // a basin at the world's corner
    // The level is the lowest corner's height plus 5, here 1000 + 5. The returned rectangle is
    // inclusive and ends at the basin's last column, leaving out the bank.
    EditorRect r = EditorWaterTool(view, *world, kLeft + 1, kTop + 1, 1);
    EXPECT_EQ(Level(kLeft + 2, kTop + 2), 1005);
    EXPECT_EQ(Level(kLeft, kTop + 2), 0) << "first column";
    EXPECT_EQ(Level(kLeft + 2, kTop), 0) << "first row";
    EXPECT_EQ(Level(kLeft + 5, kTop + 2), 1005) << "the bank takes the level, the walk stops there";
    EXPECT_EQ(Level(kLeft + 6, kTop + 2), 0);
    EXPECT_EQ(r.x0, kLeft + 1);
    EXPECT_EQ(r.x1, kLeft + 4);
    // A nonzero button state marks a stroke under way, so the undo grid keeps the 0 from before
    // the first call instead of taking 1005.
    view.buttons = 1;
    EditorWaterTool(view, *world, kLeft + 1, kTop + 1, 1);
    EXPECT_EQ(Level(kLeft + 2, kTop + 2), 1010) << "raising again adds 5";
    EXPECT_EQ(EditorUndoGrid.Get(kLeft + 2, kTop + 2), 0) << "one undo copy a stroke";
    // Back to no button, the next call begins a new stroke and copies the level of 1010 before
    // raising it to 1015.
    view.buttons = 0;
    EditorWaterTool(view, *world, kLeft + 1, kTop + 1, 1);
    EXPECT_EQ(EditorUndoGrid.Get(kLeft + 2, kTop + 2), 1010);

    // Button 2 lowers by the same 5, from 1015 to 1010.
    EditorWaterTool(view, *world, kLeft + 1, kTop + 1, 2);
    EXPECT_EQ(Level(kLeft + 3, kTop + 3), 1010);
    EXPECT_EQ(Level(kLeft + 2, kTop + 2), 1010);
    SetHeights(kLeft, kTop, kLeft + 5, kTop + 5, 2000);
    const uint16_t before = LiquidGrid.Get(kLeft + 2, kTop + 2);
    EditorWaterTool(view, *world, kLeft + 1, kTop + 1, 2);
    EXPECT_EQ(LiquidGrid.Get(kLeft + 2, kTop + 2), before) << "already more than 4 below the ground";
}

TEST_F(BrushTools, DiagonalFloodFollowsTheCellSplit)
{
    SetHeights(kLeft, kTop, kRight, kBottom, 3000);
    // Two one-point basins touching only diagonally: (30, 30) and (31, 31) across cell (30, 30).
    HeightGrid.At(30, 30) = 1000;
    HeightGrid.At(31, 31) = 1000;
    // Bit 0x80 turns the cell's diagonal, which decides whether the two points are joined across
    // it.
    TerrainGrid.At(30, 30) |= 0x80;
    FloodRaiseLiquid(*world, 30, 30, 1500);
    EXPECT_EQ(Level(31, 31), 0) << "split along the other diagonal";
    TerrainGrid.At(30, 30) &= ~0x80;
    // A different level from the first flood, so 1600 at the far point can only come from this
    // one.
    FloodRaiseLiquid(*world, 30, 30, 1600);
    EXPECT_EQ(Level(31, 31), 1600);
    LiquidGrid.At(40, 40) = 0xE000;
    HeightGrid.At(40, 40) = 1000;
    FloodRaiseLiquid(*world, 40, 40, 1200);
    EXPECT_EQ(LiquidGrid.Get(40, 40), 0xE000 | 1200) << "the top bits stay";
}

TEST_F(BrushTools, RefloodFillsLoweredGroundAndGrowsTheDirtyRect)
{
    SetHeights(kLeft, kTop, kRight, kBottom, 3000);
    SetHeights(30, 30, 34, 34, 1000);
    // One wet point is enough: the reflood carries its level through the whole lowered basin.
    LiquidGrid.At(31, 31) = 1500;
    // All zeros stand for an empty rectangle, so the bounds below come from the reflood alone.
    // They are inclusive, 30 to 33, without the bank.
    EditorDirtyRect[0] = EditorDirtyRect[1] = EditorDirtyRect[2] = EditorDirtyRect[3] = 0;
    EditorRefloodRect(*world, 28, 28, 36, 36);
    EXPECT_EQ(Level(33, 33), 1500);
    EXPECT_EQ(EditorDirtyRect[0], 30);
    EXPECT_EQ(EditorDirtyRect[2], 33);
}

TEST_F(BrushTools, PaintingLeavesHeldCornersAndCornersWithoutATileOutside)
{
    InstallTerrain(plat::Guid{}, MixTerrain());
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kLeft; x < kRight; ++x)
            TerrainGrid.At(x, y) = 3;
    TerrainGrid.At(32, 32) = 1;
    TerrainGrid.At(29, 29) = 6; // the cell diagonally outside (30, 30) has no tile with grass in it
    // Zero holds a class: rock corners may not be painted over.
    EditorTextureHold[1] = 0;
    CEditorView view;
    view.textureSizeIndex = 3;
    view.SelectTexture(4);
    // The corner bounds are inclusive here, so (35, 35) is painted as well. A corner whose
    // surrounding cells would need a missing tile gets its old class back.
    view.PaintTexture(30, 30, 35, 35, 1);
    EXPECT_EQ(Class(32, 32), 1) << "held";
    EXPECT_EQ(Class(33, 31), 4);
    EXPECT_EQ(Class(35, 35), 4);
    EXPECT_EQ(Class(30, 30), 3) << "restored: no tile for 6, 3, 4, 3";
    view.PaintTexture(30, 30, 35, 35, 2);
    EXPECT_EQ(Class(33, 31), 3) << "the right button paints soil";
    InstallTerrain(plat::Guid{}, TerrainSet());
}

} // namespace brush_tools_test

namespace brush_tools_test {

TEST_F(BrushTools, DiggingAndFillingTunnels)
{
    CEditorView view;
    view.tunnelTextureMask = 0x20; // one texture: always 5
    view.tunnelRace = 1;
    // Button 2 digs and 4 fills. This rectangle starts one cell from the world's edge, and even
    // (20, 31), four cells in, stays undug.
    EditorDigTunnelRect(view, *world, kLeft + 1, 30, 24, 34, 2);
    EXPECT_EQ(CellGrid.Get(20, 31) & kCellTunnelLevel, 0u) << "too near the edge margin";
    EditorDigTunnelRect(view, *world, 30, 30, 34, 34, 2);
    EXPECT_NE(CellGrid.Get(31, 31) & kCellTunnelLevel, 0u);
    // The value is the race times 16 plus the texture: 1 x 16 + 5.
    EXPECT_EQ(TunnelGrid.Get(31, 31), 16 + 5);
    EXPECT_EQ(FloorGrid.Get(1, 31, 31), 2560 - 512);
    EXPECT_NE(CellGrid.Get(31, 31) & 0x100, 0u) << "the walls follow: open toward the tunnel cell above";
    // The cell above this one was not dug, so its wall on that side stays closed.
    EXPECT_EQ(CellGrid.Get(31, 30) & 0x100, 0u);

    // In this mode just the paint value changes, to 65 and back to 64, and no tunnel level is
    // opened.
    view.tunnelsRock = 1;
    EditorDigTunnelRect(view, *world, 40, 40, 42, 42, 2);
    EXPECT_EQ(TunnelGrid.Get(40, 40), 65) << "painted as rock only";
    EXPECT_EQ(CellGrid.Get(40, 40) & kCellTunnelLevel, 0u);
    EditorDigTunnelRect(view, *world, 40, 40, 42, 42, 4);
    EXPECT_EQ(TunnelGrid.Get(40, 40), 64);
    view.tunnelsRock = 0;
    // The right bound is exclusive: columns 30 and 31 are filled and 32 stays a tunnel. Filling
    // also returns the lower floor from 2048 to 2560.
    EditorDigTunnelRect(view, *world, 30, 30, 32, 34, 4);
    EXPECT_EQ(CellGrid.Get(31, 31) & kCellTunnelLevel, 0u);
    EXPECT_EQ(TunnelGrid.Get(31, 31), 64);
    EXPECT_EQ(FloorGrid.Get(1, 31, 31), 2560);
    EXPECT_NE(CellGrid.Get(32, 31) & kCellTunnelLevel, 0u) << "outside the filled cells";

    EditorShowTunnelMarks(view, *world, 1);
    // The mark sits in five bits from bit 22; 3 marks a tunnel cell and hiding the marks clears
    // the field.
    EXPECT_EQ((CellGrid.Get(32, 31) >> 22) & 31, 3u);
    EXPECT_EQ((CellGrid.Get(31, 31) >> 22) & 31, 0u);
    EditorShowTunnelMarks(view, *world, 0);
    EXPECT_EQ((CellGrid.Get(32, 31) >> 22) & 31, 0u);
}

} // namespace brush_tools_test

namespace brush_tools_test {

TEST_F(BrushTools, ClearanceVariantsFollowTheObstaclesAround)
{
    // Character q of row r describes cell (30 + q, 30 + r), which puts the steep b at (32, 31).
    SetCellKinds(30, 30, {"00000", "00b00", "00000", "11111", "11111", "99999"});
    EditorUpdateClearanceKinds(*world, 30, 30, 35, 36, 3);
    EXPECT_EQ(CellKind(CellGrid.Get(31, 31)), 0) << "beside the steep cell";
    EXPECT_EQ(CellKind(CellGrid.Get(30, 29)), 2) << "grown by one: nothing but open ground around";
    EXPECT_EQ(CellKind(CellGrid.Get(32, 33)), 3) << "only open and sand kinds around";
    EXPECT_EQ(CellKind(CellGrid.Get(32, 34)), 1) << "water beside it";
    EXPECT_EQ(CellKind(CellGrid.Get(32, 35)), 9) << "beside other kinds";
    CellGrid.At(31, 29) |= 4u << 12; // a blocked layer field counts for all three
    // The same cell got kind 2 above, so the update also has to take a clearance back once an
    // obstacle appears next to it.
    EditorUpdateClearanceKinds(*world, 30, 28, 33, 30, 3);
    EXPECT_EQ(CellKind(CellGrid.Get(30, 29)), 0);
}

TEST_F(BrushTools, PocketsNoLargerThanTheSmallestAreaAreSealed)
{
    // The cell cut off below has an area of 1, within this limit, while the ground around it is
    // far larger.
    world->pocketSize = 2;
    OpenAllEdges(kLeft, kTop, kRight, kBottom, 0);
    auto clear = [](int x, int y, uint32_t bits) { CellGrid.At(x, y) &= ~bits; };
    // A cell stores four of its eight connections and the neighbours store the rest. These five
    // calls cut both halves, leaving (40, 40) isolated.
    clear(40, 40, 0xF0);
    clear(41, 40, 0x20);
    clear(40, 41, 0x10);
    clear(41, 41, 0x40);
    clear(39, 41, 0x80);
    // Replaces just the kind in the low four bits, so the edges closed above stay closed.
    CellGrid.At(40, 40) = (CellGrid.Get(40, 40) & ~0xFu) | 9;
    EXPECT_EQ(EditorSealSmallAreas(*world, 36, 36, 44, 44), 1);
    EXPECT_EQ(CellKind(CellGrid.Get(40, 40)), 14) << "water sealed";
    EXPECT_EQ(CellKind(CellGrid.Get(39, 40)), 0);
}

} // namespace brush_tools_test
