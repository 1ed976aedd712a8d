// The ground passes: merge codes, the point-in-triangle test, picking, the shore table, lava frames, the
// surface pass's call of the back end, and the water and lava passes' calls on a small map.
#include "render/recording_back_end.h"
#include "render/terrain_overlay.h"
#include "scene/cursor_point.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/liquid_surfaces.h"
#include "scene/terrain/visible_terrain.h"
#include "scene/terrain_fixture.h"
#include "shell/session_services.h"

#include <cstdio>
#include <string>

namespace ground_passes_test {

class GroundPassesTest : public TerrainTest
{
protected:
    // A visible area of w x h vertices at (10, 10) whose shades come from the rows given.
    static void Area(const std::vector<std::vector<float>>& shades)
    {
        TerrainRenderState& s = TerrainState;
        const int32_t h = int32_t(shades.size()), w = int32_t(shades[0].size());
        s.visMinX = 10;
        s.visMaxX = 10 + w - 1;
        s.visMinY = 10;
        s.visMaxY = 10 + h - 1;
        s.visWidth = w;
        s.visVertexCount = w * h;
        TerrainVertices.SetSize(w * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                TerrainVertices[y * w + x] = TerrainVertex{};
                TerrainVertices[y * w + x].shade = shades[size_t(y)][size_t(x)];
            }
    }
    static std::string Codes()
    {
        std::string text;
        for (int32_t i = 0; i < TerrainState.visVertexCount; ++i) {
            text += char('0' + TerrainVertices[i].mergeCode);
            if ((i + 1) % TerrainState.visWidth == 0)
                text += '/';
        }
        return text;
    }
    static CellCorners Square(float x0, float y0, float size, float depth)
    {
        CellCorners c{};
        const float xs[4] = {x0, x0 + size, x0, x0 + size}, ys[4] = {y0, y0, y0 + size, y0 + size};
        for (int k = 0; k < 4; ++k) {
            c.c[k].pos[0] = xs[k];
            c.c[k].pos[1] = ys[k];
            c.c[k].pos[2] = depth;
        }
        return c;
    }
};

TEST_F(GroundPassesTest, MergeCodesByPattern)
{
    struct Case
    {
        std::vector<std::vector<float>> shades;
        const char* codes;
    };
    const Case cases[] = {
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, "331/331/223/"},  // all equal
        {{{1, 1, 1}, {2, 2, 2}, {2, 2, 2}}, "111/331/223/"},  // rows equal, rows differ
        {{{1, 2, 1}, {1, 2, 1}, {1, 2, 1}}, "221/221/223/"},  // columns equal
        {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, "001/001/223/"},  // nothing
        {{{1, 1}, {1, 1}}, "31/23/"},
    };
    for (const Case& c : cases) {
        Area(c.shades);
        ComputeMergeCodes();
        EXPECT_EQ(Codes(), c.codes);
    }
    // The added light takes part as the shade does.
    Area({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    TerrainVertices[1].addG = 0.5f;
    ComputeMergeCodes();
    EXPECT_EQ(Codes(), "001/331/223/");
}

TEST_F(GroundPassesTest, PointInTriangleForBothWindings)
{
    // (0,0), (10,0), (0,10): g = (10-0)(10-0) - 0 = 100 > 0 with y growing downward.
    const float a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {0, 10};
    struct Case
    {
        float px, py;
        int32_t clockwise, counter; // winding 0 with (a, b, c); winding 1 with (a, c, b)
    };
    const Case cases[] = {
        {2, 2, 1, 1}, {0, 0, 1, 1}, {5, 5, 1, 1}, {6, 6, 0, 0}, {-1, 2, 0, 0}, {2, -0.5f, 0, 0},
    };
    for (const Case& k : cases) {
        const float p[2] = {k.px, k.py};
        EXPECT_EQ(IsPointInScreenTriangle(a, b, c, p, 0), k.clockwise) << k.px << "," << k.py;
        EXPECT_EQ(IsPointInScreenTriangle(a, c, b, p, 1), k.counter) << k.px << "," << k.py;
        // The other winding sees the back.
        EXPECT_EQ(IsPointInScreenTriangle(a, b, c, p, 1), 0);
        EXPECT_EQ(IsPointInScreenTriangle(a, c, b, p, 0), 0);
    }
}

TEST_F(GroundPassesTest, PickingKeepsTheNearerCellAndTheFirstOfATie)
{
    BeginTerrainPick();
    CursorScreenX = 105;
    CursorScreenY = 104;
    // Corners in the order P00, P10, P01, P11 with y downward: the picking winding is then the counter one.
    RenderState.YAxisDown = 1;
    PickCell(Square(100, 100, 10, 0.5f), 3, 4, 0);
    EXPECT_EQ(TerrainState.pick.cellX, 3);
    EXPECT_FLOAT_EQ(TerrainState.pick.bestDepthSum, 1.5f);
    PickCell(Square(100, 100, 10, 0.5f), 7, 7, 1); // equal sum: the first stays
    EXPECT_EQ(TerrainState.pick.cellX, 3);
    PickCell(Square(100, 100, 10, 0.4f), 8, 9, 1); // nearer
    EXPECT_EQ(TerrainState.pick.cellX, 8);
    EXPECT_EQ(TerrainState.pick.cellY, 9);
    EXPECT_EQ(TerrainState.pick.layer, 1);
    // On the bounding box edge: nothing from that cell.
    CursorScreenX = 100;
    PickCell(Square(100, 100, 10, 0.1f), 1, 1, 0);
    EXPECT_EQ(TerrainState.pick.cellX, 8);
    // Picking off.
    CursorScreenX = 105;
    EndTerrainPick();
    PickCell(Square(100, 100, 10, 0.1f), 1, 1, 0);
    EXPECT_EQ(TerrainState.pick.cellX, 8);
    RenderState.YAxisDown = 0;
}

TEST_F(GroundPassesTest, TheBackEndsCursorTestKeepsTheFirstOfATie)
{
    // Corners (x, y), (x, y+1), (x+1, y), (x+1, y+1) with y upward (OpenGL).
    const float p0[3] = {0, 10, 0.2f}, p1[3] = {0, 0, 0.2f}, p2[3] = {10, 10, 0.2f}, p3[3] = {10, 0, 0.2f};
    float best = 1000;
    EXPECT_EQ(TerrainCursorTest(2, 3, best, p0, p1, p2, p3, 0, 1), 1);
    EXPECT_FLOAT_EQ(best, 0.6f);
    EXPECT_EQ(TerrainCursorTest(8, 7, best, p0, p1, p2, p3, 0, 1), 0); // equal sum
    best = -1;
    EXPECT_EQ(TerrainCursorTest(8, 7, best, p0, p1, p2, p3, 0, 1), 1); // none yet
    EXPECT_EQ(TerrainCursorTest(8, 7, best, p0, p1, p2, p3, 0, 0), 0); // picking off
    best = 1000;
    EXPECT_EQ(TerrainCursorTest(20, 7, best, p0, p1, p2, p3, 0, 1), 0);
}

TEST_F(GroundPassesTest, ShoreFramesOfAllMasksAndBothDiagonals)
{
    // mask: base, rotation with the diagonal clear; then with it set.
    const int32_t table[16][4] = {
        {-1, 0, -1, 0}, {12, 1, 12, 1}, {12, 2, 12, 2}, {4, 0, 4, 0},   {12, 0, 12, 0}, {4, 3, 4, 3},
        {16, 0, 20, 1}, {8, 3, 8, 3},   {12, 3, 12, 3}, {20, 0, 16, 1}, {4, 1, 4, 1},   {8, 0, 8, 0},
        {4, 2, 4, 2},   {8, 2, 8, 2},   {8, 1, 8, 1},   {-1, 0, -1, 0},
    };
    for (int32_t mask = 0; mask < 16; ++mask) {
        const ShoreFrame clear = ShoreFrameOf(mask, false), set = ShoreFrameOf(mask, true);
        EXPECT_EQ(clear.base, table[mask][0]) << mask;
        EXPECT_EQ(clear.rotation, table[mask][1]) << mask;
        EXPECT_EQ(set.base, table[mask][2]) << mask;
        EXPECT_EQ(set.rotation, table[mask][3]) << mask;
    }
    // The rotations turn the corners' texture coordinates a quarter at a time.
    float uv[2];
    const float expect[4][4][2] = {
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
        {{0, 1}, {0, 0}, {1, 1}, {1, 0}},
        {{1, 1}, {0, 1}, {1, 0}, {0, 0}},
        {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
    };
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            WaterRotationUV(r, k, 0, 1, uv);
            EXPECT_EQ(uv[0], expect[r][k][0]) << r << " " << k;
            EXPECT_EQ(uv[1], expect[r][k][1]) << r << " " << k;
        }
}

TEST_F(GroundPassesTest, LavaAndOpenWaterFrames)
{
    for (uint32_t tick : {0u, 7u, 8u, 100u})
        for (int x = 0; x < 20; ++x) {
            const int32_t frame = LavaFrame(x, 5, tick);
            EXPECT_GE(frame, 0);
            EXPECT_LT(frame, 16);
            // The variant stays, the phase moves every 8 ticks.
            EXPECT_EQ(frame / 4, LavaFrame(x, 5, tick + 8) / 4);
            EXPECT_EQ((frame + 1) % 4, LavaFrame(x, 5, tick + 8) % 4);
        }
    // Cells with the same random byte, (y + 1) x + y equal modulo 256, show the same frame.
    EXPECT_EQ(LavaFrame(1, 0, 33), LavaFrame(0, 1, 33)); // both index 1
    EXPECT_EQ(OpenWaterFrame(1, 0, 12), OpenWaterFrame(0, 1, 12));
    EXPECT_EQ((OpenWaterFrame(3, 3, 0) + 1) % 4, OpenWaterFrame(3, 3, 4));
}

TEST_F(GroundPassesTest, SurfaceGroundHandsTheCellsToTheBackEnd)
{
    ASSERT_EQ(UpdateVisibleTerrain(), 1);
    TerrainState.resources = 0;
    DrawSurfaceGround();
    ASSERT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTerrainOverlay), 1);
    const RecordedCall& call = RecordingBackEnd::Calls().back();
    EXPECT_EQ(call.args, (std::vector<double>{1, 0, 0, 0}));
    // The recording back end draws the cells through the shared routine: two triangles a drawn cell.
    size_t ground = 0;
    for (const RecordedTriangle& t : RecordingBackEnd::Triangles())
        if (t.slot == RendererSlot::DrawTerrainOverlay) {
            ++ground;
            for (const auto& p : t.pos)
                EXPECT_TRUE(p[2] >= 0.0f && p[2] <= 1.0f);
        }
    EXPECT_GT(ground, 0u);
    EXPECT_EQ(ground % 2, 0u);
    EXPECT_EQ(TerrainState.textures[kArrowsTexture], nullptr);
    EXPECT_EQ(TerrainState.textures[kResourceTexture], nullptr);

    // The edge grid texture is taken the first time the grid is shown.
    TerrainState.web = 1;
    TerrainState.resources = 1;
    DrawSurfaceGround();
    EXPECT_EQ(RecordingBackEnd::Calls().back().args, (std::vector<double>{1, 1, 0, 1}));
    EXPECT_NE(TerrainState.textures[kArrowsTexture], nullptr);
    EXPECT_NE(TerrainState.textures[kResourceTexture], nullptr);

    // Ground switched off: nothing drawn, the merge codes still computed.
    RecordingBackEnd::ClearLog();
    TerrainState.terrainOverlay = 0;
    for (int32_t i = 0; i < TerrainState.visVertexCount; ++i)
        TerrainVertices[i].mergeCode = 9;
    DrawSurfaceGround();
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTerrainOverlay), 0);
    EXPECT_EQ(TerrainVertices[TerrainState.visVertexCount - 1].mergeCode, 3);
    EXPECT_EQ(TerrainVertices[0].mergeCode, 3);
}

// The water and lava passes on a small map: a pool of four vertices, drawn through the recording back end.
class LiquidPassTest : public GroundPassesTest
{
protected:
    void SetUp() override
    {
        GroundPassesTest::SetUp();
        for (int y = 31; y <= 32; ++y)
            for (int x = 31; x <= 32; ++x)
                LiquidGrid.At(x, y) = 2048 + 128;
        ASSERT_EQ(UpdateVisibleTerrain(), 1);
        UpdateTerrainFog();
        RecordingBackEnd::ClearLog();
        TerrainFrameCounter = 0;
    }
    // Triangle slots and texture selections in order, one line each.
    static std::string Log()
    {
        std::string text;
        for (const RecordedCall& call : RecordingBackEnd::Calls()) {
            if (call.slot == RendererSlot::DrawTriangleRGBAFog || call.slot == RendererSlot::DrawTriangleFog)
                text += std::string(RendererSlotName(call.slot)) + "\n";
            else if (call.slot == RendererSlot::SetTexturing || call.slot == RendererSlot::SetBlendOff)
                text += std::string(RendererSlotName(call.slot)) + "\n";
        }
        return text;
    }
};

TEST_F(LiquidPassTest, WaterDrawsTheFloodedTrianglesOfEveryMarkedCell)
{
    world->descriptor.liquidKind = 0;
    DrawWaterSurface();
    DrawLavaSurface(); // not a lava world
    // 3 x 3 cells have a marked corner; every triangle with a flooded corner is drawn: two in each cell but the
    // corner cells (32, 30) and (30, 32), whose other triangle lies wholly on dry ground.
    const int32_t triangles = RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleRGBAFog);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleFog), 0);
    EXPECT_EQ(triangles, 16);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::SetBlendOff), 1);
    EXPECT_EQ(WaterColours.GetSize(), TerrainState.visVertexCount);
    EXPECT_FLOAT_EQ(WaterColours[VisibleIndex(31, 31)].a, RenderState.ColourMaximum);
    // Flooded corners left their water-level projection for the objects drawn later.
    float p[3];
    ProjectPoint(p, 31, 31, (2048 + 128) / 256.0f);
    EXPECT_FLOAT_EQ(ProjectedVertices[VisibleIndex(31, 31)].x, p[0]);
    EXPECT_FLOAT_EQ(ProjectedVertices[VisibleIndex(31, 31)].y, p[1]);
}

TEST_F(LiquidPassTest, ANightSunLeavesTheWaterAtTheAmbientTimesTheWaterColour)
{
    world->descriptor.liquidKind = 1;
    SceneLight.direction[0] = 0;
    SceneLight.direction[1] = 0;
    SceneLight.direction[2] = -1;
    SceneLight.ambient[0] = 0.25f;
    TerrainState.waterColour[0] = 0.5f;
    DrawWaterSurface();
    EXPECT_FLOAT_EQ(PublishedWaterColour[0], 0.125f * RenderState.ColourMaximum);
}

TEST_F(LiquidPassTest, LavaDrawsWholeCellsAndRaisesTheRed)
{
    world->descriptor.liquidKind = 2;
    DrawWaterSurface(); // not a water world
    DrawLavaSurface();
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleRGBAFog), 0);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleFog), 2 * 9);
    EXPECT_FLOAT_EQ(TerrainVertices[VisibleIndex(31, 31)].addR, 1.0f);
    EXPECT_FLOAT_EQ(TerrainVertices[VisibleIndex(30, 30)].addR, 0.0f);
    const float shade = TerrainVertices[VisibleIndex(31, 31)].shade;
    EXPECT_FLOAT_EQ(LavaColours[VisibleIndex(31, 31)].r, shade);
}

TEST_F(LiquidPassTest, TheCallLogOfThePoolMatchesTheGolden)
{
    world->descriptor.liquidKind = 0;
    TerrainState.web = 1;
    CellGrid.At(31, 31) |= 0x10; // one open edge: one arrow quad
    DrawWaterSurface();
    std::string text;
    for (const RecordedTriangle& t : RecordingBackEnd::Triangles()) {
        char line[160];
        std::snprintf(line, sizeof line, "%d %.0f,%.0f %.0f,%.0f %.0f,%.0f uv %.3f,%.3f\n", t.slot, t.pos[0][0],
                      t.pos[0][1], t.pos[1][0], t.pos[1][1], t.pos[2][0], t.pos[2][1], t.uv[0][0], t.uv[0][1]);
        text += line;
    }
    // Row by row from the far side: 16 water triangles (slot 40) with the shore frames' texture turns, and the
    // arrow of the open edge drawn in the two cells that share it (slot 36), split like the water.
    EXPECT_EQ(text, "40 216,286 266,301 221,327 uv 0.016,0.016\n"
                    "40 221,327 266,301 270,327 uv 0.984,0.016\n"
                    "40 266,301 320,301 270,327 uv 0.984,0.016\n"
                    "40 270,327 320,301 320,327 uv 0.984,0.984\n"
                    "36 266,301 320,301 270,327 uv 0.969,0.031\n"
                    "36 270,327 320,301 320,327 uv 0.969,0.969\n"
                    "40 320,301 372,286 320,327 uv 0.016,0.984\n"
                    "40 211,240 263,254 216,286 uv 0.984,0.984\n"
                    "40 216,286 263,254 266,301 uv 0.016,0.984\n"
                    "40 263,254 320,254 266,301 uv 0.016,0.984\n"
                    "40 266,301 320,254 320,301 uv 0.016,0.016\n"
                    "36 263,254 320,254 266,301 uv 0.031,0.969\n"
                    "36 266,301 320,254 320,301 uv 0.031,0.031\n"
                    "40 320,254 374,240 320,301 uv 0.016,0.016\n"
                    "40 320,301 374,240 372,286 uv 0.984,0.016\n"
                    "40 211,240 263,190 263,254 uv 0.984,0.984\n"
                    "40 263,190 320,190 263,254 uv 0.016,0.984\n"
                    "40 263,254 320,190 320,254 uv 0.016,0.016\n"
                    "40 320,190 377,190 320,254 uv 0.984,0.984\n"
                    "40 320,254 377,190 374,240 uv 0.016,0.984\n")
        << text;
    CellGrid.At(31, 31) &= ~0x10u;
}

} // namespace ground_passes_test
