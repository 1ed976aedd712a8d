#include "platform/file.h"

#include "platform/temp_folder.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_batch_test {

constexpr size_t kLimit = 16;

void Put(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The batched reader must answer exactly what the plain open and read answer, for every kind of name a folder
// scan can meet (a name listed as a plain file may be anything by the time it is opened), across batch
// boundaries, and without waiting on a FIFO whose writer sends nothing.
TEST(PrefixReader, BatchesAnswerWhatThePlainOpenAndReadAnswer)
{
    TempFolder tmp;
    struct Case
    {
        const char* name;
        std::string text; // written as a plain file unless `special`
        bool opens;
        const char* special = nullptr;
    };
    const std::string big(kLimit + 9, 'b');
    const Case cases[] = {
        {"empty", "", true},
        {"short", "abc", true},
        {"exact", std::string(kLimit, 'e'), true},
        {"big", big, true},
        {"folder", "", false, "folder"},
        {"fifo", "", false, "fifo"},
        {"to-short", "", true, "link:short"},
        {"to-fifo", "", false, "link:fifo"},
        {"dangling", "", false, "link:nowhere"},
        {"missing", "", false, "none"},
    };
    for (const Case& c : cases) {
        const std::string path = tmp / c.name;
        const std::string kind = c.special ? c.special : "";
        if (kind.empty()) {
            Put(path, c.text);
        } else if (kind == "folder") {
            ASSERT_TRUE(plat::CreateFolder(path));
        } else if (kind == "fifo") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else if (kind.rfind("link:", 0) == 0) {
            ASSERT_EQ(::symlink(kind.substr(5).c_str(), path.c_str()), 0);
        }
    }
    // A writer that holds the FIFO open and sends nothing: a read that waited for it would never return.
    const int writer = ::open((tmp / "fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);

    std::vector<std::string> names;
    for (const Case& c : cases)
        names.push_back(c.name);
    // Enough plain files to fill more than one batch.
    for (int i = 0; i < 300; ++i) {
        names.push_back("many" + std::to_string(i));
        Put(tmp / names.back(), std::string(size_t(i % 40), char('a' + i % 26)));
    }

    plat::Folder folder;
    ASSERT_TRUE(folder.Open(tmp.path()));
    plat::PrefixReader batched(kLimit), plain(kLimit, false);
    EXPECT_FALSE(plain.IsBatched());
    std::vector<plat::FilePrefix> fast, slow;
    batched.Read(folder, names, fast);
    plain.Read(folder, names, slow);
    ::close(writer);
    ASSERT_EQ(fast.size(), names.size());
    ASSERT_EQ(slow.size(), names.size());

    size_t batchedCount = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const plat::FilePrefix& f = fast[i];
        const plat::FilePrefix& s = slow[i];
        EXPECT_EQ(f.opened, s.opened);
        EXPECT_EQ(f.read, s.read);
        EXPECT_EQ(f.bytes, s.bytes);
        if (s.opened) {
            EXPECT_EQ(f.info.size, s.info.size);
            EXPECT_EQ(f.info.writeTime, s.info.writeTime);
            EXPECT_EQ(f.info.writeTimeNs, s.info.writeTimeNs);
            EXPECT_EQ(f.info.device, s.info.device);
            EXPECT_EQ(f.info.inode, s.info.inode);
        }
        EXPECT_FALSE(s.batched);
        batchedCount += f.batched ? 1 : 0;
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(slow[i].opened, cases[i].opens);
        if (cases[i].opens && !cases[i].special) {
            EXPECT_EQ(std::string(slow[i].bytes.begin(), slow[i].bytes.end()), cases[i].text.substr(0, kLimit));
        }
    }
    // Where the system offers batches, the plain files went that way (they were just written, so in memory).
    if (batched.IsBatched()) {
        EXPECT_GE(batchedCount, 300u);
    }
    // A closed folder opens nothing.
    folder.Close();
    batched.Read(folder, {"short"}, fast);
    ASSERT_EQ(fast.size(), 1u);
    EXPECT_FALSE(fast[0].opened);
}

} // namespace file_batch_test
