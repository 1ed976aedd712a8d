/*
 * Exercises CFileStream and CreateFolders on real files in a scratch folder that is made afresh
 * for each fixture test and deleted after it. Put and Get use standard streams instead of the
 * class under test, so bytes on disk are judged independently of it. Mode words are raw bits: the
 * tests read with 0x1, write with 0x2 and add further bits for random access, text, compression or
 * keeping the old file. Written data must be closed before Get can check it, because a new file
 * gets its final name only on a successful Close.
 */
#include "foundation/file_stream.h"
#include "foundation/string.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace file_stream_test {

namespace fs = std::filesystem;

class CFileStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps simultaneous runs apart, and the test name keeps the tests of one
        // run apart.
        root_ = fs::temp_directory_path() / ("vantrel-file-stream-" + std::to_string(getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left; a missing folder is
        // no error here.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string PathOf(const std::string& name) const { return (root_ / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when Put returns. It creates no folders.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    // A missing file yields an empty string, so Get alone cannot tell it from an empty one.
    std::string Get(const std::string& name) const
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path root_;
};

// The fixed seed gives the same bytes on each call, and a shorter sample is a prefix of a longer
// one. Each fifth byte is random and may be zero; the rest follow a repeating run of 'a' to 'k',
// which leaves a compressor something to shrink.
std::string Sample(size_t n)
{
    std::mt19937 random(99);
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>(i % 5 == 0 ? random() : 'a' + i % 11);
    }
    return s;
}

TEST_F(CFileStreamTest, RoundTripsPlainAndCompressed)
{
    for (uint32_t level : {0u, 0x6000u}) {
        // Covers an empty file, both sides of a 512-byte boundary and a size that spans many
        // blocks.
        for (size_t n : {size_t{0}, size_t{1}, size_t{511}, size_t{512}, size_t{513}, size_t{1} << 20}) {
            SCOPED_TRACE(testing::Message() << level << " " << n);
            std::string data = Sample(n);
            CFileStream out(PathOf("a.bin").c_str(), 0x2 | level);
            out.Write(data.data(), static_cast<int32_t>(n));
            ASSERT_TRUE(out.Close());
            if (level == 0) {
                EXPECT_EQ(Get("a.bin"), data);
            }
            CFileStream in(PathOf("a.bin").c_str(), 0x1 | level);
            std::string back(n, 0);
            in.Read(back.data(), static_cast<int32_t>(n));
            // Reading exactly to the end still counts as success; only the extra byte asked for
            // below turns the state to kStreamEnd.
            EXPECT_EQ(in.GetState(), kStreamOk);
            EXPECT_EQ(back, data);
            char extra = 0;
            in.Read(&extra, 1);
            EXPECT_EQ(in.GetState(), kStreamEnd);
        }
    }
}

TEST_F(CFileStreamTest, StartAndLimitWindow)
{
    std::string data = Sample(1000);
    Put("w.bin", data);
    struct Case
    {
        uint32_t mode;
        int32_t start;
        int32_t limit;
        size_t expected;
    };
    // The window is cut to what the file holds: start 100 with limit 5000 leaves 1000 - 100 = 900
    // bytes, and -1 sets no limit. A start equal to the file size is valid and gives an empty
    // window.
    for (const Case& c :
         {Case{0x1, 100, 50, 50}, Case{0x1, 100, -1, 900}, Case{0x5, 100, 5000, 900}, Case{0x1, 1000, -1, 0}}) {
        CFileStream in(PathOf("w.bin").c_str(), c.mode, c.start, c.limit);
        ASSERT_EQ(in.GetState(), kStreamOk);
        std::string back(1000, 0);
        int32_t got = in.ReadAvailable(back.data(), 1000);
        EXPECT_EQ(static_cast<size_t>(got), c.expected);
        EXPECT_EQ(back.substr(0, static_cast<size_t>(got)), data.substr(static_cast<size_t>(c.start), c.expected));
        EXPECT_EQ(in.GetState(), kStreamEnd);
    }
    // Random access reads at absolute offsets inside the window.
    CFileStream in(PathOf("w.bin").c_str(), 0x5, 100, 500);
    // The window covers file bytes 100 to 599, so position 450 is file byte 550.
    in.Seek(450, 0);
    char b = 0;
    in.Read(&b, 1);
    EXPECT_EQ(b, data[550]);
    // Counted from the window's end, not the file's: 600 - 500 = 100, the first byte of the
    // window.
    in.Seek(-500, 2);
    in.Read(&b, 1);
    EXPECT_EQ(b, data[100]);
    // A start beyond the file is refused.
    CFileStream past(PathOf("w.bin").c_str(), 0x1, 1001);
    EXPECT_EQ(past.GetState(), kStreamError);
    EXPECT_FALSE(past.Close());
}

TEST_F(CFileStreamTest, SequentialStreamWithAStartSeeksBackToItsOwnStart)
{
    std::string data = Sample(2000);
    Put("s.bin", data);
    CFileStream in(PathOf("s.bin").c_str(), 0x1, 100);
    std::string first(700, 0), again(700, 0);
    in.Read(first.data(), 700);
    // Position 0 means file byte 100 here; going back to the file's own start would make the
    // second read differ from the first.
    in.Seek(0, 0);
    in.Read(again.data(), 700);
    EXPECT_EQ(in.GetState(), kStreamOk);
    EXPECT_EQ(first, data.substr(100, 700));
    EXPECT_EQ(again, first);
}

TEST_F(CFileStreamTest, OpeningFailures)
{
    CFileStream missing(PathOf("none.bin").c_str(), 0x1);
    EXPECT_EQ(missing.GetState(), kStreamError);
    EXPECT_FALSE(missing.Close());
    // Close reports the failure once through its result and resets the state.
    EXPECT_EQ(missing.GetState(), kStreamOk);

    CFileStream s;
    // Refused before anything is created, so no empty x.bin appears.
    EXPECT_FALSE(s.OpenPath(PathOf("x.bin").c_str(), 0x2, 4));
    EXPECT_EQ(s.GetState(), kStreamError);
    EXPECT_FALSE(s.Close());
    EXPECT_FALSE(fs::exists(PathOf("x.bin")));
}

TEST_F(CFileStreamTest, WritingCreatesFoldersAndReplacesOnlyWhenComplete)
{
    std::string nested = PathOf("one\\two\\f.txt");
    // Turns the whole path to backslashes, so the stream must translate them as well as create the
    // two absent folders.
    for (char& c : nested) {
        if (c == '/') {
            c = '\\';
        }
    }
    {
        CFileStream out(nested.c_str(), 0x2);
        out.Write("new", 3);
        EXPECT_FALSE(fs::exists(root_ / "one/two/f.txt")); // nothing under the final name until it is complete
        EXPECT_TRUE(out.Close());
    }
    EXPECT_EQ(Get("one/two/f.txt"), "new");

    // A write that failed leaves the old file as it was.
    {
        CFileStream out(PathOf("one/two/f.txt").c_str(), 0x2);
        out.Write("broken data", 11);
        // Stands in for a failed write: Close sees the error state, discards the new data and
        // returns false.
        out.SetState(kStreamError);
        EXPECT_FALSE(out.Close());
    }
    EXPECT_EQ(Get("one/two/f.txt"), "new");
    size_t files = 0;
    for (auto& e : fs::directory_iterator(root_ / "one/two")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u); // no temporary left behind
}

TEST_F(CFileStreamTest, KeepExistingWritesInPlaceFromTheStart)
{
    Put("k.bin", "0123456789");
    // Two of the ten old bytes are overwritten and the other eight stay, so opening must not
    // truncate the file.
    CFileStream out(PathOf("k.bin").c_str(), 0xA);
    out.Write("ab", 2);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(Get("k.bin"), "ab23456789");
}

TEST_F(CFileStreamTest, TextMode)
{
    Put("t.txt", "a\r\nb");
    {
        CFileStream in(PathOf("t.txt").c_str(), 0x41);
        char text[8] = {};
        // Four raw bytes become three characters. Asking for 7 leaves the last zero of the array
        // as terminator.
        EXPECT_EQ(in.ReadAvailable(text, 7), 3);
        EXPECT_STREQ(text, "a\nb");
    }
    {
        CFileStream out(PathOf("u.txt").c_str(), 0x42);
        out.Write("a\nb\n", 4);
        ASSERT_TRUE(out.Close());
    }
    EXPECT_EQ(Get("u.txt"), "a\r\nb\r\n");

    // A CR that ends one raw read and an LF that begins the next become one LF; a lone CR stays.
    std::string split(511, 'x');
    // The 511 letters put the CR at offset 511, the last byte of the first 512, and the LF at the
    // start of the next block.
    split += "\r\ny\rz";
    Put("s.txt", split);
    CFileStream in(PathOf("s.txt").c_str(), 0x41);
    std::string back(600, 0);
    int32_t got = in.ReadAvailable(back.data(), 600);
    back.resize(static_cast<size_t>(got));
    EXPECT_EQ(back, std::string(511, 'x') + "\ny\rz");

    // Adds the random access bit to text mode, a pair the stream rejects; with CRs dropped, text
    // positions no longer match file offsets.
    CFileStream refused(PathOf("s.txt").c_str(), 0x45);
    EXPECT_EQ(refused.GetState(), kStreamError);
}

TEST_F(CFileStreamTest, ReadLineOverAFile)
{
    Put("c.con", "// comment\r\nGraph.Rate 30\r\n\r\nquit\r\n");
    CFileStream in(PathOf("c.con").c_str(), 0x41);
    char line[261];
    int32_t count = 0;
    in.ReadLine(line, 260, 4, &count);
    EXPECT_STREQ(line, "Graph.Rate 30");
    in.ReadLine(line, 260, 4, &count);
    // The blank line before "quit" is kept as a leading LF, whereas the comment line was skipped
    // entirely.
    EXPECT_STREQ(line, "\nquit");
    // The count adds up over calls: two lines consumed by the first and two by the second.
    EXPECT_EQ(count, 4);
}

TEST(CreateFolders, NetworkPathsWithoutShareMakeNothing)
{
    // Nothing to observe but that these return quietly.
    CreateFolders("\\\\server");
    // The first two parts of such a path name a server and a share, neither of which can be made
    // as a folder.
    CreateFolders("\\\\server\\share");
    CreateFolders("name-without-folder");
    CreateFolders(nullptr);
    SUCCEED();
}

} // namespace
