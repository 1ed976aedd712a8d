/*
 * Exercises the parameter database at three levels: the byte format it writes and reads, the
 * lookups by name, type id and research index, and the checks that refuse unusable files. Many
 * tests compile the shared source text, save the result to bytes, then load, alter or cut those
 * bytes; others push records in directly or write a file number by number. A type id holds the
 * record class in its upper half and the position within that class in its lower half. The cost
 * test changes process-wide divisors and session worlds, and has to put them back before it ends.
 */
#include "fixtures/par_fixture.h"
#include "foundation/memory_stream.h"
#include "objects/par_io.h"
#include "objects/par_source.h"
#include "objects/record_types.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Gives one valid file image; the truncation test copies it before each kind of damage, so the
// damages do not add up.
std::vector<uint8_t> CompiledBytes()
{
    CParDatabase db;
    CompileTestPar(TestParSource(), db);
    return db.SaveBytes();
}

TEST(ParDatabase, SavedFileLoadsAndSavesBackByteForByte)
{
    CParDatabase db;
    CompileTestPar(TestParSource(), db);
    std::vector<uint8_t> bytes = db.SaveBytes();
    ASSERT_GE(bytes.size(), 8u);
    // The magic ends in a zero byte, so the expected string is built with an explicit length of 4;
    // without it the string would stop at the zero and hold three characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 4), std::string("PAR\0", 4));
    // The version follows the magic as a little-endian 32-bit number, so byte 4 is its low byte.
    EXPECT_EQ(bytes[4], 153);

    CParDatabase loaded;
    std::string error;
    ASSERT_TRUE(loaded.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
    // Saving again and comparing whole images catches a field that loading would lose or change,
    // without naming the fields one by one.
    EXPECT_EQ(loaded.SaveBytes(), bytes);
    ASSERT_EQ(loaded.RecordClasses().size(), db.RecordClasses().size());
    EXPECT_EQ(loaded.ResearchRecords().size(), 2u);
    EXPECT_STREQ(loaded.ResearchRecords()[1].GetName(), "Engines");
    ASSERT_EQ(loaded.ResearchRecords()[1].Required.size(), 1u);
    // Requirements are stored as positions in the research list: record 1 needs record 0.
    EXPECT_EQ(loaded.ResearchRecords()[1].Required[0], 0);
    EXPECT_FALSE(loaded.ResearchRecords()[1].hasVideo);
}

TEST(ParDatabase, FindsTypesByNameIgnoringCaseAndById)
{
    CParDatabase db;
    CompileTestPar(TestParSource(), db);
    for (const char* name : {"Cannon", "CANNON", "cannon", "cAnNoN"})
        EXPECT_EQ(db.FindId(name), 0x00010000) << name;
    EXPECT_EQ(db.FindId("Crane"), 0x00010003);
    EXPECT_EQ(db.FindId("Nothing"), -1);
    EXPECT_STREQ(db.GetRecord(0x00010003)->GetName(), "Crane");
    EXPECT_EQ(db.GetRecord(0x00010009), nullptr);
    // A failed FindId gives -1, and GetRecord answers that with null, so the two can be chained
    // without a check between them.
    EXPECT_EQ(db.GetRecord(-1), nullptr);
    EXPECT_EQ(db.FindResearch("engines"), 1);
    EXPECT_EQ(db.FindResearch("Missing"), -1);
}

TEST(ParDatabase, EmptyDatabaseFindsNothing)
{
    CParDatabase db;
    std::vector<uint8_t> bytes = db.SaveBytes();
    // Six 4-byte numbers: magic, version, the record class count and three more that are written
    // even when there is nothing to store.
    EXPECT_EQ(bytes.size(), 24u);
    CParDatabase loaded;
    ASSERT_TRUE(loaded.LoadBytes(bytes.data(), bytes.size()));
    EXPECT_TRUE(loaded.BuildNameIndex());
    EXPECT_EQ(loaded.FindId("Tank"), -1);
}

TEST(ParDatabase, NameIndexStopsAtTheFirstRepeatedName)
{
    CParDatabase db;
    db.RecordClasses().resize(1);
    // "a" equals "A" when case is ignored. Indexing enters A as 0 and B as 1, then stops at "a",
    // so "C" is never entered although its record exists at position 3.
    for (const char* name : {"A", "B", "a", "C"}) {
        CTypeRecord record;
        record.SetName(name);
        db.RecordClasses()[0].records.push_back(record);
    }
    EXPECT_FALSE(db.BuildNameIndex());
    EXPECT_EQ(db.DuplicateName(), "a");
    // The first holder of a repeated name keeps it: the answer is 0, not 2.
    EXPECT_EQ(db.FindId("A"), 0);
    EXPECT_EQ(db.FindId("B"), 1);
    EXPECT_EQ(db.FindId("C"), -1);
}

TEST(ParDatabase, LoadAppendsToWhatIsThere)
{
    CParDatabase db;
    CompileTestPar(TestParSource(), db);
    std::vector<uint8_t> bytes = db.SaveBytes();
    size_t classes = db.RecordClasses().size();
    // Every name now occurs twice and the load still succeeds: LoadBytes does not check names,
    // which is left to BuildNameIndex.
    ASSERT_TRUE(db.LoadBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(db.RecordClasses().size(), 2 * classes);
    EXPECT_EQ(db.ResearchRecords().size(), 4u);
    // The old class count is the position of the first appended class, so this looks at the start
    // of the second copy.
    EXPECT_STREQ(db.RecordClasses()[classes].records[0].GetName(), "Tank");
}

TEST(ParDatabase, FieldKindsChooseNumberOrText)
{
    CParDatabase db;
    db.RecordClasses().resize(1);
    CTypeRecord record;
    record.AddNumber(7);
    record.AddText("Meshes\\X");
    record.AddText("");
    record.AddNumber(-2);
    record.AddText("Seven", 7); // every kind but 0 is a text
    record.AddText("", 255);
    db.RecordClasses()[0].records.push_back(record);
    std::vector<uint8_t> bytes = db.SaveBytes();
    CParDatabase loaded;
    ASSERT_TRUE(loaded.LoadBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(loaded.SaveBytes(), bytes) << "kind bytes travel unchanged";
    const CTypeRecord r = loaded.RecordClasses()[0].records[0]; // a copy duplicates every text
    EXPECT_FALSE(r.HasName()) << "a record without name writes length 0 and reads back without one";
    EXPECT_EQ(r.GetName(), nullptr);
    ASSERT_EQ(r.FieldCount(), 6);
    EXPECT_EQ(r.Word(0), 7);
    EXPECT_STREQ(r.GetText(1), "Meshes\\X");
    // Null has two causes here: field 2 is an empty text, field 3 is a number. GetText alone
    // cannot tell them apart; Kind or IsText can.
    EXPECT_EQ(r.GetText(2), nullptr);
    EXPECT_EQ(r.GetText(3), nullptr);
    EXPECT_EQ(r.Word(3), -2);
    EXPECT_EQ(r.Kind(4), 7);
    EXPECT_STREQ(r.GetText(4), "Seven");
    EXPECT_EQ(r.Kind(5), 255);
    EXPECT_EQ(r.GetText(5), nullptr);
    EXPECT_EQ(r.Word(6), 0) << "words past the end read as 0";
}

TEST(ParDatabase, MoveClassFollowsWord38OfVehicles)
{
    // The class id matters as well as the word: 0x18 gives 3 for class 0xC00101 but 1 for class
    // 0x101. Nor does one bit of the word decide it, since 0x18 gives 3 and 0x38 gives 1 within
    // the same class.
    struct Case
    {
        uint32_t classId;
        int32_t word38;
        int moveClass;
    } cases[] = {
        {0xC00101, 0x18, 3},  {0xC00101, 0x10, 2}, {0xC00101, 0x38, 1}, {0xC00101, 0x28, 3},
        {0x2C00101, 0x20, 3}, {0x101, 0x18, 1},    {0x10101, 0x10, 1},
    };
    for (const Case& c : cases) {
        CRecordClass recordClass;
        CTypeRecord record;
        record.AddNumber(int32_t(c.classId));
        // Word 0 is already the class id, so the loop adds words 1 to 48 and makes 49 in all, with
        // only word 38 varying.
        for (int i = 1; i < 49; ++i)
            record.AddNumber(i == 38 ? c.word38 : 0);
        recordClass.records.push_back(record);
        EXPECT_EQ(recordClass.GetMoveClass(0), c.moveClass) << std::hex << c.classId << " " << c.word38;
    }
}

TEST(ParDatabase, SpecialLinksPointIntoTheirRecordClasses)
{
    CParDatabase db;
    CompileTestPar(TestParSource(), db);
    std::string error;
    ASSERT_TRUE(db.FindSpecialLinks(&error)) << error;
    EXPECT_EQ(db.GetSpecialValue(0), db.FindId("Tank"));
    ASSERT_NE(db.GetFirstListRecord(1), nullptr);
    EXPECT_EQ(db.GetFirstListRecord(1)->Word(0), 100);
    EXPECT_EQ(db.GetFirstListRecord(5), nullptr);
    // EXPECT_STREQ takes two null pointers as equal, so this asks for a null name and not for an
    // empty one.
    EXPECT_STREQ(db.GetSecondListName(0), nullptr); // a shield record's word 0 is a number
    EXPECT_EQ(db.GetSpecialValue(99), -1);
}

TEST(ParDatabase, ResearchIndexesMustNameResearchRecords)
{
    CParDatabase db;
    CompileTestPar(TestParSource(), db);
    std::string error;
    EXPECT_TRUE(db.CheckResearchIndexes(&error)) << error;
    // There are two research records, so index 1 is valid and 2 is the first one past the end. The
    // message has to name the index at fault, not simply the first in the list.
    db.RecordClasses()[1].records[2].research = {1, 2};
    EXPECT_FALSE(db.CheckResearchIndexes(&error));
    EXPECT_NE(error.find("record \"Grabber\" (record class 1, record 2) names research index 2, but there are 2"),
              std::string::npos)
        << error;
}

TEST(ParDatabase, MissingSpecialRecordIsNamed)
{
    CParDatabase db;
    // A single class without records makes the search run and find nothing; the error must say
    // which name was looked for.
    db.RecordClasses().resize(1);
    std::string error;
    EXPECT_FALSE(db.FindSpecialLinks(&error));
    EXPECT_NE(error.find("__SPECIAL_UPDATES_FIRST__"), std::string::npos) << error;
}

// Every prefix of a valid file is refused with the place where it broke, and nothing is added.
TEST(ParDatabase, TruncatedOrCorruptFilesAddNothing)
{
    std::vector<uint8_t> bytes = CompiledBytes();
    // Since 7 and 4 share no factor, the cuts fall at each offset within a 4-byte number: 0, 7, 14
    // and 21 leave remainders 0, 3, 2 and 1. The loop stays below the full size, so the complete
    // file is not among the prefixes.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        CParDatabase db;
        std::string error;
        EXPECT_FALSE(db.LoadBytes(bytes.data(), n, &error)) << n;
        EXPECT_TRUE(db.RecordClasses().empty());
        EXPECT_NE(error.find("at byte"), std::string::npos) << error;
    }
    std::vector<uint8_t> wrongMagic = bytes;
    wrongMagic[0] = 'X';
    // This database serves for the next two refusals as well, which works because a refused load
    // adds nothing to it.
    CParDatabase db;
    std::string error;
    EXPECT_FALSE(db.LoadBytes(wrongMagic.data(), wrongMagic.size(), &error));
    EXPECT_NE(error.find("magic"), std::string::npos);

    // A record class count far beyond what the file can hold is refused before anything is allocated.
    std::vector<uint8_t> huge = bytes;
    // Bytes 8 to 11 hold the record class count, low byte first. They become 0x7FFFFFFF, the
    // largest positive value, so a check for negative counts alone would let it through.
    huge[8] = huge[9] = huge[10] = 0xFF;
    huge[11] = 0x7F;
    EXPECT_FALSE(db.LoadBytes(huge.data(), huge.size(), &error));
    // The count is also beyond what a type id can address, yet this message is the one expected:
    // the comparison with the remaining file size has to come first.
    EXPECT_NE(error.find("more than the file can hold"), std::string::npos) << error;

    // Load takes the whole stream before it parses, so a corrupt body leaves the stream at its end (state 1).
    for (size_t n : {size_t(0), size_t(4), bytes.size() / 2}) {
        void* block = std::malloc(bytes.size());
        std::memcpy(block, bytes.data(), bytes.size());
        int32_t size = int32_t(n);
        // The stream is given the addresses of the block pointer and the size, so both must live
        // until Close. The block remains the test's own and is freed after that.
        CMemoryStream in(&block, &size, kStreamRead);
        CParDatabase loaded;
        EXPECT_FALSE(loaded.Load(in)) << n;
        EXPECT_EQ(in.GetState(), kStreamEnd) << n;
        EXPECT_TRUE(loaded.RecordClasses().empty());
        in.Close();
        std::free(block);
    }
}

// Type ids hold the record class in 15 bits and the record in 16: files with more would make ids that name
// other records, so they are refused.
TEST(ParDatabase, CountsBeyondWhatATypeIdAddressesAreRefused)
{
    struct Case
    {
        // With 15 bits for the class, the highest is 0x7FFF, so 0x8000 classes fit and 0x8001 do
        // not. The highest id is then 0x7FFFFFFF, which keeps ids from being negative and leaves
        // -1 free to mean none.
        int32_t classes;
        int32_t records; // in the last class
        bool ok;
    } cases[] = {{0x8000, 0, true}, {0x8001, 0, false}, {1, 0x10000, true}, {1, 0x10001, false}};
    for (const Case& c : cases) {
        CParWriter writer;
        writer.WriteU32(CParDatabase::kMagic);
        writer.WriteI32(CParDatabase::kVersion);
        writer.WriteI32(c.classes);
        writer.WriteI32(0);
        for (int32_t i = 0; i < c.classes; ++i) {
            // Only the last class gets records; the others cost three numbers each, which keeps
            // even the file with 0x8001 classes small.
            const int32_t records = i == c.classes - 1 ? c.records : 0;
            writer.WriteI32(0);
            writer.WriteI32(1);
            writer.WriteI32(records);
            for (int32_t r = 0; r < records; ++r)
                for (int word = 0; word < 3; ++word)
                    writer.WriteI32(0); // no name, no research, no fields
        }
        // These two closing numbers and the four at the top are the 24 bytes of an empty database.
        writer.WriteI32(0);
        writer.WriteI32(0);
        CParDatabase db;
        std::string error;
        // The files with too many entries are complete, so their counts pass the check against the
        // file size and reach the check against the id range.
        EXPECT_EQ(db.LoadBytes(writer.Bytes().data(), writer.Bytes().size(), &error), c.ok)
            << c.classes << " " << c.records << " " << error;
        if (!c.ok) {
            EXPECT_NE(error.find("more than a type id can address"), std::string::npos) << error;
        }
    }
    // Appending cannot pass the limit either.
    CParWriter writer;
    writer.WriteU32(CParDatabase::kMagic);
    writer.WriteI32(CParDatabase::kVersion);
    // One load of 0x4001 classes fits below 0x8000, but two make 0x8002. The second load must
    // therefore count what is already there, and leave those 0x4001 classes as they were.
    writer.WriteI32(0x4001);
    writer.WriteI32(0);
    for (int32_t i = 0; i < 0x4001; ++i)
        writer.WriteI32(0), writer.WriteI32(1), writer.WriteI32(0);
    writer.WriteI32(0);
    writer.WriteI32(0);
    CParDatabase db;
    ASSERT_TRUE(db.LoadBytes(writer.Bytes().data(), writer.Bytes().size()));
    EXPECT_FALSE(db.LoadBytes(writer.Bytes().data(), writer.Bytes().size()));
    EXPECT_EQ(db.RecordClasses().size(), 0x4001u);
}

TEST(TechRecord, CostAndTimeFollowTheDivisors)
{
    CParDatabase db;
    CompileTestPar(TestParSource(), db);
    const CTechRecord& engines = db.ResearchRecords()[1];
    EXPECT_EQ(engines.GetTimeTicks(), 3600);
    EXPECT_EQ(engines.GetCost(), 15);
    // The divisors are process-wide and are applied when a getter is called, so a record that is
    // already loaded answers differently at once.
    ResearchCostDivisor = 10;
    ResearchTimeDivisor = 10;
    // 15 / 10 is cut to 1.
    EXPECT_EQ(engines.GetCost(), 1);
    // The armour record below turns a raw time of 3 into 3600 ticks, 1200 for each unit. 360 is
    // less than one unit, so the division must come after the conversion to ticks.
    EXPECT_EQ(engines.GetTimeTicks(), 360);
    // Back to 1 before the armour checks, which expect undivided values, and for whatever test
    // runs next in this process.
    ResearchCostDivisor = ResearchTimeDivisor = 1;
    const CTechRecord& armour = db.ResearchRecords()[0];
    EXPECT_EQ(armour.GetCost(), 200) << "one world or none uses the single-world price";
    EXPECT_EQ(armour.GetTimeRaw(), 2);
    CWorld first, second;
    GetSessionTables().worlds[0] = &first;
    EXPECT_EQ(armour.GetCost(), 200);
    // Slot 3 leaves a gap after slot 0: what counts is how many slots are filled, not whether they
    // adjoin.
    GetSessionTables().worlds[3] = &second;
    EXPECT_EQ(armour.GetCost(), 400) << "two worlds use the multi-world price";
    EXPECT_EQ(armour.GetTimeRaw(), 3);
    EXPECT_EQ(armour.GetTimeTicks(), 3600);
    // Both worlds live on this test's stack, so the table must let go of them before they are
    // destroyed.
    GetSessionTables().worlds[0] = GetSessionTables().worlds[3] = nullptr;
}

TEST(TechRecord, MissingTextsAndListsStayMissing)
{
    struct Case
    {
        // The stored count is a field apart from the list. A count of -3 writes no entries, yet
        // must come back as -3.
        int32_t requiredCount;
        std::vector<int32_t> required;
    } cases[] = {{0, {}}, {-3, {}}, {2, {4, 5}}};
    for (const Case& c : cases) {
        CTechRecord record;
        record.Word1 = 11;
        record.RequiredCount = c.requiredCount;
        record.Required = c.required;
        CParWriter writer;
        record.Save(writer);
        const std::vector<uint8_t>& bytes = writer.Bytes();
        // Without texts a record is twelve 4-byte numbers, 48 bytes, and each requirement adds 4:
        // two of them give 56.
        ASSERT_EQ(bytes.size(), 48 + 4 * c.required.size());
        for (size_t offset : {24u, 28u, 36u})
            EXPECT_EQ(bytes[offset] | bytes[offset + 1] | bytes[offset + 2] | bytes[offset + 3], 0)
                << "an absent text is written as length 0";
        CParReader reader(bytes.data(), bytes.size());
        CTechRecord loaded;
        ASSERT_TRUE(loaded.Load(reader));
        // The checks read a copy, so copying has to keep missing texts as null too.
        CTechRecord copy = loaded;
        EXPECT_EQ(copy.GetName(), nullptr);
        EXPECT_FALSE(copy.hasVideo || copy.hasTreeMesh);
        EXPECT_EQ(copy.Word1, 11);
        EXPECT_EQ(copy.RequiredCount, c.requiredCount) << "kept as read, so the file saves back unchanged";
        EXPECT_EQ(copy.Required, c.required);
    }
}

} // namespace

// The throttles read 7 report and 24 talk intervals: a database whose entries 13 and 14 are missing or name
// shorter records is refused.
TEST(ParDatabase, ReportAndTalkIntervalEntriesMustBeLongEnough)
{
    struct Case
    {
        const char* what;
        // Must match the fixture's text exactly, line end included, because the case is made by
        // replacing it in the source.
        std::string from;
        std::string to;
        const char* message;
    } cases[] = {
        {"short talk record", "word 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3\n", "word 3 3 3\n",
         "special entry 14 must name a record of at least 24 talk intervals"},
        {"short report record", "word 0 5 500 501 0 0 0\n", "word 0 5\n",
         "special entry 13 must name a record of at least 7 report intervals"},
        {"no entry 14", "record \"Special14\"\nword \"TalkIntervals\" 0\n", "",
         "special entry 14 must name a record of at least 24 talk intervals"},
    };
    for (const Case& c : cases) {
        std::string source = TestParSource();
        const size_t at = source.find(c.from);
        // If the fixture changes and the text is no longer found, the test stops here instead of
        // trying an unedited source.
        ASSERT_NE(at, std::string::npos) << c.what;
        source.replace(at, c.from.size(), c.to);
        CParDatabase db;
        ParSourceResult result;
        // The compiler's verdict is left unread; the refusal under test is the one
        // FindSpecialLinks makes on the database that results.
        CompileParSource(source, "t", db, result);
        std::string error;
        EXPECT_FALSE(db.FindSpecialLinks(&error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    // The unedited source passes, which shows that the refusals above come from the edits alone.
    CParDatabase good;
    CompileTestPar(TestParSource(), good);
    std::string error;
    EXPECT_TRUE(good.FindSpecialLinks(&error)) << error;
}
