/*
 * Pins down the hash functions, the chained hash map with name, integer, guid and
 * counted-reference variants, and the node pool. Many expected values are exact, so a changed hash
 * formula, bucket count, block size or chain order fails here even where lookups would still work.
 * The map tests fill and empty a map, then read the counters that show how its nodes and buckets
 * are held. Map and pool both take nodes in blocks of ten, which is why some tests go on to an
 * eleventh.
 */
#include "foundation/hash_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hash_map_test {

TEST(Hashing, NamesIgnoreCaseOfLettersOnly)
{
    EXPECT_EQ(HashNameNoCase("Textures.wd"), HashNameNoCase("TEXTURES.WD"));
    EXPECT_TRUE(NamesEqualNoCase("Textures.wd", "TEXTURES.WD"));
    EXPECT_FALSE(NamesEqualNoCase("Textures.wd", "Textures.wdx"));
    // '[' is 0x5B and '{' is 0x7B, the same distance of 0x20 as between an upper and a lower case
    // letter, so folding by that bit alone would wrongly make them equal.
    EXPECT_FALSE(NamesEqualNoCase("a[", "A{")); // only A to Z change
    // Each step multiplies by 33 and adds the lower-case character: 97 * 33 + 98 = 3299.
    EXPECT_EQ(HashNameNoCase("ab"), 97u * 33 + 98);
    EXPECT_EQ(HashNameNoCase(""), 0u);
    // High bytes count as negative amounts, and are not case-folded.
    EXPECT_EQ(HashNameNoCase("\xE9"), 0xFFFFFFE9u);
    EXPECT_NE(HashNameNoCase("\xC9"), HashNameNoCase("\xE9"));
    EXPECT_FALSE(NamesEqualNoCase("\xC9", "\xE9"));
}

TEST(Hashing, GuidsAndIntegers)
{
    uint8_t zero[16] = {};
    EXPECT_EQ(HashGuid(zero), 0u);
    uint8_t last[16] = {};
    last[15] = 200;
    // Guid bytes count as unsigned, unlike the characters of a name: 200 stays 200. The byte
    // before the last is multiplied by 33 once.
    EXPECT_EQ(HashGuid(last), 200u);
    uint8_t first[16] = {};
    first[14] = 1;
    EXPECT_EQ(HashGuid(first), 33u);
    // Integer keys drop their low four bits, as 47 >> 4 = 2 shows below. A negative key is shifted
    // as unsigned, so -1 gives 0x0FFFFFFF and no sign bits come in.
    EXPECT_EQ(IntKey<uint16_t>::Hash(0xFFFF), 0xFFFu);
    EXPECT_EQ(IntKey<int32_t>::Hash(-1), 0x0FFFFFFFu);
    EXPECT_EQ(IntKey<uint32_t>::Hash(47), 2u);
}

TEST(CHashMap, KeepsEveryKeyThroughChains)
{
    CNameStringMap map;
    // 18 keys in 17 buckets force at least two into one chain, and the table does not grow to
    // avoid it.
    for (int i = 0; i < 18; ++i) {
        map.SetAt(("Key" + std::to_string(i)).c_str(), CString(("value" + std::to_string(i)).c_str()));
    }
    EXPECT_EQ(map.GetCount(), 18);
    EXPECT_EQ(map.GetBucketCount(), 17u);
    for (int i = 0; i < 18; ++i) {
        CString out;
        ASSERT_TRUE(map.Lookup(("KEY" + std::to_string(i)).c_str(), out)) << i;
        EXPECT_EQ(out, ("value" + std::to_string(i)).c_str());
    }
    // A failed lookup must leave the caller's value as it was.
    CString out("kept");
    EXPECT_FALSE(map.Lookup("Key18", out));
    EXPECT_EQ(out, "kept");

    // The key differs from "Key3" only in case, so this replaces the value and adds no entry.
    map.SetAt("key3", CString("replaced"));
    EXPECT_EQ(map.GetCount(), 18);
    ASSERT_TRUE(map.Lookup("Key3", out));
    EXPECT_EQ(out, "replaced");
}

TEST(CHashMap, NodeBlocksComeAndGoWithTheNodes)
{
    CIntMap<uint32_t, PlainKind<uint32_t>> map;
    uint32_t value = 0;
    EXPECT_FALSE(map.Lookup(5, value));
    EXPECT_FALSE(map.HasBucketTable()); // looking up allocates nothing
    EXPECT_FALSE(map.RemoveKey(5));

    for (uint32_t k = 0; k < 10; ++k) {
        map.SetAt(k * 100, k);
    }
    EXPECT_EQ(map.GetBlockCount(), 1);
    // The eleventh node no longer fits in the first block of ten.
    map.SetAt(1000, 10);
    EXPECT_EQ(map.GetBlockCount(), 2);

    EXPECT_FALSE(map.RemoveKey(12345));
    EXPECT_EQ(map.GetCount(), 11);

    // A removed node is taken again before any new block.
    EXPECT_TRUE(map.RemoveKey(300));
    map.SetAt(2000, 20);
    EXPECT_EQ(map.GetBlockCount(), 2);
    EXPECT_TRUE(map.RemoveKey(2000));

    // Key 300 was removed above, so it is skipped. Removing the last entry also frees the blocks
    // and the bucket table, while the bucket count stays at 17 for the next insertion.
    for (uint32_t k = 0; k <= 10; ++k) {
        if (k != 3) {
            EXPECT_TRUE(map.RemoveKey(k * 100)) << k;
        }
    }
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetBlockCount(), 0);
    EXPECT_FALSE(map.HasBucketTable());
    EXPECT_EQ(map.GetBucketCount(), 17u);
}

TEST(CHashMap, NewestOfCollidingKeysComesFirst)
{
    CIntMap<uint32_t, PlainKind<uint32_t>> map;
    map.SetAt(1, 10); // keys 0 to 15 share one bucket
    map.SetAt(2, 20);
    map.SetAt(3, 30);
    std::vector<uint32_t> order;
    // Keys 1, 2 and 3 all hash to 0, and a new node goes to the head of its chain, so the walk
    // meets them in reverse order of insertion.
    map.ForEach([&](uint32_t key, uint32_t) { order.push_back(key); });
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 2, 1}));
}

TEST(CHashMap, InitHashTableSizesTheTableAndKeepsEntries)
{
    CNameStringMap map;
    map.InitHashTable(503);
    EXPECT_EQ(map.GetBucketCount(), 503u);
    map.SetAt("a", CString("1"));
    map.SetAt("b", CString("2"));
    // A size of zero becomes one bucket. Both entries must move into its single chain, or the
    // lookups and removals below would miss them.
    map.InitHashTable(0);
    EXPECT_EQ(map.GetBucketCount(), 1u);
    CString out;
    EXPECT_TRUE(map.Lookup("A", out));
    EXPECT_EQ(out, "1");
    EXPECT_TRUE(map.RemoveKey("b"));
    EXPECT_TRUE(map.RemoveKey("a"));
    EXPECT_EQ(map.GetCount(), 0);
}

TEST(CHashMap, GuidKeys)
{
    CGuidNameMap map;
    plat::Guid a{0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
    plat::Guid b = a;
    // Only the last byte differs, 9 against 8, so the map must compare and hash the guid to its
    // very end.
    b.data4[7] = 9;
    map.SetAt(a, CString("Maps\\A.lnd"));
    map.SetAt(b, CString("Maps\\B.lnd"));
    CString out;
    EXPECT_TRUE(map.Lookup(a, out));
    EXPECT_EQ(out, "Maps\\A.lnd");
    EXPECT_TRUE(map.RemoveKey(b));
    EXPECT_FALSE(map.Lookup(b, out));
    EXPECT_EQ(out, "Maps\\A.lnd");
}

// Counts its destructions in an int of the test, which must outlive the object.
class Counted : public CRefObject
{
public:
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }

private:
    int* deaths_;
};

TEST(CIdMap, HoldsCountedReferences)
{
    int deaths = 0;
    auto* a = new Counted(&deaths);
    auto* b = new Counted(&deaths);
    {
        CIdMap map;
        map.SetAt(7, a);
        map.SetAt(8, b);
        // One reference from new and one held by the map.
        EXPECT_EQ(a->refCount, 2);
        CRefObject* out = b;
        b->AddRef(); // the out reference holds one of its own
        // Lookup releases what out held before it stores a new counted reference: b falls from 3
        // to 2 and a rises from 2 to 3.
        EXPECT_TRUE(map.Lookup(7, out));
        EXPECT_EQ(out, a);
        EXPECT_EQ(a->refCount, 3);
        EXPECT_EQ(b->refCount, 2);
        out->Release();
        // The map now holds b under both 7 and 8, so b is at 3 until key 8 is removed.
        map.SetAt(7, b); // replacing releases the old value
        EXPECT_EQ(a->refCount, 1);
        EXPECT_TRUE(map.RemoveKey(8));
        EXPECT_EQ(b->refCount, 2);
    }
    // Destroying the map gave up its last reference to b, leaving the one from new.
    EXPECT_EQ(b->refCount, 1);
    a->Release();
    b->Release();
    EXPECT_EQ(deaths, 2);
}

TEST(CHashMap, PointerValuesAreNotOwned)
{
    int x = 1, y = 2;
    CNamePointerMap<int> cache;
    cache.SetAt("X", &x);
    cache.SetAt("y", &y);
    // Find returns the address of the stored value, here a pointer itself, hence the double
    // indirection. A missing key gives null.
    int** found = cache.Find("x");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, &x);
    EXPECT_EQ(cache.Find("z"), nullptr);
    // The values are addresses of locals; a map that deleted them would break here.
    cache.RemoveAll();
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_EQ(x + y, 3);
}

TEST(CNodePool, HandsOutNodesInAddressOrderAndReusesFreedOnes)
{
    struct PathNode
    {
        int32_t cell;
        int32_t cost;
        PathNode* parent;
    };
    CNodePool pool(sizeof(PathNode));
    std::vector<PathNode*> nodes;
    for (int i = 0; i < 11; ++i) {
        auto* node = static_cast<PathNode*>(pool.Alloc());
        EXPECT_EQ(node->cell, 0);
        node->cell = i + 1;
        nodes.push_back(node);
    }
    EXPECT_EQ(pool.GetCount(), 11);
    EXPECT_EQ(pool.GetBlockCount(), 2);
    // Stops before the eleventh node, which lies in a second block and need not follow the tenth
    // in memory.
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(nodes[static_cast<size_t>(i)], nodes[static_cast<size_t>(i - 1)] + 1);
    }
    pool.Free(nodes[4]);
    EXPECT_EQ(pool.GetCount(), 10);
    auto* again = static_cast<PathNode*>(pool.Alloc());
    EXPECT_EQ(again, nodes[4]);
    // The node held 5 when it was freed, so Alloc must clear reused memory as well as new.
    EXPECT_EQ(again->cell, 0);
    pool.RemoveAll();
    EXPECT_EQ(pool.GetBlockCount(), 0);
    EXPECT_EQ(pool.GetCount(), 0);
}

} // namespace
