// Start-up mount of a data tree: 10,000 plain files in 100 folders and 10 archives of 1,000 members each,
// half of whose names override plain files.
#include "foundation/file_system.h"
#include "foundation/wd_archive.h"
#include "platform/file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Builds the files on disk when constructed and deletes them when destroyed, so its lifetime is
// that of the data.
struct Tree
{
    std::filesystem::path root;
    std::string win;

    Tree()
    {
        // The random number keeps two runs at the same time out of each other's folder.
        root =
            std::filesystem::temp_directory_path() / ("vantrel-bench-mount-" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(root);
        for (int folder = 0; folder < 100; ++folder) {
            auto dir = root / "Data" / ("Folder" + std::to_string(folder));
            std::filesystem::create_directories(dir);
            for (int file = 0; file < 100; ++file)
                std::ofstream(dir / ("File" + std::to_string(file) + ".dat")) << "plain file " << folder << file;
        }
        // Archive a covers folders a * 10 to a * 10 + 9, so no two archives override the same
        // file. In archive 3, member 250 is Folder32\File50.dat and member 251 is
        // Packed3\Member251. In all, 5,000 names are overridden and 5,000 are new.
        for (int a = 0; a < 10; ++a) {
            CWdArchiveBuilder b;
            // Times rise by a second per archive and lie in 2033, later than the plain files just
            // written.
            b.SetTime(FileTimeFromUnix(2000000000 + a, 0));
            b.SetCompressed(a % 2 == 1);
            for (int m = 0; m < 1000; ++m) {
                // Even members override plain files; odd ones are new names.
                std::string name = m % 2 == 0 ? "Folder" + std::to_string(a * 10 + m / 100) + "\\File" +
                                                    std::to_string(m % 100) + ".dat"
                                              : "Packed" + std::to_string(a) + "\\Member" + std::to_string(m);
                std::string data = "member " + std::to_string(m);
                b.AddFile(name, std::vector<uint8_t>(data.begin(), data.end()), {});
            }
            auto image = b.Build();
            plat::WriteWholeFile((root / "Data" / ("Pack" + std::to_string(a) + ".wd")).string(), image.data(),
                                 image.size());
        }
        // Turns the host path into a drive path: /tmp/x/Data becomes Z:\tmp\x\Data.
        win = "Z:" + (root / "Data").string();
        for (char& c : win)
            if (c == '/')
                c = '\\';
    }
    ~Tree() { std::filesystem::remove_all(root); }
};

// Built at the first call, which both benchmarks make before their timed loops, and shared until
// the process exits.
const Tree& TheTree()
{
    static Tree tree;
    return tree;
}

void BM_MountTree(benchmark::State& state)
{
    const Tree& tree = TheTree();
    size_t entries = 0;
    for (auto _ : state) {
        // A new file system for each pass, so every scan starts from nothing; its destruction is
        // timed too.
        CFileSystem fs;
        fs.ScanFolder(tree.win, ">");
        entries = fs.GetEntryCount();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_MountTree)->Unit(benchmark::kMillisecond);

void BM_LookupName(benchmark::State& state)
{
    const Tree& tree = TheTree();
    static CFileSystem fs;
    // The library may call this function several times to settle the iteration count; the static
    // initialiser makes the mount happen once.
    static bool mounted = (fs.ScanFolder(tree.win, ">"), true);
    (void)mounted;
    CFileEntry entry;
    int i = 0;
    for (auto _ : state) {
        // Every name exists, in another case than on disk. As 97 and 100 share no factor, 9,700
        // different files come up before a repeat. Making the string is part of the time.
        std::string name = "folder" + std::to_string(i % 100) + "\\FILE" + std::to_string(i % 97) + ".DAT";
        benchmark::DoNotOptimize(fs.FindFile(name, entry));
        ++i;
    }
}
BENCHMARK(BM_LookupName);

} // namespace
