#include "foundation/block_pool.h"
#include "foundation/class_registry.h"
#include "foundation/log_capture.h"
#include "foundation/stream.h"
#include "foundation/vector_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace class_registry_test {

// Test-only ids, so that no game class registered by the engine collides with them; the high byte keeps them
// out of the game's range, the rest is the order's and the world's ids.
constexpr uint32_t kTestOrderId = 0x7F008004;
constexpr uint32_t kTestWorldId = 0x7F004004;

// Stands in for an order: counted, persistent and taken from a pool without zero fill.
class CTestOrder : public CRefPersistentObject
{
    DECLARE_BLOCK_POOL(CTestOrder, false)
public:
    uint32_t GetClassId() const override { return kTestOrderId; }
    int32_t code = 5;
};
REGISTER_CLASS(CTestOrder, kTestOrderId);

// A plain persistent class from the heap; `untouched` is left to the zero-filled memory.
class CTestWorld : public CPersistentObject
{
public:
    uint32_t GetClassId() const override { return kTestWorldId; }
    int32_t untouched[8];
};
REGISTER_CLASS(CTestWorld, kTestWorldId);

using ClassRegistryTest = LogCaptureTest;

TEST_F(ClassRegistryTest, CreatesRegisteredClassesOnly)
{
    CStreamable* made = CreateObjectByClassId(kTestOrderId);
    ASSERT_NE(made, nullptr);
    auto* order = dynamic_cast<CTestOrder*>(made);
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(CTestOrder::GetPool().HoldsBlock(order));
    EXPECT_EQ(order->refCount, 1);
    EXPECT_EQ(order->flags, 0u);
    EXPECT_EQ(order->code, 5);
    EXPECT_EQ(order->Release(), 0);

    auto* world = dynamic_cast<CTestWorld*>(CreateObjectByClassId(kTestWorldId));
    ASSERT_NE(world, nullptr);
    for (int32_t word : world->untouched) {
        EXPECT_EQ(word, 0);
    }
    delete world;

    EXPECT_EQ(CreateObjectByClassId(0x3), nullptr);
    EXPECT_EQ(CreateObjectByClassId(kTestOrderId + 1), nullptr);
}

TEST_F(ClassRegistryTest, RecordsDescribeTheirClass)
{
    const CClassRecord* record = FindClassRecord(kTestOrderId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->objectSize, int32_t(sizeof(CTestOrder)));
    EXPECT_EQ(FindClassRecord(0x3), nullptr);
}

CStreamable* NoMemory()
{
    return nullptr;
}
int madeByFirst = 0;
CStreamable* FirstFactory()
{
    ++madeByFirst;
    return new CTestWorld;
}

TEST_F(ClassRegistryTest, LaterRegistrationsGoFirstAndDuplicatesAreRefused)
{
    // Registrations stay for the life of the process, so every run of this test (--gtest_repeat) registers
    // records of its own under ids no earlier run used.
    static uint32_t run = 0;
    const uint32_t firstId = 0x7F100000 + 2 * run++;
    auto* first = new CClassRecord{nullptr, firstId, 16, &FirstFactory};
    auto* empty = new CClassRecord{nullptr, firstId + 1, 16, &NoMemory};
    CClassRecord duplicate{nullptr, firstId, 16, &NoMemory};
    ASSERT_TRUE(RegisterClass(*first));
    ASSERT_TRUE(RegisterClass(*empty));
    EXPECT_EQ(GetFirstClassRecord(), empty);
    EXPECT_EQ(empty->next, first);

    // Neither a second record for an id nor the same record again may change the list.
    EXPECT_FALSE(RegisterClass(duplicate));
    EXPECT_FALSE(RegisterClass(*empty));
    EXPECT_EQ(GetFirstClassRecord(), empty);
    EXPECT_EQ(Lines().size(), 2u);

    madeByFirst = 0;
    CStreamable* made = CreateObjectByClassId(firstId);
    EXPECT_EQ(madeByFirst, 1);
    delete made;
    // A factory without memory yields none.
    EXPECT_EQ(CreateObjectByClassId(firstId + 1), nullptr);
}

class CUnregistered : public CRefPersistentObject
{
public:
    uint32_t GetClassId() const override { return 0x3; }
};

TEST_F(ClassRegistryTest, ClassIdsInStreams)
{
    std::vector<uint8_t> bytes;
    {
        CVectorStream out(bytes, kStreamWrite);
        CTestOrder* order = static_cast<CTestOrder*>(CreateObjectByClassId(kTestOrderId));
        EXPECT_TRUE(WriteClassId(out, *order));
        order->Release();
        // An unregistered class writes no bytes.
        CUnregistered stray;
        EXPECT_FALSE(WriteClassId(out, stray));
        EXPECT_TRUE(out.Close());
    }
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x04, 0x80, 0x00, 0x7F}));

    bytes.insert(bytes.end(), {0x03, 0x00, 0x00, 0x00});
    CVectorStream in(bytes, kStreamRead);
    CStreamable* made = ReadClassIdAndCreate(in);
    ASSERT_NE(dynamic_cast<CTestOrder*>(made), nullptr);
    static_cast<CTestOrder*>(made)->Release();
    EXPECT_EQ(ReadClassIdAndCreate(in), nullptr); // 0x3 is not registered
    EXPECT_EQ(in.GetState(), kStreamOk);
    EXPECT_EQ(ReadClassIdAndCreate(in), nullptr); // end of data
    EXPECT_EQ(in.GetState(), kStreamEnd);
}

TEST_F(ClassRegistryTest, NothingIsCreatedFromAFailedOrClosedStream)
{
    std::vector<uint8_t> bytes = {0x04, 0x80, 0x00, 0x7F};
    uint16_t inUse = CTestOrder::GetPool().GetBlocksInUse();
    {
        CVectorStream in(bytes, kStreamRead);
        in.Fail(kStreamMisuse);
        EXPECT_EQ(ReadClassIdAndCreate(in), nullptr);
    }
    {
        CVectorStream in(bytes, kStreamRead);
        in.Close();
        EXPECT_EQ(ReadClassIdAndCreate(in), nullptr);
        CTestWorld world;
        EXPECT_FALSE(WriteClassId(in, world));
    }
    EXPECT_EQ(CTestOrder::GetPool().GetBlocksInUse(), inUse);
}

} // namespace
