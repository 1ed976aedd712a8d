// ApplyCamera at its worst: a camera at the foot of a steep escarpment (the shape of the sample level "Slopes"),
// looking from the plain with its tilt at the top of the limits, so that every call lowers the tilt a degree at a
// time all the way to the lower limit, with four 4 x 4 height windows per pass. The second run lifts the limits
// (0 to 89 degrees), the longest loop there is.
#include "scene/camera/camera_state.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

void ApplyOnTheEscarpment(benchmark::State& state, int32_t limitedView)
{
    for (int32_t y = 0; y < kMapSize; ++y)
        for (int32_t x = 0; x < kMapSize; ++x) {
            const double hills = 2100 + 150 * std::sin(double(x) * 0.35) * std::cos(double(y) * 0.3);
            const double rise = std::clamp((double(y) - 36.0) / 6.0, 0.0, 1.0);
            HeightGrid.Set(x, y, uint16_t(std::lround(hills + rise * 4000)));
        }
    CWorld world;
    world.left = 0;
    world.top = 0;
    world.right = 64;
    world.bottom = 64;
    world.border = 8;
    GetSessionTables().worlds[0] = &world;
    CameraSettings.limitedView = limitedView;
    CCameraStateArray cameras;
    cameras.SetSize(1);
    CameraState& camera = cameras[0];
    camera.worldIndex = 0;
    camera.resetLevel = 1;
    const float topTilt = limitedView ? CameraSettings.viewAngleMax : 1.5533417f;
    ApplyCamera(camera, 30, 35, 16, 0, topTilt);
    for (auto _ : state) {
        ApplyCamera(camera, 30, 35, 16, 0, topTilt);
        benchmark::DoNotOptimize(camera.tilt);
    }
    state.counters["tilt"] = camera.tilt;
    GetSessionTables().worlds[0] = nullptr;
    CameraSettings.limitedView = 1;
}

void ApplyCameraSteepSlope(benchmark::State& state)
{
    ApplyOnTheEscarpment(state, 1);
}

void ApplyCameraSteepSlopeUnlimited(benchmark::State& state)
{
    ApplyOnTheEscarpment(state, 0);
}

BENCHMARK(ApplyCameraSteepSlope);
BENCHMARK(ApplyCameraSteepSlopeUnlimited);

} // namespace
