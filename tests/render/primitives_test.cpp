/*
 * Draws triangles and quads through the global renderer table while a recording back end imitates
 * OpenGL, Glide and Direct3D in turn, then checks which triangles were kept and how they were
 * counted. The fixture opens the back end for the kind given by the test parameter, zeroes the
 * counters and closes it again afterwards. Each parameterised test submits through Renderer and
 * reads the outcome from RecordingBackEnd and RenderState. The plain tests at the end call the
 * winding and gamma rules directly, without a back end.
 */
#include "render/primitive_rules.h"
#include "render/recording_back_end.h"

#include <gtest/gtest.h>

namespace {

class Primitives : public ::testing::TestWithParam<int32_t>
{
protected:
    void SetUp() override
    {
        RecordingConfig config;
        config.imitate = GetParam();
        config.width = 640;
        config.height = 480;
        RecordingBackEnd::Open(config);
        // The counters are global, so they start from zero here whatever an earlier test left in
        // them.
        RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
    }
    void TearDown() override { RecordingBackEnd::Close(); }

    // A triangle that runs counter-clockwise on this back end's screen, its last vertex at (x, y, z).
    void DrawCulled(float x, float y, float z)
    {
        // The offset of the last vertex is mirrored about the line y = 100, so a positive y gives
        // the kept winding under both axis directions: y = 40 lands at 140 with y up and at 60
        // with y down.
        const float down = RenderState.YAxisDown ? -1.0f : 1.0f;
        float p0[3] = {10.0f, 100.0f, 0.5f};
        float p1[3] = {50.0f, 100.0f, 0.5f};
        float p2[3] = {x, 100.0f + down * y, z};
        Renderer.DrawTriangleFogCulled(p0, kWhite, 0, 0, 0, p1, kWhite, 0, 0, 0, p2, kWhite, 0, 0, 0);
    }

    static constexpr float kWhite[3] = {1, 1, 1};
};

TEST_P(Primitives, DepthOneIsKeptAndJustBeyondDropsTheWholeTriangle)
{
    // Only the last vertex changes depth, so a single vertex outside 0 to 1 is enough to drop a
    // triangle. Dropped triangles still count as submitted, hence three against one.
    DrawCulled(30, 40, 1.0f);
    DrawCulled(30, 40, 1.0001f);
    DrawCulled(30, 40, -0.0001f);
    ASSERT_EQ(RecordingBackEnd::Triangles().size(), 1u);
    EXPECT_EQ(RenderState.TrianglesSubmitted, 3);
    EXPECT_EQ(RenderState.TrianglesDrawn, 1);
}

TEST_P(Primitives, GuardBandRightEdgeDependsOnTheBackEnd)
{
    const float right = RenderState.GuardBandRight;
    // With a width of 640 the limit is 640 + 200 = 840 on the two back ends other than OpenGL,
    // which uses a fixed 2000.
    EXPECT_EQ(right, GetParam() == kRendererOpenGL ? 2000.0f : 840.0f);
    float p0[3] = {0, 0, 0.5f}, p1[3] = {right, 0, 0.5f}, p2[3] = {0, 10, 0.5f};
    Renderer.DrawTriangleFog(p0, kWhite, 0, 0, 0, p1, kWhite, 0, 0, 0, p2, kWhite, 0, 0, 0);
    // The vertex exactly on the edge is kept and one half a pixel further drops the triangle.
    p1[0] = right + 0.5f;
    Renderer.DrawTriangleFog(p0, kWhite, 0, 0, 0, p1, kWhite, 0, 0, 0, p2, kWhite, 0, 0, 0);
    // The lower limit is -2000 under all three parameters and is itself allowed. p1 now lies
    // outside the band, so these triangles use p0 and p2.
    float low[3] = {-2000.0f, -2000.0f, 0.0f};
    Renderer.DrawTriangleFog(low, kWhite, 0, 0, 0, p0, kWhite, 0, 0, 0, p2, kWhite, 0, 0, 0);
    low[1] = -2000.5f;
    Renderer.DrawTriangleFog(low, kWhite, 0, 0, 0, p0, kWhite, 0, 0, 0, p2, kWhite, 0, 0, 0);
    EXPECT_EQ(RecordingBackEnd::Triangles().size(), 2u);
}

TEST_P(Primitives, CulledFormsKeepScreenCounterClockwiseAndZeroArea)
{
    DrawCulled(30, 40, 0.5f);  // counter-clockwise on screen
    DrawCulled(30, -40, 0.5f); // clockwise
    DrawCulled(30, 0, 0.5f);   // zero area
    // The zero-area triangle survives because a winding value of 0 counts as front-facing for
    // either axis direction.
    ASSERT_EQ(RecordingBackEnd::Triangles().size(), 2u);
    EXPECT_EQ(RenderState.TrianglesDrawn, 2);
    // The plain forms do not cull.
    float p0[3] = {10, 100, 0.5f}, p1[3] = {50, 100, 0.5f}, p2[3] = {30, 60, 0.5f};
    // p2 and p3 lie on opposite sides of the line through p0 and p1, so the two triangles have
    // opposite windings whichever way y runs.
    float p3[3] = {30, 140, 0.5f};
    Renderer.DrawTriangle(p0, kWhite, 0, 0, p1, kWhite, 0, 0, p2, kWhite, 0, 0);
    Renderer.DrawTriangle(p0, kWhite, 0, 0, p1, kWhite, 0, 0, p3, kWhite, 0, 0);
    EXPECT_EQ(RecordingBackEnd::Triangles().size(), 4u);
}

TEST_P(Primitives, DepthRangeMapsLaterTrianglesUntilTheNextFrame)
{
    const float clear[4] = {0, 0, 0, 0};
    Renderer.BeginFrame(clear, 1);
    Renderer.SetDepthRange(0.5f, 1.0f);
    EXPECT_EQ(RenderState.DepthNear, 0.5f);
    EXPECT_EQ(RenderState.DepthFar, 1.0f);
    DrawCulled(30, 40, 0.0f);
    // Beginning a frame puts the range back to 0 to 1 but leaves the recorded triangles, so
    // entries 0 and 1 come from different frames.
    Renderer.BeginFrame(clear, 1);
    DrawCulled(30, 40, 0.0f);
    ASSERT_EQ(RecordingBackEnd::Triangles().size(), 2u);
    const float first = RecordingBackEnd::Triangles()[0].pos[2][2];
    const float second = RecordingBackEnd::Triangles()[1].pos[2][2];
    // Depth 0 becomes 0.5 under the range 0.5 to 1. Glide then scales and biases it: 0.5 * -32768
    // + 49152 = 32768, while depth 0 in the full range gives 49152.
    if (GetParam() == kRendererGlide) {
        EXPECT_EQ(first, 32768.0f);
        EXPECT_EQ(second, 49152.0f);
    } else {
        EXPECT_EQ(first, 0.5f);
        EXPECT_EQ(second, 0.0f);
    }
    EXPECT_EQ(RenderState.DepthNear, 0.0f);
    EXPECT_EQ(RenderState.DepthFar, 1.0f);
}

TEST_P(Primitives, RgbaFormsCarryTheirAlphaAndRgbFormsFullIntensity)
{
    float p0[3] = {10, 100, 0.5f}, p1[3] = {50, 100, 0.5f}, p2[3] = {30, 140, 0.5f};
    // The culled form would drop this triangle with y down unless its last vertex moved to the
    // other side of y = 100.
    if (RenderState.YAxisDown)
        p2[1] = 60;
    const float rgba[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    Renderer.DrawTriangleRGBAFogCulled(p0, rgba, 0, 0, 0, p1, rgba, 0, 0, 0, p2, rgba, 0, 0, 0);
    Renderer.DrawTriangleFogAlpha(p0, kWhite, 0, 0, 0, p1, kWhite, 0, 0, 0, p2, kWhite, 0, 0, 0, 0.25f);
    Renderer.DrawTriangle(p0, kWhite, 0, 0, p1, kWhite, 0, 0, p2, kWhite, 0, 0);
    ASSERT_EQ(RecordingBackEnd::Triangles().size(), 3u);
    EXPECT_EQ(RecordingBackEnd::Triangles()[0].colour[1][3], 0.4f);
    EXPECT_EQ(RecordingBackEnd::Triangles()[1].colour[2][3], 0.25f);
    EXPECT_EQ(RecordingBackEnd::Triangles()[2].colour[0][3], RenderState.ColourMaximum);
    // OpenGL counts none of the RGBA forms.
    EXPECT_EQ(RenderState.TrianglesSubmitted, GetParam() == kRendererOpenGL ? 2 : 3);
}

TEST_P(Primitives, Quad2DCountsTwoTrianglesAndPassesItsPackedColour)
{
    Renderer.DrawQuad2D(0, 10, 0, 10, 0, 1, 0, 1, 0xFF0000FFu, 0.0f);
    EXPECT_EQ(RenderState.TrianglesSubmitted, 2);
    EXPECT_EQ(RenderState.TrianglesDrawn, 2);
    ASSERT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawQuad2D), 1);
    // The ninth argument is the packed colour. Arguments are compared as doubles, which hold every
    // 32-bit value exactly.
    EXPECT_EQ(RecordingBackEnd::Calls().back().args[8], double(0xFF0000FFu));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, Primitives, ::testing::Values(kRendererOpenGL, kRendererGlide, kRendererDirect3D),
                         [](const auto& info) {
                             // The returned text becomes the suffix of the test name, so it must
                             // be unique for each parameter.
                             return info.param == kRendererOpenGL  ? "OpenGL"
                                    : info.param == kRendererGlide ? "Glide"
                                                                   : "Direct3D";
                         });

TEST(PrimitiveRules, WindingValueAndFacing)
{
    // (0,0) (10,0) (0,10): counter-clockwise in y-up coordinates.
    const float c = WindingValue(0, 0, 10, 0, 0, 10);
    EXPECT_GT(c, 0.0f);
    // The same value faces front with y up and back with y down, since turning the axis over
    // mirrors the triangle on screen.
    EXPECT_TRUE(IsFrontFacing(c, false));
    EXPECT_FALSE(IsFrontFacing(c, true));
    EXPECT_TRUE(IsFrontFacing(0.0f, false));
    EXPECT_TRUE(IsFrontFacing(0.0f, true));
}

TEST(PrimitiveRules, GammaRampEntries)
{
    uint16_t ramp[256];
    BuildGammaRamp(1.0f, ramp);
    EXPECT_EQ(ramp[0], 0);
    // Entries keep only their high byte: 128 / 255 * 65535 = 32896 is 0x8080 and is stored as
    // 0x8000, and the top entry is 0xFF00 rather than 0xFFFF.
    EXPECT_EQ(ramp[128], 0x8000);
    EXPECT_EQ(ramp[255], 0xFF00);
    BuildGammaRamp(2.0f, ramp);
    EXPECT_EQ(ramp[64], 0x8000); // sqrt(64 / 255) * 65535 = 32831.7; a factor of 1 gives 0x4000
    // A factor of zero has no reciprocal to serve as the exponent; the expected ramp is 0 even at
    // its top entry.
    BuildGammaRamp(0.0f, ramp);
    EXPECT_EQ(ramp[255], 0);
}

} // namespace
