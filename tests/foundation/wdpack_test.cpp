// The packer as people run it: a folder in, an archive out that the file system mounts.
#include "foundation/file_system.h"
#include "foundation/vfs_tree.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace wdpack_test {

// The build folder's tools/, beside the tests/ folder that holds this suite.
std::string Packer()
{
    // An empty variable counts as unset; otherwise the path would start at "/tools".
    const char* dir = std::getenv("VANTREL_BINARY_DIR");
    if (dir && *dir)
        return std::string(dir) + "/tools/wdpack";
    return plat::ProgramFolder() + "../tools/wdpack";
}

// Runs the packer through the shell and returns its exit code. The arguments are pasted in
// unquoted, so callers must quote anything the shell would change, such as the backslash in a link
// target. Both output streams go to output.txt at the tree's root, which each run overwrites;
// tests pack a subfolder or named files, so it never ends up in an archive.
int RunPacker(const std::string& args, const VfsTree& tree, std::string* output = nullptr)
{
    std::string out = (tree.root() / "output.txt").string();
    int rc = std::system((Packer() + " " + args + " >" + out + " 2>&1").c_str());
    if (output) {
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        *output = s.str();
    }
    // A packer killed by a signal gives -1, which matches no expected exit code.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(Wdpack, PacksAFolderThatMountsAndListsIt)
{
    // Stops here with a clear message if the tool was not built, instead of failing later on the
    // shell's own exit code.
    ASSERT_TRUE(std::filesystem::exists(Packer())) << "wdpack is built with the tests: " << Packer();
    VfsTree t;
    t.Write("src/Textures/a.tex", "texture a");
    t.Write("src/Levels/one.lnd", std::string(3000, 'l'));
    t.Write("single.txt", "single");
    std::string root = t.root().string();
    std::string output;
    // Covers three ways to name a member: a folder, whose files are named relative to it, a single
    // file given as name=path, and a link. The names go in with slashes and are looked up below
    // with backslashes. The data folder does not exist yet, so the packer has to create it.
    ASSERT_EQ(RunPacker("create " + root +
                            "/data/pack.wd --time 130000000000000000 --title Pack --compress "
                            "--compress-members --guid 01234567-89ab-cdef-0123-456789abcdef " +
                            root +
                            "/src "
                            "'Extra/s.txt=" +
                            root + "/single.txt' --link 'Alias.tex=Textures\\a.tex'",
                        t, &output),
              0)
        << output;
    ASSERT_EQ(RunPacker("list " + root + "/data/pack.wd", t, &output), 0);
    EXPECT_NE(output.find("Textures\\a.tex"), std::string::npos) << output;
    EXPECT_NE(output.find("Alias.tex -> Textures\\a.tex"), std::string::npos) << output;
    EXPECT_NE(output.find("01234567-89ab-cdef-0123-456789abcdef"), std::string::npos) << output;

    CFileSystem fs;
    fs.ScanFolder(t.Win("data"), "*.wd");
    CFileEntry e;
    for (const char* name : {"Textures\\a.tex", "Levels\\one.lnd", "Extra\\s.txt", "Alias.tex"})
        EXPECT_NE(fs.FindFile(name, e), nullptr) << name;
    // The source files carry the tree's base time, whose FILETIME is 132444736000000000, so this
    // value can only have come from --time.
    EXPECT_EQ(fs.GetEntryInfo("Textures\\a.tex"), 130000000000000000ull);
    EXPECT_EQ(fs.GetArchiveName("Levels\\one.lnd"), "pack.wd");
}

// Files are named by their path inside the folder, links or not; folder links that loop are entered once.
TEST(Wdpack, NamesMembersByTheirPathInsideTheFolder)
{
    namespace fs = std::filesystem;
    VfsTree t;
    t.Write("src/a.txt", "a");
    t.Write("src/sub/b.txt", "b");
    t.Write("outside/other.txt", "other");
    // Both folder links lead back to src: "." is resolved from src and ".." from src/sub.
    // Following them without a check would give names such as self\a.txt without end.
    fs::create_directory_symlink(".", t.Disk("src/self"));
    fs::create_directory_symlink("..", t.Disk("src/sub/up"));
    fs::create_symlink("../outside/other.txt", t.Disk("src/linked.txt"));
    std::string root = t.root().string();
    std::string output;
    // This is the last Unix second that fits: adding 11644473600 and multiplying by 10000000 gives
    // 18446744073700000000, just under the 64-bit limit of 18446744073709551615. One second more
    // would pass it, as the mistakes test below checks.
    ASSERT_EQ(RunPacker("create " + root + "/data/pack.wd --time-unix 1833029933770 " + root + "/src", t, &output), 0)
        << output;
    CFileSystem files;
    files.ScanFolder(t.Win("data"), "*.wd");
    std::vector<std::string> names;
    std::string name;
    // A negative handle means nothing was found and skips the loop; otherwise it runs for as long
    // as FindNext returns 0.
    for (int h = files.FindFirst(">", name), more = h >= 0 ? 0 : -1; more == 0; more = files.FindNext(h, name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    // The archive is listed as well, because it lies in the scanned folder. The linked file
    // appears under its link's name, not its target's.
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "linked.txt", "pack.wd", "sub\\b.txt"})) << output;
    EXPECT_EQ(files.GetEntryInfo("a.txt"), FileTimeFromUnix(kMaxUnixFileTimeSeconds, 0));

    // Entries that cannot be read are named, and nothing is written.
    fs::create_symlink("loop", t.Disk("src/loop"));
    // The first link points at itself and this one at a file that does not exist, so neither can
    // be resolved to something readable.
    fs::create_symlink("missing.txt", t.Disk("src/sub/dangling"));
    // Both bad entries must be reported by one run, so the packer may not stop at the first.
    EXPECT_EQ(RunPacker("create " + root + "/data/bad.wd " + root + "/src", t, &output), 1);
    EXPECT_NE(output.find("src/loop"), std::string::npos) << output;
    EXPECT_NE(output.find("src/sub/dangling"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(t.Disk("data/bad.wd")));
}

// The output goes through the atomic writer: a device, FIFO or folder at the output path is refused.
TEST(Wdpack, RefusesAnOutputThatIsNotARegularFile)
{
    VfsTree t;
    t.Write("a.txt", "a");
    std::string root = t.root().string();
    ASSERT_EQ(::mkfifo((root + "/out.wd").c_str(), 0600), 0);
    std::string output;
    // Opening a FIFO for writing blocks until a reader comes, so a packer that simply opened its
    // output would hang here instead of returning 1.
    EXPECT_EQ(RunPacker("create " + root + "/out.wd " + root + "/a.txt", t, &output), 1);
    EXPECT_NE(output.find("not a regular file"), std::string::npos) << output;
    // The FIFO must also survive: renaming a finished temporary file over it would have replaced
    // it.
    EXPECT_TRUE(std::filesystem::is_fifo(t.Disk("out.wd")));
}

TEST(Wdpack, ExplainsMistakes)
{
    ASSERT_TRUE(std::filesystem::exists(Packer())) << "wdpack is built with the tests: " << Packer();
    VfsTree t;
    t.Write("a.txt", "a");
    std::string root = t.root().string();
    std::string output;
    // Exit code 2 stands for a missing or unknown command, 1 for a known command that fails, and 0
    // for help that was asked for.
    struct Case
    {
        std::string args;
        int rc;
        const char* says;
    } cases[] = {
        {"", 2, "usage"},
        {"--help", 0, "usage"},
        {"frobnicate", 2, "unknown command"},
        {"create", 1, "needs an archive name"},
        {"create " + root + "/x.wd", 1, "nothing to pack"},
        {"create " + root + "/x.wd " + root + "/missing.txt", 1, "cannot read"},
        {"create " + root + "/x.wd --guid nonsense " + root + "/a.txt", 1, "--guid"},
        {"create " + root + "/x.wd --time -5 " + root + "/a.txt", 1, "--time"},
        // Seconds whose FILETIME would not fit in 64 bits are refused, not wrapped.
        {"create " + root + "/x.wd --time-unix 1833029933771 " + root + "/a.txt", 1, "--time-unix"},
        {"create " + root + "/x.wd --time-unix 9223372036854775807 " + root + "/a.txt", 1, "--time-unix"},
        {"create " + root + "/x.wd --time-unix 18446744073709551615 " + root + "/a.txt", 1, "--time-unix"},
        {"create " + root + "/x.wd a=" + root + "/a.txt A=" + root + "/a.txt", 1, "given twice"},
        {"create " + root + "/x.wd --bogus", 1, "unknown option"},
        {"list " + root + "/a.txt", 1, "not an archive"},
    };
    // Each message is searched for in the combined output, so it may arrive on either stream. The
    // case giving both a= and A= shows that member names clash regardless of case.
    for (const Case& c : cases) {
        EXPECT_EQ(RunPacker(c.args, t, &output), c.rc) << c.args;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.args << "\n" << output;
    }
    // One check at the end is enough for all the failed create runs, since they share this output
    // name and none may leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(t.Disk("x.wd")));
}

} // namespace
