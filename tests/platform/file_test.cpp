/*
 * Runs the platform file layer against real temporary folders: Windows-style names are mapped to
 * POSIX paths, files are opened, replaced and copied, and folders are scanned. Tests build a small
 * tree with Touch and CreateFolder, make the call under test, then look at the disk through Slurp,
 * stat or a new scan. The name-mapping tests share a fixture that also sets drive variables in the
 * environment. Environment and current folder belong to the whole process, so a test that changes
 * the current folder has to put it back.
 */
#include "platform/file.h"

#include "platform/temp_folder.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The stream is a temporary that closes at the end of the statement, so the bytes can be read by
// others on return. An existing file is truncated, which the copy test uses to turn "data" into
// "changed".
void Touch(const std::string& path, const std::string& text = "x")
{
    std::ofstream(path, std::ios::binary) << text;
}

// Reads through ReadWholeFile and gives "<missing>" on failure, a text no test writes, so a lost
// file cannot be mistaken for an empty one in a comparison.
std::string Slurp(const std::string& path)
{
    std::vector<uint8_t> data;
    if (!plat::ReadWholeFile(path, data))
        return "<missing>";
    return std::string(data.begin(), data.end());
}

// Replaces the Windows-form root marker "@" by the temporary folder, in Windows form.
std::string WinName(const TempFolder& tmp, const std::string& name)
{
    // A temporary folder /tmp/t1 becomes Z:\tmp\t1; the expected results therefore need Z: to
    // stand for the root of the file system.
    std::string root = "Z:" + tmp.path();
    for (char& c : root)
        if (c == '/')
            c = '\\';
    std::string out = name;
    // Names without the marker, such as "C:\data", pass through unchanged; only the first "@" is
    // replaced.
    size_t at = out.find('@');
    if (at != std::string::npos)
        out.replace(at, 1, root);
    return out;
}

class FileNames : public ::testing::Test
{
protected:
    // Creates both folder levels in one call. Drive C is pointed at the temporary folder and drive
    // Q is left without a variable, so the tests have one drive that maps and one that must be
    // refused.
    void SetUp() override
    {
        plat::CreateFolder(tmp / "Data/Textures");
        Touch(tmp / "Data/Textures/a.tex");
        Touch(tmp / "Data/Textures/b.TEX"); // two names that differ only in case
        Touch(tmp / "Data/Textures/B.tex");
        ::setenv("VANTREL_DRIVE_C", tmp.path().c_str(), 1);
        ::unsetenv("VANTREL_DRIVE_Q");
    }
    // Built with the fixture object, before SetUp needs its path. GoogleTest makes a new fixture
    // for each test, so no test sees files another one made.
    TempFolder tmp;
};

// Each component is looked up on disk and takes the spelling found there. For "b.tex" neither
// b.TEX nor B.tex is exact, so name order decides: 'B' (0x42) sorts before 'b' (0x62) and B.tex is
// chosen. Doubled separators and "." drop out, but a trailing separator stays, and "c:data"
// without a separator starts at the drive's folder.
TEST_F(FileNames, MapPathMatchesEachComponentIgnoringCase)
{
    struct Case
    {
        std::string name;
        std::string expected; // "@" stands for the temporary folder
    } cases[] = {
        {"@\\DATA\\textures\\A.TEX", "@/Data/Textures/a.tex"},
        {"@/data/Textures/a.tex", "@/Data/Textures/a.tex"},
        {"@\\data\\textures\\New\\File.Txt", "@/Data/Textures/New/File.Txt"}, // missing parts keep their case
        {"@\\Data\\.\\textures\\\\a.tex", "@/Data/Textures/a.tex"},
        {"@\\data\\", "@/Data/"},
        {"@\\data\\textures\\b.TEX", "@/Data/Textures/b.TEX"}, // the exact spelling wins
        {"@\\data\\textures\\b.tex", "@/Data/Textures/B.tex"}, // else the first in name order
        {"C:\\data\\TEXTURES\\a.TEX", "@/Data/Textures/a.tex"},
        {"c:data\\textures", "@/Data/Textures"},
    };
    for (const Case& c : cases) {
        std::string path, error;
        ASSERT_TRUE(plat::MapPath(WinName(tmp, c.name), path, &error)) << c.name << ": " << error;
        std::string expected = c.expected;
        // Each expected text must contain "@": without it find returns npos and replace throws
        // out_of_range.
        expected.replace(expected.find('@'), 1, tmp.path());
        EXPECT_EQ(path, expected) << c.name;
    }
}

TEST_F(FileNames, MapPathRelativeNamesStartAtTheCurrentFolder)
{
    // The current folder is process-wide, so it is saved here and restored in the last line.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    std::string path;
    // The checks between the two chdir calls are EXPECT, not ASSERT, so a failing one still
    // reaches the restore.
    EXPECT_TRUE(plat::MapPath("data\\TEXTURES\\A.tex", path));
    EXPECT_EQ(path, "Data/Textures/a.tex");
    EXPECT_TRUE(plat::FileExists(path));
    // ".." is kept in the result rather than folded away, and the component after it is still
    // matched on disk: DATA becomes Data.
    EXPECT_TRUE(plat::MapPath("Data\\..\\DATA", path));
    EXPECT_EQ(path, "Data/../Data");
    ASSERT_EQ(chdir(old), 0);
}

TEST_F(FileNames, MapPathRefusesWhatItCannotMap)
{
    // The explicit length 3 keeps the NUL inside the last name. Built from the literal alone, the
    // string would end at "a" and be an ordinary relative name.
    for (const std::string& name :
         std::vector<std::string>{"", "Q:\\x", "\\\\server\\share\\x", std::string("a\0b", 3)}) {
        std::string path, error;
        EXPECT_FALSE(plat::MapPath(name, path, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    std::string path, error;
    // The message has to name the variable that would define the drive, so a user can tell what to
    // set.
    plat::MapPath("Q:\\x", path, &error);
    EXPECT_NE(error.find("VANTREL_DRIVE_Q"), std::string::npos) << error;
}

// A result must lie below the root, not merely avoid leaving it: "Data\.." and "." lead back to
// the root itself and are refused like the empty name. Names that do not exist yet, such as
// out.sav, still map, so the result can be used to create a file.
TEST_F(FileNames, MapRelativePathStaysInsideItsRoot)
{
    struct Case
    {
        const char* name;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"data\\textures\\A.TEX", "Data/Textures/a.tex"},
        {"out.sav", "out.sav"},
        {".\\Data\\new.txt", "Data/new.txt"},
        {"..\\x", nullptr},
        {"Data\\..\\..\\x", nullptr},
        {"Data\\..", nullptr},
        {"C:x", nullptr},
        {"C:\\x", nullptr},
        {"\\x", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\x", nullptr},
        {"a:b", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"\\", nullptr},
    };
    for (const Case& c : cases) {
        std::string path, error;
        bool ok = plat::MapRelativePath(tmp.path(), c.name, path, &error);
        if (c.expected) {
            EXPECT_TRUE(ok) << c.name << ": " << error;
            EXPECT_EQ(path, tmp / c.expected) << c.name;
        } else {
            EXPECT_FALSE(ok) << c.name << " -> " << path;
            // The error quotes the name as given. For the empty name find returns 0, so that row
            // tests only the refusal.
            EXPECT_NE(error.find(c.name), std::string::npos) << error;
        }
    }
}

// A drive prefix counts as absolute even without a separator ("c:"), and so does a single leading
// slash or backslash. The drive must be a letter, which rules out "1:\x".
TEST(FileNamesPlain, AbsoluteNamesAndWildcards)
{
    for (const char* name : {"C:\\x", "z:/x", "c:", "\\\\s\\x", "/x", "\\x"})
        EXPECT_TRUE(plat::IsAbsoluteName(name)) << name;
    for (const char* name : {"", "x", "Data\\x", "1:\\x", ".\\x"})
        EXPECT_FALSE(plat::IsAbsoluteName(name)) << name;

    // "*.*" matches README although it has no dot, as on Windows. "*a*b*c" against "xxaxxbxxcxc"
    // needs backtracking: the last star must pass over the c at index 8 to let the pattern end on
    // the c at index 10. "?" takes exactly one character, so "a?c" rejects "ac".
    struct Case
    {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything.txt", true},
        {"*.*", "README", true},
        {"*.tex", "A.TEX", true},
        {"*.tex", "a.texx", false},
        {"a?c", "ABC", true},
        {"a?c", "ac", false},
        {"*a*b*c", "xxaxxbxxcxc", true},
        {"*a*b*c", "xxaxxbxxcxd", false},
        {"", "", true},
        {"", "a", false},
        {"map??.lvl", "MAP01.LVL", true},
        {"**", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(File, ModesReadWriteSeek)
{
    TempFolder tmp;
    std::string path = tmp / "f.bin";
    plat::File f;
    // The file does not exist yet: Read and ReadWrite need one that does, while Write below
    // creates it.
    EXPECT_FALSE(f.Open(path, plat::OpenMode::Read));
    EXPECT_FALSE(f.Open(path, plat::OpenMode::ReadWrite));
    EXPECT_FALSE(f.Open(tmp.path(), plat::OpenMode::Read)); // a folder is not a file
    // A closed file answers -1 even for zero bytes, which keeps the error apart from the 0 that
    // marks end of file further down.
    EXPECT_EQ(f.Read(nullptr, 0), -1);

    ASSERT_TRUE(f.Open(path, plat::OpenMode::Write));
    EXPECT_EQ(f.Write("hello world", 11), 11);
    EXPECT_EQ(f.Tell(), 11);
    // Offset 6 is the 'w' of "hello world". Writing five bytes there overwrites to the end, so the
    // size stays 11.
    EXPECT_EQ(f.Seek(6, plat::SeekFrom::Begin), 6);
    EXPECT_EQ(f.Write("WORLD", 5), 5);
    EXPECT_TRUE(f.Flush());
    EXPECT_EQ(f.Size(), 11);
    f.Close();
    EXPECT_FALSE(f.IsOpen());

    ASSERT_TRUE(f.Open(path, plat::OpenMode::Create)); // keeps the contents
    // Zero-filled, so the five bytes read below are followed by a terminator for EXPECT_STREQ.
    char buffer[32] = {};
    // Counted from the end: 11 - 5 = 6, the new position from the start.
    EXPECT_EQ(f.Seek(-5, plat::SeekFrom::End), 6);
    EXPECT_EQ(f.Read(buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "WORLD");
    EXPECT_EQ(f.Read(buffer, sizeof buffer), 0);
    // The position is 11 after the reads, so -100 would land at -89; a position before the start
    // is refused with -1.
    EXPECT_EQ(f.Seek(-100, plat::SeekFrom::Current), -1);

    // Moving hands over the open handle. The source must report closed, yet remain usable, since
    // it is opened again below.
    plat::File moved(std::move(f));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    moved.Close();

    ASSERT_TRUE(f.Open(path, plat::OpenMode::Write)); // truncates
    EXPECT_EQ(f.Size(), 0);
}

TEST(File, AtomicWriterLeavesTheTargetUntouchedUntilCommit)
{
    TempFolder tmp;
    std::string path = tmp / "save.sav";
    Touch(path, "old");
    {
        // The inner scope destroys the writer without a Commit. That must discard the new bytes
        // and also remove the temporary, which the scan below confirms by finding a single entry.
        plat::AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        EXPECT_TRUE(writer.Write("new", 3));
        EXPECT_EQ(Slurp(path), "old");
    } // abandoned
    EXPECT_EQ(Slurp(path), "old");
    std::vector<plat::FindData> found;
    ASSERT_TRUE(plat::ScanFolder(tmp.path(), "*", found));
    ASSERT_EQ(found.size(), 1u) << "temporary left behind";

    plat::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    EXPECT_TRUE(writer.Write("new!", 4));
    EXPECT_TRUE(writer.Commit());
    // The first Commit finished the write, so a second one has nothing to put in place and reports
    // false.
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(Slurp(path), "new!");
    // The vector still holds the entry of the first scan; a size of 1 afterwards also shows that
    // ScanFolder replaces its contents instead of appending.
    ASSERT_TRUE(plat::ScanFolder(tmp.path(), "*", found));
    EXPECT_EQ(found.size(), 1u);

    ::chmod(path.c_str(), 0600);
    // The target is replaced by a new file, so its permission bits must be carried over; otherwise
    // a private 0600 file could become readable by others after a save.
    EXPECT_TRUE(plat::WriteWholeFile(path, "private", 7));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The writer does not create missing parent folders. The same object was used for a commit
    // before and can be opened again.
    EXPECT_FALSE(writer.Open(tmp / "missing/x.sav"));
    // The data begins with a NUL, so both the write and the comparison give the length 3
    // explicitly.
    EXPECT_TRUE(plat::WriteWholeFile(tmp / "w.bin", "\0\1\2", 3));
    EXPECT_EQ(Slurp(tmp / "w.bin"), std::string("\0\1\2", 3));
}

// Renaming over the target would replace a device node or a FIFO with a regular file (a writer run as root
// turned /dev/full into one): anything at the path that is not a regular file is refused, with a reason.
TEST(File, AtomicWriterRefusesTargetsThatAreNotRegularFiles)
{
    TempFolder tmp;
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    ASSERT_TRUE(plat::CreateFolder(tmp / "folder"));
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = tmp / "sock";
    // sun_path is a small fixed array; requiring size below its length leaves room for the
    // terminator strcpy adds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Relative link text is resolved from the folder holding the link, not from the current
    // folder.
    ASSERT_EQ(::symlink("fifo", (tmp / "to-fifo").c_str()), 0);

    for (const char* name : {"fifo", "folder", "sock", "to-fifo"}) {
        std::string error;
        EXPECT_FALSE(plat::WriteWholeFile(tmp / name, "x", 1, &error)) << name;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << name << ": " << error;
        plat::AtomicFileWriter writer;
        EXPECT_FALSE(writer.Open(tmp / name)) << name;
        EXPECT_FALSE(writer.Error().empty());
    }
    ::close(sock);
    struct stat st;
    ASSERT_EQ(::stat((tmp / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat((tmp / "sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_TRUE(plat::FolderExists(tmp / "folder"));
    std::vector<plat::FindData> found;
    ASSERT_TRUE(plat::ScanFolder(tmp.path(), "*", found));
    // The four are fifo, folder, sock and to-fifo; a fifth would be a temporary from one of the
    // refused writes.
    EXPECT_EQ(found.size(), 4u) << "no temporary left behind";

    // Nor does reading a FIFO wait for a writer that never comes.
    plat::File file;
    // A plain blocking open would hang the test run here instead of failing it.
    EXPECT_FALSE(file.Open(tmp / "fifo", plat::OpenMode::Read));
    EXPECT_FALSE(file.Open(tmp / "fifo", plat::OpenMode::Create));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(plat::ReadWholeFile(tmp / "fifo", bytes));
}

// Opening by name in a held folder keeps the checks of an open by path: only what can be read as a file opens,
// a FIFO without waiting for a writer, and the status comes with it.
TEST(File, OpenInAFolderKeepsTheOpenChecks)
{
    TempFolder tmp;
    Touch(tmp / "plain.dat", "abc");
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    ASSERT_TRUE(plat::CreateFolder(tmp / "folder"));
    ASSERT_EQ(::symlink("plain.dat", (tmp / "to-plain").c_str()), 0);
    ASSERT_EQ(::symlink("fifo", (tmp / "to-fifo").c_str()), 0);
    plat::Folder folder;
    ASSERT_TRUE(folder.Open(tmp.path()));
    const struct
    {
        const char* name;
        bool opens;
    } cases[] = {{"plain.dat", true}, {"to-plain", true},  {"fifo", false},
                 {"to-fifo", false},  {"folder", false},   {"missing", false}};
    for (const auto& c : cases) {
        plat::File file;
        plat::FindData info;
        EXPECT_EQ(file.OpenIn(folder, c.name, plat::OpenMode::Read, info), c.opens) << c.name;
        if (!c.opens)
            continue;
        // The size belongs to the file behind the link: for to-plain the link's own size would be
        // 9, the length of "plain.dat".
        EXPECT_EQ(info.size, 3) << c.name;
        char bytes[4] = {};
        EXPECT_EQ(file.Read(bytes, 3), 3);
        EXPECT_STREQ(bytes, "abc");
    }
    folder.Close();
    // With the folder closed the open has to fail, not look the name up somewhere else.
    plat::File file;
    plat::FindData info;
    EXPECT_FALSE(file.OpenIn(folder, "plain.dat", plat::OpenMode::Read, info)) << "a closed folder";
    plat::Folder notAFolder;
    EXPECT_FALSE(notAFolder.Open(tmp / "plain.dat"));
}

// A symbolic link at the target is written through: the file it names gets the bytes and the link stays.
TEST(File, AtomicWriterWritesThroughSymbolicLinks)
{
    TempFolder tmp;
    ASSERT_TRUE(plat::CreateFolder(tmp / "real"));
    Touch(tmp / "real/settings.reg", "old");
    ::chmod((tmp / "real/settings.reg").c_str(), 0600);
    ASSERT_EQ(::symlink("real/settings.reg", (tmp / "relative").c_str()), 0);
    // Two steps to follow: chain holds an absolute path to relative, which in turn holds a path
    // relative to its own folder.
    ASSERT_EQ(::symlink((tmp / "relative").c_str(), (tmp / "chain").c_str()), 0);
    // The named file does not exist but its folder does, so a write through this link creates
    // real/later.reg.
    ASSERT_EQ(::symlink("real/later.reg", (tmp / "dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop-b", (tmp / "loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", (tmp / "loop-b").c_str()), 0);

    EXPECT_TRUE(plat::WriteWholeFile(tmp / "relative", "one", 3));
    EXPECT_EQ(Slurp(tmp / "real/settings.reg"), "one");
    EXPECT_TRUE(plat::WriteWholeFile(tmp / "chain", "two", 3));
    EXPECT_EQ(Slurp(tmp / "real/settings.reg"), "two");
    struct stat st;
    // lstat looks at the link itself; had the rename landed on the link's path, a regular file
    // would be found here.
    for (const char* link : {"relative", "chain"}) {
        ASSERT_EQ(::lstat((tmp / link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " was replaced";
    }
    ASSERT_EQ(::stat((tmp / "real/settings.reg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file behind the link keeps its permissions";

    EXPECT_TRUE(plat::WriteWholeFile(tmp / "dangling", "new", 3));
    EXPECT_EQ(Slurp(tmp / "real/later.reg"), "new");
    ASSERT_EQ(::lstat((tmp / "dangling").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    std::string error;
    // Following the links must give up with an error, since loop-a and loop-b lead to each other
    // without end.
    EXPECT_FALSE(plat::WriteWholeFile(tmp / "loop-a", "x", 1, &error));
    EXPECT_NE(error.find("symbolic links"), std::string::npos) << error;
}

// A.txt and a.TXT are equal without case, so the tie is settled by the exact bytes, 'A' first.
// Folders pass the same filter and order as files: Sub.txt comes last by its name, not because it
// is a folder.
TEST(File, ScanIsSortedIgnoringCaseAndFiltered)
{
    TempFolder tmp;
    for (const char* name : {"b.txt", "A.txt", "c.TXT", "d.dat", "a.TXT"})
        Touch(tmp / name, "12345");
    plat::CreateFolder(tmp / "Sub.txt");
    std::vector<plat::FindData> found;
    ASSERT_TRUE(plat::ScanFolder(tmp.path(), "*.txt", found));
    std::vector<std::string> names;
    for (const auto& f : found)
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "a.TXT", "b.txt", "c.TXT", "Sub.txt"}));
    EXPECT_EQ(found[0].size, 5u);
    EXPECT_FALSE(found[0].isFolder);
    EXPECT_TRUE(found[4].isFolder);
    EXPECT_GT(found[0].writeTime, 0);
    // A missing folder is a failure, which callers can tell from a folder where nothing matches.
    EXPECT_FALSE(plat::ScanFolder(tmp / "nope", "*", found));
}

// The open reports what it found (a mount of thousands of files takes their times from it), so a scan may list
// plain files by name alone; folders and links keep their status.
TEST(File, OpenTellsWhatTheFileIsAndAScanMayLeaveThatToIt)
{
    TempFolder tmp;
    Touch(tmp / "plain.dat", "12345");
    // The second entry is the modification time. The odd 250 nanoseconds show that the part below
    // a second is kept as well.
    const struct timespec times[2] = {{1700000000, 250}, {1700000000, 250}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "plain.dat").c_str(), times, 0), 0);
    plat::CreateFolder(tmp / "Sub");
    ASSERT_EQ(::symlink("plain.dat", (tmp / "link.dat").c_str()), 0);

    plat::FindData info, byName;
    plat::File file;
    ASSERT_TRUE(file.Open(tmp / "plain.dat", plat::OpenMode::Read, info));
    ASSERT_TRUE(plat::GetFileInfo(tmp / "plain.dat", byName));
    EXPECT_EQ(info.size, 5u);
    EXPECT_FALSE(info.isFolder);
    EXPECT_EQ(info.writeTime, 1700000000);
    EXPECT_EQ(info.writeTimeNs, 250);
    // Device and inode must agree whether the status came from the open file or from its name, so
    // the two can be compared to recognise the same file.
    EXPECT_EQ(info.device, byName.device);
    EXPECT_EQ(info.inode, byName.inode);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5);
    EXPECT_FALSE(file.Open(tmp / "Sub", plat::OpenMode::Read, info));
    // A device is no regular file but opens, and reads as before.
    ASSERT_TRUE(file.Open("/dev/null", plat::OpenMode::Read, info));
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);

    std::vector<plat::FindData> found;
    // Sorted without case, the entries are link.dat, plain.dat and Sub. For plain.dat the status
    // is left unread, so its writeTime stays 0 and statusKnown tells that this is no real time.
    ASSERT_TRUE(plat::ScanFolder(tmp.path(), "*", found, plat::ScanDetail::FilesUnread));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "link.dat");
    EXPECT_TRUE(found[0].statusKnown);
    EXPECT_TRUE(found[0].isLink);
    EXPECT_EQ(found[0].size, 5u);
    EXPECT_EQ(found[1].name, "plain.dat");
    EXPECT_FALSE(found[1].statusKnown);
    EXPECT_FALSE(found[1].isFolder);
    EXPECT_EQ(found[1].writeTime, 0);
    EXPECT_EQ(found[2].name, "Sub");
    EXPECT_TRUE(found[2].statusKnown);
    EXPECT_TRUE(found[2].isFolder);
    EXPECT_NE(found[2].inode, 0u);
    // The default detail reads the status of plain files too.
    ASSERT_TRUE(plat::ScanFolder(tmp.path(), "*", found));
    EXPECT_TRUE(found[1].statusKnown);
    EXPECT_EQ(found[1].writeTime, 1700000000);
}

TEST(File, CopyRenameDeleteAndFolders)
{
    TempFolder tmp;
    EXPECT_TRUE(plat::CreateFolder(tmp / "a/b/c"));
    EXPECT_TRUE(plat::CreateFolder(tmp / "a/b/c")); // already there
    EXPECT_TRUE(plat::FolderExists(tmp / "a/b/c"));
    EXPECT_FALSE(plat::FileExists(tmp / "a/b/c"));
    Touch(tmp / "a/file", "data");
    // "file" is a regular file in the middle of the path, so no folder can be made below it.
    EXPECT_FALSE(plat::CreateFolder(tmp / "a/file/sub"));

    // The last argument true refuses an existing target: the first copy finds none, the second
    // fails and leaves "data" in place, and with false the contents are replaced.
    EXPECT_TRUE(plat::CopyFile(tmp / "a/file", tmp / "copy", true));
    EXPECT_EQ(Slurp(tmp / "copy"), "data");
    Touch(tmp / "a/file", "changed");
    EXPECT_FALSE(plat::CopyFile(tmp / "a/file", tmp / "copy", true));
    EXPECT_EQ(Slurp(tmp / "copy"), "data");
    EXPECT_TRUE(plat::CopyFile(tmp / "a/file", tmp / "copy", false));
    EXPECT_EQ(Slurp(tmp / "copy"), "changed");
    // A missing source must fail before the target is created, or an empty copy2 would remain.
    EXPECT_FALSE(plat::CopyFile(tmp / "none", tmp / "copy2", false));
    EXPECT_FALSE(plat::FileExists(tmp / "copy2"));

    EXPECT_TRUE(plat::RenameFile(tmp / "copy", tmp / "moved"));
    EXPECT_FALSE(plat::FileExists(tmp / "copy"));
    plat::FindData info;
    ASSERT_TRUE(plat::GetFileInfo(tmp / "moved", info));
    EXPECT_EQ(info.name, "moved");
    // Seven bytes for "changed", the contents that the last copy put there before the rename.
    EXPECT_EQ(info.size, 7u);
    EXPECT_TRUE(plat::DeleteFile(tmp / "moved"));
    EXPECT_FALSE(plat::DeleteFile(tmp / "moved"));
    EXPECT_FALSE(plat::GetFileInfo(tmp / "moved", info));
}

TEST(File, ProgramPathNamesThisTest)
{
    std::string path = plat::ProgramPath();
    EXPECT_TRUE(plat::FileExists(path)) << path;
    std::string folder = plat::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the folder keeps its trailing slash.
    EXPECT_EQ(path.rfind(folder, 0), 0u);
}

} // namespace
