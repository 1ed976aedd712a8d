// The visible area and the vertex lighting: the flood fill and its seeds, the draw distance, the rectangle,
// shadows, fog-of-war shade and its smoothing, the distance fog and the shading grid.
#include "render/recording_back_end.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/visible_terrain.h"
#include "scene/terrain_fixture.h"
#include "scene/terrain_shading.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace visible_terrain_test {

class VisibleTerrainTest : public TerrainTest
{
protected:
    static void SetSun(float x, float y, float z)
    {
        DayLighting.sunDirection[0] = x;
        DayLighting.sunDirection[1] = y;
        DayLighting.sunDirection[2] = z;
    }
    static const TerrainVertex& Vertex(int32_t x, int32_t y) { return TerrainVertices[VisibleIndex(x, y)]; }
    static const ProjectedVertex& Projected(int32_t x, int32_t y) { return ProjectedVertices[VisibleIndex(x, y)]; }
};

TEST_F(VisibleTerrainTest, TheCameraAreaIsFoundAroundTheCameraPoint)
{
    ASSERT_EQ(UpdateVisibleTerrain(), 1);
    const TerrainRenderState& s = TerrainState;
    EXPECT_LE(s.visMinX, 32);
    EXPECT_GE(s.visMaxX, 32);
    EXPECT_LE(s.visMinY, 32);
    EXPECT_GE(s.visMaxY, 32);
    EXPECT_GE(s.visMinX, s.levelMinX);
    EXPECT_LE(s.visMaxX, s.levelMaxX);
    EXPECT_EQ(s.levelMinX, 1);
    EXPECT_EQ(s.levelMaxX, 63);
    EXPECT_EQ(s.visWidth, s.visMaxX - s.visMinX + 1);
    EXPECT_EQ(s.visVertexCount, s.visWidth * (s.visMaxY - s.visMinY + 1));
    EXPECT_EQ(TerrainVertices.GetSize(), s.visVertexCount);
    EXPECT_EQ(VertexMark(32, 32), 3);
    EXPECT_FLOAT_EQ(s.averageHeight, 8.0f);
    EXPECT_GT(s.farthestDepth, 0.0f);
    EXPECT_GT(CurrentCamera.depthScale, 0.0f);
    EXPECT_EQ(s.visibleArea.firstColumn, s.visMinX);
    EXPECT_EQ(s.visibleArea.vertices, TerrainVertices.GetData());
    // Every accepted cell lies in the rectangle, and no mark keeps the search's own flag.
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            const uint8_t mark = VertexMark(x, y);
            EXPECT_TRUE(mark == 0 || mark == 3) << x << "," << y;
            if (mark) {
                EXPECT_TRUE(x >= s.visMinX && x <= s.visMaxX && y >= s.visMinY && y <= s.visMaxY);
            }
        }
}

TEST_F(VisibleTerrainTest, LiquidMarksByDepth)
{
    LiquidGrid.At(32, 32) = 2048 + 100;
    LiquidGrid.At(33, 32) = 2048 + 300;
    LiquidGrid.At(34, 32) = 2048; // level with the ground: dry
    ASSERT_EQ(UpdateVisibleTerrain(), 1);
    EXPECT_EQ(VertexMark(32, 32), 7);
    EXPECT_EQ(VertexMark(33, 32), 15);
    EXPECT_EQ(VertexMark(34, 32), 3);
}

TEST_F(VisibleTerrainTest, SeedsOutsideTheLevelFindNothingAndLeaveTheArrays)
{
    // The camera record's target is kept inside the world; put the current copy outside it.
    CurrentCamera.x = -5;
    CurrentCamera.y = 40;
    EXPECT_EQ(UpdateVisibleTerrain(), 0);
    EXPECT_EQ(TerrainState.visMinX, -1);
    EXPECT_EQ(TerrainVertices.GetSize(), 0);
    EXPECT_FALSE(SearchVisibleCells(0, 30, false)); // on the world's edge, outside the level
    EXPECT_FALSE(SearchVisibleCells(300, 30, false));
}

TEST_F(VisibleTerrainTest, TheSearchReachesExactlyThreeCellsPastTheDrawDistance)
{
    Aim(32, 32, 16, 0, 0);
    TerrainState.viewRange = 0; // target 5
    TerrainState.drawDistance = 5;
    ASSERT_EQ(UpdateVisibleTerrain(), 1);
    EXPECT_FLOAT_EQ(TerrainState.drawDistance, 5.0f);
    // The camera point is the cell corner (32, 32): distance 8 = 5 + 3 is in, 9 is out.
    EXPECT_EQ(VertexMark(40, 32), 3);
    EXPECT_EQ(VertexMark(41, 32), 0);
    EXPECT_EQ(VertexMark(24, 32), 3);
    EXPECT_EQ(VertexMark(23, 32), 0);
    EXPECT_EQ(TerrainState.visMaxX, 41);
    EXPECT_EQ(TerrainState.visMinX, 23);
}

// The whole map in view from far above: the search meets every cell, and no cell is on its stack twice (the
// stack holds one entry a cell; pushing a cell for each neighbour that accepts it would run past it).
TEST_F(VisibleTerrainTest, AWholeMapInViewKeepsTheSearchInsideItsStack)
{
    world->right = world->bottom = 256;
    Aim(128, 128, 16, 0, 0);
    CurrentCamera.axisDistance = 900;
    CurrentCamera.zoom = 900;
    CurrentCamera.depthScale = 0;
    TerrainState.viewRange = 0;
    TerrainState.drawDistance = 266;
    ASSERT_EQ(UpdateVisibleTerrain(), 1);
    EXPECT_EQ(TerrainState.visMinX, 1);
    EXPECT_EQ(TerrainState.visMaxX, 255);
    EXPECT_EQ(TerrainState.visMinY, 1);
    EXPECT_EQ(TerrainState.visMaxY, 255);
    EXPECT_EQ(TerrainState.visVertexCount, 255 * 255);
}

TEST_F(VisibleTerrainTest, TheDrawDistanceFollowsTheViewRange)
{
    TerrainState.viewRange = 64; // 64^3 / 65536 + 5 = 9
    TerrainState.drawDistance = 2;
    UpdateVisibleTerrain();
    EXPECT_FLOAT_EQ(TerrainState.drawDistance, 9.0f);
    TerrainState.drawDistance = 400;
    UpdateVisibleTerrain();
    EXPECT_FLOAT_EQ(TerrainState.drawDistance, 266.0f);
}

TEST_F(VisibleTerrainTest, ARectangleOfOneRowReturnsZero)
{
    // Only the row y = 32 can be seen: the world is two rows high.
    world->top = 31;
    world->bottom = 33;
    Aim(32, 32, 10, 0, 0.5f);
    CurrentCamera.y = 32;
    EXPECT_EQ(UpdateVisibleTerrain(), 0);
    EXPECT_EQ(TerrainState.visMinY, 32);
    EXPECT_EQ(TerrainState.visMaxY, 32);
    EXPECT_GT(TerrainState.visVertexCount, 0);
}

TEST_F(VisibleTerrainTest, AnOverheadSunCastsNoShadows)
{
    Heights([](int x, int y) { return 2048 + ((x * 7 + y * 13) % 5) * 300; });
    TerrainState.sunShadows = 1;
    SetSun(0, 0, 1);
    ASSERT_EQ(UpdateVisibleTerrain(), 1);
    for (int32_t i = 0; i < TerrainState.visVertexCount; ++i)
        ASSERT_FLOAT_EQ(ProjectedVertices[i].sunShadow, 1.0f) << i;
}

TEST_F(VisibleTerrainTest, AWallShadowsTheGroundBehindItAndHalvesItsNeighbours)
{
    // A wall along x = 36, the sun low in the east: cells just west of it are in shadow.
    Heights([](int x, int) { return x == 36 ? 2048 + 2560 : 2048; });
    TerrainState.sunShadows = 1;
    SetSun(0.5f, 0, std::sqrt(0.75f));
    ASSERT_EQ(UpdateVisibleTerrain(), 1);
    EXPECT_FLOAT_EQ(Projected(35, 32).sunShadow, 0.0f);
    EXPECT_FLOAT_EQ(Projected(38, 32).sunShadow, 1.0f);
    // Clamped at 0 where shadowed neighbours took more than the factor.
    for (int32_t i = 0; i < TerrainState.visVertexCount; ++i)
        ASSERT_GE(ProjectedVertices[i].sunShadow, 0.0f);
    // A lit vertex between two shadowed rows loses half for each.
    Heights([](int, int) { return 2048; });
    for (int y = 0; y < 64; ++y)
        HeightGrid.At(36, y) = 2048 + 2560;
    HeightGrid.At(35, 32) = 2048 + 2560 * 2; // this vertex is never shadowed: it is above the wall
    Reshade();
    ASSERT_EQ(UpdateVisibleTerrain(), 1);
    EXPECT_FLOAT_EQ(Projected(35, 32).sunShadow, 0.0f); // three shadowed neighbours: 1 - 1.5, clamped
}

TEST_F(VisibleTerrainTest, FogOfWarShadeAndItsSmoothing)
{
    TerrainState.lightingMode = 1;
    TerrainState.fogSmoothPasses = 0;
    // Only the sector of (32, 32) is covered for the local side: it is shaded down, the ground around it that
    // the side has seen keeps its light.
    SectorCoverGrid.At(0, 8, 8) = 1;
    ASSERT_EQ(UpdateVisibleTerrain(), 1);
    const float max = RenderState.ColourMaximum;
    EXPECT_FLOAT_EQ(Vertex(33, 33).shade, 0.0f); // inside the covered sector: w = 8
    EXPECT_FLOAT_EQ(Vertex(30, 30).shade, max);  // a seen sector's inner vertex: w = 0
    // x = 32 has the seen sector (28) to its left: C + 3L = 1 + 0; y likewise: 2 of 8.
    EXPECT_FLOAT_EQ(Vertex(32, 32).shade, 6 * max / 8);
    EXPECT_EQ(SeenWeight(32, 32, 0, 1), 2);
    EXPECT_EQ(SeenWeight(33, 33, 0, 1), 8);
    EXPECT_EQ(SeenWeight(33, 33, 0, 2), 0); // not covered for another side

    TerrainState.fogSmoothPasses = 2;
    UpdateVisibleTerrain();
    EXPECT_LT(Vertex(32, 32).shade, 6 * max / 8);
    EXPECT_FLOAT_EQ(Vertex(33, 33).shade, 0.0f); // only shaded vertices are smoothed: hidden ground stays dark
    SectorCoverGrid.At(0, 8, 8) = 0;
}

TEST_F(VisibleTerrainTest, DistanceFogAndTheTightenedDrawDistance)
{
    TerrainState.fogA = 2.0f;
    TerrainState.fogB = 1.0f;
    TerrainState.fogC = 10.0f;
    ASSERT_EQ(UpdateVisibleTerrain(), 1);
    UpdateTerrainFog();
    float ex, ey, ez;
    GetCameraEye(ex, ey, ez);
    const TerrainVertex& v = Vertex(32, 32);
    float d[3] = {std::fabs(ex - 32), std::fabs(ey - 32), std::fabs(ez - 8)};
    std::sort(d, d + 3);
    EXPECT_NEAR(v.distance, d[2] + d[1] / 2 + d[0] / 4, 1e-4);
    EXPECT_NEAR(v.fog, 255 - (v.distance * 2 + 10), 1e-3);
    // Lighting modes that shade leave the fog clear.
    TerrainState.lightingMode = 1;
    UpdateVisibleTerrain();
    UpdateTerrainFog();
    EXPECT_FLOAT_EQ(Vertex(32, 32).fog, 255.0f);
    EXPECT_LE(TerrainState.drawDistance, 266.0f);
}

TEST_F(VisibleTerrainTest, ShadingIsTheInverseGradientLengthAndZeroOnTheBorder)
{
    Heights([](int x, int) { return 2048 + x * 64; });
    EXPECT_FLOAT_EQ(TerrainShading[20 * 256 + 20], 1.0f / std::sqrt(128.0f * 128.0f + 65536.0f));
    EXPECT_FLOAT_EQ(TerrainShading[20 * 256 + 1], 0.0f);  // first column of the level
    EXPECT_FLOAT_EQ(TerrainShading[1 * 256 + 20], 0.0f);  // first row
    EXPECT_FLOAT_EQ(TerrainShading[20 * 256 + 63], 0.0f); // last column
    // skip set: nothing changes
    TerrainShading[20 * 256 + 20] = 5;
    UpdateTerrainShading(*world, 0, 0, 64, 64, 1);
    EXPECT_FLOAT_EQ(TerrainShading[20 * 256 + 20], 5.0f);
}

// The lit colours of a small slope under a fixed light, row by row, two decimals.
TEST_F(VisibleTerrainTest, VertexColoursOfASlopeMatchTheGolden)
{
    Heights([](int x, int y) { return 2048 + (x > 30 ? (x - 30) * 96 : 0) + (y > 33 ? 128 : 0); });
    LiquidGrid.At(30, 31) = 2048 + 256;
    DayLighting.bedDiffuse[0] = 0.2f;
    DayLighting.bedAmbient[2] = 0.4f;
    ASSERT_EQ(UpdateVisibleTerrain(), 1);
    std::string text;
    for (int y = 30; y <= 34; ++y) {
        for (int x = 29; x <= 33; ++x) {
            const VertexColour& c = VertexColours[VisibleIndex(x, y)];
            char cell[32];
            std::snprintf(cell, sizeof cell, "%.2f/%.2f/%.2f ", c.r, c.g, c.b);
            text += cell;
        }
        text += "\n";
    }
    // Under the liquid the bed colours pull the colour below 0; the back ends clamp it.
    EXPECT_EQ(text, "0.65/0.65/0.65 0.52/0.52/0.52 0.39/0.39/0.39 0.39/0.39/0.39 0.39/0.39/0.39 \n"
                    "0.65/0.65/0.65 -0.12/-0.23/0.17 0.39/0.39/0.39 0.39/0.39/0.39 0.39/0.39/0.39 \n"
                    "0.65/0.65/0.65 0.52/0.52/0.52 0.39/0.39/0.39 0.39/0.39/0.39 0.39/0.39/0.39 \n"
                    "0.61/0.61/0.61 0.49/0.49/0.49 0.38/0.38/0.38 0.38/0.38/0.38 0.38/0.38/0.38 \n"
                    "0.61/0.61/0.61 0.49/0.49/0.49 0.38/0.38/0.38 0.38/0.38/0.38 0.38/0.38/0.38 \n")
        << text;
}

} // namespace visible_terrain_test
