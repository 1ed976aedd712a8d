/*
 * Pins the byte layout of small records and of the object bases, and what loading does with short
 * or damaged data. Objects and helpers write into a byte vector through a stream, the vector is
 * compared with literal bytes, and some tests then read it back. Writing streams sit in an inner
 * block because the bytes are complete only after the stream is closed or destroyed.
 */
#include "foundation/log_capture.h"
#include "foundation/object_base.h"
#include "foundation/stream.h"
#include "foundation/vector_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace object_records_test {

using Bytes = std::vector<uint8_t>;

TEST(ObjectRecords, RefPersistentBaseIsFlagsThenCount)
{
    CRefPersistentObject object;
    object.flags = 0x80000005;
    object.refCount = 3;
    Bytes bytes;
    {
        CVectorStream out(bytes, kStreamWrite);
        EXPECT_TRUE(object.Save(out));
        EXPECT_TRUE(out.Close());
    }
    // Flags 0x80000005 come first with their lowest byte leading, then the count 3 as four bytes,
    // eight bytes in all.
    EXPECT_EQ(bytes, (Bytes{0x05, 0x00, 0x00, 0x80, 0x03, 0x00, 0x00, 0x00}));

    // The count is read but not taken: the object keeps the references its holders have.
    CRefPersistentObject loaded;
    CVectorStream in(bytes, kStreamRead);
    EXPECT_TRUE(loaded.Load(in));
    EXPECT_EQ(loaded.flags, 0x80000005u);
    EXPECT_EQ(loaded.refCount, 1);
}

TEST(ObjectRecords, PersistentBaseIsTheFlagsWord)
{
    CPersistentObject object;
    object.flags = 0x01020304;
    Bytes bytes;
    {
        CVectorStream out(bytes, kStreamWrite);
        EXPECT_TRUE(object.Save(out));
    }
    EXPECT_EQ(bytes, (Bytes{0x04, 0x03, 0x02, 0x01}));
    // The root streams nothing and answers true.
    CStreamable root;
    Bytes none;
    CVectorStream out(none, kStreamWrite);
    EXPECT_TRUE(root.Save(out));
    // The stream is open for writing, so it would go into the misuse state if the root tried to
    // read even one byte.
    EXPECT_TRUE(root.Load(out));
    out.Close();
    EXPECT_TRUE(none.empty());
}

using ObjectRecordsLog = LogCaptureTest;

TEST_F(ObjectRecordsLog, LoadingRefusesShortDataAndIgnoresTheSavedCount)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        int32_t state;
    };
    // Two bytes cannot fill the flags word, and four fill it but leave nothing for the count, so
    // both loads meet the end. The other rows have all eight bytes and succeed whatever count they
    // carry.
    const Case cases[] = {
        {"flags cut short", {0x01, 0x00}, kStreamEnd},
        {"count missing", {0x01, 0x00, 0x00, 0x00}, kStreamEnd},
        {"count zero", {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, kStreamOk},
        {"count negative", {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, kStreamOk},
        {"count huge", {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F}, kStreamOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.bytes;
        CRefPersistentObject object;
        CVectorStream in(bytes, kStreamRead);
        EXPECT_EQ(object.Load(in), c.state == kStreamOk);
        EXPECT_EQ(in.GetState(), c.state);
        EXPECT_EQ(object.refCount, 1); // a damaged count cannot make it die while held, or never
    }
}

// Adds one byte, 0xEE, which shows in the output that the holder reached the derived Save. The
// answer can be turned to false while the stream stays good, to separate a refusing object from a
// failing stream.
class CPayload : public CRefPersistentObject
{
public:
    bool Save(CStream& stream) override
    {
        CRefPersistentObject::Save(stream);
        stream.WriteU8(0xEE);
        return saveAnswer && stream.GetState() == kStreamOk;
    }
    bool saveAnswer = true;
};

TEST(ObjectRecords, SaveRefPresence)
{
    Bytes bytes;
    {
        CObjectHolder empty;
        CVectorStream out(bytes, kStreamWrite);
        EXPECT_TRUE(empty.SaveRefPresence(out));
    }
    // An empty holder still writes its presence byte, so a reader can tell that no object follows.
    EXPECT_EQ(bytes, Bytes{0x00});

    bytes.clear();
    auto* payload = new CPayload;
    CObjectHolder held;
    held.Adopt(payload);
    {
        CVectorStream out(bytes, kStreamWrite);
        EXPECT_TRUE(held.SaveRefPresence(out));
    }
    // Presence byte 1, four bytes of flags, the count 1 in four bytes and the payload's own byte
    // make ten.
    EXPECT_EQ(bytes, (Bytes{0x01, 0, 0, 0, 0, 0x01, 0, 0, 0, 0xEE}));

    payload->saveAnswer = false;
    CVectorStream out(bytes, kStreamWrite);
    // Nothing is wrong with the stream here, so the false answer has to be the one passed on from
    // the object's Save.
    EXPECT_FALSE(held.SaveRefPresence(out));
}

TEST(ObjectRecords, SmallRecordsAreLittleEndianFieldsBackToBack)
{
    const int16_t triple[3] = {1, -2, 0x1234};
    const uint8_t colour[3] = {0x10, 0x20, 0x30};
    uint8_t guid[16];
    for (int i = 0; i < 16; ++i) {
        guid[i] = uint8_t(0xA0 + i);
    }
    Bytes bytes;
    {
        CVectorStream out(bytes, kStreamWrite);
        EXPECT_TRUE(WriteShort3(out, triple));
        EXPECT_TRUE(WriteByte3(out, colour));
        EXPECT_TRUE(WriteGuid(out, guid));
    }
    // In the triple, -2 is 0xFFFE and appears as FE FF, and 0x1234 as 34 12. The colour bytes
    // follow unchanged, with no padding after the six bytes of the triple.
    Bytes expected = {0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12, 0x10, 0x20, 0x30};
    expected.insert(expected.end(), guid, guid + 16); // four words in memory order
    EXPECT_EQ(bytes, expected);

    int16_t triple2[3] = {}, triple3[3] = {};
    uint8_t colour2[3] = {};
    uint8_t guid2[16] = {};
    CVectorStream in(bytes, kStreamRead);
    EXPECT_TRUE(ReadShort3(in, triple2));
    EXPECT_TRUE(ReadByte3(in, colour2));
    EXPECT_TRUE(ReadGuid(in, guid2));
    EXPECT_EQ(std::vector<int16_t>(triple2, triple2 + 3), std::vector<int16_t>(triple, triple + 3));
    EXPECT_EQ(Bytes(colour2, colour2 + 3), Bytes(colour, colour + 3));
    EXPECT_EQ(Bytes(guid2, guid2 + 16), Bytes(guid, guid + 16));
    // Past the end the reader answers false and the stream keeps the end state.
    EXPECT_FALSE(ReadShort3b(in, triple3));
    EXPECT_EQ(in.GetState(), kStreamEnd);
}

TEST(ObjectRecords, WritersOnAFailedStreamWriteNothing)
{
    Bytes bytes;
    {
        CVectorStream out(bytes, kStreamWrite);
        // The state is set before the first write. The writers must answer false, keep this state
        // rather than replace it, and leave nothing buffered that the destructor could still put
        // into the vector.
        out.Fail(kStreamMisuse);
        const int16_t triple[3] = {1, 2, 3};
        EXPECT_FALSE(WriteShort3(out, triple));
        EXPECT_FALSE(WriteByte3(out, reinterpret_cast<const uint8_t*>("abc")));
        EXPECT_EQ(out.GetState(), kStreamMisuse);
    }
    EXPECT_TRUE(bytes.empty());
}

} // namespace
