// The credits file's grammar as a table of files and the texts they give or their refusal, and the screen's
// rectangle at two screen sizes.
#include "dialogs/credits_screen.h"

#include "foundation/memory_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace credits_screen_test {

// 1 and the text appended after "x", or 0 and "x" untouched.
std::pair<int32_t, std::string> Read(const std::string& file)
{
    // An empty file is passed as a null block of size 0, which the reader must refuse like any
    // other file without a group.
    void* block = file.empty() ? nullptr : std::malloc(file.size());
    if (block != nullptr)
        std::memcpy(block, file.data(), file.size());
    int32_t size = int32_t(file.size());
    CString text("x");
    int32_t read = 0;
    {
        // The inner scope destroys the stream before the block it reads from is freed.
        CMemoryStream in(&block, &size, kStreamRead);
        read = ReadCreditsFrom(in, text);
    }
    std::free(block);
    return {read, text.c_str()};
}

// The prefix expected before each name; a group's title has <*> in its place.
const std::string kName = "<0xd0d0d0d0>";

TEST(CreditsFile, GrammarTable)
{
    const struct
    {
        // A refusal covers the whole file: "a group line last" has a complete group A before the
        // fault, yet the text stays "x". The title starts at index 6, after the five letters of
        // "group" and one character of any kind, so "group:Title" gives "Title".
        const char* what;
        std::string file;
        int32_t read;
        std::string text;
    } cases[] = {
        {"a group with names", "group Design\n{\n  Ada\n\tBo\n}\n", 1,
         "x<*>Design\n" + kName + "Ada\n" + kName + "Bo\n\n"},
        {"capitals and mixed case, CR LF", "GROUP One\r\n{\r\nA\r\n}\r\nGrOuP Two\r\n{\r\nB\r\n}\r\n", 1,
         "x<*>One\n" + kName + "A\n\n<*>Two\n" + kName + "B\n\n"},
        {"a group without names", "group Thanks\ngroup Crew\n{\nC\n}\n", 1,
         "x<*>Thanks\n<*>Crew\n" + kName + "C\n\n"},
        {"comments and blanks anywhere, lines outside groups skipped",
         "// head\nloose line\n\ngroup G\n// inside\n{\n  // also\nN\n}\nbetween\n", 1, "x<*>G\n" + kName + "N\n\n"},
        {"the end of the file closes a block", "group G\n{\nN", 1, "x<*>G\n" + kName + "N\n\n"},
        {"title from the seventh character", "group:Title\n{\n}\n", 1, "x<*>Title\n\n"},
        {"only comments and empty lines", "// one\n\n   \n// two\n", 0, "x"},
        {"empty file", "", 0, "x"},
        {"a group line last", "group A\n{\nN\n}\ngroup B\n", 0, "x"},
        {"\"{ \" with a trailing blank is no opener", "group A\n{ \nN\n}\n", 0, "x"},
        {"a group followed by a name", "group A\nN\n{\n}\n", 0, "x"},
        {"\"{\" last", "group A\n{\n", 0, "x"},
    };
    for (const auto& c : cases) {
        const auto [read, text] = Read(c.file);
        EXPECT_EQ(read, c.read) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

TEST(CreditsFile, LongLinesAreReadInPiecesOfTheLineLimit)
{
    // The limit is 260 characters, so 300 give a piece of 260 and one of 40, each with its own
    // prefix and line end as if it were a separate name.
    const std::string name(300, 'n');
    const auto [read, text] = Read("group G\n{\n" + name + "\n}\n");
    ASSERT_EQ(read, 1);
    EXPECT_EQ(text, "x<*>G\n" + kName + name.substr(0, 260) + "\n" + kName + name.substr(260) + "\n\n");
}

TEST(CreditsScreen, TheRectangleHoldsWholeRowsOfSixtyPercentOfTheScreen)
{
    // At 640 by 480 the width is 384, which is 60 percent, and 288 pixels of height hold 18 rows
    // of 16. At 1024 by 768, 460 pixels hold 35 whole rows of 13, which is 455. Both heights are
    // 12 more than their rows: 300 and 467.
    const struct
    {
        int32_t width, height, row;
        UiRect rect;
    } cases[] = {
        {640, 480, 16, {18, 40, 402, 340}},
        {1024, 768, 13, {28, 64, 642, 531}},
    };
    for (const auto& c : cases) {
        const UiRect r = CreditsRect(c.width, c.height, c.row);
        EXPECT_EQ(r.left, c.rect.left) << c.width;
        EXPECT_EQ(r.top, c.rect.top) << c.width;
        EXPECT_EQ(r.right, c.rect.right) << c.width;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.width;
    }
}

} // namespace credits_screen_test
