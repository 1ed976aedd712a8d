#include "fixtures/panel_fixture.h"
#include "panels/wrap_text.h"
#include "ui/interface_tables.h"
#include "ui/text_layout.h"

#include <gtest/gtest.h>

namespace wrap_text_test {

struct Case
{
    const char* text;
    int32_t width;
    int32_t maxLines;
    int32_t lines;
    const char* result;
};

// Every character is 6 pixels wide; a measured text has half a blank before it.
TEST(WrapText, BreaksAtBlanksToTheWidth)
{
    const CBitmapFont font = MakeFixedWidthFont(6, 10);
    auto w = [&font](const char* s) { return LayoutText(s, 0, font, -1).width; };
    const int32_t space = 6;
    const Case cases[] = {
        {" fits\nas is ", 1000, -1, 1, " fits\nas is "},                                 // fits: untouched, not trimmed
        {"hello world foo", w("hello") + space + w("world"), -1, 2, "hello world\nfoo"}, // exactly full
        {"abc de\nfg hij", w("abc") + space, -1, 4, "abc\nde\nfg\nhij"},                 // a break in a word
        {"ab\ncd efghij", w("cd efghij") - 1, -1, 3, "ab\ncd\nefghij"}, // the break counts though it fits
        {"aa bb cc dd", w("aa"), 2, 2, "aa\nbb cc dd"},                 // line cap 2: the rest joins line 2
        {"abcdefghij kl", 30, -1, 2, "abcdefghij\nkl"},                 // a long word stands alone
        {"  aa   bb  ", w("aa"), -1, 2, "aa\nbb"},                      // runs of blanks are one break
    };
    for (const Case& c : cases) {
        CString text = c.text;
        EXPECT_EQ(WrapTextInFont(text, c.width, &font, c.maxLines, 0), c.lines) << c.text;
        EXPECT_STREQ(text.c_str(), c.result) << c.text;
    }
}

// A word wider than a label was cut at the label's edge ("Headquar"): its line is broken inside, after a hyphen
// the word has or before one added, until every piece fits.
TEST(WrapText, ALabelBreaksAWordWiderThanItself)
{
    const CBitmapFont font = MakeFixedWidthFont(6, 10);
    auto w = [&font](const char* s) { return LayoutText(s, 0, font, -1).width; };
    struct Break
    {
        const char* text;
        int32_t width;
        int32_t lines;
        const char* result;
    };
    const Break cases[] = {
        {"Raider", w("Raider"), 1, "Raider"},                             // fits: untouched
        {"Headquarters", w("Headq-"), 3, "Headq-\nuarte-\nrs"},           // pieces as long as fit with the hyphen
        {"Long-range\ncannon", w("Long-ran"), 3, "Long-\nrange\ncannon"}, // back to the word's own hyphen
        {"Selenite\ntank", w("Selen-"), 3, "Selen-\nite\ntank"},          // other lines stay as they are
        {"ab cdefgh", w("cd-"), 4, "ab\ncd-\nef-\ngh"},                   // a blank needs no hyphen
        {"Wide", w("W") - 1, 4, "W\ni\nd\ne"},                            // nothing fits: one character a line
        {"Harvester", w("Harvester") - 3, 1, "Harvester"}, // only the half blank after it is beyond: no cut letter
        {"Harvester", w("Harvester") - 4, 2, "Harvest-\ner"},
    };
    for (const Break& c : cases) {
        CString text = c.text;
        EXPECT_EQ(BreakWideWordsInFont(text, c.width, &font), c.lines) << c.text;
        EXPECT_STREQ(text.c_str(), c.result) << c.text;
    }
}

TEST(WrapText, ALookWithoutFontMeasuresNothing)
{
    CString text = "a very long text that would never fit";
    EXPECT_EQ(WrapText(text, 1, nullptr, -1, 0), 1);
    EXPECT_STREQ(text.c_str(), "a very long text that would never fit");
}

} // namespace wrap_text_test
