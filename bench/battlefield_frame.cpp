// The battlefield picture's frame (the sample level "Battlefield" at 1024 x 768 with 200 units, trees, their
// shadows, marks and arrows, drawn by the frame's own passes) on the Glide back end's board stand-in and on the
// OpenGL back end, both on the system's OpenGL (run under xvfb-run). No goal is set; the two are compared.
#include "fixtures/battlefield_scene.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Datakit runs once for the process; its folder goes when the process ends.
struct BattlefieldFrameData
{
    std::string error = BattlefieldScene::Prepare(VANTREL_DATAKIT);
    ~BattlefieldFrameData() { BattlefieldScene::Finish(); }
};

void BattlefieldFrameOn(benchmark::State& state, const char* renderer, int32_t bitDepth)
{
    static BattlefieldFrameData data;
    if (!data.error.empty()) {
        state.SkipWithError(data.error.c_str());
        return;
    }
    plat::Window window;
    std::string error;
    if (!window.Create("Vantrel", BattlefieldScene::kWidth, BattlefieldScene::kHeight, plat::WindowOpenGL, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        BattlefieldScene scene;
        if (!scene.Open(window, renderer, bitDepth, &error)) {
            state.SkipWithError(error.c_str());
        } else {
            // The first frames find the view and bring the textures onto the card.
            scene.Frame();
            scene.Frame();
            for (auto _ : state)
                scene.Frame();
        }
    }
    window.Destroy();
}

void BM_BattlefieldFrameGlide(benchmark::State& state)
{
    BattlefieldFrameOn(state, "Glide 0", 16);
}
BENCHMARK(BM_BattlefieldFrameGlide)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BattlefieldFrameOpenGL(benchmark::State& state)
{
    BattlefieldFrameOn(state, "OpenGL Hardware", 32);
}
BENCHMARK(BM_BattlefieldFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
