/*
 * Checks the reader of line-based descriptions at its three levels: splitting a line into words,
 * turning a word into a bounded number, and reading a whole text statement by statement. Two
 * readers with different settings run through the same tables, so that the quote bound and the
 * plus sign show up as differences between them. Read hands the words of a line to a callback,
 * which refuses the line by filling in a reason.
 */
#include "platform/description_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::DescriptionReader;

// The two kinds of description in use: the board's (bounded quotes, no '+') and the machine's (the defaults).
const DescriptionReader kDescriptionReaderBoard({10, false, "unclosed or overlong quote"});
const DescriptionReader kDescriptionReaderMachine({});

} // namespace

TEST(DescriptionReader, SplitsWordsQuotesAndComments)
{
    struct Case
    {
        const char* line;
        bool ok;
        std::vector<std::string> words;
    };
    // A quote opens a quoted word only at the word's start, so ab"cd" keeps its quotes. An empty
    // pair of quotes still counts as a word, unlike an empty line, which gives none.
    const Case cases[] = {
        {"", true, {}},
        {"   \t\r", true, {}},
        {"# all comment \"unclosed", true, {}},
        {"mode 640\t480\r", true, {"mode", "640", "480"}},
        {"a#b c", true, {"a#b", "c"}}, // '#' only starts a comment between words
        {"x \"two words\" y", true, {"x", "two words", "y"}},
        {"\"\"", true, {""}},
        {"\"# a note\"", true, {"# a note"}},
        {"ab\"cd\"", true, {"ab\"cd\""}},
        {"\"1234567890\"", true, {"1234567890"}}, // at the board's bound
        {"\"12345678901\"", false, {}},           // one past it
        {"driver \"open", false, {}},
    };
    std::vector<std::string> words;
    for (const Case& c : cases) {
        EXPECT_EQ(kDescriptionReaderBoard.Split(c.line, words), c.ok) << c.line;
        // The words are compared only after success; what a refused line leaves in the vector is
        // not checked.
        if (c.ok)
            EXPECT_EQ(words, c.words) << c.line;
    }
    // The machine's quotes have no bound; an unclosed one is refused all the same.
    EXPECT_TRUE(kDescriptionReaderMachine.Split("\"" + std::string(5000, 'q') + "\"", words));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].size(), 5000u);
    EXPECT_FALSE(kDescriptionReaderMachine.Split("a \"b", words));
}

TEST(DescriptionReader, NumbersAreWholeUnsignedAndBounded)
{
    struct Case
    {
        const char* word;
        uint32_t limit;
        bool boardOk, machineOk;
        uint32_t value;
    };
    // The limit itself is allowed: 10 passes with limit 10 and 11 does not. 4294967296 is one past
    // 32 bits and must be refused, not wrapped to 0, and the 23-digit number would not fit 64 bits
    // either. A minus sign is refused even before a zero.
    const Case cases[] = {
        {"0", 10, true, true, 0},
        {"10", 10, true, true, 10},
        {"11", 10, false, false, 0},
        {"0x1F", 255, true, true, 31},
        {"010", 255, true, true, 8}, // a leading zero is octal
        {"4294967295", UINT32_MAX, true, true, UINT32_MAX},
        {"4294967296", UINT32_MAX, false, false, 0},
        {"99999999999999999999999", UINT32_MAX, false, false, 0},
        {"+5", 10, false, true, 5}, // only the machine takes a plus sign
        {"-1", UINT32_MAX, false, false, 0},
        {"-0", 10, false, false, 0},
        {"", 10, false, false, 0},
        {"12abc", 255, false, false, 0},
        {"0x", 255, false, false, 0},
        {"5 ", 10, false, false, 0},
    };
    for (const Case& c : cases) {
        // 77 is no expected value in the table, so finding it afterwards proves that a refused
        // number wrote nothing.
        uint32_t board = 77, machine = 77;
        EXPECT_EQ(kDescriptionReaderBoard.Number(c.word, board, c.limit), c.boardOk) << c.word;
        EXPECT_EQ(kDescriptionReaderMachine.Number(c.word, machine, c.limit), c.machineOk) << c.word;
        EXPECT_EQ(board, c.boardOk ? c.value : 77u) << c.word; // a refused number leaves the field alone
        EXPECT_EQ(machine, c.machineOk ? c.value : 77u) << c.word;
    }
}

TEST(DescriptionReader, ReadsLinesAndNamesTheRefusedOne)
{
    std::vector<std::vector<std::string>> seen;
    // Leaving the reason empty accepts the line. words[0] is read unchecked, so this relies on
    // Read not calling it for lines without words.
    const DescriptionReader::Statement keep = [&seen](const std::vector<std::string>& words, std::string& why) {
        if (words[0] == "bad")
            why = "no bad lines";
        else
            seen.push_back(words);
    };
    std::string error;
    // Of these five lines only the first and last hold words, so the callback sees two statements;
    // the last needs no line end.
    EXPECT_TRUE(kDescriptionReaderMachine.Read("a 1\r\n\n# note\n  \nb \"c d\"", keep, &error)) << error;
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"a", "1"}, {"b", "c d"}}));
    EXPECT_TRUE(kDescriptionReaderMachine.Read("", keep));

    struct Case
    {
        const DescriptionReader& reader;
        const char* text;
        const char* error;
    };
    const Case refused[] = {
        {kDescriptionReaderMachine, "a\nb\nbad\nc", "line 3: no bad lines"},
        {kDescriptionReaderMachine, "bad", "line 1: no bad lines"},
        {kDescriptionReaderMachine, "a\n\n\"open", "line 3: unclosed quote"},
        {kDescriptionReaderBoard, "a\n\"far too long\"", "line 2: unclosed or overlong quote"},
    };
    for (const Case& c : refused) {
        seen.clear();
        error.clear();
        EXPECT_FALSE(c.reader.Read(c.text, keep, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Without a place for the error it still refuses, and stops at the refused line.
    seen.clear();
    EXPECT_FALSE(kDescriptionReaderMachine.Read("a\nbad\nc", keep));
    // Only "a" was kept: "bad" was refused and "c" after it was not reached.
    EXPECT_EQ(seen.size(), 1u);
}
