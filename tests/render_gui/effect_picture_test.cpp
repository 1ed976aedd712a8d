// An explosion, a laser, an electrical bolt and the shield sphere from datakit's sample effects, drawn through the
// OpenGL back end on the system's OpenGL (Xvfb with Mesa) with the bolt's clock frozen, compared with a stored
// picture.
#include "fixtures/child_process.h"
#include "fixtures/leak_check_pause.h"
#include "fixtures/mounted_file.h"
#include "fixtures/render_registry.h"
#include "objectclasses/connector.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/graphics_device_init.h"
#include "render/opengl/opengl_device.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/transform/terrain_light_grid.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "scene/effects/effect_drawing.h"
#include "scene/mesh/mesh_draw.h"
#include "shell/session_services.h"
#include "ui_gui/golden_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>

#ifdef VANTREL_DATAKIT

namespace effect_picture_test {

// Draws four effect meshes into one frame of a 640 x 480 OpenGL window and compares the middle 320
// x 240 pixels with the stored picture "effects". The suite setup lets datakit write the textures
// and meshes and mounts them; the setup of a test opens the window and lists the devices; the test
// then starts a device, sets camera, light grid, clock and tick, draws and reads back. Placement,
// lighting and time travel through globals rather than arguments, so each must be set before the
// draw that reads it, and they are put back afterwards.
class EffectPicture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(plat::StartVideo(&error)) << error;
        // The process id in the folder name keeps two runs of the suite at the same time from
        // writing into each other's files.
        const std::string folder = testing::TempDir() + "vantrel_effect_picture_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "textures,effects", folder}, {}, folder + ".log"));
        // The files can be mounted only once datakit has ended with code 0; its output is printed
        // with the failure.
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        // A fatal assertion inside a helper only returns from that helper, so the wrapper is what
        // ends the setup at the first file that cannot be mounted.
        for (const char* name :
             {"Textures\\Default.tex", "Textures\\Effects\\Blast.tex", "Textures\\Effects\\Bolt.tex",
              "Textures\\Effects\\Shield.tex", "Meshes\\NEXSPHERE.msh", "Meshes\\FxExplosion.aod",
              "Meshes\\FxLaser.aod", "Meshes\\FxBolt.aod", "Meshes\\FxSphere.aod"})
            ASSERT_NO_FATAL_FAILURE(MountCopyOf(folder, name));
    }
    static void TearDownTestSuite() { plat::StopVideo(); }

    void SetUp() override
    {
        PauseLeakCheck(); // Mesa's shader compiler allocates where no suppression can name it
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", 640, 480, plat::WindowOpenGL, &error)) << error;
        // Both lists are globals that outlive a test, so they are emptied before being filled
        // again.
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
    }
    void TearDown() override
    {
        // gtest calls TearDown even when an assertion has ended the test early, so what is undone
        // here is undone on that path too.
        TerrainLightGrid.cells.SetSize(0);
        RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
        // The test replaces this global function; the real clock has to return before another test
        // reads it.
        EffectTimeStamp = &plat::ReadTimeStamp;
        CloseGraphicsDevice(1);
        GraphicsDeviceList.SetSize(0);
        window.Destroy();
        ResumeLeakCheck();
    }

    // A camera looking at cell (2.5, 2.5) from the south-east.
    static void LookAtTheEffects()
    {
        CameraState& c = CurrentCamera;
        c.headingByte = 20;
        c.tiltByte = 28;
        // A byte angle divides the full turn into 256 steps, and 0.024543693 is 2 pi / 256.
        // Heading 20 gives about 0.491 radians (28.1 degrees), tilt 28 about 0.687 (39.4 degrees).
        const float heading = float(c.headingByte) * 0.024543693f, tilt = float(c.tiltByte) * 0.024543693f;
        // The four values are a 2 x 2 rotation row by row: cos, sin, -sin, cos. The tilt below has
        // the same layout.
        c.headingVectors[0] = std::cos(heading);
        c.headingVectors[1] = std::sin(heading);
        c.headingVectors[2] = -std::sin(heading);
        c.headingVectors[3] = std::cos(heading);
        c.tiltVectors[0] = std::cos(tilt);
        c.tiltVectors[1] = std::sin(tilt);
        c.tiltVectors[2] = -std::sin(tilt);
        c.tiltVectors[3] = std::cos(tilt);
        // The origin is stored negated, so -2.5 puts the view on 2.5.
        c.viewOriginX = -2.5f;
        c.viewOriginY = -2.5f;
        c.axisDistance = 8.0f;
        c.depthScale = 0.1f;
        c.perspective = 1.8f;
        c.tunnelView = 0;
        CurrentCameraEntry.widthFraction = 1.0f;
        // Half of the 640 x 480 window, which is also the middle of the rectangle read back, so
        // the effects stay inside the compared picture.
        CurrentCameraEntry.centreX = 320.0f;
        CurrentCameraEntry.centreY = 240.0f;
        // Called last, when the fields above are complete.
        UpdateViewMatrix();
    }

    static void PlaceAt(float x, float y, float z)
    {
        // Starting from identity drops the previous effect's placement. The translation lies in
        // row 3, as the matrices here multiply row vectors.
        MatrixIdentity(ModelMatrix);
        ModelMatrix[3][0] = x;
        ModelMatrix[3][1] = y;
        ModelMatrix[3][2] = z;
        PlacementHeading = 64; // unturned
    }

    RenderRegistryFixture reg;
    plat::Window window;
};

TEST_F(EffectPicture, AnExplosionALaserABoltAndASphereMatchTheirPicture)
{
    const int32_t index = FindDefaultDevice();
    ASSERT_GE(index, 0);
    ASSERT_EQ(InitGraphicsDevice(index, &window), 1);
    LookAtTheEffects();
    // Stride, size and loop bound belong together: 8 x 8 cells are 64 entries from row and column
    // 0, enough for effects placed between 1.0 and 4.0.
    TerrainLightGrid.cells.SetSize(8 * 8);
    TerrainLightGrid.stride = 8;
    TerrainLightGrid.firstRow = TerrainLightGrid.firstColumn = 0;
    for (int i = 0; i < 64; ++i)
        TerrainLightGrid.cells[i] = {0, 0, 0, 1, 3, 255.0f, 0};
    // Far outside the window, so the cursor is over nothing that is drawn.
    CursorScreenX = CursorScreenY = -10000.0f;
    // Each read of the time stamp gives the same number, so a shape that depends on it comes out
    // alike on every run.
    EffectTimeStamp = [] { return uint64_t(0x5EED5EEDull); };
    const uint32_t savedTick = GetSessionTables().tickCounter;
    GetSessionTables().tickCounter = 40;

    CMesh* explosion = CMesh::Get("FxExplosion");
    CMesh* laser = CMesh::Get("FxLaser");
    CMesh* bolt = CMesh::Get("FxBolt");
    CMesh* sphere = CMesh::Get("FxSphere");
    ASSERT_NE(explosion, nullptr);
    ASSERT_NE(laser, nullptr);
    ASSERT_NE(bolt, nullptr);
    ASSERT_NE(sphere, nullptr);
    // One connector serves all four draws; its fields are rewritten between them, and what is not
    // rewritten carries over.
    auto* owner = new CConnector;

    const float grey[4] = {0.15f, 0.15f, 0.2f, 1.0f};
    ASSERT_EQ(Renderer.BeginFrame(grey, 1), 1);
    // The sphere first: the additive pictures in front of it show through.
    owner->lifetime = 8;
    // lifetime is what remains and lifetimeStart the whole, so 8 of 16 shows the sphere halfway
    // through its life.
    owner->lifetimeStart = 16;
    // Positions are in 1/256 of a cell and the cast cuts the fraction: 3.4 * 256 = 870.4 becomes
    // 870.
    owner->position = CPoint3{uint16_t(3.4 * 256), uint16_t(1.6 * 256), 0};
    PlaceAt(3.4f, 1.6f, 0.6f);
    sphere->Draw(owner);

    owner->lifetime = 6;
    owner->lifetimeStart = 12;
    owner->position = CPoint3{uint16_t(1.8 * 256), uint16_t(1.9 * 256), 128};
    PlaceAt(1.8f, 1.9f, 0.5f);
    explosion->Draw(owner);

    owner->position = CPoint3{uint16_t(1.0 * 256), uint16_t(2.8 * 256), 64};
    // The beam runs from position to farEnd, both at height 64 / 256 = 0.25. The lifetime of 6 out
    // of 12 is still the explosion's.
    owner->farEnd = CPoint3{uint16_t(4.0 * 256), uint16_t(3.0 * 256), 64};
    owner->orientation[0] = 70;
    PlaceAt(1.0f, 2.8f, 0.25f);
    laser->Draw(owner);

    owner->position = CPoint3{uint16_t(1.4 * 256), uint16_t(3.5 * 256), 160};
    owner->farEnd = CPoint3{uint16_t(3.8 * 256), uint16_t(3.7 * 256), 160};
    owner->orientation[0] = 64;
    PlaceAt(1.4f, 3.5f, 0.6f);
    bolt->Draw(owner);

    // Deferred triangles are drawn with depth writes off so that they do not hide one another. The
    // flush must come before the pixels are read, or they would be absent from the picture.
    Renderer.SetDepthWrite(0);
    Renderer.FlushDeferredTriangles(0);
    Renderer.SetDepthWrite(1);
    std::vector<uint32_t> pixels(320 * 240);
    // The corners are inclusive: 479 - 160 + 1 = 320 columns and 359 - 120 + 1 = 240 rows, exactly
    // the size of the vector.
    Renderer.ReadPixels(160, 120, 479, 359, pixels.data());
    Renderer.EndFrame(1);
    golden::ExpectMatchesGolden("effects", 320, 240, golden::ToRgb(pixels), "tests/render_gui/golden");

    owner->Release();
    // Gives back the references taken by the four Get calls before the cache is cleared.
    for (CMesh* m : {explosion, laser, bolt, sphere})
        m->Release();
    CMesh::ClearMeshCache();
    GetSessionTables().tickCounter = savedTick;
}

} // namespace effect_picture_test

#endif
