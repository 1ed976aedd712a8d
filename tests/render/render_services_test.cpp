#include "fixtures/render_registry.h"
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "foundation/timing.h"
#include "render/recording_back_end.h"
#include "render/render_console.h"
#include "render/render_statistics.h"
#include "render/texel_calibration.h"
#include "scene/text_console.h"
#include "scene/texture/texture_image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace render_services_test {

TEST(RendererConsole, TheNineteenEntriesAreRegisteredInOrder)
{
    for (const char* name :
         {"Graph.Katmai", "Graph.X1", "Graph.S2B", "Graph.Lights", "Graph.Smooth.Shades", "Graph.ScreenShot",
          "Graph.Ambient", "Graph.Mesh.Light", "Graph.VSync", "Graph.SetGamma", "Graph.Avi"})
        EXPECT_GE(TheConsole().FindEntry(name), 0) << name;
    TheConsole().Execute("Graph.Mesh.Light 0.75"); // answers whether it printed
    EXPECT_FLOAT_EQ(MeshLightScale, 0.75f);
    TheConsole().Execute("Graph.Mesh.Light 1.5"); // outside the range: refused
    EXPECT_FLOAT_EQ(MeshLightScale, 0.75f);
    MeshLightScale = 0.5f;

    // A name already taken stops the registration there.
    CConsole console;
    int32_t dummy = 0;
    ASSERT_TRUE(console.Register(CConsoleEntry::InitIntVar("Graph.Lights", &dummy)));
    EXPECT_EQ(RegisterRendererConsoleEntries(console), 9);
    EXPECT_LT(console.FindEntry("Graph.Smooth.Shades"), 0);
    EXPECT_LT(console.FindEntry("Graph.Avi"), 0);
}

TEST(RendererConsole, LightColourAndGammaCommandsNeedThreeNumbers)
{
    EXPECT_EQ(GraphAmbient("0.2,0.3,0.4"), 1);
    EXPECT_FLOAT_EQ(RenderState.AmbientColour[2], 0.4f);
    EXPECT_EQ(GraphAmbient("0.9,0.9"), 0);
    EXPECT_FLOAT_EQ(RenderState.AmbientColour[0], 0.2f);
    EXPECT_EQ(GraphDiffuse("0.1,0.2,0.3"), 1);
    EXPECT_FLOAT_EQ(RenderState.DiffuseColourCopy[1], 0.2f);

    RecordingBackEnd::Open(RecordingConfig{});
    RenderState.GammaAvailable = 0;
    GraphSetGamma("1.5,1.2,0.8"); // no gamma control: stored only
    EXPECT_FLOAT_EQ(RenderState.GammaFactors[2], 0.8f);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::SetGamma), 0);
    RenderState.GammaAvailable = 1;
    GraphSetGamma("2,2,2");
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::SetGamma), 1); // the ramp reaches the back end
    GraphSetGamma("3");                                                 // short input is refused
    EXPECT_FLOAT_EQ(RenderState.GammaFactors[0], 2.0f);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::SetGamma), 1);
    RenderState.GammaAvailable = 0;
    for (float& f : RenderState.GammaFactors)
        f = 1.0f;
    RecordingBackEnd::Close();
}

TEST(FrameStatistics, TheRingSpansNineteenIntervalsAndPrintsTheMeasuredRate)
{
    if (CpuTicksPerMs.load() == 0)
        MeasureCpuSpeed();
    const uint64_t second = uint64_t(CpuTicksPerMs.load()) * 1000;
    ClearFrameStatistics();
    ClearTextConsole();
    RenderState.TrianglesSubmitted = 12;
    RenderState.TrianglesDrawn = 10;
    TextureLoadCounter = 1024 * 1024;
    PrintRenderStatisticsAt(0); // t - t0 = 0: nothing printed, counters still reset
    EXPECT_EQ(RenderState.TrianglesSubmitted, 0);
    EXPECT_EQ(GetTextConsoleLines()[5], "");
    for (int frame = 1; frame <= 30; ++frame) {
        RenderState.TrianglesSubmitted = 12;
        RenderState.TrianglesDrawn = 10;
        PrintRenderStatisticsAt(second * frame / 50); // 50 frames a second
    }
    EXPECT_EQ((FrameStatsRing.head - FrameStatsRing.tail + 20) % 20, 19);
    EXPECT_NEAR(DisplayedFrameRate, 50.0, 0.01);
    const auto lines = GetTextConsoleLines();
    EXPECT_EQ(lines[5], "   FPS=50.00");
    EXPECT_EQ(lines[6], "   TPF=10/12");
    EXPECT_EQ(lines[7], "   Mem=2736KB");
    TextureLoadCounter = 0;
}

TEST(ScreenBitmap, HeaderAndPaddedRowsBottomFirst)
{
    // 3 x 2 screen: top row red, green, blue; bottom row white, black, grey (red, green, blue, alpha bytes).
    const uint8_t rgba[] = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                            255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 255};
    uint32_t pixels[6];
    std::memcpy(pixels, rgba, sizeof pixels);
    const auto bmp = EncodeScreenBitmap(pixels, 3, 2);
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);
    const uint8_t header[54] = {'B', 'M', 78,  0, 0, 0, 0,   0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                3,   0,   0,   0, 2, 0, 0,   0, 1, 0, 24, 0, 0, 0, 0,  0, 0, 0,
                                0,   0,   100, 0, 0, 0, 100, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin(), bmp.begin() + 54), std::vector<uint8_t>(header, header + 54));
    const std::vector<uint8_t> rows = {255, 255, 255, 0, 0,   0, 128, 128, 128, 0, 0, 0, // bottom row, padded
                                       0,   0,   255, 0, 255, 0, 255, 0,   0,   0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.end()), rows);
    EXPECT_EQ(EncodeScreenBitmap(pixels, 800, 0).size(), 54u);
}

TEST(TexelCalibration, CandidatesPatternAndPlaces)
{
    EXPECT_EQ(CalibrationCandidate(0), 0);
    EXPECT_EQ(CalibrationCandidate(1), 1);
    EXPECT_EQ(CalibrationCandidate(3), 8);
    EXPECT_EQ(CalibrationCandidate(80), 1170); // all four offsets 0.0
    EXPECT_EQ(CalibrationPatternPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(CalibrationPatternPixel(7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(CalibrationPatternPixel(9, 9), 0xFFFFFFFFu);  // (1, 1) in its tile
    EXPECT_EQ(CalibrationPatternPixel(9, 11), 0xFF000000u); // 1 + 3 = 4
    EXPECT_EQ(CalibrationPatternPixel(12, 12), 0xFF000000u);
}

TEST(TexelCalibration, ThePassKeepsTheExactCandidateAndFallsBackToZero)
{
    constexpr int W = 640, H = 480;
    std::vector<uint32_t> screen(W * H, 0xFF000000u);
    uint32_t reference[32 * 32];
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            reference[r * 32 + c] = CalibrationPatternPixel(r, c);
    // Nothing matches and every border is bright: candidate 0.
    std::vector<uint32_t> bright(W * H, 0xFFFFFFFFu);
    EXPECT_EQ(EvaluateCalibrationPass(bright.data(), W, H, reference, 0), 0);
    // Candidate index 80 (k 1170) of pass 1 (running counter 161) drawn exactly; the pattern swaps red and blue
    // words into bytes, so white and black are the same either way.
    const int j = 81 + 80, x = 40 * (j % 16) + 2, y = 40 * (j / 16) + 2;
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            screen[(y + r) * W + x + c] = reference[r * 32 + c];
    EXPECT_EQ(EvaluateCalibrationPass(screen.data(), W, H, reference, 81), 1170);
}

// Offsets that draw the pattern alike, as a software renderer does for a quad half a pixel to the left sampling
// half a texel earlier: the smallest correction is kept, whatever its place in the order.
TEST(TexelCalibration, AmongEqualPicturesTheSmallestCorrectionIsKept)
{
    constexpr int W = 640, H = 480;
    std::vector<uint32_t> screen(W * H, 0xFF000000u);
    auto drawAt = [&](int j) {
        const int x = 40 * (j % 16) + 2, y = 40 * (j / 16) + 2;
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c)
                screen[(y + r) * W + x + c] = CalibrationPatternPixel(r, c);
    };
    uint32_t reference[32 * 32];
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            reference[r * 32 + c] = CalibrationPatternPixel(r, c);
    ASSERT_EQ(CalibrationCandidate(16), 81);  // edges -0.5 and 0, texels back and forth by half
    ASSERT_EQ(CalibrationCandidate(40), 585); // everything back by half
    for (int i : {16, 40, 80})
        drawAt(i);
    EXPECT_EQ(EvaluateCalibrationPass(screen.data(), W, H, reference, 0), 1170);
    for (int i : {16 + 81, 40 + 81})
        drawAt(i);
    EXPECT_EQ(EvaluateCalibrationPass(screen.data(), W, H, reference, 81), 81) << "the smaller of two";
}

} // namespace render_services_test
