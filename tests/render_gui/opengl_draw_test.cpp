// Drawing, texture upload, screenshots and device start on the system's OpenGL (Xvfb with Mesa).
#include "fixtures/leak_check_pause.h"
#include "fixtures/mounted_file.h"
#include "fixtures/render_registry.h"
#include "foundation/file_system.h"
#include "platform/file.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/graphics_device_init.h"
#include "render/opengl/gl_functions.h"
#include "render/opengl/opengl_device.h"
#include "render/render_buffers.h"
#include "render/render_console.h"
#include "render/render_statistics.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/texel_calibration.h"
#include "scene/texture/texture.h"
#include "ui/image_piece.h"
#include "ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

class OpenGLDraw : public ::testing::Test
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
        // Mesa's software renderer allocates from shader code it compiles while drawing, where no suppression
        // by library name can see it; the drawing code of ours is checked for leaks by the tests without a
        // display.
        PauseLeakCheck();
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", 640, 480, plat::WindowOpenGL, &error)) << error;
        GraphicsDeviceList.SetSize(0);
        MonitorList.SetSize(0);
        EnumerateMonitors();
        ListOpenGLDevices(&window);
        Configure(640, 480);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 1);
        TexelCalibrationRequested = 1;
        // The statistics line resets the counters every frame; here, whatever ran before may have drawn.
        RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
    }
    void TearDown() override
    {
        CloseGraphicsDevice(1);
        GraphicsDeviceList.SetSize(0);
        window.Destroy();
        ResumeLeakCheck();
    }
    void Configure(uint32_t width, uint32_t height)
    {
        reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", "OpenGL Hardware");
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", width);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", height);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", 32);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "RendererType", 1);
    }
    bool Start()
    {
        const int32_t index = FindDefaultDevice();
        return index >= 0 && InitGraphicsDevice(index, &window) == 1;
    }
    uint32_t PixelAt(int x, int y)
    {
        uint32_t pixel = 0;
        Renderer.ReadPixels(x, y, x, y, &pixel);
        return pixel & 0x00FFFFFF; // red, green, blue bytes
    }

    RenderRegistryFixture reg;
    plat::Window window;
};

// As read, red in the lowest byte; quad colours are divided by 256, so full intensity reads back as 254.
constexpr uint32_t kRed = 0x0000FE, kGreen = 0x00FE00, kBlue = 0xFF0000;

TEST_F(OpenGLDraw, DeviceStartsFromTheSettingsAndAgainAfterARestart)
{
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "AdjustXYLeft", uint32_t(-384));
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "AdjustBluredUVRight", 255);
    ASSERT_TRUE(Start());
    EXPECT_EQ(RenderState.RendererKind, kRendererOpenGL);
    EXPECT_EQ(RenderState.ScreenWidth, 640);
    EXPECT_FLOAT_EQ(RenderState.InvHalfScreenHeight, 1.0f / 240.0f);
    EXPECT_FLOAT_EQ(QuadCorrections.X1, -1.0f);
    EXPECT_FLOAT_EQ(QuadCorrections.S2B, 0.0f);
    EXPECT_EQ(TexelCalibrationRequested, 0);
    EXPECT_EQ(GraphKatmai, 1);
    EXPECT_EQ(TransformedVertexBuffer.GetSize(), 50000);
    EXPECT_FLOAT_EQ(RenderState.SunDirection[2], 1.7f);
    uint32_t katmai = 0;
    EXPECT_TRUE(reg.UserDword("Processor", "Katmai", katmai));
    EXPECT_TRUE(reg.UserDword("Graphics", "GammaCorrection", katmai));

    // A texture on the card survives the restart by being evicted first.
    CTexture* texture = CTexture::Create(4, 4, 1, 0, "restart");
    texture->Select(0, kFullDetail);
    EXPECT_NE(texture->images[0]->cardHandle, 0u);
    const auto* storage = TransformedVertexBuffer.GetData();
    ASSERT_TRUE(Start());
    EXPECT_EQ(texture->images[0]->residentLevel, 0);
    EXPECT_EQ(TransformedVertexBuffer.GetData(), storage);
    const float black[4] = {0, 0, 0, 1};
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    texture->Select(0, kFullDetail);
    EXPECT_NE(texture->images[0]->cardHandle, 0u);
    texture->Release();
    EXPECT_EQ(CloseGraphicsDevice(0), 0);
    EXPECT_EQ(RenderState.RendererKind, kRendererNone);
    EXPECT_FALSE(RendererSlotFilled(Renderer, RendererSlot::BeginFrame));
}

TEST_F(OpenGLDraw, AnOtherRendererTypeFailsWithoutTouchingTheSceneLight)
{
    ASSERT_GE(GraphicsDeviceList.GetSize(), 1);
    CGraphicsDevice* device = GraphicsDeviceList[0];
    const int32_t kept = device->rendererType;
    device->rendererType = 4;
    RenderState.AmbientColour[0] = 0.9f;
    EXPECT_EQ(InitGraphicsDevice(FindDefaultDevice(), &window), 0);
    EXPECT_FLOAT_EQ(RenderState.AmbientColour[0], 0.9f);
    device->rendererType = kept;
    RenderState.AmbientColour[0] = 0.5f;
}

TEST_F(OpenGLDraw, ARedQuadReadsBackRedAndRowsComeTopFirst)
{
    ASSERT_TRUE(Start());
    const float black[4] = {0, 0, 0, 1};
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    RenderState.TrianglesSubmitted = 0; // counted from here, whichever test drew before
    Renderer.SetTexturing(0);
    Renderer.DrawQuad2D(0, 640, 0, 240, 0, 0, 0, 0, 0xFF0000FF, 0.5f);   // top half red
    Renderer.DrawQuad2D(0, 640, 240, 480, 0, 0, 0, 0, 0xFF00FF00, 0.5f); // bottom half green
    EXPECT_EQ(RenderState.TrianglesSubmitted, 4);
    EXPECT_EQ(PixelAt(320, 100), kRed);
    EXPECT_EQ(PixelAt(320, 400), kGreen);
    // The whole screen: the top row first, every row where the quads drew it. Interface quads sit one window row
    // below their numbers (their y is flipped as height - y - 1), so the last row lies below the window and reads
    // as zero, and the window's top row is never read.
    std::vector<uint32_t> screen(640 * 480, 0xDEADBEEFu);
    Renderer.ReadPixels(0, 0, 639, 479, screen.data());
    EXPECT_EQ(screen[0] & 0xFFFFFF, kRed);
    EXPECT_EQ(screen[239 * 640] & 0xFFFFFF, kRed);
    EXPECT_EQ(screen[240 * 640] & 0xFFFFFF, kGreen);
    EXPECT_EQ(screen[639 + 478 * 640] & 0xFFFFFF, kGreen);
    EXPECT_EQ(screen[639 + 479 * 640], 0u);
    // A block partly below the window: its rows inside in place, the rest zero.
    uint32_t block[4] = {1, 1, 1, 1};
    Renderer.ReadPixels(10, 478, 11, 479, block);
    EXPECT_EQ(block[0] & 0xFFFFFF, kGreen);
    EXPECT_EQ(block[1] & 0xFFFFFF, kGreen);
    EXPECT_EQ(block[2], 0u);
    EXPECT_EQ(block[3], 0u);
}

TEST_F(OpenGLDraw, TexturedTrianglesDrawTheirTexels)
{
    ASSERT_TRUE(Start());
    CTexture* texture = CTexture::Create(2, 2, 1, 0, "blue");
    texture->images[0]->Fill(0xFF0000FF); // 0xAARRGGBB: blue
    const float black[4] = {0, 0, 0, 1};
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
    texture->Select(0, kFullDetail);
    const float white[3] = {1, 1, 1};
    // y grows upward here: a counter-clockwise triangle over the lower-left area.
    const float p0[3] = {10, 10, 0.5f}, p1[3] = {300, 10, 0.5f}, p2[3] = {10, 300, 0.5f};
    Renderer.DrawTriangleFogCulled(p0, white, 0, 0, 0, p1, white, 1, 0, 0, p2, white, 0, 1, 0);
    EXPECT_EQ(RenderState.TrianglesDrawn, 1);
    Renderer.DrawTriangleFogCulled(p0, white, 0, 0, 0, p2, white, 0, 1, 0, p1, white, 1, 0, 0); // clockwise
    EXPECT_EQ(RenderState.TrianglesDrawn, 1);
    EXPECT_EQ(RenderState.TrianglesSubmitted, 2);
    EXPECT_EQ(PixelAt(50, 479 - 50), kBlue) << std::hex << PixelAt(50, 479 - 50) << " " << PixelAt(20, 400);
    texture->Release();
}

TEST_F(OpenGLDraw, UploadsStartFromTheLevelTheDetailAsksFor)
{
    ASSERT_TRUE(Start());
    CTexture* texture = CTexture::Create(64, 64, 1, 0, "mips");
    CTextureImage& image = *texture->images[0];
    image.mipCount = 2;
    image.pixelCount = 64 * 64 + 32 * 32;
    image.pixels.assign(size_t(image.pixelCount), 0xFFFF0000);                 // red level 0
    std::fill(image.pixels.begin() + 64 * 64, image.pixels.end(), 0xFF00FF00); // green level 1
    image.Bind(4094);
    GLint width = 0;
    GL.glBindTexture(GL_TEXTURE_2D, image.cardHandle);
    GL.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 32); // the second skip is refused: 32 is not wider than 32
    texture->Release();
}

TEST_F(OpenGLDraw, ScreenshotsHaveTheGoldenHeaderAndTheScreensPixels)
{
    // The window is made at the new size rather than resized: under load, Mesa's software driver has kept the
    // drawable at the old size when the resize reached the server after the context was made.
    window.Destroy();
    std::string error;
    ASSERT_TRUE(window.Create("Vantrel", 800, 600, plat::WindowOpenGL, &error)) << error;
    Configure(800, 600);
    ASSERT_TRUE(Start());
    const std::string out = testing::TempDir() + "vantrel_shots_" + std::to_string(::getpid());
    plat::CreateFolder(out);
    std::string folder = "Z:" + out + "/";
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    CFileSystem::Global().SetOutputFolder(folder);
    const float blue[4] = {0, 0, 1, 1};
    // Frames are presented until the window system has taken the new size (its far corner is drawn): under load
    // the resize arrives a few frames late.
    bool resized = false;
    for (int attempt = 0; attempt < 100 && !resized; ++attempt) {
        ASSERT_EQ(Renderer.BeginFrame(blue, 1), 1);
        resized = PixelAt(799, 598) == kBlue; // the window's last row: interface row 598
        Renderer.EndFrame(1);
        if (!resized)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(resized) << "the window never took the size 800 x 600";
    ASSERT_EQ(Renderer.BeginFrame(blue, 1), 1);
    Renderer.SetTexturing(0);
    Renderer.DrawQuad2D(0, 2, 0, 2, 0, 0, 0, 0, 0xFFFFFFFF, 0.5f); // rows 0 and 1 of columns 0 and 1
    EXPECT_EQ(TakeScreenshot(), 1);
    EXPECT_EQ(TakeScreenshot(), 1);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(plat::ReadWholeFile(out + "/SShot000.bmp", bmp));
    EXPECT_TRUE(plat::FileExists(out + "/SShot001.bmp"));
    ASSERT_EQ(bmp.size(), 1440054u);
    const uint8_t header[30] = {'B', 'M', 0x36, 0xF9, 0x15, 0, 0, 0,    0,    0, 54, 0, 0, 0,  40,
                                0,   0,   0,    0x20, 0x03, 0, 0, 0x58, 0x02, 0, 0,  1, 0, 24, 0};
    EXPECT_EQ(std::memcmp(bmp.data(), header, sizeof header), 0);
    // Bottom row first: row 0 is the file's row 599, row 2 its row 597.
    const size_t topLeft = 54 + size_t(599) * 800 * 3;
    EXPECT_EQ(bmp[topLeft], 254);
    EXPECT_EQ(bmp[topLeft + 1], 254);
    EXPECT_EQ(bmp[topLeft + 2], 254);
    EXPECT_EQ(bmp[topLeft - 2 * 800 * 3], 255); // row 2: the clear colour, blue
    EXPECT_EQ(bmp[54 + 800 * 3], 255);          // blue, green, red of a blue pixel
    EXPECT_EQ(bmp[55 + 800 * 3], 0);
    EXPECT_EQ(bmp[56 + 800 * 3], 0);
    EXPECT_EQ(bmp[54], 0); // the last row lies below the window

    // Off the drawing thread (a console line run on a game tick) the context is not current: the shot is asked
    // for and written by the drawing thread after its frame.
    int32_t answer = 0;
    std::thread([&answer] { answer = TakeScreenshot(); }).join();
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(IsScreenshotRequested());
    EXPECT_FALSE(plat::FileExists(out + "/SShot002.bmp"));
    WriteRequestedScreenshot();
    EXPECT_FALSE(IsScreenshotRequested());
    std::vector<uint8_t> later;
    ASSERT_TRUE(plat::ReadWholeFile(out + "/SShot002.bmp", later));
    EXPECT_TRUE(later == bmp) << "the same screen as the shot taken on the drawing thread";
    CFileSystem::Global().SetOutputFolder("");
}

TEST_F(OpenGLDraw, CalibrationFindsOffsetsOnTheSoftwareRenderer)
{
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 0);
    ASSERT_TRUE(Start());
    ASSERT_EQ(TexelCalibrationRequested, 1);
    TexelCalibrationWaitMs = 0;
    QuadCorrections = QuadCorrectionValues{};
    QuadCorrections.X1 = 99.0f;
    CalibrateTexelOffsets();
    EXPECT_EQ(TexelCalibrationRequested, 0);
    EXPECT_NE(QuadCorrections.X1, 99.0f);
    for (float v : {QuadCorrections.X1, QuadCorrections.X2, QuadCorrections.X1B, QuadCorrections.X2B})
        EXPECT_TRUE(v == 0.5f || v == -0.5f || v == 0.0f) << v;
    TexelCalibrationWaitMs = 1000;
}

// What the measured offsets are for: a tiled look. The block is 32 by 64 texels, a border of 2 in an edge colour
// round a plain centre; its centre tiled over the screen in both filterings must show no edge colour at the
// seams, nor anywhere else.
TEST_F(OpenGLDraw, CalibratedOffsetsTileALookWithoutSeams)
{
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 0);
    ASSERT_TRUE(Start());
    TexelCalibrationWaitMs = 0;
    CalibrateTexelOffsets();
    TexelCalibrationWaitMs = 1000;
    ASSERT_EQ(TexelCalibrationRequested, 0);
    CTexture* block = CTexture::Create(32, 64, 1, 0, "seams");
    CTextureImage& image = *block->images[0];
    for (int32_t r = 0; r < 64; ++r)
        for (int32_t c = 0; c < 32; ++c) {
            const bool edge = r < 2 || r >= 62 || c < 2 || c >= 30;
            image.Texels()[r * 32 + c] = edge ? 0xFFDC0000u : 0xFF004000u; // red edge, green centre
        }
    image.Evict();
    for (const bool filtered : {true, false}) {
        const float black[4] = {0, 0, 0, 1};
        ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
        ImagePieceList pieces;
        const UiRect centre{2, 2, 30, 62};
        for (int32_t y = 20; y + 60 <= 320; y += 60)
            CWindow::AddPieceRow(pieces, UiRect{20, y, 20 + 28 * 10, y + 60}, centre, block, 0, 0, 0, 0);
        for (auto& piece : pieces) {
            if (!filtered)
                piece->flags |= kPieceUnfiltered;
            piece->Draw(0);
        }
        std::vector<uint32_t> screen(640 * 480);
        Renderer.ReadPixels(0, 0, 639, 479, screen.data());
        int32_t wrong = 0, firstX = -1, firstY = -1;
        for (int32_t y = 20; y < 320; ++y)
            for (int32_t x = 20; x < 300; ++x) {
                const uint32_t p = screen[size_t(y) * 640 + size_t(x)];
                const uint32_t red = p & 0xFF, green = (p >> 8) & 0xFF;
                if (red > 8 || green < 0x38) {
                    if (wrong++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
        EXPECT_EQ(wrong, 0) << (filtered ? "bilinear" : "nearest") << ": first at " << firstX << ", " << firstY
                            << "; offsets " << QuadCorrections.X1 << " " << QuadCorrections.X2 << " "
                            << QuadCorrections.S1 << " " << QuadCorrections.S2 << " / " << QuadCorrections.X1B << " "
                            << QuadCorrections.X2B << " " << QuadCorrections.S1B << " " << QuadCorrections.S2B;
        Renderer.EndFrame(0);
    }
    block->Release();
}

// Triangles reach the driver in batches: a texture change, a state change, the batch limit and a read in the
// middle of the frame must each see every triangle drawn before them, in order.
TEST_F(OpenGLDraw, TrianglesKeepTheirOrderAcrossTexturesStatesAndReads)
{
    ASSERT_TRUE(Start());
    CTexture* blue = CTexture::Create(2, 2, 1, 0, "batch blue");
    blue->images[0]->Fill(0xFF0000FF);
    CTexture* red = CTexture::Create(2, 2, 1, 0, "batch red");
    red->images[0]->Fill(0xFFFF0000);
    const float black[4] = {0, 0, 0, 1};
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    const float white[3] = {1, 1, 1}, green[3] = {0, 1, 0}, redColour[3] = {1, 0, 0};
    auto triangle = [](const float* a, const float* b, const float* c, const float* colour) {
        Renderer.DrawTriangle(a, colour, 0, 0, b, colour, 1, 0, c, colour, 0, 1);
    };
    // y grows upward here. The red triangle overlaps the blue one and, drawn later at the same depth, wins.
    blue->Select(0, kFullDetail);
    const float a0[3] = {10, 10, 0.5f}, a1[3] = {300, 10, 0.5f}, a2[3] = {10, 300, 0.5f};
    triangle(a0, a1, a2, white);
    red->Select(0, kFullDetail); // first use: uploads mid-frame
    const float b0[3] = {100, 10, 0.5f}, b1[3] = {400, 10, 0.5f}, b2[3] = {100, 300, 0.5f};
    triangle(b0, b1, b2, white);
    Renderer.SetTexturing(0);
    const float c0[3] = {500, 10, 0.5f}, c1[3] = {600, 10, 0.5f}, c2[3] = {500, 100, 0.5f};
    triangle(c0, c1, c2, green);
    // More triangles than one batch holds: the last, green, one lands on top of the red ones.
    const float d0[3] = {500, 200, 0.5f}, d1[3] = {600, 200, 0.5f}, d2[3] = {500, 300, 0.5f};
    const float e0[3] = {420, 200, 0.5f}, e1[3] = {480, 200, 0.5f}, e2[3] = {420, 260, 0.5f};
    const float blueColour[3] = {0, 0, 1};
    triangle(e0, e1, e2, blueColour);
    for (int i = 0; i < 20000; ++i)
        triangle(d0, d1, d2, i == 19999 ? green : redColour);
    EXPECT_EQ(PixelAt(50, 479 - 50), kBlue);
    EXPECT_EQ(PixelAt(150, 479 - 50), 0x0000FFu);
    EXPECT_EQ(PixelAt(350, 479 - 50), 0x0000FFu);
    EXPECT_EQ(PixelAt(520, 479 - 30), 0x00FF00u);
    EXPECT_EQ(PixelAt(520, 479 - 220), 0x00FF00u);
    EXPECT_EQ(PixelAt(430, 479 - 220), kBlue);
    EXPECT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Renderer.EndFrame(0);
    blue->Release();
    red->Release();
}

} // namespace
