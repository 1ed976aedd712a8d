/*
 * Checks reference counts, lifetimes and flag bits of the object bases and their holders. The
 * derived test classes write to counters owned by the test, so a deletion can still be seen once
 * the object is gone. Counted objects start with one reference, which the test must release or
 * hand to a holder with Adopt.
 */
#include "foundation/object_base.h"

#include <gtest/gtest.h>

namespace object_base_test {

// Counts what happens to it, in a record that outlives it.
struct Trace
{
    int uninits = 0;
    int destroyed = 0;
};

class CTraced : public CRefPersistentObject
{
public:
    explicit CTraced(Trace* trace) : trace_(trace) {}
    ~CTraced() override { ++trace_->destroyed; }
    void Uninit() override
    {
        ++trace_->uninits;
        CRefPersistentObject::Uninit();
    }

private:
    Trace* trace_;
};

TEST(ObjectBase, LastReleaseRunsUninitOnlyForALiveObject)
{
    struct Case
    {
        bool live;
        int32_t extraRefs;
        int32_t remaining;
        int uninits, destroyed;
    };
    // Without extra references the single release is the last one: both objects are deleted, but
    // only the live one gets Uninit. With extra references the answer is the count that remains,
    // and neither counter moves.
    const Case cases[] = {
        {false, 0, 0, 0, 1},
        {true, 0, 0, 1, 1},
        {true, 1, 1, 0, 0},
        {false, 2, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.live << "/" << c.extraRefs);
        Trace trace;
        auto* object = new CTraced(&trace);
        if (c.live) {
            object->SetInitialized();
        }
        for (int i = 0; i < c.extraRefs; ++i) {
            object->AddRef();
        }
        EXPECT_EQ(ReleaseRef(object), c.remaining);
        EXPECT_EQ(trace.uninits, c.uninits);
        EXPECT_EQ(trace.destroyed, c.destroyed);
        // Rows with extra references still own the object here. This loop changes the counters, so
        // it must come after the checks, and it must finish before the trace goes out of scope.
        while (trace.destroyed == 0) {
            ReleaseRef(object);
        }
    }
    EXPECT_EQ(ReleaseRef(nullptr), 0);
}

TEST(ObjectBase, FlagsKeepTheBitsOfDerivedClasses)
{
    CPersistentObject object;
    EXPECT_EQ(object.flags, 0u);
    // Every bit except the lowest is set, which shows that SetInitialized adds bit 0 alone and
    // Uninit takes away that bit alone.
    object.flags = 0xFFFFFFFE;
    object.SetInitialized();
    EXPECT_EQ(object.flags, 0xFFFFFFFFu);
    object.Uninit();
    EXPECT_EQ(object.flags, 0xFFFFFFFEu);
    object.flags = 0x6;
    object.Uninit();
    EXPECT_EQ(object.flags, 0x6u);
}

TEST(ObjectBase, ObjectHolderTakesAndReleasesItsReference)
{
    Trace trace;
    auto* object = new CTraced(&trace);
    object->SetInitialized();
    {
        CObjectHolder a(object);
        EXPECT_EQ(object->refCount, 2);
        CObjectHolder b = a;
        EXPECT_EQ(object->refCount, 3);
        const CObjectHolder& same = b;
        b = same; // assigning the held object to itself keeps it
        EXPECT_EQ(object->refCount, 3);
        CObjectHolder c(std::move(b));
        EXPECT_FALSE(b);
        EXPECT_EQ(object->refCount, 3);
        // Two references remain, the creator's and the one held by a.
        EXPECT_EQ(c.Release(), 2);
        EXPECT_EQ(c.Release(), 0); // empty now
    }
    EXPECT_EQ(object->refCount, 1);
    {
        CObjectHolder last;
        last.Adopt(object); // takes over the creator's reference
    }
    EXPECT_EQ(trace.uninits, 1);
    EXPECT_EQ(trace.destroyed, 1);
}

TEST(ObjectBase, ReplacingTheOnlyHolderOfAnObjectWithAnObjectItOwns)
{
    // The outer object owns the inner one's only other reference; holding the inner object must survive the
    // outer one's death during the assignment.
    struct COuter : CRefPersistentObject
    {
        CObjectHolder inner;
    };
    auto* outer = new COuter;
    auto* inner = new COuter;
    outer->inner.Adopt(inner);
    CObjectHolder holder;
    holder.Adopt(outer);
    // Releasing the outer object destroys its holder of the inner one, so the inner object must
    // gain its new reference before the old object is released. Its count goes 1, 2, 1.
    holder = inner;
    EXPECT_EQ(holder.Get(), inner);
    EXPECT_EQ(inner->refCount, 1);
}

class CCounted : public CRefObject
{
public:
    explicit CCounted(int* destroyed) : destroyed_(destroyed) {}
    ~CCounted() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST(ObjectBase, RefHolderAndRefObject)
{
    int destroyed = 0;
    auto* object = new CCounted(&destroyed);
    CRefHolder holder(object);
    EXPECT_EQ(object->refCount, 2);
    // This drops the creator's reference, so the holder's release on the next line is the last and
    // runs the destructor.
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(holder);
    EXPECT_EQ(holder.Release(), 0);

    auto* streamable = new CRefStreamable;
    streamable->AddRef();
    EXPECT_EQ(streamable->Release(), 1);
    EXPECT_EQ(streamable->Release(), 0);
}

TEST(ObjectBase, HandleIdIsTheRecordsFirstWord)
{
    EXPECT_EQ(CHandle().GetId(), -1);
    const int32_t record[] = {42, 7};
    EXPECT_EQ(CHandle(record).GetId(), 42);
}

TEST(ObjectBase, NewObjectsStartZeroFilled)
{
    struct CWithRawFields : CStreamable
    {
        int32_t raw[16];
    };
    // A freed block is often handed out again for the same size, so the 99 written in one round
    // would show up in the next if allocation did not clear the memory.
    for (int round = 0; round < 3; ++round) {
        auto* object = new CWithRawFields;
        for (int32_t word : object->raw) {
            ASSERT_EQ(word, 0);
        }
        object->raw[3] = 99;
        delete object;
    }
}

} // namespace
