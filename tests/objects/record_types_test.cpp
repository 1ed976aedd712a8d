/*
 * Checks the tables that describe record layouts and references between records, and the pass that
 * applies them to a database. The pass compares each record's length with the layout for its class
 * number or category, then turns the type names in reference words into type ids. Its findings
 * come in two grades: faults, and warnings for what can be tolerated. The registered tables are
 * process-wide and are used up by the first validation, so the last test has to cope with either
 * state.
 */
#include "fixtures/par_fixture.h"
#include "objects/par_source.h"
#include "objects/record_types.h"

#include <gtest/gtest.h>

namespace record_types_test {

TEST(RecordTypes, RegisteredTablesHaveTheirFullSize)
{
    // Fixed totals make a table entry that gets lost, or is registered twice, show up here.
    int named = 0, classes = 0, classRefs = 0, namedRefs = 0;
    for (const RecordLayout& layout : BuiltInRecordLayouts())
        (layout.named ? named : classes)++;
    for (const RecordReference& ref : BuiltInRecordReferences())
        (ref.named ? namedRefs : classRefs)++;
    EXPECT_EQ(named, 13);
    EXPECT_EQ(classes, 36);
    EXPECT_EQ(classRefs, 51);
    EXPECT_EQ(namedRefs, 1);
    // The id sits in the word right after its text: a name in word 10 has its id in word 11, 4
    // bytes further on.
    for (const RecordReference& ref : BuiltInRecordReferences())
        EXPECT_EQ(ref.idOffset, ref.textOffset + 4);
}

// The two results are separate because a record that is too long, such as a vehicle with 50 words,
// fails the check without being a fault, while one that is too short is both. Categories 8 and 10
// take any length.
struct SizeCase
{
    const char* what;
    int32_t category;
    uint32_t classId;
    int words;
    bool ok;
    bool fault;
};

class RecordSizes : public testing::TestWithParam<SizeCase>
{
};

TEST_P(RecordSizes, AreCheckedByKind)
{
    const SizeCase& c = GetParam();
    CParDatabase db;
    db.RecordClasses().resize(1);
    db.RecordClasses()[0].category = c.category;
    CTypeRecord record;
    record.SetName("R");
    // Word 0 carries the class id only in categories that go by class number; in named ones it is
    // ordinary data and gets 0. After it, odd words get -1 and even words 0.
    for (int i = 0; i < c.words; ++i)
        record.AddNumber(i == 0 && !IsNamedRecordCategory(c.category) ? int32_t(c.classId) : (i & 1 ? -1 : 0));
    db.RecordClasses()[0].records.push_back(record);
    db.BuildNameIndex();
    RecordTypeProblems problems;
    EXPECT_EQ(CheckRecordTypes(db, BuiltInRecordLayouts(), BuiltInRecordReferences(), true, &problems), c.ok);
    EXPECT_EQ(!problems.faults.empty(), c.fault);
    if (c.fault) {
        EXPECT_NE(problems.faults[0].text.find("record \"R\""), std::string::npos) << problems.faults[0].text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSizes,
    testing::Values(
        SizeCase{"vehicle 49", 1, 0xC00101, 49, true, false}, SizeCase{"vehicle 48", 1, 0xC00101, 48, false, true},
        SizeCase{"vehicle 50", 1, 0xC00101, 50, false, false}, SizeCase{"builder 81", 1, 0x2C00101, 81, true, false},
        SizeCase{"builder 80", 1, 0x2C00101, 80, false, true}, SizeCase{"root 14", 1, 0x0, 14, true, false},
        SizeCase{"root 13", 1, 0x0, 13, false, true}, SizeCase{"category 8 any", 8, 0, 3, true, false},
        SizeCase{"category 10 any", 10, 0, 40, true, false}, SizeCase{"category 7 five", 7, 0, 5, true, false},
        SizeCase{"category 7 six", 7, 0, 6, false, false}, SizeCase{"category 7 four", 7, 0, 4, false, true},
        SizeCase{"category 9 two", 9, 0, 2, true, false}, SizeCase{"category 9 one", 9, 0, 1, false, true}),
    [](const testing::TestParamInfo<SizeCase>& info) {
        // Test names may not contain spaces, so "vehicle 49" becomes "vehicle_49". The results
        // must stay distinct, so each case needs its own description.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(RecordTypes, ReferencesResolveToTypeIds)
{
    std::string source = TestParSource();
    source += "class 1 3\n";
    source += "record \"Ruin\"\n" + ParTypeWords(0x0, 14, "Meshes\\Ruin", {{10, "\"Wreck\""}, {12, "\"NoSuchType\""}});
    CParDatabase db;
    ParSourceResult result;
    ASSERT_TRUE(CompileParSource(source, "t.txt", db, result));
    // An unknown type name is only a warning: the compile succeeds and the id word gets -1.
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("NoSuchType"), std::string::npos);
    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(result.warnings[0].rfind("t.txt:", 0), 0u) << "warnings carry the record's line";

    const CTypeRecord* ruin = db.GetRecord(db.FindId("Ruin"));
    ASSERT_NE(ruin, nullptr);
    EXPECT_EQ(ruin->Word(11), db.FindId("Wreck"));
    EXPECT_EQ(ruin->Word(13), -1);
    EXPECT_STREQ(ruin->GetText(12), "NoSuchType") << "the text stays in its word";
    EXPECT_EQ(ruin->Word(7), -1) << "an empty reference gives -1";
    // Class 4 of the fixture has category 9, where word 0 holds the name and word 1 its id.
    EXPECT_EQ(db.RecordClasses()[4].records[0].Word(1), db.FindId("Tank")) << "named reference of category 9";
}

TEST(RecordTypes, ATextWhereATypeIdBelongsIsAFault)
{
    CParDatabase db;
    db.RecordClasses().resize(1);
    db.RecordClasses()[0].category = 9;
    CTypeRecord record;
    record.SetName("Link");
    record.AddText("Link");
    // Word 1 is where the id would be written, but it already holds a text.
    record.AddText("oops");
    db.RecordClasses()[0].records.push_back(record);
    db.BuildNameIndex();
    RecordTypeProblems problems;
    EXPECT_FALSE(CheckRecordTypes(db, BuiltInRecordLayouts(), BuiltInRecordReferences(), true, &problems));
    ASSERT_EQ(problems.faults.size(), 1u);
    // The fault leaves the word alone instead of writing an id over the text.
    EXPECT_STREQ(db.RecordClasses()[0].records[0].GetText(1), "oops");
}

TEST(RecordTypes, ATextInTheClassWordIsAFaultAndNoClassNumber)
{
    CParDatabase db;
    db.RecordClasses().resize(1);
    db.RecordClasses()[0].category = 1;
    CTypeRecord record;
    record.SetName("Odd");
    // Its text index (1) would read as class 0x1 and pass that layout's size check.
    record.AddText("Tank");
    // With word 0 this makes 21 words, the length at which a mistaken class 0x1 would be accepted.
    for (int i = 1; i < 21; ++i)
        record.AddNumber(0);
    db.RecordClasses()[0].records.push_back(record);
    db.BuildNameIndex();
    RecordTypeProblems problems;
    EXPECT_FALSE(CheckRecordTypes(db, BuiltInRecordLayouts(), BuiltInRecordReferences(), true, &problems));
    ASSERT_EQ(problems.faults.size(), 1u);
    EXPECT_NE(problems.faults[0].text.find("word 0"), std::string::npos) << problems.faults[0].text;
    EXPECT_TRUE(problems.warnings.empty()) << "no layout or reference applies to it";
    EXPECT_EQ(db.RecordClasses()[0].records[0].Word(7), 0) << "its reference words stay untouched";
}

TEST(RecordTypes, ValidateRunsOnceAndEmptiesTheLists)
{
    CParDatabase db;
    CompileTestPar(TestParSource(), db);
    // Another test in the same process may have validated already, and then the lists are empty
    // and a first run can no longer be seen.
    if (!RecordTypesValidated()) {
        EXPECT_FALSE(RegisteredRecordLayouts().empty());
        EXPECT_TRUE(ValidateRecordTypes(db));
    }
    EXPECT_TRUE(RegisteredRecordLayouts().empty());
    EXPECT_TRUE(RegisteredRecordReferences().empty());
    std::vector<uint8_t> before = db.SaveBytes();
    // A second call answers false and must leave the records byte for byte as they were.
    EXPECT_FALSE(ValidateRecordTypes(db));
    EXPECT_EQ(db.SaveBytes(), before);
}

} // namespace
