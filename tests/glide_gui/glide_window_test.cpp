// The Glide back end on its board stand-in drawing into a window through OpenGL on Xvfb: clears, pixel reads in
// 5-6-5, a textured screen quad from texture memory, the depth test on the board's scale, and fog.
#include "fixtures/glide_fixture.h"
#include "fixtures/leak_check_pause.h"
#include "platform/window.h"
#include "scene/texture/texture_image.h"

#include <gtest/gtest.h>

namespace glide_window_test {

namespace g = plat::glide;

// Gives every test a fresh 640 by 480 window with the renderer opened on it, while video itself is
// started and stopped once for the whole suite.
class GlideWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A failed start is only recorded here. SetUp asserts the result, so the tests stop there
        // and do not draw without video.
        std::string error;
        ok = plat::StartVideo(&error);
    }
    static void TearDownTestSuite() { plat::StopVideo(); }
    void SetUp() override
    {
        ASSERT_TRUE(ok);
        PauseLeakCheck(); // Mesa's shader compiler allocates where no suppression reaches
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", 640, 480, plat::WindowOpenGL, &error)) << error;
        // The window has to exist before the board is opened, because the renderer is handed its
        // address.
        ASSERT_TRUE(fx.ListAndOpen("one_board.txt", false, &window));
        ASSERT_TRUE(g::DrawsToOpenGL());
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp stopped at a failed assertion, so the device may never
        // have been opened. When it is open it closes before the window it draws into is
        // destroyed.
        if (RenderState.RendererKind != kRendererNone)
            CloseGraphicsDevice(1);
        window.Destroy();
        ResumeLeakCheck();
    }
    // Pixel (x, y) of the frame being drawn as bytes red, green, blue, alpha.
    std::array<uint8_t, 4> Pixel(int32_t x, int32_t y)
    {
        // Both corners of a ReadPixels rectangle are included, so equal corners give one pixel,
        // and (10, 10) to (11, 11) gives four. The copy keeps the order in memory, which puts red
        // in element 0.
        uint32_t p = 0;
        Renderer.ReadPixels(x, y, x, y, &p);
        std::array<uint8_t, 4> bytes;
        std::memcpy(bytes.data(), &p, 4);
        return bytes;
    }
    static inline bool ok = false;
    plat::Window window;
    // Declared after the window, so it is destroyed before the window it was given.
    GlideFixture fx;
};

using Bytes = std::array<uint8_t, 4>;

} // namespace glide_window_test

using namespace glide_window_test;

TEST_F(GlideWindow, WhiteReadsBackThroughFiveSixFive)
{
    const float white[4] = {255, 255, 255, 255};
    ASSERT_EQ(Renderer.BeginFrame(white, 1), 1);
    uint32_t pixels[4] = {};
    Renderer.ReadPixels(10, 10, 11, 11, pixels);
    for (uint32_t p : pixels) {
        Bytes b;
        std::memcpy(b.data(), &p, 4);
        // Five bits keep 255 as 31, which reads back as 31 * 8 = 248, and six bits keep it as 63,
        // which reads back as 63 * 4 = 252. The lost low bits return as zeros.
        EXPECT_EQ(b, (Bytes{248, 252, 248, 255}));
    }
    // Without clear the picture stays.
    const float black[4] = {0, 0, 0, 255};
    ASSERT_EQ(Renderer.BeginFrame(black, 0), 1);
    EXPECT_EQ(Pixel(100, 100), (Bytes{248, 252, 248, 255}));
    Renderer.EndFrame(1);
}

TEST_F(GlideWindow, QuadsDrawTheirTextureAndColourWord)
{
    const float black[4] = {0, 0, 0, 255};
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    Renderer.SetDepthTest(0);
    CTextureImage image;
    image.width = image.height = 32;
    image.mipCount = 1;
    image.pixelCount = 32 * 32;
    image.format = kFormatARGB;
    // Texels hold red in bits 16 to 23 and blue in bits 0 to 7, the reverse of the quad's colour
    // word. The same 0xFF0000FF draws red in the last quad of this test.
    image.pixels.assign(32 * 32, 0xFF0000FFu); // blue
    for (int x = 16; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            image.pixels[size_t(y) * 32 + size_t(x)] = 0xFFFF0000u; // right half red
    image.requestedLevel = kFullDetail;
    ASSERT_EQ(Renderer.UploadTexture(&image), 1);
    Renderer.BindTexture(&image);
    Renderer.SetTextureFilter(0, 0);
    // The quad spreads 32 texels over 64 pixels. Pixel 110 takes texel (110 - 100) / 2 = 5, in the
    // blue half, and pixel 150 takes texel 25, in the red half.
    Renderer.DrawQuad2D(100, 164, 100, 164, 0, 1, 0, 1, 0xFFFFFFFFu, 0.5f);
    EXPECT_EQ(Pixel(110, 130), (Bytes{0, 0, 248, 255}));
    EXPECT_EQ(Pixel(150, 130), (Bytes{248, 0, 0, 255}));
    // Untextured: green in bits 8 to 15 at half alpha over black, then red in bits 0 to 7.
    Renderer.SetTexturing(0);
    Renderer.SetBlendAlpha();
    Renderer.DrawQuad2D(200, 240, 200, 240, 0, 0, 0, 0, 0x8000FF00u, 0.5f);
    const Bytes half = Pixel(220, 220);
    EXPECT_EQ(half[0], 0);
    // Alpha 0x80 is 128 of 255, so green 255 over black gives about 128. The tolerance leaves room
    // for rounding to steps of 4.
    EXPECT_NEAR(half[1], 128, 8);
    Renderer.SetBlendOff();
    Renderer.DrawQuad2D(300, 340, 200, 240, 0, 0, 0, 0, 0xFF0000FFu, 0.5f);
    EXPECT_EQ(Pixel(320, 220), (Bytes{248, 0, 0, 255}));
    Renderer.FreeTexture(&image);
    Renderer.EndFrame(1);
}

TEST_F(GlideWindow, NearerMeansALargerDepthValueAndFogTakesTheFogColour)
{
    const float black[4] = {0, 0, 0, 255};
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    Renderer.SetTexturing(0);
    Renderer.SetBlendOff();
    const float red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    const float nearP[3][3] = {{100, 100, 0.2f}, {100, 200, 0.2f}, {200, 100, 0.2f}};
    const float farP[3][3] = {{100, 100, 0.8f}, {100, 200, 0.8f}, {200, 100, 0.8f}};
    Renderer.DrawTriangle(nearP[0], red, 0, 0, nearP[1], red, 0, 0, nearP[2], red, 0, 0);
    // The far triangle covers the same pixels and is drawn second, so red survives only if the
    // depth test rejects it. Without the test blue would win.
    Renderer.DrawTriangle(farP[0], blue, 0, 0, farP[1], blue, 0, 0, farP[2], blue, 0, 0);
    EXPECT_EQ(Pixel(120, 120), (Bytes{248, 0, 0, 255})) << "the far triangle fails greater-or-equal";
    // Fog value 0 is full fog colour, 255 none.
    const float grey[3] = {128, 128, 128};
    Renderer.SetFogColor(grey);
    const float p[3][3] = {{300, 100, 0.1f}, {300, 200, 0.1f}, {400, 100, 0.1f}};
    Renderer.DrawTriangleFog(p[0], red, 0, 0, 0, p[1], red, 0, 0, 0, p[2], red, 0, 0, 0);
    const Bytes fogged = Pixel(320, 120);
    // Red falls from 255 and green rises from 0 to the same 128, so the vertex colour is gone
    // completely. The tolerance covers the 5-6-5 steps.
    EXPECT_NEAR(fogged[0], 128, 12);
    EXPECT_NEAR(fogged[1], 128, 12);
    const float q[3][3] = {{450, 100, 0.1f}, {450, 200, 0.1f}, {550, 100, 0.1f}};
    Renderer.DrawTriangleFog(q[0], red, 0, 0, 255, q[1], red, 0, 0, 255, q[2], red, 0, 0, 255);
    EXPECT_EQ(Pixel(470, 120), (Bytes{248, 0, 0, 255}));
    Renderer.EndFrame(1);
}
