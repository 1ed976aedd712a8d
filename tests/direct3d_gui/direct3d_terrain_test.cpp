// The ground of the sample level "Valleys" drawn through the Direct3D back end on its OpenGL stand-in at 1024 x 768
// on Xvfb: the picture matches its golden in blocks of 32 x 32 pixels, the device's vertex fog shows, and the
// ground triangles the device receives are OpenGL's up to the device's encoding (y downward, colours rounded into
// bytes). VANTREL_WRITE_GOLDEN=1 writes the golden again.
#include "fixtures/child_process.h"
#include "fixtures/datakit_map_fixture.h"
#include "fixtures/fake_game_clock.h"
#include "fixtures/map_fixture.h"
#include "fixtures/render_registry.h"
#include "foundation/file_system.h"
#include "gameview/game_view_services.h"
#include "gameview/input.h"
#include "platform/d3d/d3d.h"
#include "platform/window.h"
#include "players/world_player.h"
#include "render/d3d/direct3d.h"
#include "render/device_list.h"
#include "render/direct_draw.h"
#include "render/graphics_device_init.h"
#include "render/recording_back_end.h"
#include "render/render_console.h"
#include "render/render_statistics.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/texel_calibration.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "scene/day_lighting.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/startup_services.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_scene_passes.h"
#include "scene/terrain/terrain_state.h"
#include "scene/terrain/tunnel_table.h"
#include "scene/terrain/weather_particles.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

namespace direct3d_terrain_test {

constexpr int kWidth = 1024, kHeight = 768, kBlock = 32;
const char* const kGolden = VANTREL_SOURCE_DIR "/tests/direct3d_gui/golden/direct3d_valleys.txt";

class Direct3DTerrain : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_direct3d_shot_" + std::to_string(::getpid());
        ChildProcess child;
        ok = child.Start({VANTREL_DATAKIT, "--only", "levels,ground,textures,tunnels", folder}, {}, folder + ".log") &&
             child.Wait(120000) == 0;
        std::string error;
        ok = ok && plat::StartVideo(&error);
    }
    static void TearDownTestSuite()
    {
        plat::StopVideo();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
    }
    void SetUp() override
    {
        ASSERT_TRUE(ok) << "datakit or the display did not start";
        __lsan_disable(); // Mesa's shader compiler allocates where no suppression reaches
        std::string mount = "Z:" + folder;
        for (char& c : mount)
            if (c == '/')
                c = '\\';
        CFileSystem& fs = CFileSystem::Global();
        for (const char* name :
             {"Terrains\\Zezoz1.dat", "Terrains\\Zezoz1.tex", "Terrains\\Water.tex", "Terrains\\Lava.tex",
              "Textures\\Arrows.tex", "Textures\\Symbolic.tex", "Textures\\resource.tex", "Textures\\Terrains.tex",
              "Textures\\Default.tex", "Levels\\Valleys.lnd", "Terrains\\Tunnels.atd", "Textures\\TunnelFloor.tex",
              "Textures\\TunnelWall.tex", "Textures\\TunnelAllowed.tex", "Textures\\TunnelForbidden.tex"})
            fs.MountFile(mount, name);
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", kWidth, kHeight, plat::WindowOpenGL, &error)) << error;
        GraphicsDeviceList.SetSize(0);
        MonitorList.SetSize(0);
        EnumerateMonitors();
        // The built-in machine: one accelerated device of the primary display driver, drawing in this window.
        plat::d3d::ResetMachine();
        plat::d3d::SetDrawing(true);
        EnumerateDirectDrawDrivers();
        ListDirect3DDevices();
        ReleaseDirectDraw();
        reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", "display Direct3D HAL");
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", kWidth);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", kHeight);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", 32);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 1);
        const int32_t index = FindDefaultDevice();
        // The program's graphics start: the device, the global textures and the frame's passes.
        ASSERT_TRUE(index >= 0 && StartGraphics(index, &window) == 1);

        map = std::make_unique<ScopedMapSpace>();
        savedState = TerrainState;
        TerrainState = TerrainRenderState{};
        ResetTerrainSettings();
        world.reset(LoadDatakitLevel("Valleys"));
        ASSERT_TRUE(world);
        // What the level's graphics start does (the terrain loader loads them only with a new terrain).
        LoadTerrainTextures("Zezoz1");
        GetSessionTables().worlds[0] = world.get();
        GetSessionTables().currentWorld = world.get();
        player.sideMask = 1;
        SetGameViewCurrentPlayer(&player);
        ResetCameras();
        CamerasEnabled = 1;
        CameraStateTable.SetSize(1);
        CameraEntryTable.SetSize(1);
        SetCameraViewport(0, CameraRect{0, 0, kWidth, kHeight}, 0);
        SetCameraValue(0, 1);
        CameraStateTable[0].worldIndex = 0;
        SetCameraView(0, -1, -1, -1, -1, 1);
        ApplyCamera(CameraStateTable[0], 86, 70, 16, 0.6f, 0.9f);
        SetTerrainLightingMode(0);
        // A fixed light of mid-morning: the test does not depend on the day cycle.
        savedDay = DayLighting;
        savedScene = SceneLight;
        const float sun[3] = {0.48f, -0.36f, 0.8f};
        for (int c = 0; c < 3; ++c) {
            DayLighting.ambient[c] = SceneLight.ambient[c] = 0.3f;
            DayLighting.diffuse[c] = SceneLight.sun[c] = 0.6f;
            DayLighting.bedAmbient[c] = DayLighting.bedDiffuse[c] = 0.2f;
            DayLighting.sunDirection[c] = SceneLight.direction[c] = sun[c];
        }
        TerrainState.viewRange = 50;
        // Distance fog that thickens over the far part of the view (the device's fog colour is white).
        TerrainState.fogA = 0.1f;
        TerrainState.fogB = 2.0f;
        TerrainState.fogC = -80.0f;
    }
    void TearDown() override
    {
        SetGameViewCurrentPlayer(nullptr);
        ResetCameras();
        ReleaseTerrainTextures();
        VertexColours.SetSize(0);
        WaterColours.SetSize(0);
        TerrainVertices.SetSize(0);
        ProjectedVertices.SetSize(0);
        TerrainState = savedState;
        DayLighting = savedDay;
        SceneLight = savedScene;
        GetSessionTables().worlds[0] = nullptr;
        GetSessionTables().currentWorld = nullptr;
        world.reset();
        map.reset();
        if (RenderState.RendererKind != kRendererNone)
            StopGraphics(1);
        plat::d3d::Recording().enabled = false;
        plat::d3d::Recording().Clear();
        GraphicsDeviceList.SetSize(0);
        window.Destroy();
        __lsan_enable();
    }

    // Block means of the frame: one "RRGGBB" a block, a line a block row.
    static std::vector<std::string> Blocks(const std::vector<uint32_t>& pixels)
    {
        std::vector<std::string> rows;
        for (int by = 0; by < kHeight / kBlock; ++by) {
            std::string row;
            for (int bx = 0; bx < kWidth / kBlock; ++bx) {
                uint64_t sum[3] = {};
                for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                    for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                        const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
                        for (int c = 0; c < 3; ++c)
                            sum[c] += (p >> (8 * c)) & 0xFF;
                    }
                char text[8];
                std::snprintf(text, sizeof text, "%02X%02X%02X", unsigned(sum[0] / (kBlock * kBlock)),
                              unsigned(sum[1] / (kBlock * kBlock)), unsigned(sum[2] / (kBlock * kBlock)));
                row += text;
                row += bx + 1 < kWidth / kBlock ? " " : "";
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Two frames: the first finds the visible area and the camera's depth range, the second is read back.
    static std::vector<uint32_t> DrawView()
    {
        const float black[4] = {0, 0, 0, 1};
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_EQ(Renderer.BeginFrame(black, 1), 1);
            EXPECT_TRUE(SelectCamera(0));
            EXPECT_EQ(DrawTerrainOfView(), 1);
            if (frame == 1)
                Renderer.ReadPixels(0, 0, kWidth - 1, kHeight - 1, pixels.data());
            Renderer.EndFrame(1);
        }
        return pixels;
    }

    // Per block and channel within 12 of 255; a few blocks may differ more (edges under another rasteriser),
    // never more than 2 %. VANTREL_WRITE_GOLDEN=1 writes the golden from the picture instead.
    static void ExpectGolden(const std::vector<uint32_t>& pixels, const std::string& golden)
    {
        const std::vector<std::string> blocks = Blocks(pixels);
        if (std::getenv("VANTREL_WRITE_GOLDEN")) {
            std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
            std::ofstream out(golden);
            for (const std::string& row : blocks)
                out << row << "\n";
            if (const char* picture = std::getenv("VANTREL_WRITE_PICTURE")) {
                std::ofstream ppm(picture, std::ios::binary);
                ppm << "P6 " << kWidth << " " << kHeight << " 255\n";
                for (int y = kHeight - 1; y >= 0; --y) // the rows were read bottom row last
                    for (int x = 0; x < kWidth; ++x) {
                        const uint32_t p = pixels[size_t(kHeight - 1 - y) * kWidth + size_t(x)];
                        const char rgb[3] = {char(p & 0xFF), char(p >> 8 & 0xFF), char(p >> 16 & 0xFF)};
                        ppm.write(rgb, 3);
                    }
            }
        }
        std::ifstream in(golden);
        ASSERT_TRUE(in) << "no golden at " << golden;
        std::vector<std::string> expected;
        for (std::string line; std::getline(in, line);)
            expected.push_back(line);
        ASSERT_EQ(expected.size(), blocks.size());
        int32_t far = 0, total = 0;
        for (size_t r = 0; r < blocks.size(); ++r) {
            std::istringstream a(blocks[r]), b(expected[r]);
            for (std::string x, y; a >> x && b >> y;) {
                const uint32_t px = uint32_t(std::stoul(x, nullptr, 16)), py = uint32_t(std::stoul(y, nullptr, 16));
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(int((px >> (8 * c)) & 0xFF) - int((py >> (8 * c)) & 0xFF));
                    far += d > 12;
                    ++total;
                }
            }
        }
        EXPECT_EQ(total, 3 * (kWidth / kBlock) * (kHeight / kBlock));
        EXPECT_LE(far, total / 50) << "blocks far from the golden: " << far;
    }

    static inline std::string folder;

    static inline bool ok = false;
    RenderRegistryFixture reg;
    plat::Window window;
    std::unique_ptr<ScopedMapSpace> map;
    std::unique_ptr<CWorld> world;
    CWorldPlayer player;
    TerrainRenderState savedState;
    DayLightingValues savedDay;
    SceneLightValues savedScene;
};

// The ground triangles of one DrawTerrainOverlay: the device's indexed lists, in the order they arrived.
std::vector<plat::d3d::TLVertex> Direct3DGround()
{
    std::vector<plat::d3d::TLVertex> out;
    for (const auto& e : plat::d3d::Recording().events)
        if (e.call == "DrawIndexedPrimitive")
            out.insert(out.end(), e.vertices.begin(), e.vertices.end());
    return out;
}

TEST_F(Direct3DTerrain, TheValleysLevelWithFogMatchesTheGolden)
{
    CursorScreenX = kWidth / 2.0f;
    CursorScreenY = kHeight / 2.0f;
    EXPECT_EQ(Renderer.GetFogCapability(), 1);
    const std::vector<uint32_t> pixels = DrawView();
    EXPECT_GT(RenderState.TrianglesDrawn, 1000);
    EXPECT_NEAR(TerrainState.pick.cellX, 86, 2);
    EXPECT_NEAR(TerrainState.pick.cellY, 70, 2);
    ExpectGolden(pixels, kGolden);
}

TEST_F(Direct3DTerrain, TheGroundTrianglesAreOpenGLsUpToEncoding)
{
    CursorScreenX = kWidth / 2.0f;
    CursorScreenY = kHeight / 2.0f;
    const float black[4] = {0, 0, 0, 1};
    DrawView();
    ASSERT_EQ(Renderer.BeginFrame(black, 0), 1);
    plat::d3d::Recording().enabled = true;
    plat::d3d::Recording().Clear();
    Renderer.DrawTerrainOverlay(1, 0, 0, 0);
    plat::d3d::Recording().enabled = false;
    Renderer.EndFrame(0);
    const std::vector<plat::d3d::TLVertex> d3d = Direct3DGround();
    const TerrainCellRange d3dRange = TerrainVisibleRange;
    // The camera as it stands: each ApplyCamera moves its smoothed ground level, so setting it again would move
    // the view by a pixel or so.
    CameraState camera{};
    CopyCameraState(camera, CameraStateTable[0]);
    StopGraphics(1);

    // The same camera through the recording back end with OpenGL's conventions: y grows upward and colours run
    // to 1. The view rectangle is derived again for the new y direction.
    RecordingConfig config;
    config.imitate = kRendererOpenGL;
    config.width = kWidth;
    config.height = kHeight;
    RecordingBackEnd::Open(config);
    SetCameraViewport(0, CameraRect{0, 0, kWidth, kHeight}, 0);
    CopyCameraState(CameraStateTable[0], camera);
    ReleaseCameraFollow(camera);
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(SelectCamera(0));
        ASSERT_EQ(DrawTerrainOfView(), 1);
    }
    RecordingBackEnd::ClearLog();
    Renderer.DrawTerrainOverlay(1, 0, 0, 0);
    std::vector<RecordedTriangle> gl;
    for (const RecordedTriangle& t : RecordingBackEnd::Triangles())
        if (t.slot == RendererSlot::DrawTerrainOverlay)
            gl.push_back(t);
    RecordingBackEnd::Close();
    const TerrainCellRange glRange = TerrainVisibleRange;
    EXPECT_EQ(d3dRange.firstColumn, glRange.firstColumn);
    EXPECT_EQ(d3dRange.lastColumn, glRange.lastColumn);
    EXPECT_EQ(d3dRange.firstRow, glRange.firstRow);
    EXPECT_EQ(d3dRange.lastRow, glRange.lastRow);

    // Triangle by triangle in the order drawn: the device's y is OpenGL's mirrored about the screen's middle, its
    // colours are OpenGL's rounded into bytes; depth and texture coordinates are the same.
    ASSERT_GT(gl.size(), 1000u);
    ASSERT_EQ(d3d.size(), 3 * gl.size());
    int32_t moved = 0, recoloured = 0, remapped = 0;
    for (size_t t = 0; t < gl.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const plat::d3d::TLVertex& v = d3d[3 * t + size_t(k)];
            const RecordedTriangle& g = gl[t];
            moved += std::abs(v.x - g.pos[k][0]) > 1e-3f || std::abs(v.y - (float(kHeight) - g.pos[k][1])) > 1e-3f;
            remapped += std::abs(v.z - g.pos[k][2]) > 1e-6f || v.u != g.uv[k][0] || v.v != g.uv[k][1];
            const uint32_t argb[4] = {v.diffuse >> 16 & 0xFF, v.diffuse >> 8 & 0xFF, v.diffuse & 0xFF, v.diffuse >> 24};
            bool rounded = true;
            for (int c = 0; c < 4; ++c)
                rounded = rounded && std::abs(float(argb[c]) - 255.0f * std::clamp(g.colour[k][c], 0.0f, 1.0f)) <= 0.501f;
            recoloured += !rounded;
        }
    // The far ground of the view is fogged: the factor travels in the specular alpha.
    const auto fogged = std::count_if(d3d.begin(), d3d.end(), [](const plat::d3d::TLVertex& v) {
        return (v.specular >> 24) < 255;
    });
    EXPECT_GT(fogged, 0);
    EXPECT_EQ(moved, 0) << "corners elsewhere, of " << 3 * gl.size();
    EXPECT_EQ(recoloured, 0) << "corners coloured otherwise, of " << 3 * gl.size();
    EXPECT_EQ(remapped, 0) << "corners with another depth or texture place, of " << 3 * gl.size();
}

// A whole screen coordinate is a pixel's centre: a quad from 9.5 to 19.5 covers pixels 10 to 19, and the texel
// calibration finds the edges half a pixel up and left with no texel shift under filtering.
TEST_F(Direct3DTerrain, WholeCoordinatesArePixelCentres)
{
    const float black[4] = {0, 0, 0, 255};
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    Renderer.SetTexturing(0);
    Renderer.SetBlendOff();
    Renderer.DrawQuad2D(9.5f, 19.5f, 9.5f, 19.5f, 0, 0, 0, 0, 0xFFFFFFFFu, 0.5f);
    Renderer.ReadPixels(0, 0, kWidth - 1, kHeight - 1, pixels.data());
    Renderer.EndFrame(0);
    for (int i = 8; i <= 21; ++i) {
        const bool inside = i >= 10 && i <= 19;
        EXPECT_EQ(pixels[size_t(14) * kWidth + size_t(i)] & 0xFF, inside ? 0xFFu : 0u) << "column " << i;
        EXPECT_EQ(pixels[size_t(i) * kWidth + 14] & 0xFF, inside ? 0xFFu : 0u) << "row " << i;
    }

    const int32_t savedWait = TexelCalibrationWaitMs;
    const QuadCorrectionValues savedCorrections = QuadCorrections;
    TexelCalibrationWaitMs = 0;
    TexelCalibrationRequested = 1;
    CalibrateTexelOffsets();
    TexelCalibrationWaitMs = savedWait;
    EXPECT_EQ(TexelCalibrationRequested, 0);
    const QuadCorrectionValues& q = QuadCorrections;
    EXPECT_EQ(q.X1B, -0.5f);
    EXPECT_EQ(q.X2B, -0.5f);
    EXPECT_EQ(q.S1B, 0.0f);
    EXPECT_EQ(q.S2B, 0.0f);
    EXPECT_EQ(q.X1, -0.5f);
    EXPECT_EQ(q.X2, -0.5f);
    QuadCorrections = savedCorrections;
}

// The fog factor travels in the specular alpha: 0 is all fog colour, 255 none, 128 half way.
TEST_F(Direct3DTerrain, VertexFogComesFromTheSpecularAlpha)
{
    const float black[4] = {0, 0, 0, 255}, red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    Renderer.SetTexturing(0);
    Renderer.SetBlendOff();
    Renderer.SetFogColor(red);
    Renderer.SetFogEnable(1);
    const float fogs[3] = {0.0f, 128.0f, 255.0f};
    for (int i = 0; i < 3; ++i) {
        const float x = 100.0f + 200.0f * float(i);
        const float p0[3] = {x, 100, 0.5f}, p1[3] = {x, 300, 0.5f}, p2[3] = {x + 150, 100, 0.5f};
        Renderer.DrawTriangleFog(p0, green, 0, 0, fogs[i], p1, green, 0, 0, fogs[i], p2, green, 0, 0, fogs[i]);
    }
    Renderer.ReadPixels(0, 0, kWidth - 1, kHeight - 1, pixels.data());
    Renderer.EndFrame(1);
    auto at = [&](int x, int y) { return pixels[size_t(y) * kWidth + size_t(x)]; };
    const uint32_t fogged = at(130, 130), half = at(330, 130), clear = at(530, 130);
    EXPECT_GT(fogged & 0xFF, 0xF0u) << std::hex << fogged;
    EXPECT_LT(fogged >> 8 & 0xFF, 0x10u) << std::hex << fogged;
    EXPECT_NEAR(double(half & 0xFF), 127.0, 8.0) << std::hex << half;
    EXPECT_NEAR(double(half >> 8 & 0xFF), 128.0, 8.0) << std::hex << half;
    EXPECT_LT(clear & 0xFF, 0x10u) << std::hex << clear;
    EXPECT_GT(clear >> 8 & 0xFF, 0xF0u) << std::hex << clear;
    Renderer.SetFogEnable(0);
}

} // namespace direct3d_terrain_test
