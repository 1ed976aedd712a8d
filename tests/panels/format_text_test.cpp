#include "foundation/translation.h"
#include "panels/format_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace format_text_test {

struct Case
{
    const char* format;
    std::vector<FormatArg> args;
    bool ok;
    const char* text;
};

TEST(FormatChecked, ConversionsMustMatchTheArgumentsInOrder)
{
    const Case cases[] = {
        {"%d units", {7}, true, "7 units"},
        {"%s at %d,%d", {"Tank", 3, -4}, true, "Tank at 3,-4"},
        {"%05d|%-4s|%x|%c|%%", {42, "ab", 255, 65}, true, "00042|ab  |ff|A|%"},
        {"%.2s", {"abc"}, true, "ab"},
        {"no values", {1, 2}, true, "no values"}, // a translation may leave values out
        {"%d %d", {1}, false, ""},                // too few arguments
        {"%s", {5}, false, ""},                   // a text where an integer is passed
        {"%d", {"text"}, false, ""},              // and the other way round
        {"%n", {1}, false, ""},                   // writes through a pointer
        {"%*d", {3, 4}, false, ""},               // width from the arguments
        {"%ld", {3}, false, ""},                  // length modifiers
        {"%f", {3}, false, ""},                   // floating point
        {"%99999d", {1}, false, ""},              // absurd widths
        {"50%", {}, false, ""},                   // a lone percent sign at the end
    };
    for (const Case& c : cases) {
        CString out = "untouched";
        EXPECT_EQ(FormatChecked(out, c.format, c.args), c.ok) << c.format;
        EXPECT_STREQ(out.c_str(), c.ok ? c.text : "untouched") << c.format;
    }
}

TEST(FormatTranslatedPrintf, ABadTranslationShowsTheKey)
{
    TheTranslationMap().Set("translateTestCountFormat", CString("%d of %d"));
    TheTranslationMap().Set("translateTestBadFormat", CString("%s crashes %n"));
    SetTranslateHook(&TranslateFromMapHook);
    CString out;
    FormatTranslatedPrintf(out, "translateTestCountFormat", {3, 8});
    EXPECT_STREQ(out.c_str(), "3 of 8");
    FormatTranslatedPrintf(out, "translateTestBadFormat", {3});
    EXPECT_STREQ(out.c_str(), "translateTestBadFormat");
    SetTranslateHook(&DefaultTranslateHook);
}

} // namespace format_text_test
