// The generator page's reliefs and the whole-map texture tools on small worlds without a window: the ranges the
// spectral and noise reliefs keep, the inversion rule, the roughness that stays in its band, textures by altitude
// and their variation, and the margins' noise blend.
#include "editor/editor.h"
#include "fixtures/map_fixture.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace height_generators_test {

// The editor's state is global, so it is reset on both sides of each test; otherwise tool flags or
// the generator's state would leak from one test into the next.
class HeightGenerators : public testing::Test
{
protected:
    void SetUp() override
    {
        EditorResetState();
        Use(64, 64);
    }
    void TearDown() override { EditorResetState(); }
    void Use(int width, int height)
    {
        // The old world is destroyed first. With the second reset alone, the new world would be
        // made before the old one's destructor ran, and that destructor would run with the new
        // world already current.
        world.reset();
        world.reset(MakeCurrentWorld(0, 0, width, height));
        world->border = 2;
    }
    void Extremes(int& lowest, int& highest) const
    {
        // The limits start crossed over, so the first cell visited sets both; 65535 is the largest
        // value a 16-bit height can hold.
        lowest = 65535, highest = 0;
        for (int y = world->top; y < world->bottom; ++y)
            for (int x = world->left; x < world->right; ++x) {
                lowest = std::min<int>(lowest, HeightGrid.Get(x, y));
                highest = std::max<int>(highest, HeightGrid.Get(x, y));
            }
    }
    // Every surface height moved with its ground height from the flat map's 2048.
    void ExpectSurfaceFollows() const
    {
        // The tests here write both grids alike before a tool runs, so equality afterwards shows
        // that the tool moved both by the same amount.
        for (int y = world->top; y < world->bottom; ++y)
            for (int x = world->left; x < world->right; ++x)
                ASSERT_EQ(FloorGrid.Get(0, x, y), HeightGrid.Get(x, y)) << x << "," << y;
    }

    ScopedMapSpace map{2048};
    std::unique_ptr<CWorld> world;
};

TEST_F(HeightGenerators, SpectralReliefKeepsItsBandAndSqueezesAWideSpan)
{
    struct Case
    {
        int width, height;
        const char* text;
        bool squeezed;
    };
    // The second number scales the relief. The large ones ask for more than the band of 768 to
    // 6719 can hold and must be squeezed into it; 0.001 leaves almost nothing but the band's
    // middle.
    const Case cases[] = {
        {64, 64, "1.0,100000", true}, {64, 80, "0.7,100000", true}, {256, 256, "1.2,1000", true},
        {64, 64, "1.0,0.001", false}, {80, 64, "0.9,0.001", false},
    };
    for (const Case& c : cases) {
        Use(c.width, c.height);
        // Cleared before each call, because the check below reads the flag as the sign that this
        // call had to squeeze.
        EditorToolFlags &= ~uint32_t(kToolClampHeights);
        EditorRandom().state = 5;
        ASSERT_EQ(EditorSpectralTerrain(*world, c.text, 1), 1) << c.text;
        int lowest = 0, highest = 0;
        Extremes(lowest, highest);
        EXPECT_GE(lowest, 768) << c.text;
        EXPECT_LE(highest, 6719) << c.text;
        EXPECT_EQ((EditorToolFlags & kToolClampHeights) != 0, c.squeezed) << c.text;
        if (c.squeezed) {
            EXPECT_LE(lowest, 769) << "a squeezed span starts at the band's foot";
            EXPECT_GE(highest, 6717) << c.text;
        } else {
            EXPECT_LE(highest - lowest, 2) << "a tiny scale gives a nearly flat relief in the middle";
            // The middle is 768 + 2975 = 3743 in whole numbers; the tolerance allows for rounding
            // and the tiny relief itself.
            EXPECT_NEAR(lowest, 768 + 5951 / 2, 2);
        }
        ExpectSurfaceFollows();
        // The first column right of the world, where a loop running one cell too far would write.
        EXPECT_EQ(HeightGrid.Get(c.width, 0), 2048) << "outside the world";
        // Needed between sizes: after the 256 by 256 case, column 64 could still hold its relief
        // and fail the next small world's check outside the edge.
        ResetMapSpace(2048);
    }
}

TEST_F(HeightGenerators, SpectralReliefRefusesTextWithoutTwoNumbersAndAddsWhenAsked)
{
    // One number, no text, a word, NaN and infinity. Each must be refused before any height is
    // written, as the probe after the call shows.
    for (const char* text : {"1.0", "", "x,1", "nan,5", "1.0,inf"}) {
        EXPECT_EQ(EditorSpectralTerrain(*world, text, 1), 0) << text;
        EXPECT_EQ(HeightGrid.Get(10, 10), 2048) << text;
    }
    EXPECT_EQ(EditorSpectralTerrain(*world, nullptr, 1), 0);

    // Added to a slope: the nearly flat relief of a tiny scale sits in the band's middle (768 + 5951 / 2) and lifts
    // the slope by that much; the top of the slope is held at the band's top.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = FloorGrid.At(0, x, y) = uint16_t(100 + 60 * x);
    EditorRandom().state = 3;
    ASSERT_EQ(EditorSpectralTerrain(*world, "1.0,0.001", 0), 1);
    // These columns stay below the band's top: x = 40 starts at 2500 and ends near 6243. From
    // about x = 48 the sum passes 6719, and x = 63 would reach 3880 + 3743 = 7623 without the
    // limit.
    for (int x : {0, 10, 40})
        EXPECT_NEAR(HeightGrid.Get(x, 5), 100 + 60 * x + 768 + 5951 / 2, 2) << x;
    EXPECT_EQ(HeightGrid.Get(63, 5), 6719);
}

TEST_F(HeightGenerators, NoiseReliefLiesFromTwoThousandFortyEightAndRepeatsForASeed)
{
    for (const auto& size : {std::pair{64, 64}, std::pair{64, 80}, std::pair{200, 120}}) {
        Use(size.first, size.second);
        EditorRandom().state = 11;
        EditorNoiseTerrain(*world, 8, 1000.0f, 0.22f + 0.027f * 5, 1);
        int lowest = 0, highest = 0;
        Extremes(lowest, highest);
        // An exact match is expected: the relief is placed so that its lowest cell is 2048 itself,
        // whatever the seed or the shape.
        EXPECT_EQ(lowest, 2048) << size.first << "x" << size.second;
        EXPECT_GT(highest, 2048 + 100);
        EXPECT_LE(highest, 6719);
        ExpectSurfaceFollows();
        const uint16_t probe = HeightGrid.Get(size.first / 3, size.second / 2);
        // The seed must be set again because the first run has moved the generator on. The last
        // argument replaces the heights instead of adding, so the earlier relief does not affect
        // the second.
        EditorRandom().state = 11;
        EditorNoiseTerrain(*world, 8, 1000.0f, 0.22f + 0.027f * 5, 1);
        EXPECT_EQ(HeightGrid.Get(size.first / 3, size.second / 2), probe) << "the same seed, the same relief";
        ResetMapSpace(2048);
    }
    // A huge amplitude with many octaves neither wraps nor leaves the band.
    Use(64, 64);
    // The product of the two large arguments is 1e40, beyond the largest float of about 3.4e38, so
    // infinities can arise on the way and must not reach the 16-bit heights.
    EditorNoiseTerrain(*world, 99, 1e30f, 1e10f, 1);
    int lowest = 0, highest = 0;
    Extremes(lowest, highest);
    EXPECT_EQ(lowest, 2048);
    EXPECT_LE(highest, 6719);
}

TEST_F(HeightGenerators, InversionTurnsTheHighestIntoTheFootOfTheBand)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = FloorGrid.At(0, x, y) = uint16_t(1000 + 10 * x + y);
    // Each height h becomes highest - h + 768, with highest = 1693. The lowest, 1000, rises to
    // 1461, and the cell at (20, 7) goes from 1207 to 1254.
    const int highest = 1000 + 630 + 63, lowest = 1000;
    EXPECT_EQ(EditorInvertHeights(*world), 1);
    EXPECT_EQ(HeightGrid.Get(63, 63), 768);
    EXPECT_EQ(HeightGrid.Get(0, 0), 768 + highest - lowest);
    EXPECT_EQ(HeightGrid.Get(20, 7), highest - (1000 + 200 + 7) + 768);
    ExpectSurfaceFollows();
}

TEST_F(HeightGenerators, RoughnessMovesEachHeightALittleAndNeverOutOfTheBand)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = FloorGrid.At(0, x, y) = uint16_t(x < 16 ? 770 : x < 32 ? 6715 : x < 48 ? 100 : 3000);
    EditorRandom().state = 77;
    EditorNoiseHeights(*world);
    int moved = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int before = x < 16 ? 770 : x < 32 ? 6715 : x < 48 ? 100 : 3000;
            const int after = HeightGrid.Get(x, y);
            ASSERT_LE(std::abs(after - before), 49) << x << "," << y;
            // A height already outside is not pulled into the band at once. It may rise by up to
            // 49, but a move further down is not allowed.
            if (before == 100)
                ASSERT_TRUE(after >= 100 && after <= 149) << "below the band it may only come closer";
            else
                ASSERT_TRUE(after >= 768 && after <= 6719) << x << "," << y;
            moved += after != before;
        }
    // Guards against a tool that passes the limits by doing nothing: more than 2048 of the 4096
    // cells have to change.
    EXPECT_GT(moved, 64 * 64 / 2);
    ExpectSurfaceFollows();
}

TEST_F(HeightGenerators, TexturesByAltitude)
{
    // A flat map: every height lies at or above the top bound, all soil.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            TerrainGrid.At(x, y) = uint8_t(0x80 | 4);
    EditorAddTexturesByAltitude(*world);
    // The low three bits hold the texture class. Class 4 was written beforehand, so a 0 shows that
    // the cell was really derived anew.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(TerrainGrid.Get(x, y) & 7, 0) << x << "," << y;
    EXPECT_EQ(EditorAutoTexture, 0) << "auto texturing is on for the derivation only";

    // A ramp from west to east: sand, a ragged edge, grass, another ragged edge, soil.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = FloorGrid.At(0, x, y) = uint16_t(1000 + 50 * x);
    EditorRandom().state = 21;
    EditorAddTexturesByAltitude(*world);
    // Each kind has two classes, the second being its variation: 6 for sand and 7 for grass. The
    // ragged edges and the variation are random, so either class is accepted here.
    auto sand = [](int c) { return c == 5 || c == 6; };
    auto grass = [](int c) { return c == 4 || c == 7; };
    for (int y = 1; y < 63; ++y) {
        // Bounds: lowest 1050 (the first column is not looked at), step 630.
        EXPECT_TRUE(sand(TerrainGrid.Get(5, y) & 7)) << y;
        EXPECT_TRUE(grass(TerrainGrid.Get(32, y) & 7)) << y;
        EXPECT_EQ(TerrainGrid.Get(60, y) & 7, 0) << y;
    }
    int sand2 = 0, grass2 = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            sand2 += (TerrainGrid.Get(x, y) & 7) == 6;
            grass2 += (TerrainGrid.Get(x, y) & 7) == 7;
        }
    EXPECT_GT(sand2, 0) << "the variation";
    EXPECT_GT(grass2, 0);
}

TEST_F(HeightGenerators, VariationMarksOneCellOfEveryBlock)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            TerrainGrid.At(x, y) = uint8_t(0x08 | 3);
    EditorRandom().state = 4;
    EditorVaryTextures(*world, 0.2f);
    for (int by = 0; by < 64; by += 8)
        for (int bx = 0; bx < 64; bx += 8) {
            // The last row and column are left out of the count, since they keep the bit set at
            // the start and would be taken for marks.
            int marked = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x)
                    if (x < 63 && y < 63)
                        marked += (TerrainGrid.Get(x, y) >> 3) & 1;
            EXPECT_LE(marked, 1) << bx << "," << by;
            // In the blocks along the right and bottom edges the chosen cell may fall in the
            // uncounted column or row, so just the 49 others must show exactly one.
            if (bx < 56 && by < 56) {
                EXPECT_EQ(marked, 1) << bx << "," << by;
            }
        }
    EXPECT_EQ(TerrainGrid.Get(63, 10) & 0x08, 0x08) << "the last column keeps its bit";
    EXPECT_EQ(TerrainGrid.Get(10, 10) & 7, 3) << "other classes stay";
}

TEST_F(HeightGenerators, MarginsBlendNoiseIntoTheirBandOnlyWithBothFloats)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = FloorGrid.At(0, x, y) = 3000;
    // Without both floats, or with a bad one, only the edge copy runs: a flat map stays flat.
    for (const char* text : {"3", "3,0.5", "3,-1,100", "3,nan,100", "3,0.5,inf"}) {
        // The call still succeeds with missing or bad floats: the band width alone is enough for
        // the edge copy.
        ASSERT_EQ(EditorCreateMargins(*world, text), 1) << text;
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(HeightGrid.Get(x, 0), 3000) << text;
    }
    EditorRandom().state = 8;
    ASSERT_EQ(EditorCreateMargins(*world, "3,0.5,400"), 1);
    int changedEdge = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int h = HeightGrid.Get(x, y);
            ASSERT_LE(h, 12800);
            ASSERT_EQ(FloorGrid.Get(0, x, y), h) << "the surface follows";
            // Twice the band of 3 is 6 cells: columns 0 to 5 may change on the left and 59 to 63
            // on the right, and likewise for the rows.
            const bool inside = x >= 6 && x <= 58 && y >= 6 && y <= 58;
            if (inside)
                ASSERT_EQ(h, 3000) << "beyond twice the band nothing moves, " << x << "," << y;
            else if (x == 0 || y == 0)
                changedEdge += h != 3000;
        }
    // The top row and left column hold 127 cells together. Asking for more than 60 leaves room for
    // those where the blend happens to return 3000.
    EXPECT_GT(changedEdge, 60) << "the edge takes the noise around 2048";
}

} // namespace height_generators_test
