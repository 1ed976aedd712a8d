// Texture binds and the texturing and blending switches on the system's OpenGL (Xvfb with Mesa): a bind of the
// texture that is bound already keeps the waiting triangles in one draw, and whatever a switch changed in
// between is set again by the next bind.
#include "fixtures/leak_check_pause.h"
#include "fixtures/render_registry.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/graphics_device_init.h"
#include "render/opengl/gl_functions.h"
#include "render/opengl/opengl_device.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/texel_calibration.h"
#include "scene/texture/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace opengl_bind_test {

// The driver's draws, counted on their way to it.
int draws = 0;
decltype(GL.glDrawArrays) realDrawArrays = nullptr;
void APIENTRY CountingDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++draws;
    realDrawArrays(mode, first, count);
}

// The driver's flushes, counted on their way to it when a test asks.
int flushes = 0;
decltype(GL.glFlush) realFlush = nullptr;
void APIENTRY CountingFlush()
{
    ++flushes;
    realFlush();
}

// As read, red in the lowest byte.
uint32_t Rgb(uint32_t pixel)
{
    return pixel & 0x00FFFFFF;
}

class OpenGLBind : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(plat::StartVideo(&error)) << error;
    }
    static void TearDownTestSuite() { plat::StopVideo(); }

    void SetUp() override
    {
        PauseLeakCheck(); // Mesa's shader compiler allocates where no suppression can name it
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", 640, 480, plat::WindowOpenGL | plat::WindowHidden, &error)) << error;
        GraphicsDeviceList.SetSize(0);
        MonitorList.SetSize(0);
        EnumerateMonitors();
        ListOpenGLDevices(&window);
        reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", "OpenGL Hardware");
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", 640);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", 480);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", 32);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "RendererType", 1);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 1);
        TexelCalibrationRequested = 0;
        const int32_t index = FindDefaultDevice();
        ASSERT_GE(index, 0);
        ASSERT_EQ(InitGraphicsDevice(index, &window), 1);
        realDrawArrays = GL.glDrawArrays;
        GL.glDrawArrays = &CountingDrawArrays;
        // A half-transparent red texture and an opaque green one.
        red = CTexture::Create(8, 8, 1, 128, "bind red"); // format 128: an image with alpha
        red->images[0]->Fill(0x80FF0000);
        green = CTexture::Create(8, 8, 1, 0, "bind green");
        green->images[0]->Fill(0xFF00FF00);
        const float blue[4] = {0, 0, 1, 1};
        ASSERT_EQ(Renderer.BeginFrame(blue, 1), 1);
        draws = 0;
    }
    void TearDown() override
    {
        GraphSmoothTextures = smoothTextures;
        if (realDrawArrays)
            GL.glDrawArrays = realDrawArrays;
        realDrawArrays = nullptr;
        if (realFlush)
            GL.glFlush = realFlush;
        realFlush = nullptr;
        if (red)
            red->Release();
        if (green)
            green->Release();
        CloseGraphicsDevice(1);
        GraphicsDeviceList.SetSize(0);
        window.Destroy();
        ResumeLeakCheck();
    }

    // A white triangle over the square from (x, y) to (x + 100, y + 100), y up, below the diagonal.
    static void Triangle(float x, float y)
    {
        const float white[3] = {1, 1, 1};
        const float p0[3] = {x, y, 0.5f}, p1[3] = {x + 100, y, 0.5f}, p2[3] = {x + 100, y + 100, 0.5f};
        Renderer.DrawTriangle(p0, white, 0, 0, p1, white, 1, 0, p2, white, 1, 1);
    }
    // A pixel inside Triangle(x, y), in the rows ReadPixels counts from the top.
    uint32_t Inside(float x, float y)
    {
        uint32_t pixel = 0;
        const int px = int(x) + 80, py = RenderState.ScreenHeight - 2 - (int(y) + 20);
        Renderer.ReadPixels(px, py, px, py, &pixel);
        return Rgb(pixel);
    }

    RenderRegistryFixture reg;
    plat::Window window;
    CTexture* red = nullptr;
    CTexture* green = nullptr;
    const int32_t smoothTextures = GraphSmoothTextures;
};

} // namespace opengl_bind_test

using opengl_bind_test::OpenGLBind;

TEST_F(OpenGLBind, ASecondBindOfTheBoundTextureKeepsTheTrianglesInOneDraw)
{
    green->Select(0, kFullDetail);
    Triangle(0, 0);
    green->Select(0, kFullDetail);
    Triangle(150, 0);
    green->Select(0, kFullDetail);
    Triangle(300, 0);
    red->Select(0, kFullDetail); // another texture: what waits goes first
    EXPECT_EQ(opengl_bind_test::draws, 1);
    Triangle(0, 150);
    Renderer.EndFrame(0);
    EXPECT_EQ(opengl_bind_test::draws, 2);
    EXPECT_EQ(Inside(150, 0), 0x00FF00u);
    EXPECT_EQ(Inside(300, 0), 0x00FF00u);
}

// What a switch changes between two binds of the same texture is set again by the second bind, as every bind
// sets it: blending for an image with alpha, texturing, and the image's own filters.
TEST_F(OpenGLBind, TheNextBindOfTheSameTextureUndoesTheSwitchesInBetween)
{
    red->Select(0, kFullDetail);
    Renderer.SetBlendOff();
    Triangle(0, 0); // opaque red
    red->Select(0, kFullDetail);
    Triangle(150, 0); // blended over the blue
    Renderer.SetTexturing(0);
    green->Select(0, kFullDetail);
    Renderer.SetTexturing(0);
    Triangle(300, 0); // white, untextured
    green->Select(0, kFullDetail);
    Triangle(450, 0); // green again
    Renderer.EndFrame(0);
    EXPECT_EQ(Inside(0, 0), 0x0000FFu);
    const uint32_t blended = Inside(150, 0);
    EXPECT_GT(blended & 0xFF, 0x60u) << std::hex << blended;
    EXPECT_GT(blended >> 16 & 0xFF, 0x60u) << std::hex << blended;
    EXPECT_EQ(Inside(300, 0), 0xFFFFFFu);
    EXPECT_EQ(Inside(450, 0), 0x00FF00u);

    GraphSmoothTextures = 1;
    Renderer.SetTextureFilter(0, 0);
    GLint minify = 0;
    GL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minify);
    EXPECT_EQ(minify, GL_NEAREST);
    green->Select(0, kFullDetail);
    GL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minify);
    EXPECT_EQ(minify, GL_LINEAR);
}

namespace opengl_bind_test {

GLint BoundWrap()
{
    GLint wrap = 0;
    GL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    return wrap;
}

// A triangle as Triangle(x, y) draws it, at depth z, in one colour.
void FlatTriangle(float x, float y, float z, const float (&colour)[3])
{
    const float p0[3] = {x, y, z}, p1[3] = {x + 100, y, z}, p2[3] = {x + 100, y + 100, z};
    Renderer.DrawTriangle(p0, colour, 0, 0, p1, colour, 1, 0, p2, colour, 1, 1);
}

} // namespace opengl_bind_test

// Markers clamp around each quad and repeat after it; depth, fog and dither calls often ask for what is set. None
// of that splits the batch when the next draw finds everything as the one before.
TEST_F(OpenGLBind, StateCallsThatChangeNothingKeepTheTrianglesInOneDraw)
{
    green->Select(0, kFullDetail);
    for (int i = 0; i < 3; ++i) {
        Renderer.SetTextureClamp(0);
        Renderer.SetDepthWrite(1);
        Renderer.SetDepthTest(1);
        Renderer.SetFogEnable(0);
        Renderer.SetDither(1);
        const float fog[3] = {0.5f, 0.5f, 0.5f};
        Renderer.SetFogColor(fog);
        Triangle(150.0f * float(i), 0);
        Renderer.SetTextureClamp(1);
        Renderer.SetFogEnable(1);
    }
    EXPECT_EQ(opengl_bind_test::draws, 0);
    red->Select(0, kFullDetail);
    EXPECT_EQ(opengl_bind_test::draws, 1);
    Renderer.EndFrame(0);
    EXPECT_EQ(Inside(300, 0), 0x00FF00u);
}

// A wrap mode asked for reaches the texture bound when it was asked: before the next triangle is drawn with it,
// and before another texture is bound, though nothing was drawn in between.
TEST_F(OpenGLBind, TheWrapModeAskedForReachesTheTextureItWasAskedFor)
{
    using opengl_bind_test::BoundWrap;
    green->Select(0, kFullDetail);
    EXPECT_EQ(BoundWrap(), GL_REPEAT);
    Renderer.SetTextureClamp(0);
    Triangle(0, 0);
    EXPECT_EQ(BoundWrap(), GL_CLAMP);
    Renderer.SetTextureClamp(1);
    red->Select(0, kFullDetail); // green repeats again, though no triangle followed
    EXPECT_EQ(BoundWrap(), GL_REPEAT);
    Renderer.SetTextureClamp(0);
    green->Select(0, kFullDetail); // red clamps, green keeps its own mode
    EXPECT_EQ(BoundWrap(), GL_REPEAT);
    red->Select(0, kFullDetail);
    EXPECT_EQ(BoundWrap(), GL_CLAMP);
    // A new frame forgets what is bound; what waits is set first.
    Renderer.SetTextureClamp(1);
    const float black[4] = {0, 0, 0, 1};
    Renderer.EndFrame(0);
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    red->Select(0, kFullDetail);
    EXPECT_EQ(BoundWrap(), GL_REPEAT);
}

// Depth writes and the depth test, set only on change, are still set on every change, in every frame.
TEST_F(OpenGLBind, DepthCallsSetWhatTheyAskForAcrossFrames)
{
    using opengl_bind_test::FlatTriangle;
    const float nearGreen[3] = {0, 1, 0}, farRed[3] = {1, 0, 0};
    Renderer.SetTexturing(0);
    Renderer.SetDepthWrite(0);
    Renderer.SetDepthWrite(1);
    FlatTriangle(0, 0, 0.2f, nearGreen); // writes its depth ...
    FlatTriangle(0, 0, 0.8f, farRed);    // ... so the farther one is hidden
    Renderer.SetDepthTest(0);
    FlatTriangle(150, 0, 0.2f, nearGreen);
    FlatTriangle(150, 0, 0.8f, farRed); // no test: drawn over
    Renderer.SetDepthWrite(0);
    Renderer.EndFrame(0);
    EXPECT_EQ(Inside(0, 0), 0x00FF00u);
    EXPECT_EQ(Inside(150, 0), 0x0000FFu); // red, read in the lowest byte

    // The next frame starts from nothing known: the mask left off must be set on again when asked.
    const float blue[4] = {0, 0, 1, 1};
    Renderer.SetDepthWrite(1); // clears depth with the mask on
    ASSERT_EQ(Renderer.BeginFrame(blue, 1), 1);
    Renderer.SetDepthWrite(0);
    Renderer.SetTexturing(0);
    Renderer.SetDepthWrite(1);
    Renderer.SetDepthTest(1);
    FlatTriangle(300, 0, 0.2f, nearGreen);
    FlatTriangle(300, 0, 0.8f, farRed);
    Renderer.EndFrame(0);
    EXPECT_EQ(Inside(300, 0), 0x00FF00u);
}

// Triangles under textures bound in turn wait by texture and go in one draw each where they share no pixel; where
// they overlap, the one asked for last still lies on top.
TEST_F(OpenGLBind, TexturesBoundInTurnDrawOncePerTextureAndKeepTheOrderWhereTrianglesMeet)
{
    CTexture* white = CTexture::Create(8, 8, 1, 0, "bind white");
    white->images[0]->Fill(0xFFFFFFFF);
    white->Select(0, kFullDetail); // uploads, which sends what waits
    green->Select(0, kFullDetail);
    opengl_bind_test::draws = 0;
    for (int i = 0; i < 4; ++i) {
        (i % 2 ? white : green)->Select(0, kFullDetail);
        Triangle(150.0f * float(i), 0);
    }
    Renderer.EndFrame(0);
    EXPECT_EQ(opengl_bind_test::draws, 2);
    EXPECT_EQ(Inside(0, 0), 0x00FF00u);
    EXPECT_EQ(Inside(150, 0), 0xFFFFFFu);
    EXPECT_EQ(Inside(300, 0), 0x00FF00u);
    EXPECT_EQ(Inside(450, 0), 0xFFFFFFu);

    // The same place three times: green, white, green; the last is the one seen, though green drew first.
    opengl_bind_test::draws = 0;
    for (int i = 0; i < 3; ++i) {
        (i % 2 ? white : green)->Select(0, kFullDetail);
        Triangle(0, 150);
    }
    white->Select(0, kFullDetail);
    Triangle(300, 150); // far from the others: joins the white run
    Renderer.EndFrame(0);
    EXPECT_EQ(opengl_bind_test::draws, 3);
    EXPECT_EQ(Inside(0, 150), 0x00FF00u);
    EXPECT_EQ(Inside(300, 150), 0xFFFFFFu);
    white->Release();
}

namespace opengl_bind_test {

GLint BoundMagnify()
{
    GLint filter = 0;
    GL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    return filter;
}

// The grey levels of a row of pixels as ReadPixels counts rows (DrawQuad2D's), red channel.
std::vector<uint32_t> Row(int32_t x0, int32_t x1, int32_t y)
{
    std::vector<uint32_t> pixels(size_t(x1 - x0 + 1));
    Renderer.ReadPixels(x0, y, x1, y, pixels.data());
    for (uint32_t& p : pixels)
        p &= 0xFF;
    return pixels;
}

bool AllBlackOrWhite(const std::vector<uint32_t>& row)
{
    return std::all_of(row.begin(), row.end(), [](uint32_t v) { return v < 0x08 || v > 0xF4; });
}

} // namespace opengl_bind_test

// A screen quad that lays one texel on each pixel, texel edges on pixel edges, is drawn nearest (bilinear gives
// the texels themselves there), and its binds do not split the batch; a quad off by half a pixel or scaled is
// still filtered, and what the caller set is back for it.
TEST_F(OpenGLBind, ScreenQuadsOnWholeTexelsDrawNearestAndTheRestBilinear)
{
    using opengl_bind_test::AllBlackOrWhite;
    using opengl_bind_test::BoundMagnify;
    using opengl_bind_test::Row;
    GraphSmoothTextures = 1;
    CTexture* checker = CTexture::Create(4, 4, 1, 0, "bind checker");
    uint32_t* texels = checker->images[0]->Texels();
    for (int i = 0; i < 16; ++i)
        texels[i] = (i % 4 + i / 4) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    checker->Select(0, kFullDetail); // uploads, which sends what waits
    opengl_bind_test::draws = 0;
    struct Case
    {
        float left, right;
        bool nearest;
    };
    const Case cases[] = {
        {100.0f, 104.0f, true},  // texel for pixel
        {150.0f, 154.0f, true},  // again, after another bind of the same texture
        {200.5f, 204.5f, false}, // half a pixel off: every pixel mixes two texels
        {300.0f, 308.0f, false}, // two pixels a texel
        {400.0f, 396.0f, true},  // mirrored, texel for pixel
    };
    for (const Case& c : cases) {
        checker->Select(0, kFullDetail);
        Renderer.DrawQuad2D(c.left, c.right, 100.0f, 104.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.5f);
        EXPECT_EQ(BoundMagnify(), c.nearest ? GL_NEAREST : GL_LINEAR) << c.left;
        if (&c == &cases[1]) {
            EXPECT_EQ(opengl_bind_test::draws, 0); // both texel-exact quads still wait together
        }
    }
    Renderer.EndFrame(0);
    for (const Case& c : cases) {
        const int32_t x0 = int32_t(std::min(c.left, c.right) + 0.5f), x1 = int32_t(std::max(c.left, c.right)) - 1;
        const std::vector<uint32_t> row = Row(x0, x1, 101);
        EXPECT_EQ(AllBlackOrWhite(row), c.nearest) << c.left;
        if (c.nearest) {
            EXPECT_NE(row[0] > 0x80, row[1] > 0x80) << c.left; // the checker, texel by texel
        }
    }
    // Asked again for what it has, the texture goes back to bilinear for the next triangle.
    const float black[4] = {0, 0, 0, 1};
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    checker->Select(0, kFullDetail);
    Renderer.DrawQuad2D(100.0f, 104.0f, 100.0f, 104.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.5f);
    EXPECT_EQ(BoundMagnify(), GL_NEAREST);
    checker->Select(0, kFullDetail);
    Triangle(0, 0);
    EXPECT_EQ(BoundMagnify(), GL_LINEAR);
    Renderer.EndFrame(0);
    checker->Release();
}

// Every few hundred triangles sent, the driver is told to draw them (it rasterises only when told), so that its
// threads draw while the frame goes on; a frame of a few triangles waits for its end as before.
TEST_F(OpenGLBind, TheBatchHandsTheDriverItsWorkEveryFewHundredTriangles)
{
    opengl_bind_test::realFlush = GL.glFlush;
    GL.glFlush = &opengl_bind_test::CountingFlush;
    opengl_bind_test::flushes = 0;
    green->Select(0, kFullDetail);
    for (int i = 0; i < 10; ++i) {
        Renderer.SetDepthWrite(i % 2); // sends the hundred waiting triangles
        for (int k = 0; k < 100; ++k)
            Triangle(float(k % 5) * 100.0f, 0);
    }
    Renderer.EndFrame(0);
    EXPECT_EQ(opengl_bind_test::flushes, 2); // 1,000 triangles in ten sends: after the fifth and the tenth
    EXPECT_EQ(Inside(400, 0), 0x00FF00u);

    const float blue[4] = {0, 0, 1, 1};
    ASSERT_EQ(Renderer.BeginFrame(blue, 1), 1);
    opengl_bind_test::flushes = 0;
    green->Select(0, kFullDetail);
    for (int i = 0; i < 10; ++i) {
        Renderer.SetDepthWrite(i % 2);
        Triangle(0, 0);
    }
    Renderer.EndFrame(0);
    EXPECT_EQ(opengl_bind_test::flushes, 0);
}
