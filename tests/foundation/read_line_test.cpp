/*
 * Exercises reading text in pieces from memory streams: ReadLine with its flags for tidying,
 * quotes and comments, and ReadUntil with a stop character. The text is copied to a heap block, a
 * read stream is opened on it, and pieces are collected until the state is no longer good, so a
 * table row can give the whole expected list. The streams work on the caller's block and size, so
 * they end before the block is freed.
 */
#include "foundation/memory_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace read_line_test {

// Reads every piece a text yields until the stream reports a state, noting the state after each call.
std::vector<std::string> ReadAllLines(const std::string& text, int32_t flags, int32_t max, int32_t* lines = nullptr)
{
    // The extra byte keeps an empty text from asking malloc for zero bytes, which may return null.
    void* block = std::malloc(text.size() + 1);
    std::memcpy(block, text.data(), text.size());
    int32_t size = static_cast<int32_t>(text.size());
    std::vector<std::string> out;
    {
        CMemoryStream in(&block, &size, 0x1);
        // One place beyond max is for the terminating zero. The '#' filling means that a zero
        // found in the first place was put there by the reader.
        std::vector<char> line(static_cast<size_t>(max) + 1, '#');
        // Stops a reader that does not report the end; 100 pieces is far more than any row yields.
        for (int guard = 0; guard < 100; ++guard) {
            in.ReadLine(line.data(), max, flags, lines);
            // A piece counts only while the state is good, so a last line without a line feed must
            // be delivered first and the end reported by the following call.
            if (in.GetState() != kStreamOk) {
                EXPECT_EQ(line[0], 0);
                EXPECT_EQ(in.GetState(), kStreamEnd);
                break;
            }
            out.emplace_back(line.data());
        }
    }
    std::free(block);
    return out;
}

struct LineCase
{
    const char* name;
    std::string text;
    int32_t flags;
    int32_t max;
    std::vector<std::string> lines;
};

TEST(ReadLine, FlagCombinations)
{
    // In these rows 1 tidies blanks, 2 respects quotes, 4 drops lines that begin with a double
    // slash and 8 drops block comments. With 4 and 8 together (12) a double slash counts anywhere
    // in a line. The row with 13 adds tidying, so "ab //c" also loses the blank before the
    // comment.
    const LineCase cases[] = {
        {"line comment then an empty line", "//x\na b\n\nc\n", 4, 260, {"a b", "\nc"}},
        {"tidy blanks", "   a   b  \n", 1, 260, {"a b"}},
        {"tidy skips empty and blank lines", "\n  \n\t\nx\n", 1, 260, {"x"}},
        {"plain keeps blanks", " a \n", 0, 260, {" a "}},
        {"carriage returns are ordinary without tidy", "a\r\nb", 0, 260, {"a\r", "b"}},
        {"tidy turns a carriage return into nothing at the end", "a\r\nb", 1, 260, {"a", "b"}},
        {"line comment only at the start without block flag", "a//b\n//c\n", 4, 260, {"a//b"}},
        {"line comment anywhere with block flag", "a//b\nc\n", 12, 260, {"a", "c"}},
        {"block comment inside a line", "a/*x*/b\n", 8, 260, {"ab"}},
        {"block comment spans lines", "a/*x\ny*/b\n", 8, 260, {"ab"}},
        {"slash star slash opens and closes", "a/*/b\n", 8, 260, {"ab"}},
        {"block flag alone leaves double slashes", "a//b\n", 8, 260, {"a//b"}},
        {"quotes protect comments and blanks", "\"a  //b\"  c\n", 7, 260, {"\"a  //b\" c"}},
        {"quotes hold a line feed", "\"a\nb\"\n", 2, 260, {"\"a\nb\""}},
        {"quotes ignored without their flag", "\"a  b\"\n", 1, 260, {"\"a b\""}},
        {"line comment with text before it", "ab //c\nd\n", 13, 260, {"ab", "d"}},
        {"a line longer than max comes in pieces", "abcdefg\n", 0, 3, {"abc", "def", "g"}},
        {"a line of exactly max leaves its line feed to the next piece", "abc\nd\n", 0, 3, {"abc", "\nd"}},
        {"last line without line feed", "x\ny", 0, 260, {"x", "y"}},
        {"comment-only lines are skipped", "//a\n//b\nc", 4, 260, {"c"}},
        {"empty text", "", 15, 260, {}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(ReadAllLines(c.text, c.flags, c.max), c.lines) << c.name;
    }
}

TEST(ReadLine, CountsLineFeeds)
{
    int32_t lines = 0;
    ReadAllLines("a\n//b\n\"c\nd\"\n/*\n*/e\n", 14, 260, &lines);
    // Line feeds count even when they do not end a returned line: one ends the skipped comment
    // line, one is inside the quotes and one inside the block comment.
    EXPECT_EQ(lines, 6);
}

TEST(ReadLine, WriteStreamIsMisuse)
{
    void* block = nullptr;
    int32_t size = 0;
    CMemoryStream out(&block, &size, 0x2);
    char line[8] = "zzz";
    out.ReadLine(line, 7, 4, nullptr);
    EXPECT_EQ(out.GetState(), kStreamMisuse);
    // The old text is cleared on misuse too, so the caller is not left with "zzz" as if it had
    // been read.
    EXPECT_STREQ(line, "");
    out.Close();
    std::free(block);
}

TEST(ReadUntil, PiecesAndTheEnd)
{
    struct Case
    {
        std::string text;
        int32_t max;
        std::vector<std::string> pieces;
    };
    // A piece that fills up ends before the stop character is looked at. With a max of 4, "abcd\n"
    // gives "abcd" and then an empty piece for the line feed left over.
    const Case cases[] = {
        {"abcdefg\n", 4, {"abcd", "efg"}},
        {"ab\n\ncd", 260, {"ab", "", "cd"}},
        {"ab", 260, {"ab"}},
        {"abcd\n", 4, {"abcd", ""}},
    };
    for (const Case& c : cases) {
        void* block = std::malloc(c.text.size() + 1);
        std::memcpy(block, c.text.data(), c.text.size());
        int32_t size = static_cast<int32_t>(c.text.size());
        std::vector<std::string> got;
        {
            CMemoryStream in(&block, &size, 0x1);
            std::vector<char> text(static_cast<size_t>(c.max) + 1);
            for (int guard = 0; guard < 20; ++guard) {
                in.ReadUntil(text.data(), c.max, '\n');
                if (in.GetState() != kStreamOk) {
                    EXPECT_EQ(in.GetState(), kStreamEnd);
                    EXPECT_EQ(text[0], 0);
                    break;
                }
                got.emplace_back(text.data());
            }
        }
        EXPECT_EQ(got, c.pieces) << c.text;
        std::free(block);
    }
}

} // namespace
