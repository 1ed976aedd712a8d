#include "foundation/file_system.h"
#include "foundation/guid_text.h"
#include "foundation/log_capture.h"
#include "foundation/vfs_tree.h"
#include "foundation/zlib_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace file_system_test {

plat::Guid G(int n)
{
    char text[64];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-0000000000%02x", n, n);
    return StringToGuid(text);
}

// A file with an uncompressed header carrying a GUID, then its data.
std::vector<uint8_t> WithGuid(const plat::Guid& guid, const std::string& data, uint32_t tag = kTagSavedGame)
{
    DataFileHeader h;
    h.flags = MakeHeaderFlags(false, false, "", tag, true);
    h.tag = tag;
    h.guid = guid;
    std::vector<uint8_t> b = EncodeDataFileHeader(h);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::vector<uint8_t> LinkFile(const std::string& target)
{
    DataFileHeader h;
    h.flags = kFileLink;
    h.link = target;
    return EncodeDataFileHeader(h);
}

// The bytes a name stands for, read the way a data-file stream reads them.
std::string Content(const CFileSystem& fs, const std::string& name)
{
    CFileEntry e;
    const char* path = fs.FindFile(name, e);
    if (!path)
        return "<none>";
    std::string disk(path);
    disk = disk.substr(2);
    for (char& c : disk)
        if (c == '\\')
            c = '/';
    std::ifstream in(disk, std::ios::binary);
    std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t end = e.length < 0 ? all.size() : size_t(e.offset + e.length);
    if (size_t(e.offset) > all.size() || end > all.size())
        return "<out of range>";
    std::vector<uint8_t> data(all.begin() + e.offset, all.begin() + end);
    if (e.flags & kFileCompressed) {
        std::vector<uint8_t> out;
        if (!ZlibExpandBlock(data.data(), data.size(), out, 1 << 24))
            return "<corrupt>";
        data = out;
    }
    return std::string(data.begin(), data.end());
}

std::vector<uint8_t> Archive(uint64_t time, const std::vector<std::pair<std::string, std::string>>& files,
                             bool compressed = false)
{
    CWdArchiveBuilder b;
    b.SetTime(time);
    b.SetCompressed(compressed);
    CWdArchiveBuilder::MemberOptions zip;
    zip.compress = compressed;
    for (auto& [name, data] : files)
        EXPECT_TRUE(b.AddFile(name, Bytes(data), zip));
    return b.Build();
}

TEST(FileSystem, NewerFileWinsInEitherScanOrder)
{
    VfsTree t;
    t.Write("one/Textures/a.tex", "ten", 10);
    t.Write("two/Textures/a.tex", "twenty", 20);
    t.Write("one/short.bin", "abc", 10);
    for (bool reversed : {false, true}) {
        CFileSystem fs;
        fs.ScanFolder(t.Win(reversed ? "two" : "one"), ">");
        fs.ScanFolder(t.Win(reversed ? "one" : "two"), ">");
        EXPECT_EQ(Content(fs, "Textures\\a.tex"), "twenty");
        EXPECT_EQ(Content(fs, "TEXTURES\\A.TEX"), "twenty");
        EXPECT_EQ(fs.GetEntryInfo("textures\\a.tex"), VfsTree::FileTime(20));
        // Only patterns treat "/" like a backslash.
        EXPECT_EQ(Content(fs, "Textures/a.tex"), "<none>");
        // A file shorter than a header's magic is not registered.
        EXPECT_EQ(Content(fs, "short.bin"), "<none>");
    }
}

TEST(FileSystem, ArchiveTimeOverridesDiskFilesAndArchivesInSubfolders)
{
    VfsTree t;
    t.Write("data/Textures/a.tex", "disk", 20);
    t.Write("data/Textures/b.tex", "disk b", 20);
    t.Write("data/Packs/update.wd", Archive(VfsTree::FileTime(30), {{"Textures\\a.tex", "archived"}}), 5);
    t.Write("data/Packs/deeper/old.wd", Archive(VfsTree::FileTime(10), {{"Textures\\b.tex", "old b"}}, true), 5);
    t.Write("data/Packs/deeper/note.txt", "not an archive", 5);
    CFileSystem fs;
    fs.ScanFolder(t.Win("data"), "Textures\\*");
    fs.ScanFolder(t.Win("data"), ">.wd");
    EXPECT_EQ(Content(fs, "Textures\\a.tex"), "archived");
    EXPECT_EQ(Content(fs, "Textures\\b.tex"), "disk b");
    EXPECT_EQ(Content(fs, "Packs\\deeper\\note.txt"), "<none>");
    // The archive's own entry is named by its path below the data folder and takes the directory's time.
    EXPECT_EQ(fs.GetEntryInfo("Packs\\update.wd"), VfsTree::FileTime(30));
    EXPECT_EQ(fs.GetEntryInfo("packs\\deeper\\OLD.wd"), VfsTree::FileTime(10));
    EXPECT_EQ(fs.GetArchiveName("Textures\\a.tex"), "Packs\\update.wd");
    EXPECT_EQ(fs.GetArchiveName("Textures\\b.tex"), "");
    EXPECT_EQ(fs.GetRealPath("Textures\\a.tex"), "");
    EXPECT_EQ(fs.GetRealPath("Textures\\b.tex"), t.Win("data\\Textures\\b.tex"));

    // Removing the archive's name removes its members but leaves the archive file on disk.
    fs.RemoveEntry("Packs\\update.wd");
    EXPECT_EQ(Content(fs, "Textures\\a.tex"), "<none>");
    EXPECT_TRUE(std::filesystem::exists(t.Disk("data/Packs/update.wd")));
}

TEST(FileSystem, DifferentGuidsKeepTheOlderFileUnderItsHiddenName)
{
    VfsTree t;
    t.Write("a/Saves/game.sav", WithGuid(G(1), "older"), 10);
    t.Write("b/Saves/game.sav", WithGuid(G(2), "newer"), 20);
    t.Write("c/Saves/game.sav", WithGuid(G(3), "oldest"), 5);
    t.Write("d/Saves/game.sav", "no guid, older still", 1);
    CFileSystem fs;
    for (const char* folder : {"a", "b", "c", "d"})
        fs.ScanFolder(t.Win(folder), "Saves\\*.sav");
    EXPECT_EQ(Content(fs, "Saves\\game.sav"), "newer");
    std::string hidden = ">" + GuidToString(G(1));
    EXPECT_EQ(fs.GetNameByGuid(G(1)), hidden);
    EXPECT_EQ(fs.GetNameByGuid(G(2)), "Saves\\game.sav");
    EXPECT_EQ(fs.GetNameByGuid(G(3)), ">" + GuidToString(G(3)));
    CFileEntry e;
    ASSERT_NE(fs.FindFile(hidden, e), nullptr);
    EXPECT_EQ(Content(fs, hidden), "older");
    // Hidden names never come back from a pattern that starts with an ordinary character.
    std::string name;
    int h = fs.FindFirst("S>", name);
    int found = 0;
    while (h >= 0 && (++found, fs.FindNext(h, name) == 0)) {
    }
    fs.FindClose(h);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(fs.GetEntryCount(), 3u);
}

// One name claimed by several files, each in its own data folder, mounted in the order listed: what the name
// finds, and what each GUID finds.
TEST(FileSystem, PrecedenceBetweenCopiesOfOneName)
{
    struct File
    {
        int time;
        int guid; // 0: the file has no header
        const char* text;
    };
    struct Case
    {
        const char* what;
        std::vector<File> files;
        const char* holder;
        std::vector<std::pair<int, const char*>> byGuid;
        size_t entries;
    };
    const Case cases[] = {
        {"equal times: the first keeps the name", {{10, 0, "first"}, {10, 0, "second"}}, "first", {}, 1},
        {"a newer file without GUID unmaps the older one's",
         {{10, 1, "old"}, {20, 0, "newer"}},
         "newer",
         {{1, "<none>"}},
         1},
        {"a newer file with the same GUID takes it over", {{10, 1, "old"}, {20, 1, "new"}}, "new", {{1, "new"}}, 1},
        {"an older file with the same GUID is refused", {{20, 1, "new"}, {10, 1, "old"}}, "new", {{1, "new"}}, 1},
        {"an older file with a GUID under a holder without one is refused",
         {{20, 0, "newer"}, {10, 1, "old"}},
         "newer",
         {{1, "<none>"}},
         1},
        {"the displaced holder keeps its GUID under its hidden name",
         {{10, 1, "old"}, {20, 2, "new"}},
         "new",
         {{1, "old"}, {2, "new"}},
         2},
        {"a newer copy replaces an older one at the hidden name",
         {{20, 2, "top"}, {10, 1, "old"}, {15, 1, "less old"}},
         "top",
         {{1, "less old"}, {2, "top"}},
         2},
        {"an older copy is refused at the hidden name",
         {{20, 2, "top"}, {15, 1, "hidden"}, {10, 1, "older"}},
         "top",
         {{1, "hidden"}},
         2},
    };
    for (const Case& c : cases) {
        VfsTree t;
        CFileSystem fs;
        for (size_t i = 0; i < c.files.size(); ++i) {
            const File& f = c.files[i];
            std::string folder = "f" + std::to_string(i);
            if (f.guid)
                t.Write(folder + "/n.dat", WithGuid(G(f.guid), f.text), f.time);
            else
                t.Write(folder + "/n.dat", f.text, f.time);
            fs.ScanFolder(t.Win(folder), "*");
        }
        EXPECT_EQ(Content(fs, "n.dat"), c.holder) << c.what;
        for (auto [guid, text] : c.byGuid)
            EXPECT_EQ(Content(fs, fs.GetNameByGuid(G(guid))), text) << c.what << ", GUID " << guid;
        EXPECT_EQ(fs.GetEntryCount(), c.entries) << c.what;
    }
}

TEST(FileSystem, LinksResolveByNameAndGuidAndLoopsAreNotFound)
{
    VfsTree t;
    t.Write("d/target.dat", WithGuid(G(7), "payload", kTagLevel), 10);
    t.Write("d/byname.lnk", LinkFile("target.dat"), 10);
    t.Write("d/byguid.lnk", LinkFile(">" + GuidToString(G(7))), 10);
    t.Write("d/loop1.lnk", LinkFile("loop2.lnk"), 10);
    t.Write("d/loop2.lnk", LinkFile("loop1.lnk"), 10);
    CFileSystem fs;
    fs.ScanFolder(t.Win("d"), "*");
    EXPECT_EQ(Content(fs, "byname.lnk"), "payload");
    EXPECT_EQ(Content(fs, "byguid.lnk"), "payload");
    // A whole file's real path, header and all.
    EXPECT_EQ(fs.GetRealPath("target.dat"), t.Win("d\\target.dat"));
    CFileEntry e;
    EXPECT_EQ(fs.FindFile("loop1.lnk", e), nullptr);
    // Deleting a link only unregisters it.
    EXPECT_TRUE(fs.DeleteFile("byname.lnk"));
    EXPECT_TRUE(std::filesystem::exists(t.Disk("d/target.dat")));
    EXPECT_EQ(Content(fs, "byname.lnk"), "<none>");
    fs.RemoveEntry("target.dat");
    EXPECT_EQ(fs.FindFile("byguid.lnk", e), nullptr);
    EXPECT_EQ(fs.GetNameByGuid(G(7)), "");
}

TEST(FileSystem, ArchiveLinksAndDamagedDirectories)
{
    VfsTree t;
    CWdArchiveBuilder b;
    b.SetTime(VfsTree::FileTime(40));
    ASSERT_TRUE(b.AddFile("Levels\\one.lnd", WithGuid(G(9), "level one", kTagLevel), {}));
    ASSERT_TRUE(b.AddLink("Levels\\alias.lnd", ">" + GuidToString(G(9))));
    ASSERT_TRUE(b.AddFile("Levels\\two.lnd", Bytes("level two"), {}));
    ASSERT_TRUE(b.AddFile("Packs\\inner.wd", Archive(VfsTree::FileTime(40), {{"x.txt", "inner x"}}), {}));
    std::vector<uint8_t> good = b.Build();
    t.Write("data/a.wd", good, 1);

    t.Write("data/Levels/keep.lnd", "keep me", 10);
    CWdArchiveBuilder bad;
    bad.SetTime(VfsTree::FileTime(50));
    ASSERT_TRUE(bad.AddFile("Levels\\keep.lnd", Bytes("replacement"), {}));
    ASSERT_TRUE(bad.AddLink("Levels\\badlink.lnd", "Levels\\keep.lnd"));
    ASSERT_TRUE(bad.AddFile("Levels\\three.lnd", Bytes("three"), {}));
    std::vector<uint8_t> image = bad.Build();
    // Cut the last record short (by more than the trailer, which the directory stream may run into).
    std::vector<uint8_t> cut(image.begin(), image.end() - 4 - 10);
    uint32_t d = uint32_t(image[image.size() - 4]) | uint32_t(image[image.size() - 3]) << 8;
    for (int i = 0; i < 4; ++i)
        cut.push_back(uint8_t(d >> (8 * i)));
    t.Write("data/b.wd", cut, 1);
    t.Write("data/empty.wd", std::vector<uint8_t>{}, 1);

    CFileSystem fs;
    fs.ScanFolder(t.Win("data"), "Levels\\*");
    fs.ScanFolder(t.Win("data"), "*.wd");
    EXPECT_EQ(Content(fs, "Levels\\one.lnd"), "level one");
    EXPECT_EQ(Content(fs, "Levels\\alias.lnd"), "level one");
    EXPECT_EQ(Content(fs, "Levels\\two.lnd"), "level two"); // records after a link are read too
    // The damaged directory is refused whole before any member registers: the older disk file keeps its name
    // and the link member before the damage is not registered (reading record by record would have displaced
    // the one and left the other).
    EXPECT_EQ(Content(fs, "Levels\\keep.lnd"), "keep me");
    EXPECT_EQ(Content(fs, "Levels\\three.lnd"), "<none>");
    EXPECT_EQ(Content(fs, "Levels\\badlink.lnd"), "<none>");
    CFileEntry e;
    EXPECT_EQ(fs.FindFile("b.wd", e), nullptr);
    EXPECT_EQ(fs.FindFile("empty.wd", e), nullptr);
    // A member that is an archive itself is one file: removing it leaves its siblings.
    EXPECT_TRUE(fs.DeleteFile("Packs\\inner.wd"));
    EXPECT_EQ(fs.FindFile("Packs\\inner.wd", e), nullptr);
    EXPECT_EQ(Content(fs, "Levels\\two.lnd"), "level two");
    // Removing the archive removes its members but not the link it holds.
    fs.RemoveEntry("a.wd");
    EXPECT_EQ(fs.FindFile("Levels\\one.lnd", e), nullptr);
    std::string name;
    EXPECT_EQ(fs.FindFirst("Levels\\alias.lnd", name), 0);
}

TEST(FileSystem, RemountForgetsWhatTheFileRegisteredBefore)
{
    VfsTree t;
    t.Write("data/p.wd", Archive(VfsTree::FileTime(30), {{"x.txt", "x1"}, {"y.txt", "y1"}}), 1);
    CFileSystem fs;
    fs.ScanFolder(t.Win("data"), "*.wd");
    EXPECT_EQ(Content(fs, "y.txt"), "y1");
    t.Write("data/p.wd", Archive(VfsTree::FileTime(31), {{"x.txt", "x2"}}), 2);
    fs.MountFile(t.Win("data"), "p.wd");
    EXPECT_EQ(Content(fs, "x.txt"), "x2");
    EXPECT_EQ(Content(fs, "y.txt"), "<none>");
    EXPECT_EQ(fs.GetSources().size(), 1u);
}

// A file mounted again takes its new time, where keeping its first time would let an older copy elsewhere
// hold the name against the file just rewritten.
TEST(FileSystem, RemountTakesTheFilesNewTime)
{
    VfsTree t;
    t.Write("data/t.txt", "first", 10);
    t.Write("other/t.txt", "other", 15);
    CFileSystem fs;
    fs.MountFile(t.Win("data"), "t.txt");
    fs.MountFile(t.Win("other"), "t.txt");
    EXPECT_EQ(Content(fs, "t.txt"), "other");
    t.Write("data/t.txt", "rewritten", 20);
    fs.MountFile(t.Win("data"), "t.txt");
    EXPECT_EQ(Content(fs, "t.txt"), "rewritten");
    EXPECT_EQ(fs.GetEntryInfo("t.txt"), VfsTree::FileTime(20));
    EXPECT_EQ(fs.GetSources().size(), 2u);
}

// A folder scan reads the headers of its files in batches ahead of registering them; what it registers must be what
// mounting the same files one by one registers, in the same order, across batches and with a subfolder between.
TEST(FileSystem, AScanRegistersWhatMountingEachFileRegisters)
{
    VfsTree t;
    std::vector<std::string> order;
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        switch (i % 4) {
        case 0:
            t.Write(std::string("data/") + name, "plain " + std::to_string(i), i);
            break;
        case 1:
            t.Write(std::string("data/") + name, "abc", i); // too short: not registered
            break;
        default:
            t.Write(std::string("data/") + name, WithGuid(G(i % 3 == 0 ? 1 : i), "saved"), i % 50);
            break;
        }
        order.push_back(name);
        if (i == 300) {
            t.Write("data/f300dir/inner.txt", "inner", 5);
            order.push_back("f300dir\\inner.txt");
        }
    }
    CFileSystem scanned, each;
    scanned.ScanFolder(t.Win("data"), ">");
    for (const std::string& name : order)
        each.MountFile(t.Win("data"), name);
    EXPECT_EQ(scanned.GetEntryCount(), each.GetEntryCount());
    EXPECT_EQ(scanned.GetSources().size(), each.GetSources().size());
    for (const std::string& name : order) {
        SCOPED_TRACE(name);
        CFileEntry a, b;
        const char* pa = scanned.FindFile(name, a);
        const char* pb = each.FindFile(name, b);
        ASSERT_EQ(pa != nullptr, pb != nullptr);
        if (!pa)
            continue;
        EXPECT_STREQ(pa, pb);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.offset, b.offset);
        EXPECT_EQ(a.length, b.length);
        EXPECT_EQ(a.tag, b.tag);
        EXPECT_EQ(a.guid.has_value(), b.guid.has_value());
        EXPECT_EQ(scanned.GetEntryInfo(name), each.GetEntryInfo(name));
        if (a.guid) {
            EXPECT_EQ(scanned.GetNameByGuid(*a.guid), each.GetNameByGuid(*a.guid));
        }
    }
    EXPECT_EQ(Content(scanned, "f300dir\\inner.txt"), "inner");
    EXPECT_EQ(Content(scanned, "f000"), "plain 0");
    EXPECT_EQ(Content(scanned, "f001"), "<none>");
    EXPECT_EQ(scanned.GetNameByGuid(G(1)), each.GetNameByGuid(G(1)));
}

// The program's own entry is found by its path like any other source, so mounting that path again reuses it.
TEST(FileSystem, TheProgramsSourceIsKnownByItsPath)
{
    CFileSystem fs;
    fs.Init(kProgramFileName, kProgramTitle, kProgramGuidText, kProgramTag, "", "", "");
    ASSERT_EQ(fs.GetSources().size(), 1u);
    const std::string path = fs.GetSources()[0].path;
    size_t slash = path.rfind('\\');
    ASSERT_NE(slash, std::string::npos);
    fs.MountFile(path.substr(0, slash), path.substr(slash + 1));
    EXPECT_EQ(fs.GetSources().size(), 1u);
}

using FileSystemLogTest = LogCaptureTest;

// Folder links may alias or loop (a data folder holding two links to itself would otherwise be walked 2^32
// ways down): every folder is listed once for each part of a pattern, real folders before links.
TEST_F(FileSystemLogTest, ScansEnterEveryFolderOnce)
{
    VfsTree t;
    t.Write("data/a.txt", "file a", 1);
    t.Write("data/sub/b.txt", "file b", 1);
    namespace fs = std::filesystem;
    fs::create_directory_symlink(".", t.Disk("data/self1"));
    fs::create_directory_symlink(".", t.Disk("data/self2"));
    fs::create_directory_symlink("..", t.Disk("data/sub/up"));
    fs::create_directory_symlink("sub", t.Disk("data/alias"));
    fs::create_symlink("loop", t.Disk("data/loop"));
    for (const char* pattern : {">", "*\\>", "*"}) {
        CFileSystem files;
        files.ScanFolder(t.Win("data"), pattern);
        std::vector<std::string> names;
        std::string name;
        for (int h = files.FindFirst(">", name), more = h >= 0 ? 0 : -1; more == 0; more = files.FindNext(h, name))
            names.push_back(name);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected;
        if (std::string(pattern) != "*\\>")
            expected.push_back("a.txt");
        if (std::string(pattern) != "*")
            expected.push_back("sub\\b.txt");
        // "a.txt" is no match at the top, but the link back up holds it one folder down (entered there once).
        if (std::string(pattern) == "*\\>")
            expected.push_back("sub\\up\\a.txt");
        EXPECT_EQ(names, expected) << pattern;
    }
}

TEST_F(FileSystemLogTest, ArchivesAreGuardedAgainstOddRecordsAndFiles)
{
    VfsTree t;
    // A member whose data would lie beyond the archive's data area is skipped, with a line in the log.
    CWdArchiveBuilder b;
    b.SetTime(VfsTree::FileTime(30));
    ASSERT_TRUE(b.AddFile("good.txt", Bytes("good"), {}));
    std::vector<uint8_t> image = b.Build();
    WdDirectory dir;
    uint32_t dataEnd = 0;
    ASSERT_TRUE(ExtractWdDirectory(image.data(), image.size(), false, dir, &dataEnd));
    WdMemberRecord outside;
    outside.name = "outside.txt";
    outside.offset = 4;
    outside.length = dataEnd; // runs into the directory
    dir.members.push_back(outside);
    image.resize(dataEnd);
    std::vector<uint8_t> directory = EncodeWdDirectory(dir);
    image.insert(image.end(), directory.begin(), directory.end());
    for (int i = 0; i < 4; ++i)
        image.push_back(uint8_t(dataEnd >> (8 * i)));
    t.Write("data/p.wd", image, 1);
    // A link file that carries the archive tag is a link, never read as an archive.
    DataFileHeader link;
    link.flags = kFileLink | kFileTag;
    link.tag = kTagArchive;
    link.link = "real.txt";
    t.Write("data/link.wd", EncodeDataFileHeader(link), 1);
    t.Write("data/real.txt", "real", 1);

    CFileSystem fs;
    fs.ScanFolder(t.Win("data"), "*");
    EXPECT_EQ(Content(fs, "good.txt"), "good");
    EXPECT_EQ(Content(fs, "outside.txt"), "<none>");
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_NE(Lines()[0].find("\"outside.txt\" lies outside the archive data"), std::string::npos) << Lines()[0];
    EXPECT_EQ(Content(fs, "link.wd"), "real");
    CFileEntry e;
    ASSERT_NE(fs.FindFile("link.wd", e), nullptr);
    EXPECT_EQ(fs.GetArchiveName("real.txt"), "");
}

TEST(FileSystem, NamesThatLeaveTheFolderAreRefused)
{
    VfsTree t;
    t.Write("out/ok.txt", "fine", 1);
    t.Write("secret.txt", "outside", 1);
    CFileSystem fs;
    fs.SetOutputFolder(t.Win("out"));
    for (const char* name : {"..\\secret.txt", "sub\\..\\..\\secret.txt", "../secret.txt", "Z:\\etc\\passwd",
                             "\\etc\\passwd", "/etc/passwd", ""}) {
        fs.MountFile(fs.GetOutputFolder(), name);
        std::string disk;
        EXPECT_FALSE(fs.MapOutputName(name, disk)) << name;
    }
    EXPECT_EQ(fs.GetEntryCount(), 0u);
    fs.MountFile(fs.GetOutputFolder(), "ok.txt");
    EXPECT_EQ(Content(fs, "ok.txt"), "fine");
}

TEST(FileSystem, CopiesOfArchiveMembersReadBack)
{
    VfsTree t;
    CWdArchiveBuilder b;
    b.SetTime(VfsTree::FileTime(30));
    CWdArchiveBuilder::MemberOptions zip, later;
    zip.compress = true;
    later.copyCompressed = true;
    ASSERT_TRUE(b.AddFile("zipped.txt", Bytes(std::string(500, 'z')), zip));
    ASSERT_TRUE(b.AddFile("plain.txt", Bytes("plain"), {}));
    ASSERT_TRUE(b.AddFile("later.txt", Bytes("compress on copy"), later));
    ASSERT_TRUE(b.AddFile("guid.sav", WithGuid(G(4), "saved"), {}));
    t.Write("data/p.wd", b.Build(), 1);
    t.Write("data/whole.txt", "whole file", 1);
    CFileSystem fs;
    fs.SetOutputFolder(t.Win("out"));
    fs.ScanFolder(t.Win("data"), "*");
    for (const char* name : {"zipped.txt", "plain.txt", "later.txt", "guid.sav", "whole.txt"}) {
        std::string copy = std::string("Copies\\") + name;
        ASSERT_TRUE(fs.CopyFile(copy, name)) << name;
        EXPECT_EQ(Content(fs, copy), Content(fs, name)) << name;
        EXPECT_EQ(fs.GetRealPath(copy), t.Win("out\\Copies\\") + name);
    }
    EXPECT_EQ(fs.GetNameByGuid(G(4)), "Copies\\guid.sav");
    EXPECT_FALSE(fs.CopyFile("x.txt", "missing.txt"));
    EXPECT_FALSE(fs.CopyFile("..\\x.txt", "plain.txt"));
    EXPECT_TRUE(fs.DeleteFile("Copies\\plain.txt"));
    EXPECT_FALSE(std::filesystem::exists(t.Disk("out/Copies/plain.txt")));
    EXPECT_FALSE(fs.DeleteFile("Copies\\plain.txt"));
}

TEST(FileSystem, SearchesAndUniqueNames)
{
    CFileSystem fs;
    std::string name;
    EXPECT_EQ(fs.FindFirst("*", name), -1);
    CFileEntry e;
    e.source = fs.AddSource("Z:\\nowhere", 1);
    for (const char* n :
         {"Temp\\009.tmp", "Temp\\010.tmp", "Temp\\!99.tmp", "Temp\\abc.dat", "Other\\500.tmp", "Temp\\999.tmp"})
        fs.SetEntry(n, e);

    // A search that finds nothing is closed at once.
    EXPECT_EQ(fs.FindFirst("Nothing\\*", name), -1);
    EXPECT_EQ(fs.FindNext(0, name), -2);
    int h1 = fs.FindFirst("Temp\\*.tmp", name);
    int h2 = fs.FindFirst("*\\500.tmp", name);
    ASSERT_EQ(h1, 0);
    ASSERT_EQ(h2, 1);
    EXPECT_EQ(name, "Other\\500.tmp");
    EXPECT_EQ(fs.FindNext(h2, name), -1);
    int seen = 1;
    while (fs.FindNext(h1, name) == 0)
        ++seen;
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(fs.FindClose(h1), -1);
    EXPECT_EQ(fs.FindNext(h1, name), -2);
    EXPECT_EQ(fs.FindClose(h1), -2);
    // A closed record in the middle is reused.
    EXPECT_EQ(fs.FindFirst("Temp\\*", name), 0);
    EXPECT_EQ(fs.FindClose(h2), -1);
    EXPECT_EQ(fs.FindClose(0), -1);
    EXPECT_EQ(fs.FindNext(7, name), -2);
}

// Names that share a hash bucket are listed newest first, and one removed leaves the others in their order.
TEST(FileSystem, ASearchListsABucketsNamesNewestFirst)
{
    CFileSystem fs;
    CFileEntry e;
    e.source = fs.AddSource("Z:\\nowhere", 1);
    // These four names fall into one bucket.
    for (const char* n : {"Names\\0.dat", "Names\\486.dat", "Names\\635.dat", "Names\\1376.dat"})
        fs.SetEntry(n, e);
    fs.RemoveEntry("Names\\486.dat");
    std::vector<std::string> listed;
    std::string name;
    for (int h = fs.FindFirst("Names\\*", name), more = h >= 0 ? 0 : -1; more == 0; more = fs.FindNext(h, name))
        listed.push_back(name);
    EXPECT_EQ(listed, (std::vector<std::string>{"Names\\1376.dat", "Names\\635.dat", "Names\\0.dat"}));
}

TEST(FileSystem, UniqueNames)
{
    struct Case
    {
        std::vector<const char*> names;
        const char* pattern;
        const char* result; // empty: no name is left
    };
    const Case cases[] = {
        {{}, "Temp\\???.tmp", "Temp\\000.tmp"},
        {{"Temp\\009.tmp", "Temp\\010.tmp"}, "Temp\\???.tmp", "Temp\\011.tmp"},
        {{"Temp\\100.tmp", "Temp\\099.tmp"}, "Temp\\???.tmp", "Temp\\101.tmp"}, // the greatest, not the last found
        {{"Temp\\009.tmp", "Temp\\!99.tmp"}, "Temp\\???.tmp", "Temp\\010.tmp"}, // "!" texts do not count
        {{"Temp\\!99.tmp"}, "Temp\\???.tmp", "Temp\\000.tmp"},
        {{"TEMP\\099.TMP"}, "Temp\\???.tmp", "Temp\\100.tmp"},
        {{"Temp\\abc.dat", "Other\\500.tmp", "Temp\\sub\\123.tmp"}, "Temp\\???.tmp", "Temp\\000.tmp"},
        {{"Temp\\a9.tmp"}, "Temp\\??.tmp", "Temp\\b0.tmp"},
        {{"Temp\\999.tmp"}, "Temp\\???.tmp", "Temp\\000.tmp"}, // the count-up wraps to a free name
        {{"Temp\\999.tmp", "Temp\\000.tmp", "Temp\\001.tmp"}, "Temp\\???.tmp", "Temp\\002.tmp"},
        {{"Temp\\5.tmp", "Temp\\6.tmp", "Temp\\7.tmp", "Temp\\8.tmp", "Temp\\9.tmp", "Temp\\0.tmp", "Temp\\1.tmp",
          "Temp\\2.tmp", "Temp\\3.tmp"},
         "Temp\\?.tmp",
         "Temp\\4.tmp"}, // found after a wrap, below where the count began
        {{"Temp\\0.tmp", "Temp\\1.tmp", "Temp\\2.tmp", "Temp\\3.tmp", "Temp\\4.tmp", "Temp\\5.tmp", "Temp\\6.tmp",
          "Temp\\7.tmp", "Temp\\8.tmp", "Temp\\9.tmp"},
         "Temp\\?.tmp",
         ""},                                     // every name is taken
        {{"Temp\\009.tmp"}, "Temp\\009.tmp", ""}, // no "?" to vary and the name exists
        {{}, "Temp\\plain.tmp", "Temp\\plain.tmp"},
    };
    for (const Case& c : cases) {
        CFileSystem fs;
        CFileEntry e;
        e.source = fs.AddSource("Z:\\nowhere", 1);
        for (const char* n : c.names)
            fs.SetEntry(n, e);
        EXPECT_EQ(fs.MakeUniqueName(c.pattern), c.result) << c.pattern << " after " << c.names.size() << " names";
        // Only computed, never reserved.
        EXPECT_EQ(fs.MakeUniqueName(c.pattern), c.result);
    }
}

} // namespace
