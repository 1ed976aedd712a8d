// The shared ground routine on a small synthetic map through the recording policy: which cells are drawn and
// picked, corner colours and projection, texture detail and orientation, the cell split, overlays, resource
// markers and the decals' cell range.
#include "render/renderer_state.h"
#include "render/terrain_overlay.h"
#include "render/terrain_recording_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <vector>

namespace terrain_overlay_test {

// The two origins differ, so an index with x and y exchanged falls outside the prepared area
// instead of passing unnoticed.
constexpr int32_t kX0 = 10, kY0 = 20, kSide = 4; // visible corners 10..13 x 20..23: 3 x 3 cells

// The pointers only tell one texture from another and must not be dereferenced, as no CTexture
// stands behind them. n has to stay within 0 to 7.
CTexture* FakeTexture(int n)
{
    static char slots[8];
    return reinterpret_cast<CTexture*>(&slots[n]);
}

// Owns the arrays that the frame context c points into, along with the pick state and the view
// matrix. It must not be copied or moved: the pointers in the new object's c would still lead to
// the old one.
struct Map
{
    std::vector<uint16_t> surface = std::vector<uint16_t>(65536, 0);
    std::vector<uint16_t> ground = std::vector<uint16_t>(65536, 1000);
    std::vector<uint32_t> tiles = std::vector<uint32_t>(65536, 0);
    std::vector<uint32_t> words = std::vector<uint32_t>(65536, 0);
    std::vector<uint8_t> resources = std::vector<uint8_t>(65536, 0);
    std::vector<uint8_t> flags = std::vector<uint8_t>(65536, 0);
    // One word for each block of 4 by 4 cells, 64 blocks to a row: 64 * 64 = 4096.
    std::vector<uint16_t> blocks = std::vector<uint16_t>(4096, 0);
    std::vector<uint32_t> markFrames = std::vector<uint32_t>(31, 0);
    std::vector<ProjectedVertex> projected = std::vector<ProjectedVertex>(kSide * kSide);
    std::vector<VertexColour> colours = std::vector<VertexColour>(kSide * kSide, VertexColour{0.5f, 0.5f, 0.5f});
    std::vector<TerrainVertex> light = std::vector<TerrainVertex>(kSide * kSide);
    CursorPickState pick{1, -1.0f, -1, -1, -1};
    // The third row is zero, so height does not move a point until a test changes it. The last row
    // puts every point at depth 0.5.
    float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.5f, 1}};
    SceneFrameContext c;

    Map()
    {
        for (int32_t y = kY0; y < kY0 + kSide; ++y)
            for (int32_t x = kX0; x < kX0 + kSide; ++x) {
                // Flags are stored by column, x * 256 + y, whereas the other cell maps use y * 256
                // + x. With the projected bit set, the routine takes the screen positions given
                // below instead of working them out.
                flags[size_t(x) * 256 + size_t(y)] = kMarkGround | kMarkProjected;
                ProjectedVertex& p = projected[size_t((y - kY0) * kSide + (x - kX0))];
                // Screen positions are ten times the map position, so cell (10, 20) covers 100 to
                // 110 across and 200 to 210 down.
                p = ProjectedVertex{float(x) * 10, float(y) * 10, 0.5f, 1};
            }
        // No added light, a shade of 1 that leaves colours alone, and a fog value of 200 that the
        // tinted decal test reads back.
        for (auto& l : light)
            l = TerrainVertex{0, 0, 0, 1.0f, 0, 200.0f, 0};
        for (size_t i = 0; i < markFrames.size(); ++i)
            markFrames[i] = uint32_t(100 + i);
        c.x0 = kX0;
        // x1 and y1 are the last corners, not one past them, so the stride has to equal x1 - x0 +
        // 1.
        c.x1 = kX0 + kSide - 1;
        c.y0 = kY0;
        c.y1 = kY0 + kSide - 1;
        c.stride = kSide;
        c.projected = projected.data();
        c.colours = colours.data();
        c.light = light.data();
        c.cellFlags = flags.data();
        c.heightMap = surface.data();
        c.groundHeights = ground.data();
        c.tiles = tiles.data();
        c.cellWords = words.data();
        c.resourceAmounts = resources.data();
        c.blockVisibility = blocks.data();
        c.placementMarkFrames = markFrames.data();
        c.terrainTexture = FakeTexture(0);
        c.kindsTexture = FakeTexture(1);
        c.arrowsTexture = FakeTexture(2);
        c.resourceTexture = FakeTexture(3);
        c.markTexture = FakeTexture(4);
        c.hasPlayer = true;
        c.sideMask = 1;
        c.pick = &pick;
        c.viewMatrix = view;
        c.projectionScale = 0.5f; // screen = view position at depth 0.5
        // Outside the screen area of 100 to 130 by 200 to 230, so nothing is picked until a test
        // moves the cursor.
        c.cursorX = c.cursorY = -100;
    }
    // Position within the 4 by 4 window of visible corners; only valid for corners inside it. Cell
    // below gives the position in the full 256-wide map.
    int32_t Index(int32_t x, int32_t y) const { return (y - kY0) * kSide + (x - kX0); }
    uint8_t& Flag(int32_t x, int32_t y) { return flags[size_t(x) * 256 + size_t(y)]; }
    size_t Cell(int32_t x, int32_t y) const { return size_t(y) * 256 + size_t(x); }
};

class TerrainOverlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ground routine and its tests use the global RenderState, so a full copy is kept and
        // put back in TearDown.
        m_saved = RenderState;
        // Scale 1 and bias 0 leave depths as they are, so they can be compared directly.
        RenderState.DepthScale = 1.0f;
        RenderState.DepthBias = 0.0f;
    }
    void TearDown() override { RenderState = m_saved; }

    // Draws the ground plus the chosen extras and returns only the ground triangles. The result
    // holds pointers to triangles recorded by the policy, so out has to outlive it. Other kinds
    // are fetched from out afterwards.
    static std::vector<const RecordedTerrainTriangle*> Draw(Map& map, TerrainRecordingPolicy& out,
                                                            int32_t resources = 0, int32_t arrows = 0)
    {
        // Screen y grows with the row here, so the cursor test runs with the y axis down.
        DrawTerrainOverlay(map.c, out, 1, arrows, 0, resources, 1);
        return out.Of(TerrainQuadKind::Ground);
    }

private:
    decltype(RenderState) m_saved;
};

TEST_F(TerrainOverlay, CellsWithoutTheDrawnBitAreNeitherDrawnNorPicked)
{
    Map map;
    // Only the corners of cell (11, 21) keep the drawn bit: it and its eight neighbours share one.
    for (auto& f : map.flags)
        f &= uint8_t(~kMarkGround);
    // Corner (12, 22) belongs to cells (11, 21), (12, 21), (11, 22) and (12, 22). One marked
    // corner is enough to draw a cell, which gives four cells of two triangles each.
    map.Flag(12, 22) |= kMarkGround;
    map.c.cursorX = 105; // inside cell (10, 20)
    map.c.cursorY = 205;
    TerrainRecordingPolicy out;
    EXPECT_EQ(Draw(map, out).size(), 2u * 4u);
    // No corner of cell (10, 20) carries the bit, so the cursor inside it finds nothing and the
    // cell stays at -1.
    EXPECT_EQ(map.pick.cellX, -1);

    map.c.cursorX = 115; // inside cell (11, 21)
    map.c.cursorY = 215;
    TerrainRecordingPolicy again;
    Draw(map, again);
    EXPECT_EQ(map.pick.cellX, 11);
    EXPECT_EQ(map.pick.cellY, 21);
    EXPECT_EQ(map.pick.layer, 0);
}

TEST_F(TerrainOverlay, TheNearerCellKeepsThePickAndATieKeepsTheEarlier)
{
    struct Case
    {
        float secondDepth;
        int32_t pickedX;
    };
    // The first cell lies at depth 0.5. A second depth of 0.4 is nearer and takes the pick; 0.5
    // ties and leaves it with the cell visited first; 0.6 is further away.
    for (const Case& k : {Case{0.4f, 12}, Case{0.5f, 10}, Case{0.6f, 10}}) {
        Map map;
        // Cell (12, 20) is laid over cell (10, 20) on screen at its own depth; (11, 20) folds to a line.
        for (int32_t y = 20; y <= 21; ++y)
            for (int32_t x = 12; x <= 13; ++x) {
                ProjectedVertex& p = map.projected[size_t(map.Index(x, y))];
                // Moves the corners from 120 and 130 to 100 and 110, exactly over cell (10, 20).
                p.x -= 20;
                if (x == 12 && y == 20)
                    p.depth = k.secondDepth;
            }
        map.c.cursorX = 105;
        map.c.cursorY = 203;
        TerrainRecordingPolicy out;
        Draw(map, out);
        EXPECT_EQ(map.pick.cellX, k.pickedX) << k.secondDepth;
    }
}

TEST_F(TerrainOverlay, DetailFollowsDistanceAndTheMipSettings)
{
    struct Case
    {
        float distance, factor;
        int32_t level, detail;
    };
    // The detail is 4096 less the whole part of distance / factor, less the level. 45 / 15 = 3
    // gives 4093, 44.9 / 15 is cut to 2 and gives 4094, a level of 2 gives 4091, and 45 / 5 = 9
    // gives 4087.
    for (const Case& k : {Case{45, 15, 0, 4093}, Case{0, 15, 0, 4096}, Case{44.9f, 15, 0, 4094},
                          Case{45, 15, 2, 4091}, Case{45, 5, 0, 4087}}) {
        Map map;
        // Only the first corner of the first cell gets the distance, and that alone decides the
        // detail of its triangles.
        map.light[size_t(map.Index(10, 20))].distance = k.distance;
        map.c.mipMapFactor = k.factor;
        map.c.mipMapLevel = k.level;
        TerrainRecordingPolicy out;
        const auto ground = Draw(map, out);
        ASSERT_FALSE(ground.empty());
        EXPECT_EQ(ground[0]->detail, k.detail) << k.distance << " " << k.factor << " " << k.level;
    }
}

TEST_F(TerrainOverlay, CornersNotYetProjectedAreProjectedAtTheirCoveredOrGroundHeight)
{
    struct Case
    {
        uint16_t surface, ground;
        float height;
    };
    // A covered corner is placed 512 below its surface but never below the ground: 3000 - 512 =
    // 2488 is above 2000, while 2600 wins over 2488. Without a surface the ground height is used.
    for (const Case& k : {Case{3000, 2000, 2488}, Case{3000, 2600, 2600}, Case{0, 1000, 1000}}) {
        Map map;
        map.view[2][0] = 1.0f; // screen x moves with height
        // 3000 fits in the low 13 bits. If the three bits above them were not masked off, the
        // corner would land far from the expected position.
        map.surface[map.Cell(10, 20)] = uint16_t(k.surface | 0xE000); // the high bits are not the height
        map.ground[map.Cell(10, 20)] = k.ground;
        map.Flag(10, 20) &= uint8_t(~kMarkProjected);
        TerrainRecordingPolicy out;
        const auto ground = Draw(map, out);
        ASSERT_FALSE(ground.empty());
        // Heights are divided by 256, so 2488 moves the corner to 10 + 9.71875. The stored
        // position of 100 would show that it had not been projected again.
        EXPECT_FLOAT_EQ(ground[0]->v[0].x, 10.0f + k.height / 256.0f) << k.surface << " " << k.ground;
        // The result is stored and the bit set, so the neighbouring cells that share the corner
        // can reuse it.
        EXPECT_TRUE(map.Flag(10, 20) & kMarkProjected);
        EXPECT_FLOAT_EQ(map.projected[0].depth, 0.5f);
    }
}

TEST_F(TerrainOverlay, CornerColoursAddLightClampAndScaleAndCoveredCornersGlowOnLavaWorlds)
{
    Map map;
    map.light[size_t(map.Index(10, 20))].addR = 0.8f; // 0.5 + 0.8 clamps to 1
    map.light[size_t(map.Index(11, 20))].addG = 0.25f;
    map.light[size_t(map.Index(11, 20))].shade = 0.5f;
    // Corner (11, 21) is covered: no light of its own; on a lava world it glows red and warms its neighbours.
    map.surface[map.Cell(11, 21)] = 3000;
    map.ground[map.Cell(11, 21)] = 2000;
    map.light[size_t(map.Index(11, 21))].addB = 0.4f;
    map.c.worldKind = 2;
    TerrainRecordingPolicy out;
    const auto ground = Draw(map, out);
    ASSERT_GE(ground.size(), 2u);
    // Finds a corner by its exact screen position, which works because the positions given in Map
    // pass through unchanged. A corner that is not found gives an empty vector and fails the
    // comparison.
    auto colour = [&](int32_t x, int32_t y) {
        for (const RecordedTerrainTriangle* t : ground)
            for (int k = 0; k < 3; ++k)
                if (t->v[k].x == float(x) * 10 && t->v[k].y == float(y) * 10)
                    return std::vector<float>{t->v[k].r, t->v[k].g, t->v[k].b};
        return std::vector<float>{};
    };
    // (10, 20) and (11, 20) precede the covered corner: its 0.1 lands after their scaling.
    EXPECT_EQ(colour(10, 20), (std::vector<float>{1.1f, 0.5f, 0.5f}));
    // Green is 0.5 + 0.25 = 0.75. The shade of 0.5 then halves the colour to 0.25, 0.375, 0.25,
    // and the late 0.1 lifts red to 0.35.
    EXPECT_EQ(colour(11, 20), (std::vector<float>{0.35f, 0.375f, 0.25f}));
    // Red rises from 0.5 to 0.8 through the glow, and blue stays at 0.5 because the added 0.4 is
    // ignored on a covered corner.
    EXPECT_EQ(colour(11, 21), (std::vector<float>{0.8f, 0.5f, 0.5f}));
    // (12, 22) follows it: the 0.1 is clamped and scaled with it.
    EXPECT_EQ(colour(12, 22), (std::vector<float>{0.6f, 0.5f, 0.5f}));
    // A cell with a covered corner gets no overlays.
    map.words[map.Cell(11, 21)] = 1u << 22;
    // The mark value in bits 22 and up would otherwise give this cell two Mark triangles, as the
    // arrow test shows for an uncovered one.
    TerrainRecordingPolicy marks;
    Draw(map, marks);
    EXPECT_TRUE(marks.Of(TerrainQuadKind::Mark).empty());
}

TEST_F(TerrainOverlay, EachOrientationMapsTheCornersAsTheTableSays)
{
    const float L = 1.0f / 64, H = 63.0f / 64;
    // Indexed by orientation, then corner, then u and v. Corners 0 and 1 are the left side at y
    // and y + 1, and corners 2 and 3 the right side. Orientations 0 to 3 are quarter turns and 4
    // to 7 their mirrored forms.
    const float table[8][4][2] = {
        {{L, L}, {L, H}, {H, L}, {H, H}}, {{L, H}, {H, H}, {L, L}, {H, L}}, {{H, H}, {H, L}, {L, H}, {L, L}},
        {{H, L}, {L, L}, {H, H}, {L, H}}, {{L, H}, {L, L}, {H, H}, {H, L}}, {{H, H}, {L, H}, {H, L}, {L, L}},
        {{H, L}, {H, H}, {L, L}, {L, H}}, {{L, L}, {H, L}, {L, H}, {H, H}},
    };
    for (int o = 0; o < 8; ++o) {
        Map map;
        // The low nine bits hold the frame and the three bits from 9 the orientation: orientation
        // 3 gives 3 * 512 + 77 = 1613.
        map.tiles[map.Cell(10, 20)] = uint32_t(o) << 9 | 77u;
        TerrainRecordingPolicy out;
        const auto ground = Draw(map, out);
        ASSERT_GE(ground.size(), 2u);
        EXPECT_EQ(ground[0]->frame, 77u);
        for (int t = 0; t < 2; ++t)
            for (int k = 0; k < 3; ++k) {
                // Looking the corner up by its recorded number keeps the check independent of the
                // order in which the split emits vertices.
                const int corner = ground[size_t(t)]->corners[k];
                EXPECT_FLOAT_EQ(ground[size_t(t)]->v[k].u, table[o][corner][0]) << o << " " << corner;
                EXPECT_FLOAT_EQ(ground[size_t(t)]->v[k].v, table[o][corner][1]) << o << " " << corner;
            }
    }
}

TEST_F(TerrainOverlay, TheTileDiagonalChoosesTheSplitAndTheDebugTriangles)
{
    struct Case
    {
        uint32_t tile;
        // Corner numbers of both triangles, three each. With bit 15 clear they share the diagonal
        // from 0 to 3, and with it set the one from 1 to 2.
        int quad[6];
        float debugFirstX[3];
    };
    // Debug corners by screen x: corner 0 and 1 at 100, corners 2 and 3 at 110.
    for (const Case& k : {Case{0, {0, 2, 3, 1, 0, 3}, {100, 100, 110}}, Case{1u << 15, {0, 2, 1, 1, 2, 3}, {100, 110, 110}}}) {
        Map map;
        map.tiles[map.Cell(10, 20)] = k.tile;
        TerrainRecordingPolicy out;
        const auto ground = Draw(map, out);
        ASSERT_GE(ground.size(), 2u);
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ(ground[size_t(n / 3)]->corners[n % 3], k.quad[n]) << k.tile;

        TerrainRecordingPolicy debug;
        // With the first switch at 0 the cell comes out as one blue and one green triangle instead
        // of textured ground.
        DrawTerrainOverlay(map.c, debug, 0, 0, 0, 0, 1);
        ASSERT_GE(debug.triangles.size(), 2u);
        const RecordedTerrainTriangle& blue = debug.triangles[0];
        const RecordedTerrainTriangle& green = debug.triangles[1];
        // The blue triangle has two left corners and one right corner when the bit is clear, and
        // one left and two right when it is set, so it follows the same diagonal as the ground.
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(blue.v[n].x, k.debugFirstX[n]) << k.tile;
        EXPECT_EQ(blue.v[0].b, 1.0f);
        EXPECT_EQ(blue.v[0].g, 0.0f);
        EXPECT_EQ(green.v[0].g, 1.0f);
        EXPECT_EQ(green.v[0].b, 0.0f);
    }
}

TEST_F(TerrainOverlay, ResourceMarkersShrinkWithTheAmountAndHideUnderCover)
{
    struct Case
    {
        uint8_t amount;
        uint16_t cover;
        float lo, hi;
        size_t quads;
    };
    // The coordinates reach 32 / (amount + 16) to either side of 0.5. An amount of 16 gives 1 and
    // so -0.5 to 1.5; 255 gives 32 / 271, about 0.118. A wider span shrinks the picture within the
    // cell. No amount means no marker, and with a side mask of 1 a cover of 1 hides it while 2
    // does not.
    for (const Case& k : {Case{16, 0, -0.5f, 1.5f, 1}, Case{255, 0, 0.5f - 32.0f / 271, 0.5f + 32.0f / 271, 1},
                          Case{16, 1, 0, 0, 0}, Case{16, 2, -0.5f, 1.5f, 1}, Case{0, 0, 0, 0, 0}}) {
        Map map;
        map.resources[map.Cell(11, 21)] = k.amount;
        // Cell (11, 21) lies in block column 2 and row 5: 5 * 64 + 2 = 322.
        map.blocks[(21 >> 2) * 64 + (11 >> 2)] = k.cover;
        TerrainRecordingPolicy out;
        Draw(map, out, 1);
        const auto markers = out.Of(TerrainQuadKind::Resource);
        ASSERT_EQ(markers.size(), 2 * k.quads) << int(k.amount) << " " << k.cover;
        if (!k.quads)
            continue;
        float u0 = 9, u1 = -9;
        for (const RecordedTerrainTriangle* t : markers)
            for (const TerrainCorner& v : t->v) {
                u0 = std::min(u0, v.u);
                u1 = std::max(u1, v.u);
                // Markers are full white although the corner colours are 0.5, so the ground light
                // does not dim them.
                EXPECT_EQ(v.r, 1.0f);
            }
        EXPECT_NEAR(u0, k.lo, 1e-5f);
        EXPECT_NEAR(u1, k.hi, 1e-5f);
        EXPECT_NEAR(0.5f + 32.0f / 271, 0.618f, 0.001f);
    }
}

TEST_F(TerrainOverlay, ArrowsTakeTwoPassesAndMarksTheirFrameFromTheTable)
{
    Map map;
    // Bits 4 to 7 form the arrow mask, so bits 4 and 6 give 1 + 4 = 5. The mark number starts at
    // bit 22.
    map.words[map.Cell(11, 21)] = 1u << 4 | 1u << 6 | 5u << 22; // pass 1 mask 5, mark 5
    map.words[map.Cell(11, 22)] = 1u << 4;                       // pass 2 of (11, 21): bit 0
    map.words[map.Cell(10, 22)] = 1u << 7;                       // and bit 3
    map.light[size_t(map.Index(12, 21))].shade = 0.25f;
    TerrainRecordingPolicy out;
    Draw(map, out, 0, 1);
    // A frame appears twice for each arrow, once for each of its two triangles.
    std::vector<uint32_t> frames;
    for (const RecordedTerrainTriangle* t : out.Of(TerrainQuadKind::Arrow))
        frames.push_back(t->frame);
    // The words reach the neighbours' second pass too. Cell by cell: (10, 20) pass 2 sees (11, 21) bit 6: 4;
    // (11, 20) pass 2 sees its bit 4: 1; (11, 21) itself: 5, then 9; (10, 22) pass 1: 8; (11, 22) pass 1: 1.
    EXPECT_EQ(frames, (std::vector<uint32_t>{4, 4, 1, 1, 5, 5, 9, 9, 8, 8, 1, 1}));
    const auto arrows = out.Of(TerrainQuadKind::Arrow);
    const float l = 1.0f / 32, h = 31.0f / 32;
    // Entries 4 and 6 are the first triangles of frames 5 and 9, the two passes of cell (11, 21).
    EXPECT_FLOAT_EQ(arrows[4]->v[0].u, l); // corner 0 in pass 1
    EXPECT_FLOAT_EQ(arrows[6]->v[0].u, h); // and turned half a turn in pass 2
    EXPECT_EQ(arrows[0]->detail, 4096);
    const auto marks = out.Of(TerrainQuadKind::Mark);
    ASSERT_EQ(marks.size(), 2u);
    // Mark numbers start at 1, so mark 5 reads entry 4 of the table, which holds 104.
    EXPECT_EQ(marks[0]->frame, 104u);
    // Corner 2 of cell (11, 21) is (12, 21), the one given a shade of 0.25. It is searched for
    // because its place in the triangle depends on the split.
    for (int k = 0; k < 3; ++k)
        if (marks[0]->corners[k] == 2) {
            EXPECT_EQ(marks[0]->v[k].r, 0.25f); // the corner's own grey level
        }
}

TEST_F(TerrainOverlay, NothingIsDrawnWithoutAPlayerOrWithAnUnusableRange)
{
    Map map;
    map.c.hasPlayer = false;
    TerrainRecordingPolicy out;
    EXPECT_TRUE(Draw(map, out).empty());
    // The policy's event list stays empty too, so not even a state change goes out.
    EXPECT_TRUE(out.lines.empty());
    Map wide;
    // The range 10 to 13 needs a stride of 4; any other would read the corner arrays at the wrong
    // places, and the routine draws nothing.
    wide.c.stride = 5; // does not match the range
    TerrainRecordingPolicy again;
    EXPECT_TRUE(Draw(wide, again).empty());
}

TEST_F(TerrainOverlay, DecalsCoverOnlyTheVisibleCellsOfTheirRange)
{
    Map map;
    // Decal columns 9..12 and rows 20..21 while the visible columns start at 10: columns 10 and 11, row 20.
    const TerrainDecalArea area{9, 20, 12, 21, 11.0f, 21.0f, 0, -1, -1, 1, 1};
    TerrainRecordingPolicy out;
    DrawTerrainDecalColor(map.c, out, area, 0.5f, 0);
    const auto quads = out.Of(TerrainQuadKind::DecalColour);
    // The last column and row of the area are closing corners, not cells, which leaves two cells
    // of two triangles each.
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0]->v[0].x, 100.0f);
    EXPECT_EQ(quads[2]->v[0].x, 110.0f);
    EXPECT_EQ(quads[0]->v[0].a, 0.5f);
    EXPECT_EQ(quads[0]->v[0].fog, 255.0f); // fog off
    // Clamping is set before the decal and repeating restored after it, so later drawing does not
    // inherit the clamp.
    EXPECT_EQ(out.lines.front(), "clamp");
    EXPECT_EQ(out.lines.back(), "repeat");

    // Cells whose corners carry neither the drawn nor the decal bit are skipped.
    for (auto& f : map.flags)
        f &= uint8_t(~kMarkGround);
    // This bit alone also makes a cell eligible for decals. Only cell (10, 20) within the area
    // touches this corner, hence two triangles.
    map.Flag(10, 20) |= kMarkLiquid;
    TerrainRecordingPolicy only;
    const float tint[4] = {0.2f, 0.3f, 0.4f, 0.5f};
    // The last argument switches fog on, so the corner's own 200 comes through where the call
    // above recorded 255.
    DrawTerrainDecalTinted(map.c, only, area, tint, 1);
    const auto tinted = only.Of(TerrainQuadKind::DecalTinted);
    ASSERT_EQ(tinted.size(), 2u);
    EXPECT_EQ(tinted[0]->v[0].b, 0.4f);
    EXPECT_EQ(tinted[0]->v[0].fog, 200.0f);
}

TEST_F(TerrainOverlay, DecalCoordinatesTurnWithTheAngle)
{
    Map map;
    // Centre on corner (11, 21), rectangle 2 wide: corner (12, 21) lies half the rectangle away.
    const TerrainDecalArea straight{10, 20, 13, 23, 11.0f, 21.0f, 0, -1, -1, 1, 1};
    TerrainRecordingPolicy out;
    DrawTerrainShadow(map.c, out, straight);
    auto at = [](const TerrainRecordingPolicy& p, TerrainQuadKind kind, float x, float y) {
        for (const RecordedTerrainTriangle* t : p.Of(kind))
            for (const TerrainCorner& v : t->v)
                if (v.x == x && v.y == y)
                    return v;
        return TerrainCorner{};
    };
    // Corner (12, 21) is at (120, 210) on screen, one cell right of the centre. With a factor of
    // -1/2 for the width of 2 that gives -0.5 across and 0 down.
    const TerrainCorner right = at(out, TerrainQuadKind::Shadow, 120, 210);
    EXPECT_FLOAT_EQ(right.u, -0.5f);
    EXPECT_FLOAT_EQ(right.v, 0.0f);
    EXPECT_EQ(right.r, 1.0f);

    TerrainRecordingPolicy colour;
    DrawTerrainDecalColor(map.c, colour, straight, 1.0f, 1);
    const TerrainCorner c = at(colour, TerrainQuadKind::DecalColour, 120, 210);
    // With S = 1 and dx = 1 this is 1 - 1 * (-1/2) * 1 = 1.5.
    EXPECT_FLOAT_EQ(c.u, 1.5f); // S - S * f * dx with f = -1/2
    EXPECT_FLOAT_EQ(c.v, 0.0f);
}

// Every event of a call with all overlays on a small map, kept as text. VANTREL_WRITE_GOLDEN=1 writes it again.
TEST_F(TerrainOverlay, TheLogOfASmallMapMatchesTheStoredOne)
{
    Map map;
    for (int32_t y = 20; y < 24; ++y)
        for (int32_t x = 10; x < 14; ++x) {
            // Frame, orientation and diagonal all vary with the position. Corner (10, 20) gets
            // frame 90, orientation 30 % 8 = 6 and diagonal 0.
            map.tiles[map.Cell(x, y)] = (uint32_t(x * 7 + y) & 0x1FF) | (uint32_t(x + y) % 8 << 9) | (uint32_t(x & 1) << 15);
            map.light[size_t(map.Index(x, y))].addR = float(x - 10) * 0.1f;
            map.light[size_t(map.Index(x, y))].shade = 0.5f + float(y - 20) * 0.1f;
            map.light[size_t(map.Index(x, y))].distance = float(x + y);
        }
    map.surface[map.Cell(13, 23)] = 3000; // a covered corner, projected now
    map.Flag(13, 23) &= uint8_t(~kMarkProjected);
    // Arrow mask 3 and mark 2.
    map.words[map.Cell(11, 20)] = 3u << 4 | 2u << 22;
    map.resources[map.Cell(10, 21)] = 40;
    map.c.cursorX = 115;
    map.c.cursorY = 215;
    TerrainRecordingPolicy out;
    DrawTerrainOverlay(map.c, out, 1, 1, 0, 1, 1);
    const TerrainDecalArea area{11, 21, 13, 23, 12.0f, 22.0f, 32, -1, -1, 1, 1};
    // Uses the same policy, so the shadow's events follow the overlay's in one log.
    DrawTerrainShadow(map.c, out, area);
    // The pick is kept in the map and not in the policy, so it is added to the text by hand.
    const std::string log = out.Log() + "pick " + std::to_string(map.pick.cellX) + " " +
                            std::to_string(map.pick.cellY) + "\n";
    // The source directory is joined on at compile time, so the path does not depend on where the
    // test is run.
    const std::string path = VANTREL_SOURCE_DIR "/tests/render/golden/terrain_overlay_small.txt";
    if (std::getenv("VANTREL_WRITE_GOLDEN")) {
        std::ofstream(path) << log;
        // A run that writes the file has compared nothing, so it reports itself as skipped rather
        // than passed.
        GTEST_SKIP() << "golden written";
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no golden at " << path;
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(log, stored.str());
}

TEST_F(TerrainOverlay, VectorEqualsComparesFourFloats)
{
    // a and b differ only in the fifth float, which must not be looked at, while d differs in the
    // fourth, the last one that counts.
    const float a[5] = {1, 2, 3, 4, 5}, b[5] = {1, 2, 3, 4, 6}, d[5] = {1, 2, 3, 4.5f, 5};
    EXPECT_EQ(VectorEquals(a, b), 1);
    EXPECT_EQ(VectorEquals(a, d), 0);
}

} // namespace terrain_overlay_test
