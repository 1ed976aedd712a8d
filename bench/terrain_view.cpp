// The terrain of one camera view per frame on a hilly 256 x 256 world: the visible area with its vertex lighting
// and fog (draw distances 50 and 266, sun shadows off and on, the sun 60 and 5 degrees high), and, under
// xvfb-run on Mesa's software renderer, the ground drawn at 1024 x 768 by the OpenGL back end and by the Direct3D
// back end on its stand-in.
#include "bench_device.h"
#include "direct3d_window.h"
#include "fixtures/render_registry.h"
#include "opengl_window.h"
#include "gameview/game_view_services.h"
#include "platform/window.h"
#include "players/world_player.h"
#include "render/device_list.h"
#include "render/graphics_device_init.h"
#include "render/opengl/opengl_device.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/day_lighting.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_state.h"
#include "scene/terrain/visible_terrain.h"
#include "scene/terrain_shading.h"
#include "scene/texture/texture.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

struct TerrainViewScene
{
    CWorld world;
    CWorldPlayer* player = new CWorldPlayer();

    TerrainViewScene()
    {
        for (int32_t y = 0; y < kMapSize; ++y)
            for (int32_t x = 0; x < kMapSize; ++x) {
                const double h = 2300 + 400 * std::sin(double(x) * 0.11) * std::cos(double(y) * 0.07) +
                                 120 * std::sin(double(x + y) * 0.4);
                HeightGrid.Set(x, y, uint16_t(std::lround(h)));
                LiquidGrid.Set(x, y, h < 2000 ? 2000 : 0);
                TileGrid.Set(x, y, uint32_t((x * 7 + y * 3) % 8));
            }
        world.left = world.top = 0;
        world.right = world.bottom = 256;
        world.border = 16;
        GetSessionTables().worlds[0] = &world;
        GetSessionTables().currentWorld = &world;
        UpdateTerrainShading(world, 0, 0, 256, 256, 0);
        player->sideMask = 1;
        SetGameViewCurrentPlayer(player);
        CameraStateTable.SetSize(1);
        CameraEntryTable.SetSize(1);
        CamerasEnabled = 1;
        CameraSettings.limitedView = 0;
        TerrainState.terrainReady = 1;
        TerrainState.lightingMode = 0;
    }

    // Points the view at the middle of the world, looking over the hills to the horizon.
    void Aim(int32_t width, int32_t height)
    {
        if (RenderState.ScreenWidth != width) {
            SetScreenMetrics(width, height);
            RenderState.DisplayScaleX = float(width / 2);
            RenderState.DisplayScaleY = float(width / 2);
        }
        SetCameraViewport(0, CameraRect{0, 0, width, height}, 0);
        SetCameraValue(0, 1);
        CameraStateTable[0].worldIndex = 0;
        SetCameraView(0, -1, -1, -1, -1, 1);
        ApplyCamera(CameraStateTable[0], 128, 200, 16, 0, 1.35f);
        SelectCamera(0);
    }
};

TerrainViewScene& TheScene()
{
    static TerrainViewScene scene;
    return scene;
}

void SetSunElevation(double degrees)
{
    const double r = degrees * 3.14159265358979 / 180.0;
    const float sun[3] = {float(std::cos(r) * 0.8), float(std::cos(r) * 0.6), float(std::sin(r))};
    for (int c = 0; c < 3; ++c) {
        DayLighting.sunDirection[c] = SceneLight.direction[c] = sun[c];
        DayLighting.ambient[c] = SceneLight.ambient[c] = 0.25f;
        DayLighting.diffuse[c] = SceneLight.sun[c] = 0.5f;
    }
}

// Arguments: draw distance, shadows, sun elevation in degrees.
void BM_VisibleTerrainAndLighting(benchmark::State& state)
{
    TerrainViewScene& scene = TheScene();
    scene.Aim(1024, 768);
    TerrainState.sunShadows = int32_t(state.range(1));
    SetSunElevation(double(state.range(2)));
    TerrainState.viewRange = 0;
    int64_t vertices = 0;
    for (auto _ : state) {
        TerrainState.drawDistance = float(state.range(0));
        UpdateVisibleTerrain();
        UpdateTerrainFog();
        vertices += TerrainState.visVertexCount;
    }
    state.counters["vertices"] = benchmark::Counter(double(vertices) / double(state.iterations()));
}
BENCHMARK(BM_VisibleTerrainAndLighting)
    ->ArgsProduct({{50, 266}, {0, 1}, {60, 5}})
    ->ArgNames({"distance", "shadows", "sun"})
    ->Unit(benchmark::kMillisecond);

// One device at a time: the renderer's slots are global, so the benchmark of another back end closes the last.
bool TerrainViewDeviceOpen(void (*listDevices)(plat::Window&), const char* renderer)
{
    static std::unique_ptr<BenchDevice> device;
    static const char* current = nullptr;
    if (current != renderer) {
        device.reset();
        device = std::make_unique<BenchDevice>(listDevices, renderer);
        current = renderer;
    }
    return device->open;
}

// Frames of ground on the open device: the visible area, its lighting and the surface and water passes, drawn and
// presented.
void RunTerrainFrames(benchmark::State& state)
{
    TerrainViewScene& scene = TheScene();
    // An 8-frame terrain texture of 64 x 64 images in eight colours.
    static CTexture* terrain = [] {
        CTexture* t = CTexture::Create(64, 64, 8, 0, "bench terrain");
        for (int i = 0; i < 8; ++i)
            t->images[size_t(i)]->Fill(0xFF000000u | uint32_t(0x203040 * (i + 1)));
        return t;
    }();
    TerrainState.textures[kTerrainTexture] = terrain;
    terrain->AddRef();
    scene.Aim(1024, 768);
    SetSunElevation(60);
    TerrainState.sunShadows = 0;
    TerrainState.viewRange = 50;
    const float black[4] = {0, 0, 0, 1};
    // A first frame uploads the textures and lets the driver compile its state.
    Renderer.BeginFrame(black, 1);
    DrawTerrainOfView();
    Renderer.EndFrame(1);
    int64_t triangles = 0;
    for (auto _ : state) {
        RenderState.TrianglesDrawn = 0;
        Renderer.BeginFrame(black, 1);
        TerrainState.drawDistance = 50;
        DrawTerrainOfView();
        Renderer.EndFrame(1);
        triangles += RenderState.TrianglesDrawn;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = benchmark::Counter(double(triangles) / double(state.iterations()));
    CTexture::ReleaseRef(std::exchange(TerrainState.textures[kTerrainTexture], nullptr));
}

void BM_TerrainFrameOpenGL(benchmark::State& state)
{
    if (!TerrainViewDeviceOpen(ListOpenGLBenchDevices, "OpenGL Hardware")) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    RunTerrainFrames(state);
}
BENCHMARK(BM_TerrainFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frames through the Direct3D back end on its OpenGL stand-in.
void BM_TerrainFrameDirect3D(benchmark::State& state)
{
    if (!TerrainViewDeviceOpen(ListDirect3DBenchDevices, "display Direct3D HAL") || !Direct3DBenchDeviceDraws()) {
        state.SkipWithError("no Direct3D device drawing through OpenGL");
        return;
    }
    RunTerrainFrames(state);
}
BENCHMARK(BM_TerrainFrameDirect3D)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
