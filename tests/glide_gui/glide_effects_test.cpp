// The effect picture's scene (an explosion, a laser, an electrical bolt and the shield sphere from datakit's sample
// effects, the bolt's clock frozen) with smoke and a flat explosion in fog added, drawn through the Glide board, the
// Direct3D device and the recording back end in Glide's and OpenGL's conventions: every back end receives the same
// textured, blended and fogged triangles.
#include "fixtures/back_end_triangles.h"
#include "fixtures/child_process.h"
#include "fixtures/leak_check_pause.h"
#include "fixtures/mounted_file.h"
#include "fixtures/render_registry.h"
#include "objectclasses/connector.h"
#include "platform/clock.h"
#include "platform/d3d/d3d.h"
#include "platform/file.h"
#include "platform/glide/glide3.h"
#include "platform/window.h"
#include "render/d3d/direct3d.h"
#include "render/device_list.h"
#include "render/direct_draw.h"
#include "render/glide/glide.h"
#include "render/graphics_device_init.h"
#include "render/recording_back_end.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/transform/terrain_light_grid.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "scene/effects/effect_drawing.h"
#include "scene/mesh/mesh_draw.h"
#include "shell/session_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace glide_effects_test {

// Runs six effect meshes through one fixed scene on one back end after another and compares the
// captured triangles with those of the Glide board, which serves as the reference. The scene
// routine sets the camera, tick and model matrix itself, while the fixture pins the light grid and
// the effect clock, so each back end starts from the same state. A back end has its log cleared
// once the frame has begun, draws the scene, and drops its meshes before it closes.
constexpr int kWidth = 640, kHeight = 480;

// The light grid, effect clock, tick and recorders are process-wide, so TearDown empties or
// restores them before another test can inherit them.
class GlideEffects : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(plat::StartVideo(&error)) << error;
        // The process id keeps two runs at the same time from writing into one folder. A failed
        // assertion further down returns at once and leaves the folder and its log behind.
        const std::string folder = testing::TempDir() + "vantrel_glide_effects_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "textures,effects", folder}, {}, folder + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        for (const char* name :
             {"Textures\\Default.tex", "Textures\\Effects\\Blast.tex", "Textures\\Effects\\Bolt.tex",
              "Textures\\Effects\\Shield.tex", "Textures\\Effects\\Puff.tex", "Textures\\Effects\\Ring.tex",
              "Meshes\\NEXSPHERE.msh", "Meshes\\FxExplosion.aod", "Meshes\\FxLaser.aod", "Meshes\\FxBolt.aod",
              "Meshes\\FxSphere.aod", "Meshes\\FxSmoke.aod", "Meshes\\FxFlat.aod"})
            ASSERT_NO_FATAL_FAILURE(MountCopyOf(folder, name));
        // The folder is gone before the first test runs, so the mounts must not depend on it. With
        // an error code these calls report failure instead of throwing.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
    }
    static void TearDownTestSuite() { plat::StopVideo(); }

    void SetUp() override
    {
        PauseLeakCheck(); // Mesa's shader compiler allocates where no suppression can name it
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", kWidth, kHeight, plat::WindowOpenGL, &error)) << error;
        GraphicsDeviceList.SetSize(0);
        MonitorList.SetSize(0);
        EnumerateMonitors();
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", kWidth);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", kHeight);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 1);
        // Eight rows of eight cells from index 0. The loop below goes by the column i % 8: cell 10
        // is column 2 and gets 140, cell 11 is column 3 and gets 200.
        TerrainLightGrid.cells.SetSize(8 * 8);
        TerrainLightGrid.stride = 8;
        TerrainLightGrid.firstRow = TerrainLightGrid.firstColumn = 0;
        // Fog everywhere, thicker in the west, so the fogged forms are taken.
        for (int i = 0; i < 64; ++i)
            TerrainLightGrid.cells[i] = {0, 0, 0, 1, 3, i % 8 < 3 ? 140.0f : 200.0f, 0};
        CursorScreenX = CursorScreenY = -10000.0f;
        // A constant stamp gives the bolt the same shape in each drawing; with the running clock
        // its triangles could not be compared.
        EffectTimeStamp = [] { return uint64_t(0x5EED5EEDull); };
        savedTick = GetSessionTables().tickCounter;
    }
    void TearDown() override
    {
        GetSessionTables().tickCounter = savedTick;
        TerrainLightGrid.cells.SetSize(0);
        RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
        EffectTimeStamp = &plat::ReadTimeStamp;
        // Meshes go before the device, as at the end of DrawOnDevice. A renderer is still open
        // here when a fatal assertion cut the test short; a finished one has closed its own.
        CMesh::ClearMeshCache();
        if (RenderState.RendererOpen)
            CloseGraphicsDevice(1);
        plat::glide::Recording().on = false;
        plat::glide::Recording().Clear();
        plat::d3d::Recording().enabled = false;
        plat::d3d::Recording().Clear();
        plat::d3d::ResetMachine();
        GraphicsDeviceList.SetSize(0);
        window.Destroy();
        ResumeLeakCheck();
    }

    // The effect picture's camera and scene, drawn on the open back end from the same state every time.
    static void DrawTheEffects()
    {
        CameraState& c = CurrentCamera;
        c.headingByte = 20;
        c.tiltByte = 28;
        // 0.024543693 is 2 pi / 256, so a byte counts 256 steps to a full turn: heading 20 is
        // 28.125 degrees and tilt 28 is 39.375. The vectors below hold the two rotations row by
        // row and must change together with the bytes.
        const float heading = float(c.headingByte) * 0.024543693f, tilt = float(c.tiltByte) * 0.024543693f;
        c.headingVectors[0] = std::cos(heading);
        c.headingVectors[1] = std::sin(heading);
        c.headingVectors[2] = -std::sin(heading);
        c.headingVectors[3] = std::cos(heading);
        c.tiltVectors[0] = std::cos(tilt);
        c.tiltVectors[1] = std::sin(tilt);
        c.tiltVectors[2] = -std::sin(tilt);
        c.tiltVectors[3] = std::cos(tilt);
        c.viewOriginX = -2.5f;
        c.viewOriginY = -2.5f;
        c.axisDistance = 8.0f;
        c.depthScale = 0.1f;
        c.perspective = 1.8f;
        c.tunnelView = 0;
        CurrentCameraEntry.widthFraction = 1.0f;
        CurrentCameraEntry.centreX = kWidth / 2.0f;
        CurrentCameraEntry.centreY = kHeight / 2.0f;
        // Has to follow the camera fields, because the matrix is worked out from them; a later
        // change would not reach it.
        UpdateViewMatrix();
        GetSessionTables().tickCounter = 40;
        // Starting from the identity keeps the previous effect's placement out; the translation
        // sits in row 3.
        auto place = [](float x, float y, float z) {
            MatrixIdentity(ModelMatrix);
            ModelMatrix[3][0] = x;
            ModelMatrix[3][1] = y;
            ModelMatrix[3][2] = z;
            PlacementHeading = 64;
        };

        CMesh* explosion = CMesh::Get("FxExplosion");
        CMesh* laser = CMesh::Get("FxLaser");
        CMesh* bolt = CMesh::Get("FxBolt");
        CMesh* sphere = CMesh::Get("FxSphere");
        // Smoke and the flat explosion blend by alpha and take the fog of their cells; the others add.
        CMesh* smoke = CMesh::Get("FxSmoke");
        CMesh* flat = CMesh::Get("FxFlat");
        ASSERT_TRUE(explosion && laser && bolt && sphere && smoke && flat);
        // One connector owns all six drawings in turn, and fields not written again carry over:
        // lifetime 6 and lifetimeStart 12, set for the explosion, also hold for the laser, bolt,
        // smoke and flat explosion.
        auto* owner = new CConnector;
        owner->lifetime = 8;
        owner->lifetimeStart = 16;
        // Positions count 256 to one unit of the model matrix, and the cast drops the fraction:
        // 3.4 * 256 = 870.4 becomes 870, 1.6 * 256 = 409.6 becomes 409. Keep x and y in step with
        // the place call below.
        owner->position = CPoint3{uint16_t(3.4 * 256), uint16_t(1.6 * 256), 0};
        place(3.4f, 1.6f, 0.6f);
        sphere->Draw(owner);
        owner->lifetime = 6;
        owner->lifetimeStart = 12;
        owner->position = CPoint3{uint16_t(1.8 * 256), uint16_t(1.9 * 256), 128};
        place(1.8f, 1.9f, 0.5f);
        explosion->Draw(owner);
        owner->position = CPoint3{uint16_t(1.0 * 256), uint16_t(2.8 * 256), 64};
        owner->farEnd = CPoint3{uint16_t(4.0 * 256), uint16_t(3.0 * 256), 64};
        owner->orientation[0] = 70;
        place(1.0f, 2.8f, 0.25f);
        laser->Draw(owner);
        owner->position = CPoint3{uint16_t(1.4 * 256), uint16_t(3.5 * 256), 160};
        owner->farEnd = CPoint3{uint16_t(3.8 * 256), uint16_t(3.7 * 256), 160};
        owner->orientation[0] = 64;
        place(1.4f, 3.5f, 0.6f);
        bolt->Draw(owner);
        owner->position = CPoint3{uint16_t(2.2 * 256), uint16_t(1.2 * 256), 96};
        place(2.2f, 1.2f, 0.4f);
        smoke->Draw(owner);
        owner->position = CPoint3{uint16_t(3.0 * 256), uint16_t(2.4 * 256), 16};
        place(3.0f, 2.4f, 0.1f);
        flat->Draw(owner);
        // Triangles the effects deferred are drawn here, without depth writes so that they do not
        // hide one another. This must happen before the caller switches its recorder off, or they
        // would be missing from the log.
        Renderer.SetDepthWrite(0);
        Renderer.FlushDeferredTriangles(0);
        Renderer.SetDepthWrite(1);
        owner->Release();
        for (CMesh* m : {explosion, laser, bolt, sphere, smoke, flat})
            m->Release();
    }

    // Opens the device of that name and draws the scene on it, the device's own recorder on for the frame.
    void DrawOnDevice(const char* renderer, int32_t bitDepth, bool glide)
    {
        // The device is chosen through the registry: FindDefaultDevice looks for these values in
        // the list the caller enumerated, and a negative index means no match.
        reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", renderer);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", bitDepth);
        const int32_t index = FindDefaultDevice();
        ASSERT_GE(index, 0) << renderer;
        ASSERT_EQ(InitGraphicsDevice(index, &window), 1) << renderer;
        const float grey[4] = {0.15f, 0.15f, 0.2f, 1.0f};
        ASSERT_EQ(Renderer.BeginFrame(grey, 1), 1);
        // Clearing after BeginFrame and switching off before EndFrame leaves the scene alone in
        // the log.
        plat::glide::Recording().Clear();
        plat::d3d::Recording().Clear();
        (glide ? plat::glide::Recording().on : plat::d3d::Recording().enabled) = true;
        DrawTheEffects();
        plat::glide::Recording().on = plat::d3d::Recording().enabled = false;
        Renderer.EndFrame(1);
        // The meshes are dropped while their device is still open. The log is kept, because the
        // test reads it after this method returns, and the emptied list makes room for the next
        // enumeration.
        CMesh::ClearMeshCache();
        CloseGraphicsDevice(1);
        GraphicsDeviceList.SetSize(0);
    }

    RenderRegistryFixture reg;
    plat::Window window;
    uint32_t savedTick = 0;
};

TEST_F(GlideEffects, TheEffectTrianglesAreTheSameOnEveryBackEnd)
{
    plat::glide::ResetBoard();
    EnumerateGlideDevices();
    DrawOnDevice("Glide 0", 16, true);
    // A fatal assertion inside DrawOnDevice returns only from there, so the test has to ask before
    // it reads the log.
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<SceneTriangle> board = GlideBoardTriangles();
    // Two empty lists would agree perfectly; this floor keeps a scene that drew nothing from
    // passing.
    ASSERT_GT(board.size(), 50u);
    int32_t blended = 0, fogged = 0;
    for (const SceneTriangle& t : board) {
        blended += t[0].rgba[3] < 255.0f || t[1].rgba[3] < 255.0f || t[2].rgba[3] < 255.0f;
        fogged += t[0].fog != 255.0f;
    }
    std::printf("Glide board: %zu triangles, %d not opaque, %d fogged\n", board.size(), blended, fogged);
    EXPECT_GT(blended, 0);
    EXPECT_GT(fogged, 0);

    plat::d3d::ResetMachine();
    plat::d3d::SetDrawing(true);
    EnumerateDirectDrawDrivers();
    ListDirect3DDevices();
    ReleaseDirectDraw();
    DrawOnDevice("display Direct3D HAL", 32, false);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<SceneTriangle> device = Direct3DDeviceTriangles();
    const TriangleComparison d = CompareTriangles(board, device, true);
    std::printf("Direct3D device: %zu triangles, unmatched %d, differing %d, worst %g px, depth %g, colour %g, "
                "uv %g, fog entries %g\n",
                device.size(), d.unmatched, d.differing, double(d.worstXY), double(d.worstDepth), double(d.worstColour),
                double(d.worstUV), double(d.worstFog));
    // The sizes are compared as well, since a triangle that only the board received does not show
    // up among the device's unmatched ones.
    EXPECT_EQ(device.size(), board.size());
    EXPECT_EQ(d.unmatched, 0);
    EXPECT_EQ(d.differing, 0);

    // The recording back end in each back end's conventions, brought to Glide's: OpenGL's y grows upward, its
    // depth is 0..1 and its colours 0..1; Glide's texture coordinates carry 256.
    for (const int32_t imitate : {kRendererGlide, kRendererOpenGL}) {
        const bool gl = imitate == kRendererOpenGL;
        RecordingConfig config;
        config.imitate = imitate;
        config.width = kWidth;
        config.height = kHeight;
        RecordingBackEnd::Open(config);
        const float grey[4] = {0.15f, 0.15f, 0.2f, 1.0f};
        ASSERT_EQ(Renderer.BeginFrame(grey, 1), 1);
        // Drops whatever BeginFrame logged, so the comparison sees the scene alone.
        RecordingBackEnd::ClearLog();
        DrawTheEffects();
        Renderer.EndFrame(1);
        const std::vector<SceneTriangle> recorded = RecordedBackEndTriangles(imitate, kHeight);
        CMesh::ClearMeshCache();
        RecordingBackEnd::Close();
        const TriangleComparison r = CompareTriangles(board, recorded);
        std::printf("%s conventions: %zu triangles, unmatched %d, differing %d, worst %g px, depth %g, colour %g, "
                    "uv %g\n",
                    gl ? "OpenGL" : "Glide", recorded.size(), r.unmatched, r.differing, double(r.worstXY),
                    double(r.worstDepth), double(r.worstColour), double(r.worstUV));
        EXPECT_EQ(recorded.size(), board.size()) << imitate;
        EXPECT_EQ(r.unmatched, 0) << imitate;
        EXPECT_EQ(r.differing, 0) << imitate;
    }
}

} // namespace glide_effects_test

#endif
