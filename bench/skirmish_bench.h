// What the skirmish benchmarks share: the sample data made by datakit in a folder of the process's own, the
// headless skirmish started on it, and the processor time of the calling thread.
#pragma once
#include "skirmish_game.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace skirmish_bench {

inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Makes the data under a temporary folder named after `name` (its path into `root`, for the caller to remove)
// and starts the skirmish of seed 7 on it; an empty answer when the game runs, else why not (the process is
// finished then).
inline std::string StartBenchSkirmish(const char* name, std::string& root)
{
    root = std::filesystem::temp_directory_path().string() + "/" + name + "_" + std::to_string(::getpid());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/output");
    const std::string command = std::string("'") + VANTREL_DATAKIT + "' '" + root + "/data' > /dev/null";
    if (std::system(command.c_str()) != 0)
        return "datakit failed";
    std::string error = InitSkirmishProcess(root + "/data", root + "/output");
    if (!error.empty())
        return error;
    error = StartSkirmish(7);
    if (!error.empty())
        FinishSkirmishProcess();
    return error;
}

} // namespace skirmish_bench
