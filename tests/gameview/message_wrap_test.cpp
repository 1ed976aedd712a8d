// Wrapping of message texts: the speaker's indentation, colours carried over breaks, forced and literal line
// breaks, and the search for the last colour code of a line.
#include "gameview/message_lines.h"
#include "ui/bitmap_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace message_wrap_test {

// Every character six pixels wide, the blank included.
CBitmapFont EvenFont()
{
    CBitmapFont font{};
    for (auto& glyph : font.glyphs)
        glyph.width = 6;
    font.height = 10;
    return font;
}

TEST(WrapMessageText, Goldens)
{
    const CBitmapFont font = EvenFont();
    struct Case
    {
        const char* text;
        int32_t width, indent;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"short", 90, 1, {"short"}},
        {"Bob: one two three four", 90, 1, {"Bob: one two ", "     three four"}},
        {"Bob: one two three four", 90, 0, {"Bob: one two ", "three four"}},
        {"Bob: <0xFF00FF00>one two three four", 90, 1, {"Bob: <0xFF00FF00>one two ", "     <0xFF00FF00>three four"}},
        {"<0xFF112233>aaa<*> bbb ccc", 30, 0, {"<0xFF112233>aaa<*> ", "bbb ", "ccc"}},
        {"abcdefghijklmnop", 30, 1, {"abcdefghijklmnop"}},
        {"one\\ntwo", 1000, 0, {"one", "two"}},
        {"one\\\\ntwo", 1000, 0, {"one\\ntwo"}},
        {"Al: a\\nb", 1000, 1, {"Al: a", "    b"}},
        {"aa << bb", 30, 0, {"aa << ", "bb"}},
        // The name is too long to hang out: later lines start at the left.
        {"Speaker: words here and more", 60, 1, {"Speaker: ", "words here ", "and more"}},
        {"Ends with a colon:", 30, 1, {"Ends ", "with ", "a ", "colon:"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"stale"};
        EXPECT_EQ(WrapMessageText(c.text, c.width, c.indent, &font, lines), int32_t(c.lines.size())) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    std::vector<std::string> lines = {"stale"};
    EXPECT_EQ(WrapMessageText(nullptr, 90, 1, &font, lines), 0);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(WrapMessageText("text", 90, 1, nullptr, lines), 0);
}

TEST(FindLastColourCode, FindsTheCodeThatIsActiveAtTheEnd)
{
    struct Case
    {
        const char* line;
        int32_t found;
        const char* code;
    };
    const Case cases[] = {
        {"x<0xFF00FF00>y", 1, "<0xFF00FF00>"},
        {"<0xFF000001>a<0xFF000002>b", 1, "<0xFF000002>"},
        {"x<0xFF00FF00>y<*>z", 1, ""},
        {"a<<0x12>", 0, ""},
        {"a<0x12", 0, ""},
        {"plain", 0, ""},
        {"<l4>Paused", 0, ""},
    };
    for (const Case& c : cases) {
        std::string code = "stale";
        EXPECT_EQ(FindLastColourCode(c.line, code), c.found) << c.line;
        EXPECT_EQ(code, c.code) << c.line;
    }
}

} // namespace message_wrap_test
