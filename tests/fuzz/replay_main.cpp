// Feeds every file of a corpus folder through a fuzz target, so ctest checks the stored inputs on every run. One
// program holds every target (a link each cost more than the targets' code): the first argument names the target.
#include "fuzz/replay_targets.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const FuzzReplayTarget* target = nullptr;
    for (size_t i = 0; argc > 1 && i < kFuzzReplayTargetCount; ++i)
        if (std::string_view(kFuzzReplayTargets[i].name) == argv[1])
            target = &kFuzzReplayTargets[i];
    if (target == nullptr) {
        std::fprintf(stderr, "usage: %s <target> <corpus folder or file>...; no target %s\n", argv[0],
                     argc > 1 ? argv[1] : "given");
        return 2;
    }
    size_t count = 0;
    target->run(nullptr, 0);
    for (int i = 2; i < argc; ++i) {
        fs::path root(argv[i]);
        if (!fs::exists(root)) {
            std::fprintf(stderr, "corpus %s is missing\n", argv[i]);
            return 1;
        }
        std::vector<fs::path> files;
        if (fs::is_directory(root)) {
            for (auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file())
                    files.push_back(e.path());
        } else {
            files.push_back(root);
        }
        for (auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            target->run(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return 0;
}
