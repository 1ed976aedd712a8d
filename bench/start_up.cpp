// The game's start to its first frame as a player starts it: the release build, the sample data and the settings
// play.sh writes (the OpenGL device in a 640 by 480 window), run under xvfb-run on Mesa's software renderer. A
// probe preloaded into the game (first_frame_probe.c) notes the time of the first frame it presents and ends it
// there. Goal: 1 s, apart from the two one-second waits of the texel calibration. BM_StartUpToFirstFrame starts
// with the calibration's offsets stored ("ManualAdjust" 1), BM_StartUpWithCalibration without them, its waits
// included. Each gives the median over its runs of the time on the clock (wall_s) and of the game's processor
// time (cpu_s, user and system), which a busy machine disturbs less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace start_up {

namespace fs = std::filesystem;

int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A Linux path as the game names folders: drive Z: is the root, and the settings file doubles backslashes.
std::string SettingsPath(const std::string& path)
{
    std::string out = "Z:";
    for (char c : path)
        out += c == '/' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// The data folder made by datakit and the settings play.sh writes, once a process.
struct Home
{
    std::string root = (fs::temp_directory_path() / ("vantrel_bench_start_" + std::to_string(::getpid()))).string();
    std::string error;

    Home()
    {
        fs::remove_all(root);
        for (const char* folder : {"/output", "/scripts", "/run"})
            fs::create_directories(root + folder);
        fs::permissions(root + "/run", fs::perms::owner_all, fs::perm_options::replace);
        const std::string command = std::string("'") + VANTREL_DATAKIT + "' '" + root + "/data' > /dev/null";
        if (std::system(command.c_str()) != 0) {
            error = "datakit failed";
            return;
        }
        std::vector<std::string> archives;
        for (const auto& entry : fs::directory_iterator(root + "/data"))
            if (entry.path().extension() == ".wd")
                archives.push_back(entry.path().filename().string());
        std::sort(archives.begin(), archives.end());
        std::string required;
        for (const std::string& name : archives)
            required += (required.empty() ? "" : ";") + name;
        const std::string base = "Software\\Kestrow\\Vantrel\\BaseGame";
        std::ofstream machine(root + "/machine.reg");
        machine << "VANTREL-REGISTRY 1\n"
                << "[" << base << "\\FileSystem]\n"
                << "\"DataPath\"=sz:\"" << SettingsPath(root + "/data") << "/>;" << SettingsPath(root + "/scripts")
                << "/*;" << SettingsPath(root + "/output") << "/>\"\n"
                << "\"OutputDir\"=sz:\"" << SettingsPath(root + "/output") << "\"\n"
                << "\"RequiredArchives\"=sz:\"" << required << "\"\n"
                << "[" << base << "\\Graphics\\Default]\n"
                << "\"Renderer\"=sz:\"OpenGL Hardware\"\n\"Width\"=dword:00000280\n\"Height\"=dword:000001e0\n"
                << "\"BitDepth\"=dword:00000010\n\"FullScreen\"=dword:00000000\n\"RendererType\"=dword:00000001\n"
                << "[" << base << "\\Intro]\n\"ShowOnStart\"=dword:00000000\n";
        std::ofstream(root + "/scripts/autoexec.con") << "GameRate 20\n";
    }
    ~Home()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The player's own settings: the calibration's offsets stored or not.
    void WriteUserSettings(bool manualAdjust) const
    {
        std::ofstream user(root + "/user.reg");
        user << "VANTREL-REGISTRY 1\n[Software\\Kestrow\\Vantrel\\BaseGame\\Graphics\\Textures]\n"
             << "\"ManualAdjust\"=dword:0000000" << (manualAdjust ? 1 : 0) << "\n";
    }
};

Home& TheHome()
{
    static Home home;
    return home;
}

// One start of the game to its first frame: the seconds on the clock and of processor time, or false.
bool StartOnce(const Home& home, double& wall, double& cpu)
{
    const std::string stamp = home.root + "/first_frame";
    std::remove(stamp.c_str());
    const std::string game = std::string(VANTREL_BINARY_DIR) + "/src/app/vantrel";
    const std::string probe = std::string(VANTREL_BINARY_DIR) + "/bench/libbench_first_frame_probe.so";
    const int64_t start = MonotonicNs();
    const pid_t child = fork();
    if (child == 0) {
        setenv("VANTREL_HOME", home.root.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home.root + "/run").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VANTREL_FIRST_FRAME_FILE", stamp.c_str(), 1);
        setenv("LD_PRELOAD", probe.c_str(), 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    long long shown = 0;
    std::FILE* in = std::fopen(stamp.c_str(), "r");
    const bool read = in && std::fscanf(in, "%lld", &shown) == 1;
    if (in)
        std::fclose(in);
    if (!read)
        return false;
    wall = double(shown - start) / 1e9;
    cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void RunStarts(benchmark::State& state, bool manualAdjust)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const Home& home = TheHome();
    if (!home.error.empty()) {
        state.SkipWithError(home.error.c_str());
        return;
    }
    std::vector<double> walls, cpus;
    for (auto _ : state) {
        home.WriteUserSettings(manualAdjust);
        double wall = 0, cpu = 0;
        if (!StartOnce(home, wall, cpu)) {
            state.SkipWithError("the game did not reach its first frame");
            return;
        }
        state.SetIterationTime(wall);
        walls.push_back(wall);
        cpus.push_back(cpu);
    }
    state.counters["wall_s"] = Median(walls);
    state.counters["cpu_s"] = Median(cpus);
    std::printf("%s: median %.3f s on the clock, %.3f s of processor time over %zu starts (goal: 1 s%s)\n",
                manualAdjust ? "to the first frame" : "with the calibration", Median(walls), Median(cpus),
                walls.size(), manualAdjust ? "" : " and the calibration's two 1 s waits");
}

void BM_StartUpToFirstFrame(benchmark::State& state)
{
    RunStarts(state, true);
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StartUpWithCalibration(benchmark::State& state)
{
    RunStarts(state, false);
}
BENCHMARK(BM_StartUpWithCalibration)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace start_up
