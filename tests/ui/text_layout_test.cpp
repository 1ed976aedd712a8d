// Measuring, breaking and the tag scanner on a synthetic font whose widths are known: space 4, "_" 5, every
// other character 6, line height 10.
#include "ui/bitmap_font.h"
#include "ui/text_layout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace text_layout_test {

CBitmapFont MakeFont(int8_t shadowX = 0, int8_t shadowY = 0)
{
    CBitmapFont font;
    for (auto& g : font.glyphs)
        g.width = 6;
    font.glyphs[0].width = 4;
    font.glyphs['_' - 32].width = 5;
    font.glyphs['W' - 32].width = 9;
    font.height = 10;
    font.shadowX = shadowX;
    font.shadowY = shadowY;
    return font;
}

int32_t Measure(const char* text, uint32_t flags = kTextTags)
{
    const CBitmapFont font = MakeFont();
    return MeasureTextLine(text, int32_t(std::strlen(text)), flags, font).width;
}

TEST(TextTags, ParseTable)
{
    struct Case
    {
        const char* body;
        TextTagKind kind;
        uint32_t value;
    } cases[] = {
        {"<", TextTagKind::Character, '<'},
        {"a65", TextTagKind::Character, 65},
        {"A0x41", TextTagKind::Character, 65},
        {"a0101", TextTagKind::Character, 65}, // octal, as "%i" reads it
        {"a0", TextTagKind::Nothing, 0},
        {"a256", TextTagKind::Nothing, 0},
        {"r255", TextTagKind::Red, 255},
        {"G7", TextTagKind::Green, 7},
        {"b-1", TextTagKind::Nothing, 0},
        {"r12x", TextTagKind::Nothing, 0}, // something between the number and the bracket
        {"l10", TextTagKind::Blink, 10},
        {"l", TextTagKind::Blink, 0},
        {"*", TextTagKind::ResetColour, 0},
        {"0x00ff00ff", TextTagKind::Colour, 0x00FF00FF},
        {"0xFF00FF0", TextTagKind::Nothing, 0}, // seven digits
        {"0xff00ff0g", TextTagKind::Nothing, 0},
        {"c", TextTagKind::Nothing, 0},
        {"u", TextTagKind::Nothing, 0},
        {"", TextTagKind::Nothing, 0},
    };
    for (const Case& c : cases) {
        const TextTag tag = ParseTextTag(c.body, int32_t(std::strlen(c.body)));
        EXPECT_EQ(tag.kind, c.kind) << c.body;
        EXPECT_EQ(tag.value, c.value) << c.body;
    }
}

TEST(TextTags, ColoursCarryAndResetToTheStateColour)
{
    TextScanState scan;
    scan.colour = scan.stateColour = 0xFF808080;
    ApplyTextTag({TextTagKind::Red, 255}, scan);
    ApplyTextTag({TextTagKind::Green, 0}, scan);
    ApplyTextTag({TextTagKind::Blue, 0}, scan);
    EXPECT_EQ(scan.colour, 0xFF0000FFu);
    EXPECT_EQ(ApplyTextTag({TextTagKind::ResetColour, 0}, scan), -1);
    EXPECT_EQ(scan.colour, 0xFF808080u);
    EXPECT_EQ(ApplyTextTag({TextTagKind::Character, '<'}, scan), '<');
}

TEST(TextMeasure, ScanRules)
{
    // half a space before, half after
    EXPECT_EQ(Measure(""), 4);
    EXPECT_EQ(Measure("ab"), 2 + 12 + 2);
    // tags take no room; the chat escape is one less-than sign; an unclosed tag drops the rest
    EXPECT_EQ(Measure("<r255>a<*>b"), 16);
    EXPECT_EQ(Measure("<<>"), 10);
    EXPECT_EQ(Measure("ab<r255"), 16);
    EXPECT_EQ(Measure("ab<r255", 0), 2 + 7 * 6 + 2); // without tag flag every character counts
    // an accelerator takes the wider of its character and the underscore; at the end it is dropped
    EXPECT_EQ(Measure("&File"), 2 + 24 + 2);
    EXPECT_EQ(Measure("ab&"), 16);
    EXPECT_EQ(Measure("&File", kTextNoAccelerators), 2 + 30 + 2);
    // tab: 8 spaces; form feed: to the next multiple of 8 spaces
    EXPECT_EQ(Measure("\t"), 2 + 32 + 2);
    EXPECT_EQ(Measure("a\f"), 32 + 2);
    // control characters are spaces; edit mode ends with a whole space and reads tags and tabs as characters
    EXPECT_EQ(Measure("\x01"), 8);
    EXPECT_EQ(Measure("<r1>\t", kTextEdit | kTextTags), 2 + 4 * 6 + 4 + 4);
}

TEST(TextMeasure, CaretPacksBeforeAndAfter)
{
    const CBitmapFont font = MakeFont();
    int32_t caret = 1;
    MeasureTextLine("abc", 3, kTextEdit, font, &caret);
    EXPECT_EQ(caret & 0xFFF, 2 + 6);
    EXPECT_EQ(caret >> 12 & 0x3FF, 2 + 12 + 4);
    caret = 9; // past the end: the end of the line
    MeasureTextLine("abc", 3, kTextEdit, font, &caret);
    EXPECT_EQ(caret & 0xFFF, 20);
}

TEST(TextBreak, LineTable)
{
    const CBitmapFont font = MakeFont(2, 1);
    struct Case
    {
        const char* text;
        uint32_t flags;
        int32_t width;
        std::vector<std::pair<int32_t, int32_t>> lines; // start, length
    } cases[] = {
        {"", 0, 100, {{0, 1}}},
        {"ab\n", 0, 100, {{0, 3}, {3, 1}}},
        {"ab\n", kTextNewlineIsSpace, 100, {{0, 4}}},
        {"aaaaaaaaaaaaaaaaaaaa", kTextWrap, 30, {{0, 21}}},            // no space: never broken
        {"aa bb cc", kTextWrap, 2 + 30 + 2, {{0, 6}, {6, 3}}},         // two words fit
        {"aaaaaa bb", kTextWrap, 20, {{0, 7}, {7, 3}}},                // first prefix too wide: break there
        {"aa bb cc", 0, 20, {{0, 9}}},                                 // no wrap flag
        {"aa bb\ncc dd ee", kTextWrap, 34, {{0, 6}, {6, 6}, {12, 3}}}, // newline, then the rest wrapped again
    };
    for (const Case& c : cases) {
        std::vector<TextLineLayout> lines;
        const TextSize size = BreakTextLines(c.text, c.flags, font, c.width, lines);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].start, c.lines[i].first) << c.text << " line " << i;
            EXPECT_EQ(lines[i].length, c.lines[i].second) << c.text << " line " << i;
            EXPECT_EQ(lines[i].height, 10);
        }
        EXPECT_EQ(size.height, 1 + 10 * int32_t(lines.size())) << c.text;
    }
    std::vector<TextLineLayout> lines;
    const TextSize size = BreakTextLines("aa bb cc", kTextWrap, font, 34, lines);
    EXPECT_EQ(lines[0].width, 2 + 28 + 2); // the text before the break
    EXPECT_EQ(size.width, 32 + 2);
}

TEST(TextLayout, WidthBelowOneDoesNotWrapAndCaretGetsItsLine)
{
    const CBitmapFont font = MakeFont();
    EXPECT_EQ(LayoutText("aa bb cc", kTextWrap, font, -1).height, 10);
    EXPECT_EQ(LayoutText("aa bb cc", kTextWrap, font, 20).height, 30);
    int32_t caret = 7; // "c" of the third line "cc"
    LayoutText("aa bb cc", kTextWrap | kTextEdit, font, 20, &caret);
    EXPECT_EQ(caret >> 22, 2);
    EXPECT_EQ(caret & 0xFFF, 2 + 6);
}

} // namespace
