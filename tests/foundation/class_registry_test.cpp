#include "foundation/block_pool.h"
#include "foundation/class_registry.h"
#include "foundation/log_capture.h"

#include <gtest/gtest.h>

namespace {

// Stands in for an order: counted, persistent and taken from a pool without zero fill.
class CTestOrder : public CRefPersistentObject
{
    DECLARE_BLOCK_POOL(CTestOrder, false)
public:
    uint32_t GetClassId() const override { return 0x8004; }
    int32_t code = 5;
};
REGISTER_CLASS(CTestOrder, 0x8004);

// A plain persistent class from the heap; `untouched` is left to the zero-filled memory.
class CTestWorld : public CPersistentObject
{
public:
    uint32_t GetClassId() const override { return 0x4004; }
    int32_t untouched[8];
};
REGISTER_CLASS(CTestWorld, 0x4004);

using ClassRegistryTest = LogCaptureTest;

TEST_F(ClassRegistryTest, CreatesRegisteredClassesOnly)
{
    CStreamable* made = CreateObjectByClassId(0x8004);
    ASSERT_NE(made, nullptr);
    auto* order = dynamic_cast<CTestOrder*>(made);
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(CTestOrder::GetPool().HoldsBlock(order));
    EXPECT_EQ(order->refCount, 1);
    EXPECT_EQ(order->flags, 0u);
    EXPECT_EQ(order->code, 5);
    EXPECT_EQ(order->Release(), 0);

    auto* world = dynamic_cast<CTestWorld*>(CreateObjectByClassId(0x4004));
    ASSERT_NE(world, nullptr);
    for (int32_t word : world->untouched) {
        EXPECT_EQ(word, 0);
    }
    delete world;

    EXPECT_EQ(CreateObjectByClassId(0x3), nullptr);
    EXPECT_EQ(CreateObjectByClassId(0x8005), nullptr);
}

TEST_F(ClassRegistryTest, RecordsDescribeTheirClass)
{
    const CClassRecord* record = FindClassRecord(0x8004);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->objectSize, int32_t(sizeof(CTestOrder)));
    EXPECT_EQ(FindClassRecord(0x3), nullptr);
}

CStreamable* NoMemory() { return nullptr; }
int madeByFirst = 0;
CStreamable* FirstFactory()
{
    ++madeByFirst;
    return new CTestWorld;
}

TEST_F(ClassRegistryTest, LaterRegistrationsGoFirstAndDuplicatesAreRefused)
{
    static CClassRecord first{nullptr, 0x7F000001, 16, &FirstFactory};
    static CClassRecord empty{nullptr, 0x7F000002, 16, &NoMemory};
    static CClassRecord duplicate{nullptr, 0x7F000001, 16, &NoMemory};
    ASSERT_TRUE(RegisterClass(first));
    ASSERT_TRUE(RegisterClass(empty));
    EXPECT_EQ(GetFirstClassRecord(), &empty);
    EXPECT_EQ(empty.next, &first);

    // Neither a second record for an id nor the same record again may change the list.
    EXPECT_FALSE(RegisterClass(duplicate));
    EXPECT_FALSE(RegisterClass(empty));
    EXPECT_EQ(GetFirstClassRecord(), &empty);
    EXPECT_EQ(Lines().size(), 2u);

    CStreamable* made = CreateObjectByClassId(0x7F000001);
    EXPECT_EQ(madeByFirst, 1);
    delete made;
    // A factory without memory yields none.
    EXPECT_EQ(CreateObjectByClassId(0x7F000002), nullptr);
}

} // namespace
