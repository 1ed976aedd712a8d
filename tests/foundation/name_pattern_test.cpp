/*
 * Pins down name matching, text counting and string ordering through literal inputs and their
 * expected answers. MatchNamePattern runs over one shared table, CountUpText over a local one and
 * StringLess over a few pairs. The tests share no changing state, so their order does not matter.
 */
#include "foundation/name_pattern.h"

#include <gtest/gtest.h>

namespace name_pattern_test {

struct MatchCase
{
    const char* name;
    const char* pattern;
    bool match;
};

// Case and the two kinds of slash compare equal. A "*" normally stops at a separator where ">"
// crosses it, and "?" needs exactly one character that is not a separator.
const MatchCase kCases[] = {
    {"Levels\\a.mis", "Levels\\*.mis", true},
    {"LEVELS\\A.MIS", "Levels\\*.mis", true},
    {"Levels\\x\\a.mis", "Levels\\*.mis", false},
    {"Levels\\a.mis", "Levels\\>.mis", true},
    {"LEVELS\\A.MIS", "Levels\\>.mis", true},
    {"Levels\\x\\a.mis", "Levels\\>.mis", true},
    {"abc", "a?c", true},
    {"a\\c", "a?c", false},
    {"ab", "ab?", false},
    {"a\\b\\x", "*\\x", true},
    {"Textures\\A.tex", "textures/a.TEX", true},
    {"Textures/A.tex", "Textures\\A.tex", true},
    {"Textures\\A.tex", "Textures\\A.te", false},
    {"Textures\\A.te", "Textures\\A.tex", false},
    {"a.wd", "*.wd", true},
    {"sub\\a.wd", "*.wd", false},
    {"sub\\a.wd", ">.wd", true},
    {"sub\\deeper\\a.wd", ">\\*.wd", true},
    {"anything\\at\\all", ">", true},
    {"", ">", true},
    {"", "*", true},
    {"x\\y", "*", false},
    {"x", "*x", true},
    {".mis", "*.mis", true},
    {"a.mis", "*?.mis", true},
    {"abc", "*>c", true},
    {"ab\\c", "*>c", true}, // a run ending with ">" crosses folders
    {"ab\\c", "**c", false},
    {">0123", ">0123", true},
    {">0123", "?0123", true},
    {"f1.tmp", "f?.tmp", true},
    {"a", "", false},
    {"", "", true},
    {"a\\", "a\\*", true},
    {"a.", "a.*", true},
    {"ab", "ab*?", false},      // a wildcard with more pattern after it never takes an empty remainder
    {"a\\b", "*?", true},       // before "?" a "*" may pass separators
    {"a\\b\\c", "a*\\c", true}, // and before a separator too
    {"a\\b", "a*\\b", true},
};

TEST(NamePattern, MatchTable)
{
    for (const MatchCase& c : kCases)
        EXPECT_EQ(MatchNamePattern(c.name, c.pattern), c.match) << c.name << " vs " << c.pattern;
}

TEST(NamePattern, CountUpCarriesAndReportsWrap)
{
    // A trailing 9 turns to 0 and carries, so "a9" gives "b0", while z just moves to the next byte
    // value and gives "a{".
    struct Case
    {
        const char* in;
        const char* out;
        bool ok;
    } cases[] = {
        {"009", "010", true}, {"010", "011", true},  {"099", "100", true}, {"a9", "b0", true},
        {"az", "a{", true},   {"999", "000", false}, {"", "", false},
    };
    for (auto& c : cases) {
        std::string t = c.in;
        EXPECT_EQ(CountUpText(t), c.ok) << c.in;
        // After a wrap only the answer is checked, so the text left behind is not part of what
        // this test promises.
        if (c.ok) {
            EXPECT_EQ(t, c.out) << c.in;
        }
    }
    std::string top = "\xff";
    EXPECT_FALSE(CountUpText(top));
}

TEST(NamePattern, StringLessIsBytewise)
{
    EXPECT_TRUE(StringLess("009", "010"));
    EXPECT_FALSE(StringLess("010", "009"));
    EXPECT_TRUE(StringLess("ab", "abc"));
    EXPECT_FALSE(StringLess("abc", "abc"));
    // As a signed char 0x80 would be -128 and sort first, so this holds only when bytes compare as
    // unsigned.
    EXPECT_TRUE(StringLess("z", "\x80"));
}

} // namespace
