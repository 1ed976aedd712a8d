// Chained hash maps for every kind of key the program looks up: names (ignoring case), 16-byte GUIDs and integer
// ids. A map never rehashes: its bucket count is fixed from the first insertion on (17 unless InitHashTable set
// another), new nodes go to the head of their chain, and nodes come from blocks of 10 that are only returned when
// the map becomes empty. The same node blocks serve CNodePool.
//
// Values use the element kinds of foundation/array.h (PlainKind, StringKind, CountedRefKind, RecordKind). A key
// kind is a struct with:
//   using Key = ...;  using Arg = ...;            // stored key, and the form callers pass
//   static uint32_t Hash(Arg key);
//   static bool Equal(const Key& nodeKey, Arg key);
//   static void Construct(Key* key); static void Destroy(Key* key); static void Set(Key& to, Arg from);
//   static Arg AsArg(const Key& key);
#pragma once
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/object_base.h"
#include "foundation/string.h"
#include "platform/guid.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// Hashes (unsigned 32-bit, wrapping): h = h * 33 + c over the text, with A to Z taken as a to z and every
// character as a signed byte.
uint32_t HashNameNoCase(const char* text);
// h = h * 33 + b over the 16 bytes.
uint32_t HashGuid(const void* guid);
// Equal ignoring the case of A to Z.
bool NamesEqualNoCase(const char* a, const char* b);

// A node block: the link to the next block of the chain, a spare word, then the nodes.
struct CNodeBlock
{
    CNodeBlock* next;
    void* spare;

    void* Nodes() { return reinterpret_cast<char*>(this) + sizeof(CNodeBlock); }
};

// Allocates one zero-filled block with room for n nodes, links it at the head of the chain and returns it.
CNodeBlock* AllocNodeBlock(CNodeBlock*& chain, int32_t n, size_t nodeSize);
// Frees every block of the chain.
void FreeNodeBlocks(CNodeBlock* chain);
int32_t CountNodeBlocks(const CNodeBlock* chain);

// Equal nodes handed out from node blocks, in address order; a freed node is the next one handed out.
class CNodePool
{
public:
    explicit CNodePool(size_t nodeSize, int32_t blockSize = 10);
    CNodePool(const CNodePool&) = delete;
    CNodePool& operator=(const CNodePool&) = delete;
    ~CNodePool() { RemoveAll(); }

    // A zeroed node.
    void* Alloc();
    void Free(void* node);
    // Frees every block; every node handed out dies with them.
    void RemoveAll();
    int32_t GetCount() const { return count_; }
    int32_t GetBlockCount() const { return CountNodeBlocks(blocks_); }

private:
    struct FreeNode
    {
        FreeNode* next;
    };

    size_t nodeSize_;
    int32_t blockSize_;
    int32_t count_ = 0;
    FreeNode* freeList_ = nullptr;
    CNodeBlock* blocks_ = nullptr;
};

// Names compared ignoring case, stored as CString.
struct NameKey
{
    using Key = CString;
    using Arg = const char*;
    static uint32_t Hash(Arg key) { return HashNameNoCase(key); }
    static bool Equal(const Key& nodeKey, Arg key) { return NamesEqualNoCase(nodeKey.c_str(), key); }
    static void Construct(Key* key) { new (key) CString(CString::kNoBuffer); }
    static void Destroy(Key* key) { key->Release(); }
    static void Set(Key& to, Arg from) { to = from; }
    static Arg AsArg(const Key& key) { return key.c_str(); }
};

// 16-byte GUIDs, hashed over their stored bytes.
struct GuidKey
{
    using Key = plat::Guid;
    using Arg = const plat::Guid&;
    static uint32_t Hash(Arg key)
    {
        uint8_t bytes[16];
        key.ToBytes(bytes);
        return HashGuid(bytes);
    }
    static bool Equal(const Key& nodeKey, Arg key) { return nodeKey == key; }
    static void Construct(Key* key) { new (key) plat::Guid(); }
    static void Destroy(Key*) {}
    static void Set(Key& to, Arg from) { to = from; }
    static Arg AsArg(const Key& key) { return key; }
};

// Integer ids, hashed as the unsigned key divided by 16.
template <class Int> struct IntKey
{
    using Key = Int;
    using Arg = Int;
    static uint32_t Hash(Arg key) { return static_cast<uint32_t>(static_cast<std::make_unsigned_t<Int>>(key)) / 16; }
    static bool Equal(const Key& nodeKey, Arg key) { return nodeKey == key; }
    static void Construct(Key* key) { *key = 0; }
    static void Destroy(Key*) {}
    static void Set(Key& to, Arg from) { to = from; }
    static Arg AsArg(const Key& key) { return key; }
};

constexpr uint32_t kDefaultHashBuckets = 17;
constexpr int32_t kHashNodeBlockSize = 10;

template <class KeyKind, class ValueKind> class CHashMap : public CStreamable
{
public:
    using Key = typename KeyKind::Key;
    using Arg = typename KeyKind::Arg;
    using Value = typename ValueKind::Item;

    CHashMap() = default;
    CHashMap(const CHashMap&) = delete;
    CHashMap& operator=(const CHashMap&) = delete;
    ~CHashMap() override { RemoveAll(); }

    int32_t GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    uint32_t GetBucketCount() const { return bucketCount_; }
    bool HasBucketTable() const { return buckets_ != nullptr; }
    int32_t GetBlockCount() const { return CountNodeBlocks(blocks_); }

    // Copies the value of key into out (a counted reference takes its own) and answers true; false leaves out.
    bool Lookup(Arg key, Value& out) const
    {
        const Node* node = FindNode(key, KeyKind::Hash(key));
        if (node == nullptr) {
            return false;
        }
        ValueKind::Assign(out, node->value);
        return true;
    }

    // The stored value of key, or none; no reference is taken.
    Value* Find(Arg key)
    {
        Node* node = FindNode(key, KeyKind::Hash(key));
        return node != nullptr ? &node->value : nullptr;
    }

    // Inserts or replaces; answers the stored value.
    Value& SetAt(Arg key, const Value& value)
    {
        uint32_t hash = KeyKind::Hash(key);
        Node* node = FindNode(key, hash);
        if (node == nullptr) {
            if (buckets_ == nullptr) {
                buckets_ = static_cast<Node**>(AllocZeroedArray(bucketCount_, sizeof(Node*)));
            }
            node = TakeNode();
            ++count_;
            node->bucket = hash % bucketCount_;
            KeyKind::Set(node->key, key);
            node->next = buckets_[node->bucket];
            buckets_[node->bucket] = node;
        }
        ValueKind::Assign(node->value, value);
        return node->value;
    }

    // Answers whether a node was removed; the last one empties the map entirely (RemoveAll).
    bool RemoveKey(Arg key)
    {
        if (buckets_ == nullptr) {
            return false;
        }
        uint32_t bucket = KeyKind::Hash(key) % bucketCount_;
        for (Node** link = &buckets_[bucket]; *link != nullptr; link = &(*link)->next) {
            Node* node = *link;
            if (KeyKind::Equal(node->key, key)) {
                *link = node->next;
                KeyKind::Destroy(&node->key);
                ValueKind::Destroy(&node->value, 1);
                node->next = freeList_;
                freeList_ = node;
                if (--count_ == 0) {
                    RemoveAll();
                }
                return true;
            }
        }
        return false;
    }

    // Destroys every node, frees the bucket table (the bucket count stays) and every node block.
    void RemoveAll()
    {
        if (buckets_ != nullptr) {
            for (uint32_t b = 0; b < bucketCount_; ++b) {
                for (Node* node = buckets_[b]; node != nullptr; node = node->next) {
                    KeyKind::Destroy(&node->key);
                    ValueKind::Destroy(&node->value, 1);
                }
            }
            std::free(buckets_);
            buckets_ = nullptr;
        }
        count_ = 0;
        freeList_ = nullptr;
        FreeNodeBlocks(blocks_);
        blocks_ = nullptr;
    }

    // Sets the bucket count (start-up sizes the global maps this way while they are empty). Nodes already in
    // the map are rehashed rather than lost; a count of 0 becomes 1.
    void InitHashTable(uint32_t n)
    {
        if (n == 0) {
            n = 1;
        }
        Node** old = buckets_;
        uint32_t oldCount = bucketCount_;
        buckets_ = static_cast<Node**>(AllocZeroedArray(n, sizeof(Node*)));
        bucketCount_ = n;
        if (old != nullptr) {
            for (uint32_t b = 0; b < oldCount; ++b) {
                for (Node* node = old[b]; node != nullptr;) {
                    Node* next = node->next;
                    node->bucket = KeyKind::Hash(KeyKind::AsArg(node->key)) % n;
                    node->next = buckets_[node->bucket];
                    buckets_[node->bucket] = node;
                    node = next;
                }
            }
            std::free(old);
        }
    }

    // Visits every entry, bucket by bucket and along each chain (a fixed order for equal contents and history).
    template <class F> void ForEach(F&& visit) const
    {
        if (buckets_ == nullptr) {
            return;
        }
        for (uint32_t b = 0; b < bucketCount_; ++b) {
            for (const Node* node = buckets_[b]; node != nullptr; node = node->next) {
                visit(node->key, node->value);
            }
        }
    }

private:
    struct Node
    {
        Node* next;
        uint32_t bucket;
        Key key;
        Value value;
    };

    Node* FindNode(Arg key, uint32_t hash) const
    {
        if (buckets_ == nullptr) {
            return nullptr;
        }
        for (Node* node = buckets_[hash % bucketCount_]; node != nullptr; node = node->next) {
            if (KeyKind::Equal(node->key, key)) {
                return node;
            }
        }
        return nullptr;
    }

    Node* TakeNode()
    {
        if (freeList_ == nullptr) {
            CNodeBlock* block = AllocNodeBlock(blocks_, kHashNodeBlockSize, sizeof(Node));
            auto* nodes = static_cast<Node*>(block->Nodes());
            // Pushed from the last to the first, so nodes are handed out in address order.
            for (int32_t i = kHashNodeBlockSize - 1; i >= 0; --i) {
                nodes[i].next = freeList_;
                freeList_ = &nodes[i];
            }
        }
        Node* node = freeList_;
        freeList_ = node->next;
        std::memset(static_cast<void*>(node), 0, sizeof(Node));
        KeyKind::Construct(&node->key);
        ValueKind::Construct(&node->value, 1);
        return node;
    }

    Node** buckets_ = nullptr;
    uint32_t bucketCount_ = kDefaultHashBuckets;
    int32_t count_ = 0;
    Node* freeList_ = nullptr;
    CNodeBlock* blocks_ = nullptr;
};

// The instances the program uses.
using CNameStringMap = CHashMap<NameKey, StringKind>;                        // names to texts (the translation map)
template <class T> using CNamePointerMap = CHashMap<NameKey, PlainKind<T*>>; // names to objects (caches)
using CGuidNameMap = CHashMap<GuidKey, StringKind>;                          // GUIDs to names
using CIdMap = CHashMap<IntKey<uint16_t>, CountedRefKind<CRefObject, ReleaseRefObject>>;
template <class Int, class ValueKind> using CIntMap = CHashMap<IntKey<Int>, ValueKind>; // further id maps
