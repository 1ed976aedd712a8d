// A frame of a battle as a player sees it: the sample data's Frontier skirmish with its four computer sides, 50
// combat units of each side set against each other in the middle of the map and fighting (about 200 units in
// view), drawn with the game's interface at 1024 x 768 on the system's OpenGL (run under xvfb-run with Mesa's
// software renderer). The game steps a tick every fourth frame, outside the timing. Goal: 60 frames a second
// (16.7 ms a frame). Besides the frame rate it reports what a frame spends on the terrain (ground, water, weather),
// on the objects (gathering, meshes, shadows, effects, markers) and on the rest (interface, text and the present),
// and the processor time a frame takes on the program's other threads (with Mesa's software renderer: its
// rasterising threads), which, unlike the clock, a loaded machine does not inflate:
// BM_SkirmishBattleFrame as the game draws; BM_SkirmishBattleFrameParts with the drawing finished after each part
// (glFinish), so that the software renderer's work is charged to the part that asked for it.
// VANTREL_BENCH_SCREENSHOT=<file.bmp> writes the battle's picture there; VANTREL_BENCH_DATAKIT runs another
// datakit (another data set) than the one built beside the benchmark.
#include "fixtures/render_registry.h"
#include "foundation/file_system.h"
#include "gameview/game_interface.h"
#include "gameview/game_view_services.h"
#include "gameview/interface_mode.h"
#include "objects/object_lines.h"
#include "opengl_window.h"
#include "platform/window.h"
#include "players/player.h"
#include "render/opengl/gl_functions.h"
#include "render/render_statistics.h"
#include "render/texel_calibration.h"
#include "scene/camera/camera_input.h"
#include "scene/frame_routine.h"
#include "scene/scene_passes.h"
#include "scene/terrain/terrain_state.h"
#include "shell/cheat_switches.h"
#include "shell/session_services.h"
#include "skirmish_game.h"
#include "ui/interface_tables.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Where the battle is fought: the middle of the 128 by 128 Frontier map.
constexpr int kCentreX = 64, kCentreY = 64;
constexpr int kUnitsPerSide = 50;

// Each side's combat design: the race's raider with the race's gun.
const char* const kUnits[4] = {"AIRaider # AIGun", "KORRaider # KORGun", "SELRaider # SELGun", "AIRaider # AIGun"};

// Processor time so far of every thread of the process but the calling one, in milliseconds (/proc's task stats).
double OtherThreadsCpuMs()
{
    const std::string self = std::to_string(::syscall(SYS_gettid));
    double ticks = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        if (task.path().filename() == self)
            continue;
        std::ifstream file(task.path() / "stat");
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const size_t name = text.rfind(')'); // the thread's name may hold spaces
        if (name == std::string::npos)
            continue;
        std::istringstream fields(text.substr(name + 1));
        std::string field;
        double user = 0, system = 0;
        for (int i = 3; i <= 13 && fields >> field; ++i) {
        }
        if (fields >> user >> system)
            ticks += user + system;
    }
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// Time spent in the scene's passes, by part.
struct PartTimes
{
    double terrain = 0, objects = 0;
    bool finish = false;
};
PartTimes partTimes;

enum Part { kTerrain, kObjects };

void Charge(Part part, Clock::time_point start)
{
    if (partTimes.finish)
        GL.glFinish();
    (part == kTerrain ? partTimes.terrain : partTimes.objects) +=
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A timed stand-in for one hook; the tag keeps apart hooks of the same signature.
template <int tag, Part part, class... A> struct Timed
{
    static inline void (*original)(A...) = nullptr;
    static void Call(A... args)
    {
        const Clock::time_point start = Clock::now();
        original(args...);
        Charge(part, start);
    }
};

template <int tag, Part part, class... A> void Wrap(void (*&hook)(A...))
{
    using T = Timed<tag, part, A...>;
    if (hook == nullptr || hook == &T::Call)
        return;
    T::original = hook;
    hook = &T::Call;
}

// The terrain's first pass answers whether anything is visible.
int32_t (*originalRenderTerrain)() = nullptr;
int32_t TimedRenderTerrain()
{
    const Clock::time_point start = Clock::now();
    const int32_t visible = originalRenderTerrain();
    Charge(kTerrain, start);
    return visible;
}

void WrapScenePasses()
{
    ScenePassHooks& p = ScenePasses;
    if (p.renderTerrain != nullptr && p.renderTerrain != &TimedRenderTerrain) {
        originalRenderTerrain = p.renderTerrain;
        p.renderTerrain = &TimedRenderTerrain;
    }
    Wrap<0, kTerrain>(p.updateTerrainLighting);
    Wrap<1, kTerrain>(p.drawTerrainOverlays);
    Wrap<2, kTerrain>(p.drawLavaSurfaces);
    Wrap<3, kTerrain>(p.drawWaterSurfaces);
    Wrap<4, kTerrain>(p.drawWaterEdges);
    Wrap<5, kTerrain>(p.drawRain);
    Wrap<6, kTerrain>(p.drawSnow);
    Wrap<11, kObjects>(p.gatherVisibleObjects);
    Wrap<7, kObjects>(p.drawGroundObjects);
    Wrap<8, kObjects>(p.drawObjectShadows);
    Wrap<9, kObjects>(p.drawMeshLightSpots);
    Wrap<10, kObjects>(p.drawAirAndLateObjects);
    Wrap<12, kObjects>(p.drawSelectionMarkers);
}

struct Battle
{
    std::string root =
        std::filesystem::temp_directory_path().string() + "/vantrel_bench_battle_" + std::to_string(::getpid());
    RenderRegistryFixture reg;
    plat::Window window;
    std::unique_ptr<CGameInterface> gameInterface;
    std::string error;
    int32_t units = 0;
    bool graphics = false, started = false;

    Battle()
    {
        std::filesystem::create_directories(root + "/output");
        const char* datakit = std::getenv("VANTREL_BENCH_DATAKIT");
        const std::string command =
            std::string("'") + (datakit ? datakit : VANTREL_DATAKIT) + "' '" + root + "/data' > /dev/null";
        if (std::system(command.c_str()) != 0) {
            error = "datakit failed";
            return;
        }
        error = InitSkirmishProcess(root + "/data", root + "/output");
        if (!error.empty())
            return;
        started = true;
        const int32_t index = OpenBenchWindow(reg, window);
        if (index < 0 || StartGraphics(index, &window) != 1) {
            error = "no OpenGL device";
            return;
        }
        graphics = true;
        TexelCalibrationRequested = 0;
        plat::SetForegroundOverride(1);
        // The interface exists before the game starts, as in the program: the start makes its views.
        InterfaceTables.screenWidth = 1024;
        InterfaceTables.screenHeight = 768;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(1024, 768);
        InterfaceFlags = kInterfaceFlagsStart | kIfMap | kIfSidePanel | kIfListPanel;
        if (CGameInterface::Create(1024, 768, "Game", 0) != 1) {
            error = "the game interface was not made";
            return;
        }
        error = StartSkirmish(7);
        if (!error.empty())
            return;
        // Seen from the first side, with every object shown: the battle is in no side's explored land yet.
        CPlayer* first = GetSessionTables().players[0];
        SetGameViewCurrentPlayer(first ? first->GetWorldPlayer(0) : nullptr);
        ShowAllObjects = 1;
        // A new player's range (the profile templates'), so the frame draws the ground a player sees.
        TerrainState.viewRange = 100.0f;
        // Lines of objects are placed in the session's current world, which the ticks set only while they run.
        SessionTables& session = GetSessionTables();
        session.currentWorld = session.worlds[0];
        if (session.currentWorld == nullptr) {
            error = "the skirmish has no world";
            return;
        }
        const int centreX = session.currentWorld->left + kCentreX, centreY = session.currentWorld->top + kCentreY;
        // A block a side, one in each quarter around the middle, facing it: cells that take no unit (water, rock,
        // a resource field) are passed over.
        for (int side = 0; side < 4; ++side) {
            const int dx = side % 2 ? 1 : -1, dy = side / 2 ? 1 : -1;
            int placed = 0;
            for (int cell = 0; cell < 20 * 20 && placed < kUnitsPerSide; ++cell) {
                const int x = centreX + dx * (2 + cell % 20), y = centreY + dy * (2 + cell / 20);
                // The levels' form: x, y, layer, direction, player, condition, kills, electronics, shield.
                const std::string line = std::to_string(x) + ", " + std::to_string(y) + ", 0, " +
                                         std::to_string(side % 2 ? 192 : 64) + ", " + std::to_string(side) +
                                         ", 100, 0, 0, -1 " + kUnits[side];
                int32_t linkX = 0, linkY = 0, linkLayer = 0;
                if (CreateObjectFromLineV3(line.c_str(), false, linkX, linkY, linkLayer) != nullptr)
                    ++placed;
            }
            units += placed;
        }
        if (units == 0) {
            error = "no unit could be placed";
            return;
        }
        SetCameraPosition(float(centreX), float(centreY), 16.0f, -1.0f, -1.0f, 0);
        // The sides see each other and open fire.
        for (int tick = 0; tick < 40; ++tick)
            StepSkirmish();
        WrapScenePasses();
        for (int frame = 0; frame < 4; ++frame)
            RenderScene(0);
        if (const char* shot = std::getenv("VANTREL_BENCH_SCREENSHOT")) {
            if (WriteScreenBitmap("Battle.bmp") == 1)
                std::filesystem::copy_file(root + "/output/Battle.bmp", shot,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }

    ~Battle()
    {
        gameInterface.reset();
        if (graphics)
            StopGraphics(1);
        window.Destroy();
        plat::StopVideo();
        if (started)
            FinishSkirmishProcess();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// Made on first use and ended by main once the benchmarks ran, before any static object goes: the engine makes
// static pools and tables as it starts the game and draws its first frames, so neither a static battle nor an exit
// handler would end it while all that it uses still stands.
Battle* battle = nullptr;

Battle& TheBattle()
{
    if (!battle)
        battle = new Battle;
    return *battle;
}

void RunFrames(benchmark::State& state, bool finish)
{
    Battle& battle = TheBattle();
    if (!battle.error.empty()) {
        state.SkipWithError(battle.error.c_str());
        return;
    }
    partTimes = PartTimes{};
    partTimes.finish = finish;
    double frameMs = 0;
    int64_t frames = 0;
    const double othersBefore = OtherThreadsCpuMs();
    for (auto _ : state) {
        if (frames % 4 == 3) {
            state.PauseTiming();
            StepSkirmish();
            state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        RenderScene(0);
        if (finish)
            GL.glFinish();
        frameMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ++frames;
    }
    const double othersMs = OtherThreadsCpuMs() - othersBefore;
    const double n = double(frames);
    state.counters["fps"] = frameMs > 0 ? 1000.0 * n / frameMs : 0.0;
    state.counters["terrain_ms"] = partTimes.terrain / n;
    state.counters["objects_ms"] = partTimes.objects / n;
    state.counters["rest_ms"] = (frameMs - partTimes.terrain - partTimes.objects) / n;
    state.counters["others_cpu_ms"] = othersMs / n;
    state.counters["units"] = double(battle.units);
    partTimes.finish = false;
}

void BM_SkirmishBattleFrame(benchmark::State& state)
{
    RunFrames(state, false);
}
BENCHMARK(BM_SkirmishBattleFrame)->Unit(benchmark::kMillisecond)->MinTime(5.0);

void BM_SkirmishBattleFrameParts(benchmark::State& state)
{
    RunFrames(state, true);
}
BENCHMARK(BM_SkirmishBattleFrameParts)->Unit(benchmark::kMillisecond)->MinTime(5.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    delete std::exchange(battle, nullptr);
    benchmark::Shutdown();
    return 0;
}
