// The ground of the sample level "Valleys" drawn through the Direct3D back end on its OpenGL stand-in at 1024 x 768
// on Xvfb: the picture matches its golden in blocks of 32 x 32 pixels, the device's vertex fog shows, and the
// ground triangles the device receives are OpenGL's up to the device's encoding (y downward, colours rounded into
// bytes). VANTREL_WRITE_GOLDEN=1 writes the golden again.
#include "fixtures/child_process.h"
#include "fixtures/datakit_map_fixture.h"
#include "fixtures/fake_game_clock.h"
#include "fixtures/map_fixture.h"
#include "fixtures/render_registry.h"
#include "fixtures/valleys_fixture.h"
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

const char* const kGolden = VANTREL_SOURCE_DIR "/tests/direct3d_gui/golden/direct3d_valleys.txt";

class Direct3DTerrain : public ValleysFixture
{
protected:
    static void SetUpTestSuite() { StartSuite(VANTREL_DATAKIT, "direct3d"); }
    static void TearDownTestSuite() { StopSuite(); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        // The built-in machine: one accelerated device of the primary display driver, drawing in this window.
        plat::d3d::ResetMachine();
        plat::d3d::SetDrawing(true);
        EnumerateDirectDrawDrivers();
        ListDirect3DDevices();
        ReleaseDirectDraw();
        ASSERT_NO_FATAL_FAILURE(StartDevice("display Direct3D HAL", 32));
        ASSERT_NO_FATAL_FAILURE(LoadValleys());
        // Distance fog that thickens over the far part of the view (the device's fog colour is white).
        TerrainState.fogA = 0.1f;
        TerrainState.fogB = 2.0f;
        TerrainState.fogC = -80.0f;
    }
    void TearDown() override
    {
        ValleysFixture::TearDown();
        plat::d3d::Recording().enabled = false;
        plat::d3d::Recording().Clear();
    }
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
