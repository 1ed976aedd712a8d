#include "fixtures/glide_fixture.h"
#include "foundation/console.h"
#include "render/render_console.h"
#include "render/startup_services.h"
#include "render/transform/mesh_transform.h"
#include "scene/texture/texture_image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace g = plat::glide;

// Shared base of the device tests. It owns the GlideFixture, whose fake board, registry and
// recording the tests reach through fx.
class GlideDevice : public ::testing::Test
{
protected:
    // ASSERT_TRUE leaves the enclosing function with a plain return, so this helper has to stay
    // void.
    void OpenBoard(const char* file, bool fullScreen = true) { ASSERT_TRUE(fx.ListAndOpen(file, fullScreen)); }
    // Hands back BeginFrame's own result, 1 for a started frame and 0 while pass-through is off,
    // so tests can check either. Colours are on 0..255, the scale this back end sets at open.
    int32_t BeginBlack(int32_t clear = 1)
    {
        const float black[4] = {0, 0, 0, 255};
        return Renderer.BeginFrame(black, clear);
    }
    GlideFixture fx;
};

namespace {

// A square image of width w with all levels down to 1 x 1 (or `levels`), every texel `texel`.
void MakeImage(CTextureImage& image, int32_t w, uint32_t flags, int32_t detail, uint32_t texel = 0xFF808080u,
               int32_t levels = 0)
{
    image.width = image.height = w;
    image.flags = flags;
    image.format = kFormatARGB;
    int32_t n = 0, count = 0;
    // Halves the side down to 1 or until the requested number of levels is reached. A width of 256
    // gives 9 levels with 87381 texels in all; with levels = 1 it is one level of 65536.
    for (int32_t s = w; s >= 1 && (levels == 0 || n < levels); s /= 2, ++n)
        count += s * s;
    image.mipCount = n;
    image.pixelCount = count;
    image.pixels.assign(size_t(count), texel);
    image.requestedLevel = detail;
}

// Counts the blocks whose owner entry is this image, so 0 means that nothing of it is placed.
int32_t OwnedBlocks(const TextureMemory& memory, const CTextureImage* image)
{
    int32_t n = 0;
    for (const CTextureImage* owner : memory.owners)
        n += owner == image;
    return n;
}

} // namespace

// ---- Listing, open and close -------------------------------------------------------------------------------

TEST_F(GlideDevice, TheListingKeepsTheTableModesWithTwoColourBuffersAtTheDefaultRefresh)
{
    fx.List(LoadGlideBoard("one_board.txt"));
    ASSERT_EQ(GraphicsDeviceList.GetSize(), 1);
    CGraphicsDevice* device = GraphicsDeviceList[0];
    EXPECT_STREQ(device->name.c_str(), "Glide 0");
    EXPECT_EQ(device->rendererType, kRendererGlide);
    EXPECT_EQ(device->ModeCount(), 3) << "960x720 is not offered; other refresh and one colour buffer do not count";
    ASSERT_NE(device->selectedMode, nullptr);
    EXPECT_EQ(device->selectedMode->width, 640);
    // FindMode hands back the general mode type; the cast reaches the Glide resolution code, which
    // a 1024x768 mode must carry as 12.
    auto* mode = dynamic_cast<CGlideDisplayMode*>(device->FindMode(1024, 768, 16));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->resolutionCode, 12);
    // The listing leaves Glide shut down and its library unloaded, and writes the missing flag.
    EXPECT_FALSE(g::IsInitialised());
    EXPECT_FALSE(IsGlideLoaded());
    uint32_t flag = 0;
    EXPECT_TRUE(fx.reg.UserDword("Graphics\\Enumeration", "Glide", flag));
    EXPECT_EQ(flag, 1u);
}

TEST_F(GlideDevice, NothingIsListedWhenSwitchedOffWithoutBoardsOrWithoutModes)
{
    fx.reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Enumeration", "Glide", 0);
    fx.List(LoadGlideBoard("two_boards.txt"));
    EXPECT_EQ(GraphicsDeviceList.GetSize(), 0);
    // The switch goes back on, or the cases below would list nothing for this reason instead of
    // their own.
    fx.reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Enumeration", "Glide", 1);

    g::BoardDescription none = LoadGlideBoard("two_boards.txt");
    none.boards = 0;
    fx.List(none);
    EXPECT_EQ(GraphicsDeviceList.GetSize(), 0);
    EXPECT_FALSE(IsGlideLoaded());

    g::BoardDescription silent = LoadGlideBoard("two_boards.txt");
    // The board is there, but the query for the number of boards gets no answer, which must count
    // as none.
    silent.silentQueries = {g::GR_NUM_BOARDS};
    fx.List(silent);
    EXPECT_EQ(GraphicsDeviceList.GetSize(), 0);

    g::BoardDescription odd = LoadGlideBoard("two_boards.txt");
    // Both modes have the default refresh and two colour buffers, so only their resolution codes
    // keep them out. Code 15 is the one the open accepts for 400x300, yet the listing does not
    // offer it.
    odd.resolutions = {{9, 0, 2, 1}, {15, 0, 2, 1}};
    fx.List(odd);
    EXPECT_EQ(GraphicsDeviceList.GetSize(), 0);
}

TEST_F(GlideDevice, TwoBoardsGiveTwoDevicesAndEitherOpensTheFirstBoard)
{
    fx.List(LoadGlideBoard("two_boards.txt"));
    ASSERT_EQ(GraphicsDeviceList.GetSize(), 2);
    EXPECT_STREQ(GraphicsDeviceList[0]->name.c_str(), "Glide 0");
    EXPECT_STREQ(GraphicsDeviceList[1]->name.c_str(), "Glide 1");
    ASSERT_TRUE(fx.Open(1));
    // Although the second device is opened, board 0 is the one selected.
    EXPECT_EQ(fx.Last("grSstSelect"), std::vector<uint32_t>{0u});
    EXPECT_EQ(GlideState.textureUnitCount, 2);
    // The hardware name asks for the restart setting's default.
    uint32_t restart = 0;
    EXPECT_TRUE(fx.reg.UserDword("Graphics\\Glide", "ForceRestartVoodoo", restart));
    EXPECT_EQ(restart, 1u);
}

TEST_F(GlideDevice, OpenSetsTheConventionsTheLayoutAndTheFixedState)
{
    OpenBoard("one_board.txt");
    EXPECT_EQ(RenderState.RendererKind, kRendererGlide);
    EXPECT_EQ(RenderState.RendererOpen, 1);
    EXPECT_EQ(RenderState.ColourMaximum, 255.0f);
    EXPECT_EQ(RenderState.TextureCoordScale, 256.0f);
    EXPECT_EQ(RenderState.YAxisDown, 1);
    // For 640x480 the scale is half the width and half the height, 320 and 240. The vertical one
    // is negative because y grows downwards on this back end.
    EXPECT_EQ(RenderState.DisplayScaleX, 320.0f);
    EXPECT_EQ(RenderState.DisplayScaleY, -320.0f);
    EXPECT_EQ(RenderState.DisplayCentreY, 240.0f);
    EXPECT_EQ(RenderState.GammaAvailable, 1);
    EXPECT_EQ(GlideState.drawingEnabled, 1);
    EXPECT_EQ(GlideState.hasFogCoordinate, 1);
    EXPECT_EQ(fx.Last("grSstWinOpen"), (std::vector<uint32_t>{7, 0, 2, 0, 2, 1}));
    EXPECT_EQ(fx.Last("grDepthBufferFunction"), std::vector<uint32_t>{6});
    EXPECT_EQ(fx.Last("grDepthBufferMode"), std::vector<uint32_t>{1});
    EXPECT_EQ(fx.Last("grFogMode"), std::vector<uint32_t>{1});
    EXPECT_EQ(fx.Last("grChromakeyMode"), std::vector<uint32_t>{0});
    bool fogField = false;
    // Several vertex parameters go through the same call, so the last one is not enough and all of
    // them are searched for the fog field at byte 36, switched on.
    for (const auto* c : fx.Calls("grVertexLayout"))
        fogField = fogField || (c->args[0] == g::GR_PARAM_FOG_EXT && c->args[1] == 36 && c->args[2] == 1);
    EXPECT_TRUE(fogField);
    // Slots count from 1. TransformMesh is exempt from the check; the Glide.Lights commands,
    // tested further down, are what point it at a routine.
    for (int slot = 1; slot <= kRendererSlotCount; ++slot) {
        if (slot != RendererSlot::TransformMesh) {
            EXPECT_TRUE(RendererSlotFilled(Renderer, slot)) << RendererSlotName(slot);
        }
    }
    // Closing empties the slots the close names, and only those.
    CloseGraphicsDevice(1);
    EXPECT_EQ(Renderer.BeginFrame, nullptr);
    EXPECT_EQ(Renderer.PassThroughOn, nullptr);
    EXPECT_EQ(Renderer.DrawTriangleFogAlpha != nullptr, true);
    EXPECT_EQ(RenderState.RendererOpen, 0);
    EXPECT_FALSE(IsGlideLoaded());
}

TEST_F(GlideDevice, TheOpenTakesOnlyTheSizesOfItsTable)
{
    fx.List(LoadGlideBoard("one_board.txt"));
    // GlideOpen is called directly here instead of through the fixture's open, so recording is
    // switched on by hand for the check of grSstWinOpen.
    g::Recording().on = true;
    EXPECT_EQ(GlideResolutionCode(856, 480), 10);
    EXPECT_EQ(GlideResolutionCode(400, 300), 15);
    EXPECT_EQ(GlideResolutionCode(1152, 864), -1);
    // A size without a resolution code, here -1 for 1152x864, makes the open return 0 before it
    // loads the library.
    EXPECT_EQ(GlideOpen("glide3x.dll", nullptr, 1, 1152, 864), 0);
    EXPECT_FALSE(IsGlideLoaded()) << "refused before anything is loaded";
    ASSERT_EQ(GlideOpen("glide3x.dll", nullptr, 1, 856, 480), 1);
    EXPECT_EQ(fx.Last("grSstWinOpen")[0], 10u);
    GlideClose(0);
    // There is no "glide2x.dll": a device of another version fails and is undone.
    auto* device = dynamic_cast<CGlideGraphicsDevice*>(GraphicsDeviceList[0]);
    ASSERT_NE(device, nullptr);
    device->glideVersion = 2;
    EXPECT_EQ(OpenGlideDevice(device, nullptr), 0);
    EXPECT_EQ(Renderer.BeginFrame, nullptr);
}

TEST_F(GlideDevice, AWindowedOpenUsesTheModeWithPassThroughAndTheWindowWithout)
{
    OpenBoard("one_board.txt", false);
    EXPECT_EQ(fx.Last("grSstWinOpen")[0], 7u);
    EXPECT_EQ(fx.Last("grSstWinOpen")[1], 0u);
    CloseGraphicsDevice(1);
    OpenBoard("no_fog.txt", false);
    // Windowed, this board gets 255 as its resolution instead of a mode code, where one_board.txt
    // still gets 7. Its second argument stays 255 even in full screen below, so that value follows
    // the board and not the window mode.
    EXPECT_EQ(fx.Last("grSstWinOpen")[0], 255u);
    EXPECT_EQ(fx.Last("grSstWinOpen")[1], 255u);
    CloseGraphicsDevice(1);
    OpenBoard("no_fog.txt", true);
    EXPECT_EQ(fx.Last("grSstWinOpen")[0], 7u);
    EXPECT_EQ(fx.Last("grSstWinOpen")[1], 255u);
}

TEST_F(GlideDevice, TheFogCoordinateFollowsTheExtensionWordAndTheSetting)
{
    struct Case
    {
        const char* extensions;
        uint32_t force;
        int32_t fog;
    };
    // The extension must match as a whole word in any letter case and at any place in the list.
    // One letter more, one less or a prefix does not count, and the setting of 1 overrules a board
    // that has the extension.
    const Case cases[] = {{"FOGCOORD", 0, 1},           {"CHROMARANGE fogcoord TEXMIRROR", 0, 1},
                          {"FOGCOORDS", 0, 0},          {"FOGCOOR", 0, 0},
                          {"XFOGCOORD FOGCOORDEXT", 0, 0}, {"", 0, 0},
                          {"FOGCOORD", 1, 0}};
    for (const Case& c : cases) {
        g::BoardDescription board = LoadGlideBoard("one_board.txt");
        board.extensions = c.extensions;
        fx.reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Glide", "ForceVooDoo1Fog", c.force);
        fx.List(board);
        ASSERT_TRUE(fx.Open()) << c.extensions;
        EXPECT_EQ(GlideState.hasFogCoordinate, c.fog) << c.extensions;
        EXPECT_EQ(Renderer.GetFogCapability(), c.fog);
        EXPECT_EQ(fx.Last("grFogMode"), std::vector<uint32_t>{uint32_t(c.fog)});
        // The variant slots: the fog coordinate goes with the second routines only.
        const float p[3][3] = {{10, 10, 0.5f}, {20, 10, 0.5f}, {10, 20, 0.5f}};
        const float rgb[3] = {255, 255, 255};
        g::Recording().Clear();
        Renderer.DrawTriangleFog(p[0], rgb, 0, 0, 100.0f, p[1], rgb, 0, 0, 100.0f, p[2], rgb, 0, 0, 100.0f);
        ASSERT_EQ(fx.Drawn().size(), 3u);
        EXPECT_EQ(fx.Drawn()[0].hasFog, c.fog == 1);
        // The lit transform has to come from the same set as the triangle routines, the fog record
        // exactly when the fog coordinate is in use.
        EXPECT_EQ(Renderer.TransformMeshLit == MeshTransforms(TransformRecord::GlideFog).lit, c.fog == 1);
        // Closed inside the loop so that the next case lists and opens afresh with its own
        // extensions and setting.
        CloseGraphicsDevice(1);
    }
}

TEST_F(GlideDevice, AMissingEntryPointFailsTheOpenAndUndoesIt)
{
    g::BoardDescription board = LoadGlideBoard("one_board.txt");
    // The open must find each entry point it needs. One missing name makes it fail and take back
    // what it had done: slots emptied, library unloaded, Glide shut down.
    board.missing = {"grTexSource"};
    fx.List(board);
    ASSERT_EQ(GraphicsDeviceList.GetSize(), 1) << "the listing does not need it";
    EXPECT_FALSE(fx.Open());
    EXPECT_EQ(RenderState.RendererOpen, 0);
    EXPECT_EQ(Renderer.BeginFrame, nullptr);
    EXPECT_EQ(Renderer.SetPassThrough, nullptr);
    EXPECT_FALSE(IsGlideLoaded());
    EXPECT_FALSE(g::IsInitialised());
}

TEST_F(GlideDevice, UnansweredQueriesKeepOneUnitAndPassThrough)
{
    g::BoardDescription board = LoadGlideBoard("two_boards.txt");
    // This board has two units, as an earlier test shows, so the result of 1 comes from the
    // default for an unanswered query.
    board.silentQueries = {g::GR_NUM_TMU, g::GR_SUPPORTS_PASSTHRU};
    fx.List(board);
    ASSERT_TRUE(fx.Open(0, 640, 480, false));
    EXPECT_EQ(GlideState.textureUnitCount, 1);
    EXPECT_EQ(fx.Last("grSstWinOpen")[1], 0u) << "pass-through assumed";
    // The null image also shows that the one-unit routine answers 1 without needing an image.
    EXPECT_EQ(Renderer.UploadTextureUnit2(nullptr), 1) << "one unit: the empty second-unit routines";
}

// ---- Frame and states ----------------------------------------------------------------------------------------

TEST_F(GlideDevice, TheFrameClearCutsTheColourAndKeepsThePictureWithoutClear)
{
    OpenBoard("one_board.txt");
    const float white[4] = {255.9f, 255.0f, 255.0f, 0.0f};
    ASSERT_EQ(Renderer.BeginFrame(white, 1), 1);
    // The clear colour is packed with red in the top byte and alpha in the lowest, so white with
    // alpha 0 is 0xFFFFFF00. Vertex colours instead carry alpha on top.
    EXPECT_EQ(fx.Last("grBufferClear"), (std::vector<uint32_t>{0xFFFFFF00u, 0, 0}));
    EXPECT_EQ(g::ClearedPixel(), 0xFFFF);
    const float red[4] = {255.9f, 0.0f, 0.0f, 255.0f};
    g::Recording().Clear();
    ASSERT_EQ(Renderer.BeginFrame(red, 0), 1);
    const auto& calls = g::Recording().calls;
    std::vector<std::string> order;
    // Keeps just the mask and clear calls and adds the mask's first argument to its name, so the
    // order can be read off: colour writes off, clear, colour writes on. The clear is still sent;
    // the mask is what protects the picture.
    for (const auto& c : calls)
        if (c.call == "grColorMask" || c.call == "grBufferClear")
            order.push_back(c.call + (c.call == "grColorMask" ? std::to_string(c.args[0]) : ""));
    EXPECT_EQ(order, (std::vector<std::string>{"grColorMask0", "grBufferClear", "grColorMask1"}));
    EXPECT_EQ(fx.Last("grBufferClear")[0], 0xFF000000u) << "255.9 is cut to 255";
    EXPECT_EQ(g::ClearedPixel(), 0xFFFF) << "the picture stays";
    ASSERT_EQ(Renderer.BeginFrame(red, 1), 1);
    EXPECT_EQ(g::ClearedPixel(), 0xF800);
}

TEST_F(GlideDevice, TheDepthRangeMapsOntoTheBoardScaleUntilTheNextFrame)
{
    OpenBoard("one_board.txt");
    ASSERT_EQ(BeginBlack(), 1);
    const float p[3][3] = {{10, 10, 0.0f}, {20, 10, 0.0f}, {10, 20, 1.0f}};
    const float rgb[3] = {0, 0, 0};
    Renderer.SetDepthRange(0.5f, 1.0f);
    g::Recording().Clear();
    Renderer.DrawTriangle(p[0], rgb, 0, 0, p[1], rgb, 0, 0, p[2], rgb, 0, 0);
    ASSERT_EQ(fx.Drawn().size(), 3u);
    // Board depth is 49152 - 32768 * depth. With the range 0.5..1 a corner at 0 lands on 0.5,
    // which gives 32768, and one at 1 stays at 16384.
    EXPECT_EQ(fx.Drawn()[0].depth, 32768.0f);
    EXPECT_EQ(fx.Drawn()[2].depth, 16384.0f);
    // A new frame puts the range back to 0..1, so the same corner at depth 0 now gives 49152.
    ASSERT_EQ(BeginBlack(), 1);
    g::Recording().Clear();
    Renderer.DrawTriangle(p[0], rgb, 0, 0, p[1], rgb, 0, 0, p[2], rgb, 0, 0);
    EXPECT_EQ(fx.Drawn()[0].depth, 49152.0f);
    EXPECT_EQ(fx.Drawn()[2].depth, 16384.0f);
}

TEST_F(GlideDevice, FogIsSwitchedOnlyWithTheExtension)
{
    OpenBoard("no_fog.txt");
    ASSERT_EQ(BeginBlack(), 1);
    EXPECT_EQ(fx.Last("grFogMode"), std::vector<uint32_t>{0});
    Renderer.SetFogEnable(1);
    // Asking for fog on a board without the extension must leave the mode at 0.
    EXPECT_EQ(fx.Last("grFogMode"), std::vector<uint32_t>{0});
    CloseGraphicsDevice(1);
    OpenBoard("one_board.txt");
    Renderer.SetFogEnable(0);
    EXPECT_EQ(fx.Last("grFogMode"), std::vector<uint32_t>{0});
    ASSERT_EQ(BeginBlack(), 1);
    EXPECT_EQ(fx.Last("grFogMode"), std::vector<uint32_t>{1}) << "every frame starts with fog on";
    const float grey[3] = {16.7f, 32.0f, 64.0f};
    Renderer.SetFogColor(grey);
    // Fractions are cut, so 16.7 becomes 0x10, and the lowest byte stays 0. The constant colour
    // must receive the same value as the fog colour.
    EXPECT_EQ(fx.Last("grFogColorValue"), std::vector<uint32_t>{0x10204000u});
    EXPECT_EQ(fx.Last("grConstantColorValue"), std::vector<uint32_t>{0x10204000u});
}

TEST_F(GlideDevice, TheFlipWaitAsksUntilNoSwapIsPendingAndVSyncGivesTheSwapInterval)
{
    g::BoardDescription board = LoadGlideBoard("one_board.txt");
    board.swapDelay = 3;
    fx.List(board);
    ASSERT_TRUE(fx.Open());
    GraphVSync = 0;
    Renderer.EndFrame(1);
    EXPECT_EQ(fx.Last("grBufferSwap"), std::vector<uint32_t>{0});
    GlideFlipWait = 1;
    g::Recording().Clear();
    ASSERT_EQ(BeginBlack(), 1);
    int asked = 0;
    for (const auto* c : fx.Calls("grGet"))
        asked += c->args[0] == g::GR_PENDING_BUFFERSWAPS;
    EXPECT_EQ(asked, 4) << "3, 2, 1, then 0";
    GraphVSync = 1;
    Renderer.EndFrame(1);
    EXPECT_EQ(fx.Last("grBufferSwap"), std::vector<uint32_t>{1});
    g::Recording().Clear();
    // An end of frame without a flip must not swap; it sends one grFinish instead.
    Renderer.EndFrame(0);
    EXPECT_EQ(fx.Calls("grBufferSwap").size(), 0u);
    EXPECT_EQ(fx.Calls("grFinish").size(), 1u);
}

TEST_F(GlideDevice, PassThroughOffMakesTheFrameStartGiveZero)
{
    OpenBoard("one_board.txt");
    RendererPassThrough(0);
    EXPECT_EQ(fx.Last("grDisable"), std::vector<uint32_t>{g::GR_PASSTHRU});
    g::Recording().Clear();
    // With the board switched away the frame start returns 0 and sends no clear. Callers have to
    // check the result before they draw.
    EXPECT_EQ(BeginBlack(), 0);
    EXPECT_EQ(fx.Calls("grBufferClear").size(), 0u) << "nothing else happens";
    ASSERT_GE(TheConsole().FindEntry("Glide.WakeUp"), 0);
    // The console command has to switch pass-through on again by itself, after which frames start
    // as before.
    TheConsole().Execute("Glide.WakeUp 1");
    EXPECT_EQ(fx.Last("grEnable"), std::vector<uint32_t>{g::GR_PASSTHRU});
    EXPECT_EQ(BeginBlack(), 1);
    CloseGraphicsDevice(1);

    // Without "SwitchCardIfNeeded" the board is never switched.
    fx.reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Glide", "SwitchCardIfNeeded", 0);
    OpenBoard("one_board.txt");
    EXPECT_EQ(Renderer.SetPassThrough, nullptr);
    EXPECT_EQ(Renderer.PassThroughOff, nullptr);
    // The slots for switching are empty now, so this request must do nothing, and the next frame
    // still starts.
    RendererPassThrough(0);
    EXPECT_EQ(BeginBlack(), 1);
}

TEST_F(GlideDevice, TheStateSlotsSendTheirCalls)
{
    OpenBoard("one_board.txt");
    struct Case
    {
        void (*call)();
        const char* glideCall;
        std::vector<uint32_t> args;
    };
    // Captureless lambdas convert to plain function pointers and look up the Renderer slot when
    // called, not when the table is built. Only the named Glide call is checked, as a slot may
    // send others too.
    const Case cases[] = {
        {[] { Renderer.SetBlendAdditive(); }, "grAlphaBlendFunction", {4, 4, 4, 0}},
        {[] { Renderer.SetBlendOff(); }, "grAlphaBlendFunction", {4, 0, 4, 0}},
        {[] { Renderer.SetBlendAlpha(); }, "grAlphaCombine", {3, 8, 1, 0, 0}},
        {[] { Renderer.SetBlendGlideExtra(); }, "grAlphaBlendFunction", {2, 2, 4, 4}},
        {[] { Renderer.SetDepthTest(0); }, "grDepthBufferFunction", {7}},
        {[] { Renderer.SetDepthWrite(0); }, "grDepthMask", {0}},
        {[] { Renderer.SetTextureClamp(0); }, "grTexClampMode", {0, 1, 1}},
        {[] { Renderer.SetTextureFilter(1, 0); }, "grTexFilterMode", {0, 1, 1}},
        {[] { Renderer.SetDither(0); }, "grTexMipMapMode", {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // Without clearing, the last call could be one left over from an earlier case, since
        // several cases check the same Glide function.
        g::Recording().Clear();
        c.call();
        EXPECT_EQ(fx.Last(c.glideCall), c.args) << c.glideCall;
    }
}

TEST_F(GlideDevice, TheLightsCommandsPointTheTransformAtTheFirstRoutines)
{
    OpenBoard("one_board.txt");
    ASSERT_GE(TheConsole().FindEntry("Glide.Lights.Off"), 0);
    TheConsole().Execute("Glide.Lights.Off");
    // Off selects the short form and On the lit one, both from the record without fog even though
    // this board has the fog coordinate. TransformMeshLit keeps the fog record's routine.
    EXPECT_EQ(Renderer.TransformMesh, MeshTransforms(TransformRecord::Glide).shortForm);
    TheConsole().Execute("Glide.Lights.On");
    EXPECT_EQ(Renderer.TransformMesh, MeshTransforms(TransformRecord::Glide).lit);
    EXPECT_NE(Renderer.TransformMeshLit, MeshTransforms(TransformRecord::Glide).lit) << "fog board: second routines";
}

// ---- Texture memory --------------------------------------------------------------------------------------------

TEST_F(GlideDevice, BlocksArePlacedFirstFitNeverOnTheLastBlockNorAcrossTwoMegabytes)
{
    fx.reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Glide", "MemoryFixed2Megs", 1);
    OpenBoard("no_fog.txt");
    TextureMemory& m = mainTextureMemory;
    // The setting holds the memory down to 766 blocks; without it the same board has 1533. The
    // reference m stays valid over the reopen because it names the global.
    EXPECT_EQ(m.BlockCount(), 766);
    CTextureImage filler, image;
    std::fill(m.owners.begin(), m.owners.begin() + 760, &filler);
    // Blocks 760 to 763 are the first free run of four, and they end before the last block, 765.
    EXPECT_EQ(PlaceTextureBlocks(m, &image, 4), 760);
    std::fill(m.owners.begin(), m.owners.begin() + 764, &filler);
    // A successful placement also claims its blocks. That is why the same request right after it
    // finds 764 taken and fails, with only the last block left.
    EXPECT_EQ(PlaceTextureBlocks(m, &image, 1), 764);
    EXPECT_EQ(PlaceTextureBlocks(m, &image, 1), -1) << "block 765 is never handed out";
    CloseGraphicsDevice(1);

    fx.reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Glide", "MemoryFixed2Megs", 0);
    OpenBoard("no_fog.txt");
    EXPECT_EQ(m.BlockCount(), 1533);
    std::fill(m.owners.begin(), m.owners.begin() + 752, &filler);
    // The 2 MB boundary falls inside block 766, so a run may not cover that block. The next start
    // that works is 768.
    EXPECT_EQ(PlaceTextureBlocks(m, &image, 16), 768) << "752..767 would cross 2 MB inside block 766";
    // A width the board cannot hold gives 0 blocks, and a run longer than the whole memory gives
    // -1.
    EXPECT_EQ(GlideBlocksForWidth(48), 0);
    EXPECT_EQ(PlaceTextureBlocks(m, &image, 2000), -1);
}

TEST_F(GlideDevice, UploadsDropLevelsByDetailAndFreeExactlyTheirBlocks)
{
    OpenBoard("no_fog.txt");
    CTextureImage big, small, other;
    // A detail of 4096 keeps every level. At 4095 the 256-wide image loses its largest level,
    // while the 32-wide one keeps all of its levels even at 4000, as 32 is the smallest width that
    // has a place.
    MakeImage(big, 256, 0, 4095);
    MakeImage(small, 32, 0, 4000);
    MakeImage(other, 64, 0, 4096);
    ASSERT_EQ(Renderer.UploadTexture(&other), 1);
    g::Recording().Clear();
    ASSERT_EQ(Renderer.UploadTexture(&big), 1);
    EXPECT_EQ(OwnedBlocks(mainTextureMemory, &big), 16) << "kept 128 wide";
    const auto download = fx.Last("grTexDownloadMipMap");
    ASSERT_EQ(download.size(), 7u);
    // The 64-wide image owns blocks 0 to 3, yet the run of 16 starts at block 16 and not at 4.
    EXPECT_EQ(download[1], 16u * kGlideBlockBytes) << "after the 64-wide image's run";
    EXPECT_EQ(download[3], 0u) << "smallest level 1 x 1";
    EXPECT_EQ(download[4], 7u);
    // The resident level records the detail the image was uploaded with, and freeing sets it back
    // to 0.
    EXPECT_EQ(big.residentLevel, 4095);
    ASSERT_EQ(Renderer.UploadTexture(&small), 1);
    // The largest level is sent as a power of two: 5 for 32 here, 7 for 128 above.
    EXPECT_EQ(fx.Last("grTexDownloadMipMap")[4], 5u) << "no level is dropped at width 32";
    Renderer.FreeTexture(&big);
    EXPECT_EQ(OwnedBlocks(mainTextureMemory, &big), 0);
    EXPECT_EQ(OwnedBlocks(mainTextureMemory, &other), 4);
    EXPECT_EQ(OwnedBlocks(mainTextureMemory, &small), 1);
    EXPECT_EQ(big.residentLevel, 0);
    // Not square powers of two from 32 to 256 have no place.
    CTextureImage wide;
    MakeImage(wide, 512, 0, 4096, 0xFFFFFFFF, 1);
    EXPECT_EQ(Renderer.UploadTexture(&wide), 0);
}

TEST_F(GlideDevice, TexelFormatsFollowTheAlphaFlags)
{
    OpenBoard("no_fog.txt");
    struct Case
    {
        uint32_t flags;
        uint32_t format;
        uint16_t word; // of the texel 0x80FF0000 (red, alpha 128)
    };
    // The words show how the texel is packed. Four bits a channel turn 0x80 and 0xFF into 8 and F,
    // so 0x8F00; one alpha bit and five red bits give 0xFC00; without alpha, five red bits on top
    // give 0xF800.
    const Case cases[] = {{0x20, 12, 0x8F00}, {0x30, 11, 0xFC00}, {0x100, 10, 0xF800}, {0x40, 12, 0x8F00}};
    for (const Case& c : cases) {
        CTextureImage image;
        MakeImage(image, 32, c.flags, 4096, 0x80FF0000u);
        ASSERT_EQ(Renderer.UploadTexture(&image), 1);
        const auto download = fx.Last("grTexDownloadMipMap");
        EXPECT_EQ(download[6], c.format) << c.flags;
        const auto& memory = g::TextureMemoryOf(0);
        uint16_t word = 0;
        // The download's second argument is the byte address in the unit's memory, so the first
        // packed texel is read from there.
        std::memcpy(&word, memory.data() + download[1], 2);
        EXPECT_EQ(word, c.word) << c.flags;
        Renderer.FreeTexture(&image);
    }
}

TEST_F(GlideDevice, BindingSwitchesTexturingBackOnAndChoosesTheBlend)
{
    OpenBoard("no_fog.txt");
    CTextureImage opaque, alpha;
    MakeImage(opaque, 64, 0, 4096);
    MakeImage(alpha, 64, 0x20, 4096);
    ASSERT_EQ(Renderer.UploadTexture(&opaque), 1);
    ASSERT_EQ(Renderer.UploadTexture(&alpha), 1);
    // Texturing is switched off first so that the following bind has to switch it on again.
    Renderer.SetTexturing(0);
    EXPECT_EQ(fx.Last("grColorCombine"), (std::vector<uint32_t>{1, 1, 0, 2, 0}));
    g::Recording().Clear();
    Renderer.BindTexture(&opaque);
    EXPECT_EQ(fx.Last("grColorCombine"), (std::vector<uint32_t>{3, 1, 0, 1, 0}));
    // An image without alpha flags gets the same blend arguments as SetBlendOff sends.
    EXPECT_EQ(fx.Last("grAlphaBlendFunction"), (std::vector<uint32_t>{4, 0, 4, 0}));
    EXPECT_EQ(fx.Last("grTexSource")[1], 0u);
    g::Recording().Clear();
    Renderer.BindTexture(&alpha);
    EXPECT_EQ(fx.Calls("grColorCombine").size(), 0u) << "texturing is already on";
    EXPECT_EQ(fx.Last("grAlphaBlendFunction"), (std::vector<uint32_t>{1, 5, 4, 4}));
    // The images lie in upload order: the opaque one at address 0 takes four blocks, so the one
    // with alpha starts at block 4.
    EXPECT_EQ(fx.Last("grTexSource")[1], 4u * kGlideBlockBytes);
}

TEST_F(GlideDevice, AVideoFrameFillsTheImageAndTheRestStaysBlack)
{
    OpenBoard("no_fog.txt");
    CTextureImage image;
    MakeImage(image, 256, 0, 4096, 0xFF000000u, 1);
    ASSERT_EQ(Renderer.UploadTexture(&image), 1);
    // The frame has 192 rows and the image 256, so rows 192 to 255 get no new data and keep the
    // black of the upload.
    std::vector<uint32_t> frame(256 * 192, 0x0000FF00u); // bytes blue 0, green 255, red 0
    ASSERT_EQ(Renderer.UpdateTextureImage(&image, frame.data()), 1);
    const auto& memory = g::TextureMemoryOf(0);
    const uint32_t at = image.cardHandle;
    uint16_t first = 0, last = 0;
    std::memcpy(&first, memory.data() + at, 2);
    // Reads the last texel, in row 255 and so below the frame, at byte (65536 - 1) * 2 from the
    // image's start.
    std::memcpy(&last, memory.data() + at + (256 * 256 - 1) * 2, 2);
    EXPECT_EQ(first, 0x07E0);
    EXPECT_EQ(last, 0);
    CTextureImage notResident;
    MakeImage(notResident, 256, 0, 4096);
    // This image was never uploaded, so there is nothing on the board to update and the call
    // returns 0.
    EXPECT_EQ(Renderer.UpdateTextureImage(&notResident, frame.data()), 0);
}

TEST_F(GlideDevice, TwoUnitsGiveTheSecondUnitRoutinesOnUnitZeroMemory)
{
    OpenBoard("two_boards.txt");
    // Both block tables name unit 0: the second-unit routines keep their images in that unit's
    // memory too, and bind from it below.
    EXPECT_EQ(secondTextureMemory.unit, 0);
    EXPECT_EQ(mainTextureMemory.unit, 0);
    EXPECT_EQ(secondTextureMemory.BlockCount(), 1533);
    CTextureImage image;
    MakeImage(image, 32, 0, 4096, 0xFF406080u);
    ASSERT_EQ(Renderer.UploadTextureUnit2(&image), 1);
    EXPECT_EQ(fx.Last("grTexDownloadMipMap")[6], 3u);
    // The texel is 0xFF406080, so its red byte 0x40 is what must arrive as the first stored byte.
    EXPECT_EQ(g::TextureMemoryOf(0)[image.cardHandle], 0x40) << "intensity from red";
    Renderer.BindTextureUnit2(&image);
    EXPECT_EQ(fx.Last("grTexSource")[0], 0u);
    Renderer.FreeTextureUnit2(&image);
    EXPECT_EQ(OwnedBlocks(secondTextureMemory, &image), 0);
}

// ---- Board descriptions ------------------------------------------------------------------------------------

TEST(GlideBoard, DescriptionsAreReadStrictly)
{
    struct Case
    {
        const char* text;
        bool ok;
    };
    // Besides correct lines, comments and blank ends, the cases try numbers outside their range,
    // too few or too many values, and quotes left open or doubled.
    const Case cases[] = {{"boards 2\nunits 1\n# note\n", true},
                          {"units 3", false},
                          {"units 0", false},
                          {"memory 999999999999", false},
                          {"memory -1", false},
                          {"resolution 7 0 2", false},
                          {"resolution 7 0 2 1 5", false},
                          {"resolution 300 0 2 1", false},
                          {"extensions \"FOG", false},
                          {"hardware \"A\" \"B\"", false},
                          {"fogtable 0", false},
                          {"fogtable 257", false},
                          {"silent 19", true},
                          {"missing grSstWinOpen", true},
                          {"colour 5", false}};
    for (const Case& c : cases) {
        g::BoardDescription b;
        std::string error;
        EXPECT_EQ(g::ParseBoardDescription(c.text, b, &error), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            // rfind with position 0 tests for a prefix: each refusal must begin its message with
            // the line it concerns.
            EXPECT_EQ(error.rfind("line ", 0), 0u) << c.text;
        }
    }
}

TEST(GlideBoard, TheStandInRefusesDownloadsAndReadsOutsideItsMemory)
{
    g::BoardDescription board;
    // One unit with 64 KB, small enough that the sizes below can be set to the exact byte.
    ASSERT_TRUE(g::ParseBoardDescription("memory 65536\nunits 1", board));
    g::SetBoard(board);
    grGlideInit();
    std::vector<uint8_t> texels(256 * 256 * 2, 0xAB);
    // A single 256x256 level of two bytes a texel is 131072 bytes, twice the memory, so nothing
    // may be written.
    GrTexInfo info{8, 8, 0, 10, texels.data()};
    grTexDownloadMipMap(0, 0, 3, &info);
    EXPECT_EQ(g::TextureMemoryOf(0)[0], 0) << "128 KB do not fit into 64 KB";
    GrTexInfo small{5, 5, 0, 10, texels.data()};
    // A 32x32 level takes 2048 bytes. Starting 2046 before the end it would run over by two, while
    // the start at 65536 - 2048 below fits exactly and fills the last byte.
    grTexDownloadMipMap(0, 65536 - 2046, 3, &small);
    EXPECT_EQ(g::TextureMemoryOf(0)[65535], 0) << "two bytes past the end refuse the whole download";
    grTexDownloadMipMap(0, 65536 - 2048, 3, &small);
    EXPECT_EQ(g::TextureMemoryOf(0)[65535], 0xAB);
    // The board has one unit, so a download to unit 1 must not create any memory for it.
    grTexDownloadMipMap(1, 0, 3, &small);
    EXPECT_TRUE(g::TextureMemoryOf(1).empty());
    // The smallest level, 6, is larger than the largest, 5. Byte 0 is still 0, which shows that
    // this download was refused as well.
    GrTexInfo bad{6, 5, 0, 10, texels.data()};
    grTexDownloadMipMap(0, 0, 3, &bad);
    EXPECT_EQ(g::TextureMemoryOf(0)[0], 0);
    uint16_t region[4];
    // Two 16-bit pixels need 4 bytes a row, but the stride is 2.
    EXPECT_EQ(grLfbReadRegion(1, 0, 0, 2, 2, 2, region), 0) << "a stride shorter than a row";
    // Two bytes cannot hold the 32-bit answer, so the query reports 0 bytes written.
    EXPECT_EQ(grGet(g::GR_NUM_TMU, 2, nullptr), 0u);
    // The board description is shared by all tests, so Glide is shut down and the board reset to
    // keep this small one from reaching the next test.
    grGlideShutdown();
    g::ResetBoard();
}
