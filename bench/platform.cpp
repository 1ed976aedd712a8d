// Costs of the platform services the game leans on every frame or at every file lookup.
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/thread.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::string MakeFolderOfFiles(int count)
{
    std::string folder = (std::filesystem::temp_directory_path() / "vantrel-bench-files").string();
    plat::CreateFolder(folder + "/Data/Textures");
    for (int i = 0; i < count; ++i)
        std::ofstream(folder + "/Data/Textures/Tex" + std::to_string(i) + ".tex") << "x";
    return folder;
}

void MapPathExactCase(benchmark::State& state)
{
    std::string folder = MakeFolderOfFiles(int(state.range(0)));
    std::string name = "Z:" + folder + "\\Data\\Textures\\Tex7.tex";
    std::string path;
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::MapPath(name, path));
}
BENCHMARK(MapPathExactCase)->Arg(1000);

void MapPathOtherCase(benchmark::State& state)
{
    std::string folder = MakeFolderOfFiles(int(state.range(0)));
    std::string name = "Z:" + folder + "\\DATA\\TEXTURES\\TEX7.TEX";
    std::string path;
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::MapPath(name, path));
}
BENCHMARK(MapPathOtherCase)->Arg(1000);

// What a level load maps: a mounted file's path keeps its name as the folder listing gave it, so only the
// folders typed into the settings may be in another case; none of their listings holds the 1,000 files.
void MapPathMountedName(benchmark::State& state)
{
    std::string folder = MakeFolderOfFiles(int(state.range(0)));
    std::string name = "Z:" + folder + "\\DATA\\TEXTURES\\Tex7.tex";
    std::string path;
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::MapPath(name, path));
}
BENCHMARK(MapPathMountedName)->Arg(1000);

void RegistryQueryDword(benchmark::State& state)
{
    std::string folder = (std::filesystem::temp_directory_path() / "vantrel-bench-reg").string();
    plat::Registry registry(folder + "/user.reg", folder + "/machine.reg");
    plat::RegKey key;
    key.Create(plat::Hive::CurrentUser, "Software\\Bench\\Sound", plat::RegAccess::All, registry);
    for (int i = 0; i < 20; ++i)
        key.SetDword("Value" + std::to_string(i), uint32_t(i));
    uint32_t value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(key.QueryDword("value19", value));
}
BENCHMARK(RegistryQueryDword);

// A hive with one key of many values (the settings file is parsed whole at start-up).
void RegistryParseManyValues(benchmark::State& state)
{
    std::string text = "VANTREL-REGISTRY 1\n[Big]\n";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "\"Value" + std::to_string(i) + "\"=dword:00000001\n";
    for (auto _ : state) {
        plat::RegNode root;
        benchmark::DoNotOptimize(plat::Registry::Parse(text, root, nullptr));
    }
}
BENCHMARK(RegistryParseManyValues)->Arg(40000)->Unit(benchmark::kMillisecond);

// One hand-over of a one-unit semaphore between two threads, as frames and ticks take turns.
void SemaphoreHandOver(benchmark::State& state)
{
    plat::Semaphore ping(0, 1), pong(0, 1);
    plat::Event stop(true, false);
    plat::Thread partner;
    partner.Start([&] {
        while (plat::WaitForAny({&ping, &stop}, plat::kInfinite) == 0)
            pong.Release();
    });
    for (auto _ : state) {
        ping.Release();
        pong.Wait();
    }
    stop.Set();
    partner.Wait();
}
BENCHMARK(SemaphoreHandOver)->UseRealTime();

} // namespace
