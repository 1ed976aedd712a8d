// A lit, animated sample model and the dense sphere drawn through the OpenGL back end's own transforms, on the
// system's OpenGL (Xvfb with Mesa), compared with a stored picture.
#include "fixtures/child_process.h"
#include "fixtures/leak_check_pause.h"
#include "fixtures/mounted_file.h"
#include "fixtures/render_registry.h"
#include "platform/file.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/graphics_device_init.h"
#include "render/opengl/opengl_device.h"
#include "render/render_buffers.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/transform/terrain_light_grid.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_settings.h"
#include "scene/texture/texture.h"
#include "ui_gui/golden_picture.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>

#ifdef VANTREL_DATAKIT

namespace mesh_model_test {

// Draws an animated model with snow and a second, dense mesh into one frame and compares the
// middle 320 x 240 pixels with the stored picture "mesh_models". Files come from datakit once for
// the suite, while window and device list are made anew for each test. The test feeds the meshes
// through globals: camera, light and height grids, model matrix, heading, rotor, barrel and
// overlay values. These have to be in place before each Draw, and the deferred triangles have to
// be flushed before the pixels are read.
class MeshModel : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(plat::StartVideo(&error)) << error;
        const std::string folder = testing::TempDir() + "vantrel_mesh_model_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(
            datakit.Start({VANTREL_DATAKIT, "--only", "textures,model textures,meshes", folder}, {}, folder + ".log"));
        // Mounting starts only after datakit has ended with code 0, since the files are not
        // complete before that.
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        for (const char* name : {"Textures\\Default.tex", "Textures\\logo1.tex", "Textures\\Snow.tex",
                                 "Textures\\Hull1.tex", "Meshes\\Gunship.msh", "Meshes\\Dense.msh"})
            ASSERT_NO_FATAL_FAILURE(MountCopyOf(folder, name));
    }
    static void TearDownTestSuite() { plat::StopVideo(); }

    void SetUp() override
    {
        PauseLeakCheck(); // Mesa's shader compiler allocates where no suppression can name it
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", 640, 480, plat::WindowOpenGL, &error)) << error;
        // The global lists may still hold entries from an earlier test, so they are emptied before
        // being filled.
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
        // The light grid and the triangle counters are globals; clearing them keeps this scene
        // from leaking into the next test.
        TerrainLightGrid.cells.SetSize(0);
        RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
        CloseGraphicsDevice(1);
        GraphicsDeviceList.SetSize(0);
        window.Destroy();
        ResumeLeakCheck();
    }

    // A camera looking at cell (2, 2) from the south-east, 40 degrees from the vertical.
    static void LookAtTheModels()
    {
        CameraState& c = CurrentCamera;
        const float heading = 0.5f, tilt = 0.7f;
        c.headingVectors[0] = std::cos(heading);
        c.headingVectors[1] = std::sin(heading);
        c.headingVectors[2] = -std::sin(heading);
        c.headingVectors[3] = std::cos(heading);
        c.tiltVectors[0] = std::cos(tilt);
        c.tiltVectors[1] = std::sin(tilt);
        c.tiltVectors[2] = -std::sin(tilt);
        c.tiltVectors[3] = std::cos(tilt);
        // The vectors use the exact angles, the bytes the same angles in 256 steps per turn, cut
        // down: 0.5 gives 20.37 and so 20, 0.7 gives 28.52 and so 28.
        c.headingByte = int32_t(heading * 256 / 6.2831853f);
        c.tiltByte = int32_t(tilt * 256 / 6.2831853f);
        // The origin is stored negated. The view centre is x 2.5, y 2.0, between the model at x
        // 2.0 and the dense mesh at x 3.2.
        c.viewOriginX = -2.5f;
        c.viewOriginY = -2.0f;
        c.axisDistance = 8.0f;
        c.depthScale = 0.1f;
        c.perspective = 1.8f;
        c.tunnelView = 0;
        CurrentCameraEntry.widthFraction = 1.0f;
        CurrentCameraEntry.centreX = 320.0f;
        CurrentCameraEntry.centreY = 240.0f;
        // Comes after the fields above, so the view matrix is made from a complete camera.
        UpdateViewMatrix();
    }

    RenderRegistryFixture reg;
    plat::Window window;
};

TEST_F(MeshModel, TheLitAnimatedModelMatchesItsPicture)
{
    const int32_t index = FindDefaultDevice();
    ASSERT_GE(index, 0);
    ASSERT_EQ(InitGraphicsDevice(index, &window), 1);
    LookAtTheModels();
    // 16 x 16 = 256 entries; the stride and the loop bound below must change along with the size.
    TerrainLightGrid.cells.SetSize(16 * 16);
    TerrainLightGrid.stride = 16;
    TerrainLightGrid.firstRow = TerrainLightGrid.firstColumn = 0;
    for (int i = 0; i < 256; ++i)
        TerrainLightGrid.cells[i] = {0.15f * float(i % 3), 0.1f, 0.2f, 0.9f, 0, 255.0f, 0.0f};
    // Flat ground at height 0 under both models, so the picture does not depend on heights left in
    // the global grid.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            HeightGrid.Set(x, y, 0);
    // Keeps the cursor off the window, so that it is over neither mesh.
    CursorScreenX = CursorScreenY = -10000.0f;
    SelectMeshTransformPath(2);

    CMesh* gunship = CMesh::Get("Gunship");
    CMesh* dense = CMesh::Get("Dense");
    ASSERT_NE(gunship, nullptr);
    ASSERT_NE(dense, nullptr);
    ASSERT_EQ(gunship->Name(), "Gunship");
    CTexture* snow = CTexture::Get("Textures\\Snow.tex");
    // The global snow texture is swapped for the duration of the two draws; the old pointer is
    // kept to be put back before the new texture is released.
    CTexture* savedSnow = MeshLightTextures.snow;
    MeshLightTextures.snow = snow;
    const int32_t savedSnowSetting = MeshSnow;
    MeshSnow = 1;

    const float grey[4] = {0.3f, 0.35f, 0.4f, 1.0f};
    ASSERT_EQ(Renderer.BeginFrame(grey, 1), 1);
    MatrixIdentity(ModelMatrix);
    // The turn is applied to the identity and the translation written afterwards, so the model
    // stands at exactly (2, 2) whatever the angle.
    MatrixRotateZ(ModelMatrix, 0.4f);
    ModelMatrix[3][0] = 2.0f;
    ModelMatrix[3][1] = 2.0f;
    PlacementHeading = 16;
    RotorAngle = 20;
    BarrelPitch = 12;
    OverlayCode = 0;
    RenderState.MeshTextureCode = 0;
    // The frames are state of the mesh and not an argument of Draw, so they have to be set before
    // the call.
    gunship->block.currentFrames = 0x04050000;
    // No object is passed, so the pose comes from the globals set above.
    gunship->Draw(nullptr);

    // Starting again from identity removes the first model's turn of 0.4 radians.
    MatrixIdentity(ModelMatrix);
    ModelMatrix[3][0] = 3.2f;
    ModelMatrix[3][1] = 1.2f;
    OverlayCode = 9;
    dense->Draw(nullptr);
    // The overlay is global and meant for the dense mesh alone, so it goes back to 0 straight
    // after.
    OverlayCode = 0;
    // Deferred triangles are tested against the depth already drawn but do not write their own,
    // and they must be in the picture before it is read.
    Renderer.SetDepthWrite(0);
    Renderer.FlushDeferredTriangles(0);
    Renderer.SetDepthWrite(1);

    std::vector<uint32_t> pixels(320 * 240);
    // Both corners count, which gives 320 columns and 240 rows, the size of the vector.
    Renderer.ReadPixels(160, 120, 479, 359, pixels.data());
    Renderer.EndFrame(1);
    golden::ExpectMatchesGolden("mesh_models", 320, 240, golden::ToRgb(pixels), "tests/render_gui/golden");

    MeshSnow = savedSnowSetting;
    // The old pointer goes back before the release, so the global never points at a texture whose
    // reference has been given up.
    MeshLightTextures.snow = savedSnow;
    snow->Release();
    gunship->Release();
    dense->Release();
}

} // namespace mesh_model_test

#endif
