/*
 * Compiles small source texts and checks two sides of the text compiler: that an error names the
 * file and line it belongs to, and that numbers, class names, quoted texts and comments become the
 * right words. The faulty sources are matched against the first error reported, so each needs its
 * intended fault to come before any other.
 */
#include "fixtures/par_fixture.h"
#include "objects/par_source.h"

#include <gtest/gtest.h>

namespace par_source_test {

TEST(ParSource, ErrorsNameTheirLine)
{
    struct Case
    {
        std::string source;
        std::string expect;
    } cases[] = {
        {"record \"A\"\n", "t.txt:1: a record needs a class line"},
        {"class 0 1\nrecord \"A\"\nword 1 0x1g\n", "t.txt:3: \"0x1g\" is neither"},
        {"class 0 1\nrecord \"A\"\nword \"open\n", "t.txt:3: a text is not closed"},
        {"\n\nfrobnicate 1\n", "t.txt:3: unknown keyword \"frobnicate\""},
        {"class 0\n", "t.txt:1: \"class\" takes 2 values, found 1"},
        {"word 1\n", "t.txt:1: \"word\" belongs inside a record"},
        {"class 0 1\nrecord \"A\"\nresearch \"Nope\"\n", "t.txt:3: no research record is named \"Nope\""},
        {"class 0 1\nrecord \"A\"\nword 99999999999\n", "does not fit in 32 bits"},
        {"class 0 10\nrecord \"Twice\"\nword 1\nrecord \"twice\"\nword 2\n",
         "t.txt:4: the type name \"twice\" is used again (first at line 2)"},
        {"class 0 1\nrecord \"Short\"\nword CVehicle \"m\" 0\n", "t.txt:2: record \"Short\""},
        {"class 0 1\nrecord \"A\"\nword 0x\n", "t.txt:3: \"0x\" is neither"},
        {"class 0 1\nrecord \"A\"\nword +5\n", "t.txt:3: \"+5\" is neither"},
        {"class 0 1\nrecord \"A\"\nresearch 0\n", "t.txt:3: research index 0 names no research record (there are 0)"},
        {"research_record \"R\"\nrequires -1\n", "t.txt:2: research index -1 names no research record"},
    };
    for (const Case& c : cases) {
        CParDatabase db;
        ParSourceResult result;
        EXPECT_FALSE(CompileParSource(c.source, "t.txt", db, result)) << c.source;
        ASSERT_FALSE(result.errors.empty()) << c.source;
        EXPECT_NE(result.errors[0].find(c.expect), std::string::npos) << result.errors[0];
    }
}

TEST(ParSource, ClassNamesAndCommentsAreUnderstood)
{
    std::string source = TestParSource() +
                         "class 2 8  # a comment after values\n"
                         "record -\nword CBuilderVehicle -5 0x7fffffff -2147483648 \"#not a comment\" 010 -0X10\n";
    // The extra class comes after the fixture's, so its only record is found through back().
    CParDatabase db;
    ASSERT_TRUE(CompileTestPar(source, db));
    const CTypeRecord& r = db.RecordClasses().back().records[0];
    EXPECT_FALSE(r.HasName());
    // The class name was turned into its number in word 0.
    EXPECT_EQ(r.Word(0), 0x2C00101);
    EXPECT_EQ(r.Word(1), -5);
    // The two largest magnitudes that fit, one at each end of the signed range.
    EXPECT_EQ(r.Word(2), 0x7fffffff);
    EXPECT_EQ(r.Word(3), INT32_MIN);
    EXPECT_STREQ(r.GetText(4), "#not a comment");
    EXPECT_EQ(r.Word(5), 10) << "a leading zero does not make a number octal";
    EXPECT_EQ(r.Word(6), -16);
    EXPECT_EQ(db.RecordClasses().back().side, 2);
}

} // namespace
