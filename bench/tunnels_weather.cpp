// The tunnel view's ground and the rain of a surface view on a 256 x 256 world: wall and floor triangles a
// second through the rules of the recording back end (no log) and, under xvfb-run on Mesa's software renderer,
// through the OpenGL back end at 1024 x 768; and the particles of a frame under a full cloud.
#include "fixtures/render_registry.h"
#include "opengl_window.h"
#include "gameview/game_view_services.h"
#include "platform/window.h"
#include "players/world_player.h"
#include "render/graphics_device_init.h"
#include "render/recording_back_end.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/day_lighting.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_state.h"
#include "scene/terrain/tunnel_ground.h"
#include "scene/terrain/tunnel_table.h"
#include "scene/terrain/visible_terrain.h"
#include "scene/terrain/weather_particles.h"
#include "scene/terrain_shading.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

// One static world, holding both hills and a tunnel network, serves three benchmarks, each of
// which points the camera with Aim before drawing. The tunnel and rain benchmarks share a
// recording back end that is opened once and kept between them. The OpenGL benchmark closes that
// recorder before it opens its window, then draws whole frames. Grids, lighting, camera and
// terrain state are global, so settings made by one benchmark stay in force for the next unless
// they are set again.
struct WeatherScene
{
    CWorld world;
    CWorldPlayer* player = new CWorldPlayer();

    WeatherScene()
    {
        for (int32_t y = 0; y < kMapSize; ++y)
            for (int32_t x = 0; x < kMapSize; ++x) {
                // Heights stay between 1950 and 2250, so the conversion to uint16_t cannot wrap.
                HeightGrid.Set(x, y, uint16_t(2100 + 150 * std::sin(x * 0.2) * std::cos(y * 0.15)));
                // Corridors every fourth row and column, halls where they cross.
                const bool corridor = x % 4 == 0 || y % 4 == 0;
                // Corridor cells take 0, 1 or 2 and solid ones 64: (4, 1) gives 5 % 3 = 2, while
                // (5, 1) lies on neither a fourth row nor a fourth column. The cell flag below
                // uses the same test, so both grids agree on the 7 of every 16 cells that are
                // open.
                TunnelGrid.Set(x, y, corridor ? uint8_t((x + y) % 3) : 64);
                CellGrid.Set(x, y, corridor ? uint32_t(kCellTunnelLevel) : 0u);
            }
        // Every piece gets the same six-point profile, whose first three values run from 0, 0, 1
        // at p = 0 to about 0.25, 1.75, 0 at p = 5.
        for (int k = 0; k < kTunnelPieces; ++k)
            for (int p = 0; p < 6; ++p)
                TunnelTable[k].points[p] = ProfilePoint{0.05f * p, 0.35f * p, 1.0f - 0.2f * p, 1.0f, 0, 0.5f};
        TunnelTable[1].light1 = TunnelLight{1, 0, 0, 0.4f, 0.3f, 0.2f};
        TunnelsLoaded = 1;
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
        for (int c = 0; c < 3; ++c) {
            DayLighting.ambient[c] = SceneLight.ambient[c] = 0.25f;
            DayLighting.diffuse[c] = SceneLight.sun[c] = 0.5f;
        }
        const float drop[4] = {0.9f, 0.9f, 1, 200}, end[4] = {0.5f, 0.5f, 0.6f, 30};
        std::copy(drop, drop + 4, DayLighting.rainDrop);
        std::copy(end, end + 4, DayLighting.rainDropEnd);
    }

    // Reads the viewport from RenderState's screen size, so a back end has to be open before this
    // is called.
    void Aim(bool tunnel, float zoom)
    {
        SetCameraViewport(0, CameraRect{0, 0, RenderState.ScreenWidth, RenderState.ScreenHeight}, 0);
        SetCameraValue(0, 1);
        CameraStateTable[0].worldIndex = 0;
        SetCameraView(0, -1, -1, -1, tunnel ? 1 : 0, 1);
        ApplyCamera(CameraStateTable[0], 128, 128, zoom, 0.4f, 0.9f);
        SelectCamera(0);
    }
};

WeatherScene& TheWeatherScene()
{
    static WeatherScene scene;
    return scene;
}

// Shared by Recording, which sets it, and the OpenGL benchmark, which clears it after closing the
// recorder.
bool recordingOpen = false;

void Recording()
{
    if (!recordingOpen) {
        recordingOpen = true;
        RecordingConfig config;
        config.width = 1024;
        config.height = 768;
        // Keeps the cost of logging calls out of the timing; the triangles counted below are still
        // collected.
        config.logCalls = false;
        RecordingBackEnd::Open(config);
    }
}

// The tunnel ground and the see-through walls of one view; argument: the camera's zoom.
void BM_TunnelGround(benchmark::State& state)
{
    Recording();
    WeatherScene& scene = TheWeatherScene();
    scene.Aim(true, float(state.range(0)));
    // The camera stands still, so the visible area and fog are worked out once, outside the timed
    // loop.
    UpdateVisibleTerrain();
    UpdateTerrainFog();
    int64_t triangles = 0;
    for (auto _ : state) {
        RenderState.TrianglesSubmitted = 0;
        // Without this, Triangles() would still hold earlier frames: two frames of N would add N +
        // 2N instead of 2N.
        RecordingBackEnd::ClearLog();
        DrawTunnelGround();
        DrawSeeThroughTunnelWalls();
        triangles += int64_t(RecordingBackEnd::Triangles().size());
    }
    RecordingBackEnd::ClearLog();
    state.counters["triangles"] = benchmark::Counter(double(triangles) / double(state.iterations()));
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TunnelGround)->Arg(12)->Arg(16)->ArgName("zoom")->Unit(benchmark::kMillisecond);

// The rain of a surface view under a full cloud, after the cells have filled; argument: the draw distance.
void BM_RainFullCloud(benchmark::State& state)
{
    Recording();
    WeatherScene& scene = TheWeatherScene();
    scene.Aim(false, 16);
    scene.world.weather.rainCount = 1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            SectorByteGrid.Set(x, y, 255);
    // Has to be set before UpdateVisibleTerrain and UpdateTerrainFog, so that both run with this
    // benchmark's distance.
    TerrainState.drawDistance = float(state.range(0));
    TerrainState.viewRange = 0;
    UpdateVisibleTerrain();
    UpdateTerrainFog();
    // A fixed seed makes std::rand repeat the same sequence in every run.
    std::srand(3);
    for (int i = 0; i < 20; ++i)
        DrawRain();
    int64_t particles = 0;
    for (auto _ : state) {
        RecordingBackEnd::ClearLog();
        DrawRain();
        // The particles are summed from the cache's cells, not from recorded triangles, and this
        // walk is part of the measured time.
        const WeatherCache& cache = CurrentWeatherCache();
        for (int32_t i = 0; i < cache.cells.GetSize(); ++i)
            particles += cache.cells[i].count;
    }
    RecordingBackEnd::ClearLog();
    // The scene outlives this benchmark, so the rain is switched off for whatever uses the world
    // next.
    scene.world.weather.rainCount = 0;
    state.counters["particles"] = benchmark::Counter(double(particles) / double(state.iterations()));
    state.counters["particles/s"] = benchmark::Counter(double(particles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RainFullCloud)->Arg(50)->Arg(266)->ArgName("distance")->Unit(benchmark::kMillisecond);

// A tunnel view drawn and presented by the OpenGL back end.
void BM_TunnelFrameOpenGL(benchmark::State& state)
{
    if (recordingOpen) {
        RecordingBackEnd::Close();
        recordingOpen = false;
    }
    static RenderRegistryFixture reg;
    static plat::Window window;
    // The library may call this function several times with different iteration counts; the
    // statics open the device once and remember a failure. The registry and window are declared
    // first because the lambda uses them.
    static const bool open = [] {
        const int32_t index = OpenBenchWindow(reg, window);
        return index >= 0 && InitGraphicsDevice(index, &window) == 1;
    }();
    // BeginFrame is a function slot, so it is tested before the first call through it.
    if (!open || !Renderer.BeginFrame) {
        state.SkipWithError(open ? "the OpenGL device left its slots empty" : "no OpenGL device");
        return;
    }
    WeatherScene& scene = TheWeatherScene();
    // Half of the 1024-pixel width, used for both axes.
    RenderState.DisplayScaleX = 512;
    RenderState.DisplayScaleY = 512;
    scene.Aim(true, 14);
    const float black[4] = {0, 0, 0, 1};
    // One untimed frame keeps first-use costs out of the loop.
    Renderer.BeginFrame(black, 1);
    DrawTerrainOfView();
    Renderer.EndFrame(1);
    int64_t triangles = 0;
    for (auto _ : state) {
        RenderState.TrianglesDrawn = 0;
        Renderer.BeginFrame(black, 1);
        DrawTerrainOfView();
        Renderer.EndFrame(1);
        // Read after EndFrame, so that anything drawn while the frame is being finished is counted
        // too.
        triangles += RenderState.TrianglesDrawn;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = benchmark::Counter(double(triangles) / double(state.iterations()));
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
}
// Real time makes the rates count waiting for the driver and the presentation, which the thread's
// CPU time would miss.
BENCHMARK(BM_TunnelFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
