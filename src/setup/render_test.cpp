/*
 * Runs a fixed drawing load on the opened device and returns the ticks it took, with 0 meaning
 * aborted. RunRenderTest reaches messages, Escape and the clock only through RenderTestHooks, so a
 * caller can replace them before the run. OpenTestDevice must have succeeded first, and
 * CloseTestDevice is left to the caller.
 */
#include "setup/render_test.h"

#include "foundation/timing.h"
#include "render/graphics_device_init.h"
#include "render/render_statistics.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/texture/texture.h"
#include "setup/setup_program.h"

#include <algorithm>

namespace {

const char* const kBannerTextures[3] = {"Textures\\BANNERSELStat.tex", "Textures\\BANNERKORStat.tex",
                                        "Textures\\BANNERAURStat.tex"};

uint64_t TimeStamp()
{
    return ReadTimeStamp();
}

uint32_t MeasuredTicksPerMs()
{
    if (CpuTicksPerMs.load() == 0)
        MeasureCpuSpeed();
    return CpuTicksPerMs.load();
}

bool NoEscape()
{
    return false;
}

void NoMessages() {}

int32_t Truncate(double value)
{
    return static_cast<int32_t>(value);
}

// Takes the array by reference so that each pointer is cleared once its reference is given back;
// both exits of the test call it.
void ReleaseAll(CTexture* (&textures)[3])
{
    for (CTexture*& texture : textures) {
        CTexture::ReleaseRef(texture);
        texture = nullptr;
    }
}

} // namespace

RenderTestEnvironment& RenderTestHooks()
{
    // Built on the first call and shared from then on. The defaults use the real clock but no
    // window system, so the test can run before any hook is set.
    static RenderTestEnvironment hooks{NoMessages, NoEscape, TimeStamp, MeasuredTicksPerMs};
    return hooks;
}

RenderTestQuad NextRenderTestQuad(CrtRandom& random, float width, float height)
{
    int32_t r[8];
    // All eight numbers are drawn here in a fixed order. Drawing them inside the expressions below
    // could change the sequence and with it the picture.
    for (int32_t& value : r)
        value = random.Next();
    // At width 640 a draw of 16384 gives 320, and the full 32767 gives 640.
    const int32_t x1 = Truncate(r[0] * width / 32767);
    // The second edge lies at most a twentieth of the screen further on, 32 pixels at width 640,
    // so a quad may reach past the border.
    const int32_t x2 = Truncate(x1 + r[1] * width * 0.05 / 32767);
    const int32_t y1 = Truncate(r[2] * height / 32767);
    const int32_t y2 = Truncate(y1 + r[3] * height * 0.05 / 32767);
    // Scales 0 to 32767 down to 0 to 255: 16384 becomes 127. The largest product, 32767 * 255,
    // still fits in 32 bits.
    const auto byte = [](int32_t value) { return static_cast<uint32_t>(value * 255 / 32767); };
    RenderTestQuad quad;
    quad.colour = byte(r[4]) << 24 | byte(r[5]) << 16 | byte(r[6]) << 8 | byte(r[7]);
    quad.left = static_cast<float>(std::min(x1, x2));
    quad.right = static_cast<float>(std::max(x1, x2));
    quad.top = static_cast<float>(std::min(y1, y2));
    quad.bottom = static_cast<float>(std::max(y1, y2));
    return quad;
}

int32_t OpenTestDevice(int32_t deviceIndex)
{
    return InitGraphicsDevice(deviceIndex, SetupTestWindow());
}

uint64_t RunRenderTest()
{
    RenderTestEnvironment& env = RenderTestHooks();
    CTexture* textures[3] = {};
    for (int i = 0; i < 3; ++i)
        textures[i] = CTexture::Get(kBannerTextures[i]);
    // The clock starts after the textures are fetched, so getting them does not count.
    const uint64_t start = env.now();
    CrtRandom random;
    random.Seed(0);
    const float width = RenderState.ScreenWidthF;
    const float height = RenderState.ScreenHeightF;
    static const float kClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t perMs = 0;
    for (int32_t frame = 0;; ++frame) {
        env.pumpMessages();
        if (env.escapeHeld())
            break;
        if (perMs == 0)
            perMs = env.ticksPerMs();
        // Dividing by frame + 1 avoids a division by zero on frame 0. If the first frame took 3
        // seconds, the check on frame 1 sees 1.5 seconds and aborts; 1.5 seconds would count as
        // 0.75 and go on.
        const uint64_t average = (env.now() - start) / static_cast<uint64_t>(frame + 1);
        if (average > 1000ull * perMs)
            break;
        // Frames 0 to 32 use the first banner, 33 to 65 the second and 66 to 98 the third. The
        // return at frame 98 keeps the index below 3, so the frame constants and the array size
        // must change together.
        if (CTexture* texture = textures[frame / kFramesPerBanner])
            texture->Select(0, 4096);
        ++TextureBindFrame;
        if (Renderer.BeginFrame == nullptr || Renderer.BeginFrame(kClear, 1) == 0)
            break;
        for (int32_t q = 0; q < kRenderTestQuads; ++q) {
            const RenderTestQuad quad = NextRenderTestQuad(random, width, height);
            Renderer.DrawQuad2D(quad.left, quad.right, quad.top, quad.bottom, 0.0f, 1.0f, 0.0f, 1.0f, quad.colour,
                                0.001f);
        }
        const int32_t ended = Renderer.EndFrame(1);
        CaptureAviFrame();
        if (ended == 0)
            break;
        if (frame == kRenderTestFrames - 1) {
            const uint64_t elapsed = env.now() - start;
            ReleaseAll(textures);
            // A test that took no measurable time still passed.
            return std::max<uint64_t>(elapsed, 1);
        }
    }
    // Every break above ends here: Escape, too slow an average, or a frame that failed to begin or
    // end.
    ReleaseAll(textures);
    return 0;
}

void CloseTestDevice()
{
    CloseGraphicsDevice(1);
}
