// The render test on the recording back end: frame and quad counts, the banner of each frame, the same
// picture in every test, and the ends by Escape and by slow frames (on a made-up clock).
#include "render/recording_back_end.h"
#include "render/renderer_interface.h"
#include "scene/texture/texture.h"
#include "setup/render_test.h"

#include <gtest/gtest.h>

namespace render_test_test {

// The renderer's slots are plain function pointers, which a capturing lambda cannot convert to, so
// what the replacements count and replay has to live in globals.
uint64_t g_now = 0;
std::vector<uint64_t> g_frameCosts; // ticks each frame takes, the last one repeated
int32_t g_frames = 0;
CTextureImage* g_bound = nullptr;
std::vector<CTextureImage*> g_boundPerFrame;
bool g_escape = false;

int32_t (*g_recordedEndFrame)(int32_t) = nullptr;
int32_t (*g_recordedBeginFrame)(const float*, int32_t) = nullptr;
void (*g_recordedBind)(CTextureImage*) = nullptr;

class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingConfig config;
        // The recorder has to be open before the slots are saved: the wrappers installed below
        // forward to the saved pointers, so calls are logged as well as timed.
        RecordingBackEnd::Open(config);
        g_recordedEndFrame = Renderer.EndFrame;
        g_recordedBeginFrame = Renderer.BeginFrame;
        g_recordedBind = Renderer.BindTexture;
        Renderer.EndFrame = [](int32_t present) {
            // The index stops at the last cost, so {2000002, 1000} charges the first frame 2000002
            // ticks and the later ones 1000. An empty list would wrap size() - 1, so there has to
            // be at least one cost.
            const size_t index = std::min(static_cast<size_t>(g_frames), g_frameCosts.size() - 1);
            g_now += g_frameCosts[index];
            ++g_frames;
            return g_recordedEndFrame(present);
        };
        Renderer.BeginFrame = [](const float* colour, int32_t clear) {
            // Notes the image already bound when a frame starts, so the bind for a banner has to
            // come before BeginFrame.
            g_boundPerFrame.push_back(g_bound);
            return g_recordedBeginFrame(colour, clear);
        };
        Renderer.BindTexture = [](CTextureImage* image) {
            g_bound = image;
            g_recordedBind(image);
        };
        saved = RenderTestHooks();
        RenderTestHooks().now = [] { return g_now; };
        RenderTestHooks().ticksPerMs = [] { return 1000u; }; // one second: 1,000,000 ticks
        RenderTestHooks().escapeHeld = [] { return g_escape; };
        // A start other than 0 shows whether elapsed time is taken as a difference.
        g_now = 5;
        g_frames = 0;
        g_frameCosts = {1000};
        g_boundPerFrame.clear();
        g_bound = nullptr;
        g_escape = false;
        const char* names[3] = {"Textures\\BANNERSELStat.tex", "Textures\\BANNERKORStat.tex",
                                "Textures\\BANNERAURStat.tex"};
        for (int i = 0; i < 3; ++i)
            banners[i] = CTexture::Create(4, 4, 1, kFormatARGB, names[i]);
    }
    void TearDown() override
    {
        for (CTexture* banner : banners)
            banner->Release();
        RenderTestHooks() = saved;
        RecordingBackEnd::Close();
    }
    static std::vector<std::vector<double>> Quads()
    {
        std::vector<std::vector<double>> quads;
        for (const RecordedCall& call : RecordingBackEnd::Calls())
            if (call.slot == RendererSlot::DrawQuad2D)
                quads.push_back(call.args);
        return quads;
    }

    CTexture* banners[3] = {};
    RenderTestEnvironment saved;
};

TEST(RenderTestQuads, TheGeneratorAndTheFirstQuadAreThoseOfTheClassicLibrary)
{
    CrtRandom random;
    random.Seed(0);
    // The first number of Microsoft's C rand after a seed of 0: 0 * 214013 + 2531011 = 2531011,
    // which shifted right by 16 bits is 38.
    EXPECT_EQ(random.Next(), 38);
    EXPECT_EQ(random.Next(), 7719);
    random.Seed(0);
    const RenderTestQuad quad = NextRenderTestQuad(random, 640.0f, 480.0f);
    EXPECT_EQ(quad.left, 0.0f);
    EXPECT_EQ(quad.right, 7.0f);
    EXPECT_EQ(quad.top, 311.0f);
    EXPECT_EQ(quad.bottom, 312.0f);
    EXPECT_EQ(quad.colour, 0x445B41FBu);
}

TEST_F(RenderTest, NinetyNineFramesOfTwoThousandQuadsThirtyThreeABanner)
{
    const uint64_t elapsed = RunRenderTest();
    EXPECT_EQ(elapsed, 99u * 1000u);
    EXPECT_EQ(g_frames, 99);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::BeginFrame), 99);
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 99u * 2000u);
    EXPECT_EQ(quads[0], (std::vector<double>{0, 7, 311, 312, 0, 1, 0, 1, double(0x445B41FBu), double(0.001f)}));
    for (const auto& q : quads) {
        ASSERT_LE(q[0], q[1]);
        ASSERT_LE(q[2], q[3]);
        ASSERT_LE(q[1] - q[0], 640 * 0.05 + 1);
        ASSERT_LE(q[3] - q[2], 480 * 0.05 + 1);
    }
    ASSERT_EQ(g_boundPerFrame.size(), 99u);
    // f / 33 maps frames 0 to 32, 33 to 65 and 66 to 98 to the three banners in turn.
    for (int f = 0; f < 99; ++f)
        EXPECT_EQ(g_boundPerFrame[f], banners[f / 33]->images[0].get()) << f;
    for (CTexture* banner : banners)
        EXPECT_EQ(banner->refCount, 1) << "the test releases what it took";

    // A second test draws the same picture.
    RecordingBackEnd::ClearLog();
    // The log was cleared, so equal lists mean that the random numbers start again from the same
    // point.
    EXPECT_NE(RunRenderTest(), 0u);
    EXPECT_EQ(Quads(), quads);
}

TEST_F(RenderTest, EscapeEndsTheTestBeforeTheFirstFrame)
{
    g_escape = true;
    EXPECT_EQ(RunRenderTest(), 0u);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::BeginFrame), 0);
    for (CTexture* banner : banners)
        EXPECT_EQ(banner->refCount, 1);
}

TEST_F(RenderTest, AFrameOverOneSecondOnAverageEndsTheTest)
{
    g_frameCosts = {2000002, 1000};
    EXPECT_EQ(RunRenderTest(), 0u);
    EXPECT_EQ(g_frames, 1) << "aborted before the second frame";

    g_frames = 0;
    // One frame of 1.5 seconds is also over a second, yet the run has to go on, so the limit is
    // not simply elapsed time over frames drawn at that point. The cheap frame after it brings the
    // average down to 750500 ticks.
    g_frameCosts = {1500000, 1000};
    EXPECT_NE(RunRenderTest(), 0u);
    EXPECT_EQ(g_frames, 99);
}

TEST_F(RenderTest, AFailedFrameEndsTheTest)
{
    // Takes the place of the fixture's wrapper altogether, so the clock stands still, and the
    // fifth frame is the first to report failure.
    Renderer.EndFrame = [](int32_t) {
        ++g_frames;
        return g_frames < 5 ? 1 : 0;
    };
    EXPECT_EQ(RunRenderTest(), 0u);
    EXPECT_EQ(g_frames, 5);
    Renderer.BeginFrame = [](const float*, int32_t) { return 0; };
    EXPECT_EQ(RunRenderTest(), 0u);
    // The log still holds the five frames of the first run, 10000 quads; a larger number would
    // mean that the second run drew something.
    EXPECT_EQ(Quads().size(), 5u * 2000u) << "nothing drawn after a failed start";
}

} // namespace
