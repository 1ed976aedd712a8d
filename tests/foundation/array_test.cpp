/*
 * Pins down how the growable arrays handle storage, ownership and their byte form. Storage tests
 * compare size and capacity after SetSize, Add and InsertAt; ownership tests read reference counts
 * or death counters. Stream tests write to a malloc'd buffer, close the stream and load the bytes
 * into a second array, with arrays of objects going through a CArchive. The inner braces matter,
 * since many expectations hold just after the arrays and streams inside them are gone.
 */
#include "foundation/archive.h"
#include "foundation/array.h"
#include "foundation/class_registry.h"
#include "foundation/memory_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace array_test {

struct GrowthCase
{
    int32_t from;
    int32_t to;
    int32_t growBy;
    int32_t capacity;
};

// The capacities fit one rule: with step 0 the array adds an eighth of its old size, held between
// 4 and 1024. So 80 becomes 80 + 10 = 90, 1 becomes 1 + 4 = 5, and 16000 would add 2000 but stops
// at 17024. A request beyond the step gets exactly its size, as 10 to 100 does.
TEST(CArray, GrowthRule)
{
    const GrowthCase cases[] = {
        {0, 1, 0, 1},      {1, 2, 0, 5},    {80, 81, 0, 90}, {16000, 16001, 0, 17024},
        {10, 100, 0, 100}, {10, 11, 7, 17}, {10, 30, 7, 30}, {5000, 5001, 0, 5625},
    };
    for (const GrowthCase& c : cases) {
        CDwordArray a;
        a.SetSize(c.from, c.growBy);
        ASSERT_EQ(a.GetCapacity(), c.from);
        // With the step left out, the one from the first call stays in force: 10 to 11 with step 7
        // gives 17.
        a.SetSize(c.to);
        EXPECT_EQ(a.GetCapacity(), c.capacity) << c.from << "->" << c.to;
        EXPECT_EQ(a.GetSize(), c.to);
    }
}

// SetSize(0) gives the storage back unless the third argument is false; then the 10 slots stay
// allocated for reuse.
TEST(CArray, EmptyingKeepsOrFreesTheStorage)
{
    CDwordArray a;
    a.SetSize(10);
    a.SetSize(0, -1, false);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetCapacity(), 10);
    EXPECT_NE(a.GetData(), nullptr);
    a.SetSize(0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
}

// Five adds end at capacity 5 (1, then 1 + 4), so growing back from 2 to 5 stays in the same
// storage. The array must clear slots 2 to 4 at that point, or the old 3, 4 and 5 would reappear.
TEST(CArray, ShrinkingPlainItemsLeavesBytesAndRegrowingZeroesThem)
{
    CDwordArray a;
    for (uint32_t i = 1; i <= 5; ++i) {
        a.Add(i);
    }
    a.SetSize(2);
    EXPECT_EQ(a.GetData()[3], 4u); // still in the storage
    a.SetSize(5);
    EXPECT_EQ(a[3], 0u);
    EXPECT_EQ(a[1], 2u);
}

// The array shares string buffers, so a count rises from 1 to 2 on Add. Cutting to 2 items must
// release c, d and e at once, not when the array goes.
TEST(CArray, StringsAreReleasedWhenCutOff)
{
    CString keep[5] = {"a", "b", "c", "d", "e"};
    {
        CStringArray a;
        for (const CString& s : keep) {
            a.Add(s);
        }
        EXPECT_EQ(keep[4].GetRefCount(), 2);
        a.SetSize(2);
        EXPECT_EQ(keep[1].GetRefCount(), 2);
        EXPECT_EQ(keep[2].GetRefCount(), 1);
        EXPECT_EQ(keep[4].GetRefCount(), 1);
        a.SetSize(4);
        EXPECT_EQ(a[3].GetBuffer(), nullptr); // new slots hold no buffer
        EXPECT_EQ(a[3], "");
    }
    EXPECT_EQ(keep[0].GetRefCount(), 1);
}

// Writing past the end fills the gap with empty strings. InsertAt(1) moves d from index 3 to 4,
// and InsertAt(9) on 5 items leaves 5 to 8 empty.
TEST(CArray, SetAtGrowAndInsertAt)
{
    CStringArray a;
    a.SetAtGrow(3, CString("d"));
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[0], "");
    a.SetAtGrow(0, CString("a"));
    a.InsertAt(1, CString("x"));
    ASSERT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a[0], "a");
    EXPECT_EQ(a[1], "x");
    EXPECT_EQ(a[4], "d");
    a.InsertAt(9, CString("z")); // past the end: stored there
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a[9], "z");
    // Adding an item of the array itself while it grows.
    for (int i = 0; i < 50; ++i) {
        // The argument refers into the array's own storage, which a growing Add may replace, so
        // the item must stay readable until it is copied. Fifty adds take the size from 10 to 60
        // and the count of x from 1 to 51.
        a.Add(a[1]);
    }
    EXPECT_EQ(a[59], "x");
    EXPECT_EQ(a[1].GetRefCount(), 51);
}

// A text with n separators gives n + 1 parts, so a trailing comma adds an empty one. Empty or null
// text gives no parts at all. The first argument is the index where the parts go in, and the
// result is their number.
TEST(CStringArray, AddSplit)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"a,,b,", {"a", "", "b", ""}}, {"abc", {"abc"}}, {",", {"", ""}}, {"", {}}, {nullptr, {}},
    };
    for (const Case& c : cases) {
        CStringArray a;
        EXPECT_EQ(a.AddSplit(0, c.text, ','), static_cast<int32_t>(c.parts.size()));
        ASSERT_EQ(a.GetSize(), static_cast<int32_t>(c.parts.size()));
        for (size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(a[static_cast<int32_t>(i)], c.parts[i].c_str());
        }
    }
    CStringArray a;
    a.AddSplit(0, "x;y", ';');
    EXPECT_EQ(a.AddSplit(1, "1;2", ';'), 2);
    ASSERT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[0], "x");
    EXPECT_EQ(a[1], "1");
    EXPECT_EQ(a[2], "2");
    EXPECT_EQ(a[3], "y");

    CStringList list("p q r", ' ');
    EXPECT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[2], "r");
}

// Sort(true) puts capitals before small letters, as their codes are lower; Sort(false) ignores
// case, so either order of Alpha and alpha passes. The byte 0xE9 must come last, which needs
// unsigned comparison: as a signed char it would be negative and sort first.
TEST(CStringArray, SortAndAssignment)
{
    CStringArray a;
    a.AddSplit(0, "beta,Alpha,alpha,Gamma,\xE9t\xE9,ab", ',');
    CStringArray copy;
    copy = a;
    a.Sort(true);
    std::vector<std::string> got;
    for (const CString& s : a) {
        got.emplace_back(s.c_str());
    }
    EXPECT_EQ(got, (std::vector<std::string>{"Alpha", "Gamma", "ab", "alpha", "beta", "\xE9t\xE9"}));
    copy.Sort(false);
    EXPECT_EQ(copy[0], "ab");
    EXPECT_TRUE(copy[1] == "Alpha" || copy[1] == "alpha");
    EXPECT_TRUE(copy[2] == "Alpha" || copy[2] == "alpha");
    EXPECT_EQ(copy[3], "beta");
    EXPECT_EQ(copy[4], "Gamma");
    EXPECT_EQ(copy[5], "\xE9t\xE9");
    CStringArray self;
    self.AddSplit(0, "q", ',');
    // Both sides of the assignment are the same array; emptying the target before reading the
    // source would leave no items.
    const CStringArray& same = self;
    self = same;
    EXPECT_EQ(self.GetSize(), 1);
}

// Puts higher values first. The comparison is strict, so of two equal values neither comes before
// the other.
bool ScoreBefore(const uint32_t& a, const uint32_t& b)
{
    return a > b;
}

// LowerBound gives the first index whose item does not come before the value. For 9 that is 0, in
// front of both nines; for the absent 6 it is 3, behind 9, 9 and 7.
TEST(CSortedArray, InsertsBeforeEqualsAndSorts)
{
    CSortedArray<PlainKind<uint32_t>> a(ScoreBefore);
    for (uint32_t v : {5u, 9u, 1u, 9u, 7u}) {
        a.InsertSorted(v);
    }
    std::vector<uint32_t> got(a.begin(), a.end());
    EXPECT_EQ(got, (std::vector<uint32_t>{9, 9, 7, 5, 1}));
    EXPECT_EQ(a.LowerBound(9), 0);
    EXPECT_EQ(a.LowerBound(6), 3);

    CSortedArray<PlainKind<uint32_t>> b(ScoreBefore);
    std::vector<uint32_t> values;
    uint32_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
        // The fixed start value makes the data repeatable, and reducing it to 0 to 49 gives about
        // 60 copies of a value, so the sort meets many equals.
        x = x * 1103515245u + 12345u;
        values.push_back((x >> 16) % 50);
        b.Add(values.back());
    }
    b.Sort();
    for (int32_t i = 1; i < b.GetSize(); ++i) {
        ASSERT_GE(b[i - 1], b[i]);
    }
    // A range sort leaves the rest alone.
    CSortedArray<PlainKind<uint32_t>> c(ScoreBefore);
    for (uint32_t v : {1u, 2u, 3u, 4u, 5u}) {
        c.Add(v);
    }
    c.Sort(1, 3);
    EXPECT_EQ(std::vector<uint32_t>(c.begin(), c.end()), (std::vector<uint32_t>{1, 4, 3, 2, 5}));
    CSortedArray<PlainKind<uint32_t>> empty(ScoreBefore);
    empty.Sort();
}

bool ShorterFirst(const CString& a, const CString& b)
{
    return a.GetLength() < b.GetLength();
}

// A reference lost or doubled while items move would show in the counts afterwards. As 37 and 23
// share no factor, the lengths run through 0 to 22 in mixed order, with 8 or 9 strings of each.
TEST(CSortedArray, SortsStringsWithoutLosingReferences)
{
    CSortedArray<StringKind> a(ShorterFirst);
    std::vector<CString> kept;
    for (int i = 0; i < 200; ++i) {
        kept.emplace_back(std::string(static_cast<size_t>((i * 37) % 23), 'x').c_str());
        a.Add(kept.back());
    }
    a.Sort();
    for (int32_t i = 1; i < a.GetSize(); ++i) {
        ASSERT_LE(a[i - 1].GetLength(), a[i].GetLength());
    }
    a.SetSize(0);
    for (const CString& s : kept) {
        if (!s.IsEmpty()) {
            EXPECT_EQ(s.GetRefCount(), 1);
        }
    }
}

// Receives a stream's buffer through the addresses of data and size, and frees it, so the data
// must come from malloc. Declare it before the streams that use it, so that they are destroyed
// first.
struct Block
{
    void* data = nullptr;
    int32_t size = 0;
    ~Block() { std::free(data); }
    std::vector<uint8_t> Bytes() const
    {
        auto* p = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(p, p + size);
    }
};

// The form is the item count, the growth step and the items as 32-bit little-endian words: 4 + 4 +
// 12 = 20 bytes here. Loading replaces the old contents, so the 99 in b must vanish.
TEST(CArray, StreamForm)
{
    Block block;
    {
        CDwordArray a;
        a.Add(0x11);
        a.Add(0x22);
        a.Add(0x33);
        CMemoryStream out(&block.data, &block.size, 0x2);
        EXPECT_TRUE(a.Save(out));
        ASSERT_TRUE(out.Close());
    }
    EXPECT_EQ(block.Bytes(),
              (std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x33, 0, 0, 0}));

    CDwordArray b;
    b.Add(99);
    CMemoryStream in(&block.data, &block.size, 0x1);
    EXPECT_TRUE(b.Load(in));
    ASSERT_EQ(b.GetSize(), 3);
    EXPECT_EQ(b[2], 0x33u);
    EXPECT_EQ(b.GetCapacity(), 5); // appended one by one under the growth rule: 1, then 1 + 4
}

// A word array reports success and yet writes nothing, so a true result from Save does not prove
// that data was stored.
TEST(CArray, PlainKindsHaveNoStreamForm)
{
    Block block;
    CWordArray w;
    w.Add(7);
    CMemoryStream out(&block.data, &block.size, 0x2);
    EXPECT_TRUE(w.Save(out));
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(block.size, 0);
    EXPECT_EQ(w.GetClassId(), 0u);
}

std::vector<uint8_t> Le32(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
        }
    }
    return bytes;
}

struct LoadCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    int32_t state;
    int32_t size;
    // A 0 here means that the step is not checked for that row.
    int32_t growBy; // the array's own step before loading is 9
};

// A size of 3 with two items behind it is an error and leaves the array empty. Steps 0x7FFFFFFF
// and 0xFFFFFFFE (-2) are refused and the array keeps its 9. Three bytes cannot fill the first
// word, so that row ends in kStreamEnd instead of kStreamError.
TEST(CArray, LoadingChecksSizeAndStep)
{
    const LoadCase cases[] = {
        {"step -1 keeps the own step", Le32({2, 0xFFFFFFFF, 5, 6}), true, kStreamOk, 2, 9},
        {"stored step applies", Le32({1, 3, 5}), true, kStreamOk, 1, 3},
        {"size beyond the data", Le32({3, 0, 5, 6}), false, kStreamError, 0, 0},
        {"huge size", Le32({0xFFFFFFF0, 0, 5}), false, kStreamError, 0, 0},
        {"huge step", Le32({1, 0x7FFFFFFF, 5}), false, kStreamError, 0, 9},
        {"negative step", Le32({1, 0xFFFFFFFE, 5}), false, kStreamError, 0, 9},
        {"no header", {1, 0, 0}, false, kStreamEnd, 0, 9},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* bytes = static_cast<uint8_t*>(std::malloc(c.bytes.size()));
        std::memcpy(bytes, c.bytes.data(), c.bytes.size());
        void* data = bytes;
        int32_t size = static_cast<int32_t>(c.bytes.size());
        {
            CDwordArray a;
            a.SetSize(0, 9);
            CMemoryStream in(&data, &size, 0x1);
            EXPECT_EQ(a.Load(in), c.ok);
            EXPECT_EQ(in.GetState(), c.state);
            EXPECT_EQ(a.GetSize(), c.size);
            if (c.growBy != 0) {
                EXPECT_EQ(a.GetGrowBy(), c.growBy);
            }
        }
        std::free(data);
    }
}

// The empty string between the two bars is an item of its own, so four come back. The loading list
// has no separator, so the item limits must come from the stream.
TEST(CStringList, SavesAndLoadsItsStrings)
{
    Block block;
    {
        CStringList list("alpha|beta||gamma", '|');
        CMemoryStream out(&block.data, &block.size, 0x6002);
        EXPECT_TRUE(list.Save(out));
        ASSERT_TRUE(out.Close());
    }
    CStringList back;
    CMemoryStream in(&block.data, &block.size, 0x6001);
    EXPECT_TRUE(back.Load(in));
    ASSERT_EQ(back.GetSize(), 4);
    EXPECT_EQ(back[1], "beta");
    EXPECT_EQ(back[2], "");
    EXPECT_EQ(back[3], "gamma");
}

class Counted : public CRefObject
{
public:
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }

private:
    int* deaths_;
};

// New objects start with the creator's reference, so two slots bring a to 3. Cutting to one item
// drops both slots of b, from 3 to 1. The objects outlive the list and die at the explicit Release
// calls.
TEST(CRefArray, ReleasesItsReferences)
{
    int deaths = 0;
    auto* a = new Counted(&deaths);
    auto* b = new Counted(&deaths);
    {
        CRefArray list;
        list.Add(a);
        list.Add(b);
        list.Add(a);
        EXPECT_EQ(a->refCount, 3);
        list.SetAtGrow(2, b); // takes b, then drops a
        EXPECT_EQ(a->refCount, 2);
        EXPECT_EQ(b->refCount, 3);
        list.SetSize(1);
        EXPECT_EQ(b->refCount, 1);
    }
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(deaths, 0);
    a->Release();
    b->Release();
    EXPECT_EQ(deaths, 2);
}

class Live : public CRefPersistentObject
{
public:
    explicit Live(int* uninits) : uninits_(uninits) {}
    void Uninit() override
    {
        ++*uninits_;
        CRefPersistentObject::Uninit();
    }

private:
    int* uninits_;
};

constexpr uint32_t kArrayItemId = 0x7A000001;
// Global because objects rebuilt from a stream are made by class id, with no way to hand them a
// counter. The tests that read it reset it first.
int g_itemDeaths = 0;

class CArrayItem : public CRefPersistentObject
{
public:
    ~CArrayItem() override { ++g_itemDeaths; }
    uint32_t GetClassId() const override { return kArrayItemId; }
    bool Save(CStream& stream) override
    {
        // The base part comes first and Load follows the same order; if the base fails, the value
        // is not written.
        return CRefPersistentObject::Save(stream) && stream.WriteU32(value).IsUsable();
    }
    bool Load(CStream& stream) override
    {
        return CRefPersistentObject::Load(stream) && stream.ReadU32(value).IsUsable();
    }
    uint32_t value = 0;
};
REGISTER_CLASS(CArrayItem, kArrayItemId);

TEST(CObjectArray, SavesThroughTheArchiveAndRebuildsSharing)
{
    g_itemDeaths = 0;
    Block block;
    {
        auto* item = new CArrayItem;
        item->value = 77;
        CObjectArray list;
        list.Add(item);
        list.Add(nullptr);
        list.Add(item);
        item->Release(); // the two slots hold it
        CArchive out(new CMemoryStream(&block.data, &block.size, 0x2));
        EXPECT_TRUE(list.Save(out));
        EXPECT_TRUE(out.Close());
    }
    // The original is dead here, so the final count of 2 proves that slots 0 and 2 came back as
    // one object; a duplicate would make it 3.
    EXPECT_EQ(g_itemDeaths, 1);
    {
        CObjectArray back;
        CArchive in(new CMemoryStream(&block.data, &block.size, 0x1));
        EXPECT_TRUE(back.Load(in));
        ASSERT_EQ(back.GetSize(), 3);
        ASSERT_NE(back[0], nullptr);
        EXPECT_EQ(back[0], back[2]);
        EXPECT_EQ(back[1], nullptr);
        EXPECT_TRUE(in.Close()); // the archive lets go of its own reference
        EXPECT_EQ(back[0]->refCount, 2);
        EXPECT_EQ(static_cast<CArrayItem*>(back[0])->value, 77u);
    }
    EXPECT_EQ(g_itemDeaths, 2); // the rebuilt object died with its last slot
}

// Objects need a CArchive: a plain memory stream makes Save return false and is put into
// kStreamMisuse. Destroying the list drops the last reference, which must call Uninit exactly
// once.
TEST(CObjectArray, ReleasesByTheCountedObjectRuleAndRefusesToStreamWithoutAnArchive)
{
    int uninits = 0;
    auto* object = new Live(&uninits);
    object->SetInitialized();
    {
        CObjectArray list;
        list.Add(object);
        object->Release(); // the array holds the last reference
        EXPECT_EQ(uninits, 0);

        Block block;
        CMemoryStream out(&block.data, &block.size, 0x2);
        EXPECT_FALSE(list.Save(out));
        EXPECT_EQ(out.GetState(), kStreamMisuse);
    }
    EXPECT_EQ(uninits, 1);
}

// The copy made by Add has its own object reference and its own inner array, which is why the two
// values are still there once `first` is gone.
TEST(CObjectValueArray, SavesReferenceValueAndInnerArrayInOrder)
{
    g_itemDeaths = 0;
    Block block;
    {
        auto* item = new CArrayItem;
        item->value = 5;
        CObjectValueArray list;
        {
            CObjectValue first;
            first.object = item; // takes over the creator's reference
            first.value = 0xA1;
            first.values.Add(11);
            first.values.Add(12);
            list.Add(first);
            EXPECT_EQ(item->refCount, 2); // the copy in the array holds its own
            CObjectValue second;
            second.value = 0xB2;
            list.Add(second);
        }
        EXPECT_EQ(item->refCount, 1);
        EXPECT_EQ(list[0].values.GetSize(), 2);
        CArchive out(new CMemoryStream(&block.data, &block.size, 0x2));
        EXPECT_TRUE(list.Save(out));
        EXPECT_TRUE(out.Close());
    }
    EXPECT_EQ(g_itemDeaths, 1);
    // The second item's tail: no object (its reference form), 0xB2, then an empty inner array (size 0, step 0).
    std::vector<uint8_t> bytes = block.Bytes();
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 12, bytes.end()),
              (std::vector<uint8_t>{0xB2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    {
        CObjectValueArray back;
        CArchive in(new CMemoryStream(&block.data, &block.size, 0x1));
        EXPECT_TRUE(back.Load(in));
        ASSERT_EQ(back.GetSize(), 2);
        ASSERT_NE(back[0].object, nullptr);
        EXPECT_EQ(static_cast<CArrayItem*>(back[0].object)->value, 5u);
        EXPECT_TRUE(in.Close()); // the archive lets go of its own reference
        EXPECT_EQ(back[0].object->refCount, 1);
        EXPECT_EQ(back[0].value, 0xA1u);
        ASSERT_EQ(back[0].values.GetSize(), 2);
        EXPECT_EQ(back[0].values[1], 12u);
        EXPECT_EQ(back[1].object, nullptr);
        EXPECT_EQ(back[1].value, 0xB2u);
        EXPECT_EQ(back[1].values.GetSize(), 0);
    }
    EXPECT_EQ(g_itemDeaths, 2); // the item died with the array that held it
}

TEST(CObjectValueArray, AStreamThatIsNotAnArchiveIsMisuse)
{
    Block block;
    CObjectValueArray list;
    list.SetSize(1);
    CMemoryStream out(&block.data, &block.size, 0x2);
    EXPECT_FALSE(list.Save(out));
    EXPECT_EQ(out.GetState(), kStreamMisuse);
}

// A leading byte tells whether an array follows. With 0 the result is null and the stream stays
// kStreamOk, so null alone is no error. With 1 come size and step, 1 + 4 + 4 = 9 bytes here, and
// the caller deletes the array.
TEST(CObjectArray, LoadOwnedObjectArray)
{
    uint8_t none[] = {0};
    void* data = std::malloc(1);
    std::memcpy(data, none, 1);
    int32_t size = 1;
    {
        CMemoryStream in(&data, &size, 0x1);
        EXPECT_EQ(LoadOwnedObjectArray(in), nullptr);
        EXPECT_EQ(in.GetState(), kStreamOk);
    }
    std::free(data);

    std::vector<uint8_t> empty = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    data = std::malloc(empty.size());
    std::memcpy(data, empty.data(), empty.size());
    size = static_cast<int32_t>(empty.size());
    {
        CMemoryStream in(&data, &size, 0x1);
        CObjectArray* array = LoadOwnedObjectArray(in);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->GetSize(), 0);
        delete array;
    }
    std::free(data);
}

struct Named
{
    CString name;
    uint32_t words[3] = {};
};

// The count of 4 is held, n.name and two copies in the array. InsertAt(0) shifts the earlier four
// records up, so the copy made by Add ends at index 4.
TEST(CArray, RecordsAreConstructedAndDestroyed)
{
    CString held("held");
    {
        CArray<RecordKind<Named>> files;
        files.SetSize(3);
        EXPECT_EQ(files[2].name.GetBuffer(), EmptyString.GetBuffer()); // a built record starts with the empty string
        Named n;
        n.name = held;
        n.words[1] = 5;
        files.Add(n);
        files.InsertAt(0, n);
        EXPECT_EQ(held.GetRefCount(), 4);
        EXPECT_EQ(files[4].words[1], 5u);
    }
    EXPECT_EQ(held.GetRefCount(), 1);
}

} // namespace
