/*
 * Writes files through the global file system into a temporary output folder and reads them back
 * by name, GUID, string resource or formatted name. A written file goes through a fixed order:
 * open, optional header, data, then Close, which puts it in place and registers it. The tests
 * check the exact header bytes, what a failed write leaves behind, and how written files, scanned
 * folders and archive members share one set of names. The last test builds file systems of its own
 * from registry values.
 */
#include "foundation/archive.h"
#include "foundation/file_system.h"
#include "foundation/guid_text.h"
#include "foundation/vfs_file.h"
#include "foundation/vfs_tree.h"
#include "foundation/zlib_block.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <memory>

namespace vfs_file_test {

plat::Guid SaveGuid()
{
    return StringToGuid("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
}

class VfsFileTest : public ::testing::Test
{
protected:
    // The file system is global and is emptied here, while `tree` is new for each test because
    // GoogleTest builds a new fixture object each time.
    void SetUp() override
    {
        CFileSystem::Global().Clear();
        CFileSystem::Global().SetOutputFolder(tree.Win("out"));
    }
    void TearDown() override { CFileSystem::Global().Clear(); }

    // Reads until the state is no longer kStreamOk. The end of the data and an error look the same
    // here: a failed read just gives a shorter string. Taking a CStream lets it read archives as
    // well as files.
    std::string ReadAll(CStream& file)
    {
        std::string out;
        uint8_t c;
        while (file.ReadByte(c).GetState() == kStreamOk)
            out += char(c);
        return out;
    }

    VfsTree tree;
};

TEST_F(VfsFileTest, SaveAHeaderMatchesByteForByteAndReadsBack)
{
    // A running alphabet instead of one repeated letter, so that a byte lost in the middle shifts
    // the rest and shows up in the comparison.
    std::string data(3000, 'd');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 26);
    CVfsFile out;
    ASSERT_TRUE(out.Open("Saves\\a.sav", 0x6002));
    plat::Guid guid = SaveGuid();
    WriteFileHeader(out, &guid, "Save A", kTagSavedGame, true);
    out.Write(data.data(), int32_t(data.size()));
    ASSERT_TRUE(out.Close());

    // One zlib stream holding exactly the header, then the data as a second one.
    std::vector<uint8_t> file = tree.Read("out/Saves/a.sav");
    std::vector<uint8_t> header;
    size_t consumed = 0;
    // `consumed` receives the compressed length of the first stream, which is where the second one
    // begins.
    ASSERT_TRUE(ZlibExpandBlock(file.data(), file.size(), header, 4096, &consumed));
    // After the first four bytes come the title length, 6, and the title "Save A". The four bytes
    // after the title are missing from a header written with tag 0 and no GUID, such as the one
    // for text.txt below. The GUID adds 16, for 31 bytes in all.
    std::vector<uint8_t> expected = {0xFF, 0xA1, 0xD0, 0x39, 0x06, 'S',  'a', 'v',
                                     'e',  ' ',  'A',  0x47, 0x53, 0x00, 0x11};
    uint8_t g[16];
    GuidToBytes(guid, g);
    expected.insert(expected.end(), g, g + 16);
    EXPECT_EQ(header, expected);
    std::vector<uint8_t> rest;
    ASSERT_TRUE(ZlibExpandBlock(file.data() + consumed, file.size() - consumed, rest, 1 << 20));
    EXPECT_EQ(std::string(rest.begin(), rest.end()), data);

    // Registered on close, found by name and by GUID, read back as the saved data.
    std::unique_ptr<CVfsFile> in(CVfsFile::CreateOpenByName("SAVES\\A.SAV", kStreamRead));
    ASSERT_TRUE(in->IsUsable());
    EXPECT_EQ(ReadAll(*in), data);
    std::unique_ptr<CVfsFile> byGuid(CVfsFile::CreateOpenByGuid(guid, kStreamRead));
    ASSERT_TRUE(byGuid->IsUsable());
    EXPECT_EQ(ReadAll(*byGuid), data);
    CFileEntry entry;
    ASSERT_NE(CFileSystem::Global().FindFile("Saves\\a.sav", entry), nullptr);
    EXPECT_EQ(entry.title, "Save A");
    // The entry's offset points past the compressed header, so that readers start at the data and
    // never see the header.
    EXPECT_EQ(entry.offset, int32_t(consumed));
}

TEST_F(VfsFileTest, HeaderFilesReadSequentiallyAndMissingNamesStayClosed)
{
    CVfsFile out;
    ASSERT_TRUE(out.Open("Levels\\x.lnd", kStreamWrite));
    WriteFileHeader(out, nullptr, "Level", kTagLevel, false);
    out.Write("0123456789", 10);
    ASSERT_TRUE(out.Close());

    CVfsFile in;
    // The mode is reduced on opening: 0x5 goes in, and GetMode reports kStreamRead.
    ASSERT_TRUE(in.Open("Levels\\x.lnd", 0x5));
    EXPECT_EQ(in.GetMode(), kStreamRead);
    // One byte more than is read and filled with zeros, so the three characters end as a C string.
    char buf[4] = {};
    in.Read(buf, 3);
    EXPECT_EQ(std::string(buf), "012");
    // These files read forward only; a seek puts the stream into the misuse state instead of
    // moving it.
    in.Seek(5, 0);
    EXPECT_EQ(in.GetState(), kStreamMisuse);
    in.Close();

    CVfsFile missing;
    EXPECT_FALSE(missing.Open("Levels\\none.lnd", kStreamRead));
    EXPECT_EQ(missing.GetMode(), 0u);
    // An unknown GUID still gives an object, not a null pointer, so callers must ask IsUsable
    // before reading.
    std::unique_ptr<CVfsFile> byGuid(CVfsFile::CreateOpenByGuid(SaveGuid(), kStreamRead));
    EXPECT_FALSE(byGuid->IsUsable());
    // Nothing to describe: no header at all.
    CVfsFile plain;
    ASSERT_TRUE(plain.Open("plain.txt", kStreamWrite));
    WriteFileHeader(plain, nullptr, "", 0, true);
    plain.Write("abc", 3);
    ASSERT_TRUE(plain.Close());
    EXPECT_EQ(tree.Read("out/plain.txt"), Bytes("abc"));
    // Text mode is recorded in the header, and readers leave the line ends as they were written.
    CVfsFile text;
    ASSERT_TRUE(text.Open("text.txt", kStreamWrite | kStreamText));
    WriteFileHeader(text, nullptr, "T", 0, false);
    text.Write("a\nb", 3);
    ASSERT_TRUE(text.Close());
    // The title length is 1 for "T", and the data follows the title at once. In text mode \n is
    // written as \r\n, so the three characters "a\nb" take four bytes.
    EXPECT_EQ(tree.Read("out/text.txt"), (std::vector<uint8_t>{0xFF, 0xA1, 0xD0, 0x0C, 1, 'T', 'a', '\r', '\n', 'b'}));
    CVfsFile textIn;
    ASSERT_TRUE(textIn.Open("text.txt", kStreamRead | kStreamText));
    EXPECT_EQ(ReadAll(textIn), "a\r\nb");
    // A header after the first flush is refused.
    CVfsFile late;
    ASSERT_TRUE(late.Open("late.txt", kStreamWrite));
    // 600 bytes are enough to force a first flush, after which the start of the file can no longer
    // take a header.
    std::string big(600, 'x');
    late.Write(big.data(), int32_t(big.size()));
    WriteFileHeader(late, nullptr, "Late", 0, false);
    EXPECT_EQ(late.GetState(), kStreamError);
    EXPECT_FALSE(late.Close());
}

TEST_F(VfsFileTest, WritesNeverLeaveTheOutputFolderAndFailuresKeepTheOldFile)
{
    CVfsFile escape;
    EXPECT_FALSE(escape.Open("..\\escape.txt", kStreamWrite));
    EXPECT_FALSE(escape.Open("Z:\\tmp\\escape.txt", kStreamWrite));
    EXPECT_FALSE(std::filesystem::exists(tree.Disk("escape.txt")));

    CVfsFile first;
    ASSERT_TRUE(first.Open("Saves\\keep.sav", kStreamWrite));
    first.Write("good", 4);
    ASSERT_TRUE(first.Close());
    // Kept to show later that the failed save changed neither the contents nor the registered
    // entry.
    uint64_t before = CFileSystem::Global().GetEntryInfo("Saves\\keep.sav");

    CVfsFile failing;
    ASSERT_TRUE(failing.Open("Saves\\keep.sav", kStreamWrite));
    // 5000 bytes go well past the first flush, so the failure comes after data has already been
    // written out.
    std::string big(5000, 'x');
    failing.Write(big.data(), int32_t(big.size()));
    failing.SetState(kStreamError); // as a full disk leaves it
    EXPECT_FALSE(failing.Close());
    EXPECT_EQ(tree.Read("out/Saves/keep.sav"), Bytes("good"));
    EXPECT_EQ(CFileSystem::Global().GetEntryInfo("Saves\\keep.sav"), before);
    // Counts the regular files below the output folder. Exactly one proves that the failed save
    // left no partial file next to the old one.
    size_t files = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(tree.Disk("out")))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(VfsFileTest, ArchivesOverDataFilesRoundTripAndFailedSavesLeaveNothing)
{
    plat::Guid guid = SaveGuid();
    {
        CArchive out(CVfsFile::CreateOpenByName("Saves\\game.sav", 0x6002));
        ASSERT_TRUE(out.IsUsable());
        WriteFileHeader(out, &guid, "Game", kTagSavedGame, true);
        // Values carry no names, so they must be read back in the order they were written: the
        // word, then the object.
        out.WriteU32(0x12345678);
        out.WriteObject(nullptr);
        EXPECT_TRUE(out.Close());
    }
    {
        CArchive in(CVfsFile::CreateOpenByGuid(guid, kStreamRead));
        ASSERT_TRUE(in.IsUsable());
        uint32_t word = 0;
        // Starts as a pointer that is not null, so the check below proves that ReadObject stored
        // the null itself.
        CStreamable* none = reinterpret_cast<CStreamable*>(1);
        in.ReadU32(word);
        in.ReadObject(none);
        EXPECT_EQ(word, 0x12345678u);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(in.GetState(), kStreamOk);
    }
    {
        CArchive out(CVfsFile::CreateOpenByName("Saves\\broken.sav", 0x6002));
        out.WriteU32(1);
        // The state is set on the archive, yet Close must fail and discard the file beneath it,
        // leaving nothing on disk and no entry.
        out.SetState(kStreamMisuse); // as an object whose Save failed leaves it
        EXPECT_FALSE(out.Close());
    }
    EXPECT_FALSE(std::filesystem::exists(tree.Disk("out/Saves/broken.sav")));
    CFileEntry entry;
    EXPECT_EQ(CFileSystem::Global().FindFile("Saves\\broken.sav", entry), nullptr);
}

TEST_F(VfsFileTest, WrittenFileOverridesTheDataFolderCopy)
{
    tree.Write("data/Profiles/me.pro", "old profile", -100000);
    // The scan registers the old copy first. The write then goes to the output folder and takes
    // over the name, while the file in the data folder keeps its contents.
    CFileSystem::Global().ScanFolder(tree.Win("data"), ">");
    CVfsFile out;
    ASSERT_TRUE(out.Open("Profiles\\me.pro", kStreamWrite));
    out.Write("new profile", 11);
    ASSERT_TRUE(out.Close());
    CVfsFile in;
    ASSERT_TRUE(in.Open("Profiles\\me.pro", kStreamRead));
    EXPECT_EQ(ReadAll(in), "new profile");
    EXPECT_EQ(tree.Read("data/Profiles/me.pro"), Bytes("old profile"));
}

TEST_F(VfsFileTest, ArchiveMembersReadThroughTheStream)
{
    CWdArchiveBuilder b;
    b.SetTime(VfsTree::FileTime(50));
    CWdArchiveBuilder::MemberOptions zip;
    zip.compress = true;
    ASSERT_TRUE(b.AddFile("Text\\zipped.txt", Bytes("compressed member"), zip));
    ASSERT_TRUE(b.AddFile("Text\\plain.txt", Bytes("plain member"), {}));
    // A saved game packed as it was written: its header is a zlib stream of its own, and so are its data.
    CVfsFile save;
    ASSERT_TRUE(save.Open("Saves\\packed.sav", 0x6002));
    plat::Guid guid = SaveGuid();
    WriteFileHeader(save, &guid, "Packed", kTagSavedGame, true);
    save.Write("saved member", 12);
    ASSERT_TRUE(save.Close());
    // The saved file goes in as raw bytes and without member compression, so its two zlib streams
    // arrive in the archive unchanged.
    ASSERT_TRUE(b.AddFile("Saves\\packed.sav", tree.Read("out/Saves/packed.sav"), {}));
    // Drops the entry of the loose save. Its file stays in the output folder, but from here on the
    // name can only lead to the archive member.
    CFileSystem::Global().Clear();
    tree.Write("data/pack.wd", b.Build(), 1);
    CFileSystem::Global().ScanFolder(tree.Win("data"), "*.wd");
    // Finding the GUID shows that the scan read the header inside the member, since the builder
    // was not given it separately.
    EXPECT_EQ(CFileSystem::Global().GetNameByGuid(guid), "Saves\\packed.sav");
    for (auto [name, text] : {std::pair{"Text\\zipped.txt", "compressed member"},
                              {"Text\\plain.txt", "plain member"},
                              {"Saves\\packed.sav", "saved member"}}) {
        CVfsFile in;
        ASSERT_TRUE(in.Open(name, kStreamRead)) << name;
        EXPECT_EQ(ReadAll(in), text);
        // Loaders read members through an object archive stacked on the stream.
        CArchive archive(CVfsFile::CreateOpenByName(name, kStreamRead));
        // `in` is still open, so the same member is read through two streams at once, each with
        // its own position.
        EXPECT_EQ(ReadAll(archive), text) << name;
    }
}

TEST_F(VfsFileTest, OpensByStringResourceAndFormattedName)
{
    tree.Write("data/Parameters/VANTREL.par", "database", 1);
    tree.Write("data/Levels/Level7.lnd", "seven", 1);
    CFileSystem::Global().ScanFolder(tree.Win("data"), ">");
    // String resource 5123 has to name Parameters\VANTREL.par, the scanned file that holds
    // "database".
    std::unique_ptr<CVfsFile> par(CVfsFile::CreateOpenByResource(5123));
    ASSERT_TRUE(par->IsUsable());
    EXPECT_EQ(ReadAll(*par), "database");
    CVfsFile level;
    ASSERT_TRUE(level.OpenFormatted("Levels", "Level%d.lnd", 7));
    EXPECT_EQ(ReadAll(level), "seven");
}

// The format passed as data, the way callers hand on a name they were given (an empty format among them).
CString FileNameFromData(const char* folder, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The name is built before va_end, because `args` may not be used after it.
    CString out = MakeFileNameV(folder, format, args);
    va_end(args);
    return out;
}

TEST(FileNames, MakeFileName)
{
    // The separator goes in only when both parts have text: an empty folder gives "7.tmp" and an
    // empty format gives "Folder". The folder is not used as a format, so the % in "100%"
    // survives.
    EXPECT_STREQ(MakeFileName("Levels", "%s.lnd", "One").c_str(), "Levels\\One.lnd");
    EXPECT_STREQ(MakeFileName("", "%d.tmp", 7).c_str(), "7.tmp");
    EXPECT_STREQ(FileNameFromData("Folder", "").c_str(), "Folder");
    EXPECT_STREQ(FileNameFromData("", "").c_str(), "");
    EXPECT_STREQ(MakeFileName("100%", "x").c_str(), "100%\\x");
}

TEST(FileSystemStartUp, ReadsOutputFolderAndDataPathFromTheRegistry)
{
    VfsTree tree;
    tree.Write("data/Textures/a.tex", "texture", 1);
    tree.Write(
        "data/Packs/p.wd",
        [] {
            CWdArchiveBuilder b;
            b.AddFile("Packed\\m.txt", Bytes("member"), {});
            return b.Build();
        }(),
        1);
    tree.Write("data2/Textures/b.tex", "second folder", 1);
    std::string home = tree.root().string() + "/home";
    std::filesystem::create_directories(home);
    // The variable points into the tree while the default registry paths are asked for, and it is
    // cleared again before the file systems are built; they receive the registry by pointer.
    setenv("VANTREL_HOME", home.c_str(), 1);
    plat::Registry registry(plat::Registry::DefaultUserPath(), plat::Registry::DefaultMachinePath());
    const char* key = "Software\\Test\\Game\\FileSystem";
    plat::RegKey user, machine;
    ASSERT_TRUE(user.Create(plat::Hive::CurrentUser, key, plat::RegAccess::All, registry));
    ASSERT_TRUE(machine.Create(plat::Hive::LocalMachine, key, plat::RegAccess::All, registry));
    // The user's value wins over the machine's; relative folders and items without "/" are skipped.
    // A folder may end with a backslash; the names stay relative to it.
    user.SetString("DataPath", tree.Win("data") + "/Textures\\*;" + tree.Win("data") + "\\/>.wd;relative/x;nothing;" +
                                   tree.Win("data2") + "/Textures/*");
    machine.SetString("DataPath", tree.Win("data2") + "/>");
    // Only the machine key has an output folder, so the lookup falls back to it. The result gains
    // a closing backslash.
    machine.SetString("OutputDir", tree.Win("out"));
    unsetenv("VANTREL_HOME");

    CFileSystem fs(kProgramFileName, kProgramTitle, kProgramGuidText, kProgramTag, key, "DataPath", "OutputDir",
                   &registry);
    EXPECT_EQ(fs.GetOutputFolder(), tree.Win("out") + "\\");
    CFileEntry e;
    EXPECT_NE(fs.FindFile("Textures\\a.tex", e), nullptr);
    EXPECT_NE(fs.FindFile("Textures\\b.tex", e), nullptr);
    EXPECT_NE(fs.FindFile("Packed\\m.txt", e), nullptr);
    // An archive is entered as a file in its own right as well as through its members.
    EXPECT_NE(fs.FindFile("Packs\\p.wd", e), nullptr);
    // The program's own entry: found by name and by its identity GUID, older than anything on disk.
    ASSERT_NE(fs.FindFile("vantrel.exe", e), nullptr);
    EXPECT_EQ(e.title, "Vantrel");
    EXPECT_EQ(fs.GetNameByGuid(StringToGuid(kProgramGuidText)), "Vantrel.exe");
    EXPECT_EQ(fs.GetEntryInfo("Vantrel.exe"), 0u);

    CFileSystem nothing(kProgramFileName, kProgramTitle, kProgramGuidText, kProgramTag, "", "DataPath", "OutputDir",
                        &registry);
    // The one entry is the program's own, which comes from the constructor arguments and not from
    // a scan.
    EXPECT_EQ(nothing.GetEntryCount(), 1u);
    EXPECT_EQ(nothing.GetOutputFolder(), "");
}

} // namespace
