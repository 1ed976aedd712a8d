// datakit [--list] [--only NAME[,NAME...]] [--network-client] <data folder>
#include "datakit.h"

#include "platform/file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace datakit {
namespace {

// One registered step. Rank and name together set its place in the run, and the name is also what
// --only matches.
struct Step
{
    std::string name;
    int rank;
    StepFunction function;
};

// The list is a function-local static, so it is built on first use. Registrations run while static
// objects are being initialised, in no fixed order between source files, and the first of them
// must already find a list to append to.
std::vector<Step>& Steps()
{
    static std::vector<Step> steps;
    return steps;
}

bool MakeParentFolders(const std::string& path)
{
    // The search starts at 1 to skip a leading slash, which would otherwise give an empty folder
    // name. For "/d/Levels/a.lnd" it handles "/d", then "/d/Levels"; the last part has no slash
    // after it and is left for the file.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (!plat::FolderExists(folder) && !plat::CreateFolder(folder))
            return false;
    }
    return true;
}

} // namespace

StepRegistration::StepRegistration(const char* name, int rank, StepFunction function)
{
    Steps().push_back({name, rank, function});
}

std::string DataPath(const Context& ctx, std::string_view name, std::string& error)
{
    std::string path;
    if (!plat::MapRelativePath(ctx.dataDir, name, path, &error))
        return {};
    return path;
}

namespace {

// What a network client's data set lacks, for its host to send during the game's set-up: a mission and its
// level, a network game type and a computer-player script.
const char* const kNetworkClientLacks[] = {"Levels\\Square.mis", "Levels\\Field.lnd", "Scripts\\GameTypes\\Versus.eco",
                                           "Scripts\\AIPlayers\\Steady.eco"};

} // namespace

bool WriteDataFile(const Context& ctx, std::string_view name, const void* data, size_t size, std::string& error)
{
    // Success is returned before the path is mapped, so the calling step carries on and no folder
    // is made. The match is on the exact spelling of the name.
    if (ctx.networkClient)
        for (const char* lacking : kNetworkClientLacks)
            if (name == lacking)
                return true;
    std::string path = DataPath(ctx, name, error);
    // An empty path means the name could not be mapped, and error already holds the reason.
    if (path.empty())
        return false;
    if (!MakeParentFolders(path) || !plat::WriteWholeFile(path, data, size)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WriteDataFile(const Context& ctx, std::string_view name, const std::vector<uint8_t>& bytes, std::string& error)
{
    return WriteDataFile(ctx, name, bytes.data(), bytes.size(), error);
}

} // namespace datakit

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: datakit [--list] [--only NAME[,NAME...]] [--network-client] <data folder>\n"
                         "  makes the sample data set in the folder (created if missing); a network client's\n"
                         "  lacks a level, a game type and a computer player that its host sends\n");
    return 2;
}

// Compares whole pieces between commas, so "sound" does not select "sounds". For "a,bc" the pieces
// start at 0 and 2; start then becomes 5, past the size 4, and the loop ends.
bool Selected(const std::string& only, const std::string& name)
{
    if (only.empty())
        return true;
    size_t start = 0;
    while (start <= only.size()) {
        size_t comma = only.find(',', start);
        if (comma == std::string::npos)
            comma = only.size();
        if (only.compare(start, comma - start, name) == 0)
            return true;
        start = comma + 1;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<datakit::Step>& steps = datakit::Steps();
    // Registration order can't be relied on, so the shared list itself is sorted before it is
    // listed or run. "editor" at rank 26 thus precedes "heightmaps" and "lava map" at 27, which
    // follow by name.
    std::stable_sort(steps.begin(), steps.end(), [](const datakit::Step& a, const datakit::Step& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.name < b.name;
    });

    std::string only;
    std::string folder;
    bool networkClient = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            for (const datakit::Step& step : steps)
                std::printf("%4d %s\n", step.rank, step.name.c_str());
            return 0;
        }
        // As the last argument, --only has no value to take; it falls through to the dash test
        // below and ends in the usage text.
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--network-client") == 0)
            networkClient = true;
        else if (argv[i][0] == '-' || !folder.empty())
            return Usage();
        else
            folder = argv[i];
    }
    if (folder.empty())
        return Usage();
    if (!plat::FolderExists(folder) && !plat::CreateFolder(folder)) {
        std::fprintf(stderr, "datakit: cannot create %s\n", folder.c_str());
        return 1;
    }

    datakit::Context ctx{folder, networkClient};
    int ran = 0;
    for (const datakit::Step& step : steps) {
        if (!Selected(only, step.name))
            continue;
        std::string error;
        // The first failure ends the run, since later steps may build on this one's files. Files
        // already written stay.
        if (!step.function(ctx, error)) {
            std::fprintf(stderr, "datakit: step %s failed: %s\n", step.name.c_str(), error.c_str());
            return 1;
        }
        std::printf("datakit: %s done\n", step.name.c_str());
        ++ran;
    }
    if (ran == 0 && !only.empty()) {
        std::fprintf(stderr, "datakit: no step named %s\n", only.c_str());
        return 1;
    }
    return 0;
}
