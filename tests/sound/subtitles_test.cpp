/*
 * Checks how cut-scene subtitles are read, first from plain text and then from a mounted file. The
 * table test sends each small text through ReadText, which puts it under a memory stream, calls
 * ReadSubtitles and hands back both the answer and the entries. Both are compared, because a
 * refused section has to answer false and also leave no entries behind. The second test goes
 * through LoadSubtitles, which is given only a section name and finds the file itself.
 */
#include "fixtures/mounted_file.h"
#include "foundation/memory_stream.h"
#include "sound/subtitles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace subtitles_test {

struct Read
{
    bool found = false;
    std::vector<SubtitleEntry> entries;
};

// The stream gets the addresses of block and size, so they and the bytes are declared before it
// and outlive the read. The vector is a writable copy, since text is const.
Read ReadText(const std::string& text, const char* name)
{
    std::vector<char> bytes(text.begin(), text.end());
    void* block = bytes.data();
    int32_t size = int32_t(bytes.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    Read read;
    read.found = ReadSubtitles(stream, name, read.entries);
    return read;
}

struct Expected
{
    std::string text;
    // In the table posY is 0.95 wherever no PosY line comes before the text.
    float time, posY;
};

struct Case
{
    const char* what;
    std::string file;
    const char* name;
    bool found;
    std::vector<Expected> entries;
};

// An array and not a pointer, so sizeof also counts the bytes after the inner zero; one is taken
// off for the closing zero. A std::string made from the bare literal would end at the inner zero
// and lose the closing brace.
constexpr char kZeroByte[] = "cutscene intro\n{\ntext 0.1 \"a\"\0 junk\n}\n";

TEST(Subtitles, SectionsAreReadAsWrittenOrNotAtAll)
{
    const std::string other = "cutscene other\n{\ntext 0.9 \"not ours\"\n}\n";
    // With the 600 letters the cut falls inside the word, so the first piece has an opening quote
    // but no closing one and the section is refused.
    const Case cases[] = {
        {"plain",
         "cutscene intro\n{\ntext 0.1 \"Hello\"\ntext 0.5 \"Half way\"\n}\n",
         "intro",
         true,
         {{"Hello", 0.1f, 0.95f}, {"Half way", 0.5f, 0.95f}}},
        {"other sections are passed over",
         other + "cutscene intro\n{\ntext 0.2 \"ours\"\n}\n" + other,
         "intro",
         true,
         {{"ours", 0.2f, 0.95f}}},
        {"PosY moves the texts after it",
         "cutscene intro\n{\ntext 0 \"a\"\nPosY 0.25\ntext 1 \"b\"\n}\n",
         "intro",
         true,
         {{"a", 0, 0.95f}, {"b", 1, 0.25f}}},
        {"comments, blank lines, tabs, CR LF and any case",
         "// header\r\n\r\n\t CUTSCENE intro\r\n  {  \r\n\t// inside\r\n\tTeXt   0.75  \"spaced words\"  \r\n}\r\n",
         "intro",
         true,
         {{"spaced words", 0.75f, 0.95f}}},
        {"words run from the first to the last quote",
         "cutscene intro\n{\ntext 0.3 \"say \"hi\" now\"\n}\n",
         "intro",
         true,
         {{"say \"hi\" now", 0.3f, 0.95f}}},
        {"an empty section", "cutscene intro\n{\n}\n", "intro", true, {}},
        {"the name is compared exactly", "cutscene INTRO\n{\ntext 0.1 \"a\"\n}\n", "intro", false, {}},
        {"a missing section", other, "intro", false, {}},
        {"an unknown keyword spoils what came before",
         "cutscene intro\n{\ntext 0.1 \"a\"\nshow 0.2 \"b\"\n}\n",
         "intro",
         false,
         {}},
        {"no closing brace", "cutscene intro\n{\ntext 0.1 \"a\"\n", "intro", false, {}},
        {"no opening brace", "cutscene intro\ntext 0.1 \"a\"\n}\n", "intro", false, {}},
        {"a time that is no number", "cutscene intro\n{\ntext soon \"a\"\n}\n", "intro", false, {}},
        {"a PosY without a number", "cutscene intro\n{\nPosY\n}\n", "intro", false, {}},
        {"a text without quotes", "cutscene intro\n{\ntext 0.1 words\n}\n", "intro", false, {}},
        {"a text with one quote", "cutscene intro\n{\ntext 0.1 \"words\n}\n", "intro", false, {}},
        {"a line longer than 512 bytes goes on as the next line",
         "cutscene intro\n{\ntext 0.1 \"" + std::string(600, 'w') + "\"\n}\n",
         "intro",
         false,
         {}},
        {"a zero byte ends the line",
         std::string(kZeroByte, sizeof kZeroByte - 1),
         "intro",
         true,
         {{"a", 0.1f, 0.95f}}},
        {"empty input", "", "intro", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = ReadText(c.file, c.name);
        EXPECT_EQ(read.found, c.found);
        // Ends the test on a mismatch, because the loop below indexes read.entries by the expected
        // count.
        ASSERT_EQ(read.entries.size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_STREQ(read.entries[i].text.c_str(), c.entries[i].text.c_str());
            EXPECT_FLOAT_EQ(read.entries[i].time, c.entries[i].time);
            EXPECT_FLOAT_EQ(read.entries[i].posY, c.entries[i].posY);
        }
    }
}

TEST(Subtitles, TheFileIsFoundInTheLanguageFolder)
{
    std::vector<SubtitleEntry> entries;
    const std::string text = "cutscene credits\n{\ntext 0.5 \"The end\"\n}\n";
    MountTestFile("Language\\subtitles.txt", std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(LoadSubtitles("credits", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].text.c_str(), "The end");
    // The vector still holds the credits entry here, so this also shows that a failed load empties
    // it.
    EXPECT_FALSE(LoadSubtitles("intro", entries));
    EXPECT_TRUE(entries.empty());
}

} // namespace
