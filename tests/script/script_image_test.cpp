/*
 * Checks how script images are read, written and validated, first in memory and then from files
 * found by GUID. Sample() builds one image with every section filled; the tests turn it into
 * bytes, damage either the bytes or the fields, and look at the refusal and its message. ReadImage
 * judges the byte layout, Validate the offsets and indexes of an image already read, and
 * IsDescriptionSound one event's record, whose faults leave the module valid. ReadFile joins
 * reading and validation, and its reasons arrive as log lines, which the file fixture collects in
 * a static list.
 */
#include "script/script_image.h"

#include "foundation/file_system.h"
#include "foundation/guid_text.h"
#include "foundation/memory_stream.h"
#include "foundation/vfs_file.h"
#include "foundation/vfs_tree.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace script_image_test {

using Bytes = std::vector<uint8_t>;

// Appends the least significant byte first on any host, so 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes out;
    for (uint32_t w : words) {
        Put32(out, w);
    }
    return out;
}

// Takes the bytes by value because the stream wants a pointer to writable memory. The copy lives
// until the read is over.
bool Read(Bytes bytes, CScriptImage& image, std::string& error)
{
    void* block = bytes.data();
    int32_t size = static_cast<int32_t>(bytes.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    return image.ReadImage(stream, error);
}

// Returns the written image as bytes. The stream must be closed before block and size are used;
// the buffer it hands out is freed here after the copy.
Bytes Write(const CScriptImage& image)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        CMemoryStream stream(&block, &size, kStreamWrite);
        EXPECT_TRUE(image.WriteImage(stream));
        EXPECT_TRUE(stream.Close());
    }
    Bytes out(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    std::free(block);
    return out;
}

// A text in static data: an unused word, the characters, a zero byte. Answers its offset.
uint32_t AddText(CScriptImage& image, const char* text)
{
    // Taken before the unused word is added, so the offset names that word and the characters
    // start four bytes later. "label" sits at 0 and takes 4 + 5 + 1 = 10 bytes, which puts "off"
    // at 10, "on" at 18 and "toggle" at 25.
    const uint32_t at = static_cast<uint32_t>(image.staticData.size());
    Put32(image.staticData, 0xEEEEEEEE);
    image.staticData.insert(image.staticData.end(), text, text + std::strlen(text) + 1);
    return at;
}

// A sound module with every section filled: two states, three events (the middle one without handler but with
// leftover words), two functions (one missing), a relocation, a native call and a description record.
CScriptImage Sample()
{
    CScriptImage image;
    image.instanceSize = 16;
    const uint32_t label = AddText(image, "label");
    const uint32_t off = AddText(image, "off");
    const uint32_t on = AddText(image, "on");
    const uint32_t command = AddText(image, "toggle");
    const uint32_t record = static_cast<uint32_t>(image.staticData.size());
    // The record starts at 36 and ends the static data at 68. Its words are the state count, the
    // instance offset of the state variable, two plain values, the label, one text per state and
    // the command text. Texts are given as offsets from AddText.
    for (uint32_t w : {2u, 8u, 77u, 3u, label, off, on, command}) {
        Put32(image.staticData, w);
    }
    // Fourteen bytes. The relocation at 2 and the fix-up at 7 each name the first of four zero
    // bytes that linking may fill.
    image.code = {0x90, 0xB8, 0, 0, 0, 0, 0xE8, 0, 0, 0, 0, 0xC2, 4, 0};
    image.relocations = {2};
    // 1239 is the highest native index that validation accepts; the table below shows 1240
    // refused.
    image.nativeFixups = {{7, 1239}};
    image.stateHandlers = {0, 1};
    // In an event row handler 0 means none, whereas state handler 0 is a real offset, the start of
    // the code.
    image.eventRows = {{1, record, {1, 2, 3}}, {0, 0xFFFFFFF0, {4, 5, 6}}, {11, record, {0, 0, 0xFFFFFFFF}}};
    image.functionHandlers = {0, 6};
    return image;
}

TEST(ScriptImage, EmptyModuleIsTenWords)
{
    // Magic, version and instance size, followed by one zero count for each of the seven sections.
    const Bytes empty = Words({kScriptImageMagic, 1, 8, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(empty.size(), 40u);
    // Compares four bytes, so the zero after the letters is part of the magic.
    EXPECT_EQ(std::memcmp(empty.data(), "ECO", 4), 0);
    CScriptImage image;
    std::string error;
    ASSERT_TRUE(Read(empty, image, error)) << error;
    EXPECT_EQ(image.instanceSize, 8u);
    EXPECT_TRUE(image.staticData.empty() && image.relocations.empty() && image.nativeFixups.empty() &&
                image.stateHandlers.empty() && image.eventRows.empty() && image.functionHandlers.empty() &&
                image.code.empty());
    // Writing the image again must give the same bytes, so reading loses nothing even when all
    // sections are empty.
    EXPECT_EQ(Write(image), empty);
    EXPECT_TRUE(image.Validate(kScriptNativeCount, error)) << error;
}

TEST(ScriptImage, WritesTheFieldsInOrderAndReadsThemBackUnchanged)
{
    const CScriptImage image = Sample();
    const Bytes bytes = Write(image);
    // Header, then each section's count before its contents.
    Bytes expected = Words({kScriptImageMagic, 1, 16, uint32_t(image.staticData.size())});
    expected.insert(expected.end(), image.staticData.begin(), image.staticData.end());
    // Reads as one relocation at 2, one fix-up at 7 for native 1239, two state handlers at 0 and
    // 1, and the count of the three event rows that follow.
    for (uint32_t w : {1u, 2u, 1u, 7u, 1239u, 2u, 0u, 1u, 3u}) {
        Put32(expected, w);
    }
    // Each row goes out as five words, also where it has no handler.
    for (const SScriptEventRow& row : image.eventRows) {
        for (uint32_t w : {row.handler, row.description, row.reserved[0], row.reserved[1], row.reserved[2]}) {
            Put32(expected, w);
        }
    }
    // Two function handlers, 0 and 6, then the code size. The code comes last in the file.
    for (uint32_t w : {2u, 0u, 6u, uint32_t(image.code.size())}) {
        Put32(expected, w);
    }
    expected.insert(expected.end(), image.code.begin(), image.code.end());
    EXPECT_EQ(bytes, expected);

    CScriptImage back;
    std::string error;
    ASSERT_TRUE(Read(bytes, back, error)) << error;
    EXPECT_TRUE(back == image);
    EXPECT_EQ(back.eventRows[1].description, 0xFFFFFFF0u) << "a row without handler keeps its other words";
    EXPECT_EQ(back.eventRows[2].reserved[2], 0xFFFFFFFFu);
    EXPECT_TRUE(back.Validate(kScriptNativeCount, error)) << error;
    EXPECT_TRUE(back.IsDescriptionSound(0));
    EXPECT_FALSE(back.IsDescriptionSound(1)) << "no handler";
    EXPECT_TRUE(back.IsDescriptionSound(2));
    EXPECT_FALSE(back.IsDescriptionSound(3)) << "no such row";

    CScriptImage copy;
    // The target starts with other code, so CopyFrom has to replace the contents and not add to
    // them.
    copy.code = {1, 2, 3};
    copy.CopyFrom(back);
    EXPECT_TRUE(copy == image);
}

// An empty error together with false marks a file of another format or version; damaged files give
// a reason instead.
TEST(ScriptImage, WrongMagicOrVersionIsRefusedSilentlyBeforeAnythingElse)
{
    struct SCase
    {
        const char* name;
        Bytes bytes;
        // Where the stream must stand after the refusal: 4 if the magic is wrong, 8 if the magic
        // was accepted and the version was not.
        int32_t position;
    };
    const SCase cases[] = {
        {"version 2", Words({kScriptImageMagic, 2, 8, 0, 0, 0, 0, 0, 0, 0}), 8},
        {"magic reordered", Words({0x00434F45, 1, 8, 0, 0, 0, 0, 0, 0, 0}), 4},
        {"magic lower case", Words({0x006F6365, 1, 8, 0, 0, 0, 0, 0, 0, 0}), 4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream takes a pointer to writable memory, so the const case is copied first.
        Bytes bytes = c.bytes;
        void* block = bytes.data();
        int32_t size = static_cast<int32_t>(bytes.size());
        CMemoryStream stream(&block, &size, kStreamRead);
        CScriptImage image;
        std::string error;
        EXPECT_FALSE(image.ReadImage(stream, error));
        EXPECT_EQ(error, "");
        EXPECT_EQ(stream.GetPosition(), c.position);
        // The file says 8, so a value of 0 shows that the image was left untouched.
        EXPECT_EQ(image.instanceSize, 0u);
    }
}

TEST(ScriptImage, EveryTruncationIsRefusedWithAReason)
{
    const Bytes whole = Write(Sample());
    // Sample() writes 210 bytes, so this tries the lengths 0 to 209. Even the longest is refused,
    // because the code is the last section and its count then claims one byte more than is left.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        CScriptImage image;
        std::string error;
        EXPECT_FALSE(Read(Bytes(whole.begin(), whole.begin() + length), image, error));
        EXPECT_NE(error, "");
    }
}

TEST(ScriptImage, CountsBeyondTheDataAreRefusedWithoutAllocatingThem)
{
    // Each count in turn claims 0xFFFFFFF0 entries and nothing follows it.
    for (int section = 0; section < 7; ++section) {
        SCOPED_TRACE(section);
        Bytes bytes = Words({kScriptImageMagic, 1, 8});
        for (int i = 0; i < section; ++i) {
            Put32(bytes, 0);
        }
        Put32(bytes, 0xFFFFFFF0);
        // Leaves four bytes behind the count, so the refusal has to come from comparing the claim
        // with what is left, not from an empty stream.
        Put32(bytes, 0x12345678);
        CScriptImage image;
        std::string error;
        EXPECT_FALSE(Read(bytes, image, error));
        EXPECT_NE(error.find("the file ends inside"), std::string::npos) << error;
    }
}

TEST(ScriptImage, ValidationRefusesWhatLinkingOrTheQueriesWouldMisuse)
{
    struct SCase
    {
        const char* name;
        std::function<void(CScriptImage&)> change;
        const char* reason;       // part of the message; nullptr = still valid
        bool description = false; // a fault of event 0's description record, which leaves the module valid
    };
    // The offsets in the table derive from Sample(): codeSize is 14, dataSize 68 and record 36. A
    // change to Sample() must keep the description record as the last 32 bytes of the static data.
    const uint32_t codeSize = static_cast<uint32_t>(Sample().code.size());
    const uint32_t dataSize = static_cast<uint32_t>(Sample().staticData.size());
    const uint32_t record = dataSize - 32;
    // Most cases sit right at a limit. A patched word needs four bytes, so code offset 10 passes
    // and 11 fails. A state variable at 12 fits the 16-byte instance and one at 13 does not. A
    // record at dataSize - 19 leaves 19 bytes, less than its five words before the texts. Three
    // states need 36 bytes of record where 32 are left.
    const SCase cases[] = {
        {"relocation on the last word", [&](CScriptImage& i) { i.relocations = {codeSize - 4}; }, nullptr},
        {"relocation past the last word", [&](CScriptImage& i) { i.relocations = {codeSize - 3}; }, "relocation 0"},
        {"relocation far out",
         [](CScriptImage& i) {
             // In 32 bits 0xFFFFFFFE + 4 wraps to 2, so a check that adds before it compares would
             // accept this entry. Entry 0 is good, which is why the message must name relocation
             // 1.
             i.relocations = {0, 0xFFFFFFFE};
         },
         "relocation 1"},
        {"fix-up past the last word", [&](CScriptImage& i) { i.nativeFixups[0].codeOffset = codeSize - 3; },
         "native fix-up 0"},
        {"native index beyond the table", [](CScriptImage& i) { i.nativeFixups[0].nativeIndex = 1240; },
         "names native 1240"},
        {"state handler at the code size", [&](CScriptImage& i) { i.stateHandlers[1] = codeSize; }, "state handler 1"},
        {"state handler 0 without code",
         [](CScriptImage& i) { i.code.clear(), i.relocations.clear(), i.nativeFixups.clear(); }, "state handler 0"},
        {"function handler beyond the code", [&](CScriptImage& i) { i.functionHandlers[0] = codeSize + 5; },
         "function handler 0"},
        {"event handler beyond the code", [&](CScriptImage& i) { i.eventRows[2].handler = codeSize; }, "event 2"},
        {"row without handler is not read", [](CScriptImage& i) { i.eventRows[1].description = 0xFFFFFFFF; }, nullptr},
        {"description beyond the data", [&](CScriptImage& i) { i.eventRows[0].description = dataSize - 19; },
         "description at", true},
        {"description far out", [](CScriptImage& i) { i.eventRows[0].description = 0xFFFFFFF0; }, "description at",
         true},
        {"more states than texts", [&](CScriptImage& i) { i.staticData[record] = 3; }, "3 states", true},
        {"huge state count", [&](CScriptImage& i) { std::memset(&i.staticData[record], 0xFF, 4); }, "4294967295 states",
         true},
        {"state variable outside the instance", [&](CScriptImage& i) { i.staticData[record + 4] = 13; },
         "instance offset 13", true},
        {"state variable on the last word", [&](CScriptImage& i) { i.staticData[record + 4] = 12; }, nullptr, true},
        {"stateless record ignores the variable",
         [&](CScriptImage& i) {
             i.staticData[record] = 0;
             i.staticData[record + 4] = 0;
         },
         nullptr, true},
        {"label outside the data", [&](CScriptImage& i) { i.staticData[record + 16] = 0xF0; }, "text", true},
        {"state text outside the data", [&](CScriptImage& i) { i.staticData[record + 24] = 0xF0; }, "text", true},
        {"text without terminator",
         [&](CScriptImage& i) {
             // Point the command text at the last word, after which no zero byte follows.
             i.staticData.push_back(1);
             i.staticData.push_back(1);
             // The data is now 70 bytes long, so end is 66 and the characters would start at 70,
             // exactly at the end of the data.
             const uint32_t end = uint32_t(i.staticData.size()) - 4;
             std::memcpy(&i.staticData[record + 28], &end, 4);
         },
         "text", true},
        {"instance size below 8", [](CScriptImage& i) { i.instanceSize = 7; }, "below 8"},
        // No instance beyond this could ever be created.
        {"instance size beyond 16 MiB", [](CScriptImage& i) { i.instanceSize = (16u << 20) + 1; },
         "instance size 16777217 is beyond 16777216 bytes"},
        {"huge instance size", [](CScriptImage& i) { i.instanceSize = 0xFFFFFFFF; }, "beyond 16777216"},
        {"instance size of 16 MiB", [](CScriptImage& i) { i.instanceSize = 16u << 20; }, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case changes its own fresh sample, so faults do not add up.
        CScriptImage image = Sample();
        c.change(image);
        std::string error;
        // Here the module must stay valid while the record alone is judged; without a reason the
        // record must be sound too.
        if (c.description) {
            EXPECT_TRUE(image.Validate(kScriptNativeCount, error)) << error;
            EXPECT_EQ(image.IsDescriptionSound(0, &error), c.reason == nullptr) << error;
            if (c.reason) {
                EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            }
        } else if (c.reason) {
            EXPECT_FALSE(image.Validate(kScriptNativeCount, error));
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        } else {
            EXPECT_TRUE(image.Validate(kScriptNativeCount, error)) << error;
        }
    }
}

class ScriptImageFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // The file system is global, so files registered by an earlier test are dropped before
        // this one and after it.
        CFileSystem::Global().Clear();
        CFileSystem::Global().SetOutputFolder(tree.Win("out"));
        // The list is static and outlives the fixture, so it still holds the lines of the
        // preceding test.
        lines_().clear();
        // The sink has no capture and can't reach the fixture, which is why the lines are kept in
        // a static list.
        plat::SetLogSink([](const char* line) { lines_().push_back(line); });
    }
    void TearDown() override
    {
        plat::SetLogSink(nullptr);
        CFileSystem::Global().Clear();
    }
    // Saves the bytes as a data file with a header carrying the GUID, which registers it with the file system.
    plat::Guid Put(const char* name, int n, const Bytes& bytes)
    {
        char text[64];
        // The number n becomes the last two hex digits of the GUID, so each file of a test needs
        // its own n below 256.
        std::snprintf(text, sizeof text, "5c41b7e0-0000-4000-8000-0000000000%02x", n);
        const plat::Guid guid = StringToGuid(text);
        CVfsFile out;
        EXPECT_TRUE(out.Open(name, kStreamWrite));
        WriteFileHeader(out, &guid, "script", 0, false);
        out.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_TRUE(out.Close());
        return guid;
    }
    static std::vector<std::string>& lines_()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    VfsTree tree;
};

TEST_F(ScriptImageFile, ReadsSoundFilesByGuidAndNamesTheFileOfARefusal)
{
    const plat::Guid good = Put("Scripts\\good.eco", 1, Write(Sample()));
    CScriptImage image;
    EXPECT_TRUE(image.ReadFile(good));
    EXPECT_TRUE(image == Sample());
    EXPECT_TRUE(lines_().empty());

    CScriptImage bad = Sample();
    // Offset 100 lies outside the 14 bytes of code. The file still has a sound layout, so the
    // refusal shows that ReadFile validates after reading.
    bad.nativeFixups[0].codeOffset = 100;
    const plat::Guid badGuid = Put("Scripts\\bad.eco", 2, Write(bad));
    CScriptImage refused;
    EXPECT_FALSE(refused.ReadFile(badGuid));
    // Stops the test here if the line is missing, since the next checks index into the list.
    ASSERT_EQ(lines_().size(), 1u);
    EXPECT_NE(lines_()[0].find("Scripts\\bad.eco"), std::string::npos) << lines_()[0];
    EXPECT_NE(lines_()[0].find("native fix-up 0"), std::string::npos) << lines_()[0];

    Bytes cut = Write(Sample());
    // Only the last byte of the code is gone; all counts before it stay intact, so the message
    // must name the code.
    cut.resize(cut.size() - 1);
    const plat::Guid cutGuid = Put("Scripts\\cut.eco", 3, cut);
    EXPECT_FALSE(CScriptImage().ReadFile(cutGuid));
    ASSERT_EQ(lines_().size(), 2u);
    EXPECT_NE(lines_()[1].find("ends inside its code"), std::string::npos) << lines_()[1];

    // An unknown GUID (the all-zero one included) or a wrong version gives no image and, as ever, no message.
    EXPECT_FALSE(CScriptImage().ReadFile(plat::Guid{}));
    EXPECT_FALSE(CScriptImage().ReadFile(StringToGuid("5c41b7e0-0000-4000-8000-000000000099")));
    const plat::Guid v2 = Put("Scripts\\v2.eco", 4, Words({kScriptImageMagic, 2, 8, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(CScriptImage().ReadFile(v2));
    // Still the two lines from bad.eco and cut.eco; the three attempts since then added none.
    EXPECT_EQ(lines_().size(), 2u);
}

} // namespace
