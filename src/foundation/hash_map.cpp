/*
 * Supplies the untyped parts beneath the hash maps and CNodePool: hashing, name comparison and
 * chains of node blocks. The pool takes a block when its free list runs dry, threads the nodes
 * onto that list and serves requests from it. Freed nodes rejoin the list, while memory is
 * returned only by freeing the whole chain.
 */
#include "foundation/hash_map.h"

#include <cstdlib>

uint32_t HashNameNoCase(const char* text)
{
    uint32_t h = 0;
    if (text == nullptr) {
        return h;
    }
    for (const char* p = text; *p != 0; ++p) {
        int c = static_cast<signed char>(*p); // bytes 0x80 to 0xFF add negative amounts
        if (c >= 'A' && c <= 'Z') {
            c += 'a' - 'A';
        }
        // "Ab" and "ab" both give 97 * 33 + 98 = 3299.
        h = h * 33 + static_cast<uint32_t>(c);
    }
    return h;
}

uint32_t HashGuid(const void* guid)
{
    const auto* bytes = static_cast<const uint8_t*>(guid);
    uint32_t h = 0;
    for (int i = 0; i < 16; ++i) {
        h = h * 33 + bytes[i];
    }
    return h;
}

bool NamesEqualNoCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr) {
        // Null counts as an empty name, in step with HashNameNoCase, which gives 0 for both.
        return (a == nullptr || *a == 0) && (b == nullptr || *b == 0);
    }
    for (;; ++a, ++b) {
        char c = *a, d = *b;
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
        if (d >= 'A' && d <= 'Z') {
            d = static_cast<char>(d + ('a' - 'A'));
        }
        if (c != d) {
            return false;
        }
        if (c == 0) {
            return true;
        }
    }
}

CNodeBlock* AllocNodeBlock(CNodeBlock*& chain, int32_t n, size_t nodeSize)
{
    size_t count = n > 0 ? static_cast<size_t>(n) : 1;
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, nodeSize, &bytes) || bytes > SIZE_MAX - sizeof(CNodeBlock)) {
        bytes = SIZE_MAX - sizeof(CNodeBlock); // AllocZeroed reports exhaustion
    }
    auto* block = static_cast<CNodeBlock*>(AllocZeroed(sizeof(CNodeBlock) + bytes));
    block->next = chain;
    chain = block;
    return block;
}

void FreeNodeBlocks(CNodeBlock* chain)
{
    while (chain != nullptr) {
        // The link lies inside the block, so it is read before the block is freed.
        CNodeBlock* next = chain->next;
        std::free(chain);
        chain = next;
    }
}

int32_t CountNodeBlocks(const CNodeBlock* chain)
{
    int32_t n = 0;
    for (; chain != nullptr; chain = chain->next) {
        ++n;
    }
    return n;
}

// A free node keeps its link in its own bytes, so sizes are raised to at least a pointer and
// rounded to its alignment: with 8-byte pointers, 20 becomes 24.
CNodePool::CNodePool(size_t nodeSize, int32_t blockSize)
    : nodeSize_(nodeSize < sizeof(FreeNode) ? sizeof(FreeNode)
                                            : (nodeSize + alignof(FreeNode) - 1) & ~(alignof(FreeNode) - 1)),
      blockSize_(blockSize > 0 ? blockSize : kHashNodeBlockSize)
{
}

void* CNodePool::Alloc()
{
    if (freeList_ == nullptr) {
        CNodeBlock* block = AllocNodeBlock(blocks_, blockSize_, nodeSize_);
        auto* nodes = static_cast<char*>(block->Nodes());
        for (int32_t i = blockSize_ - 1; i >= 0; --i) {
            auto* node = reinterpret_cast<FreeNode*>(nodes + static_cast<size_t>(i) * nodeSize_);
            node->next = freeList_;
            freeList_ = node;
        }
    }
    FreeNode* node = freeList_;
    freeList_ = node->next;
    std::memset(node, 0, nodeSize_);
    ++count_;
    return node;
}

// Runs no destructor and overwrites the node's first bytes with the link; freeing a node twice
// would corrupt the list.
void CNodePool::Free(void* node)
{
    if (node == nullptr) {
        return;
    }
    auto* freed = static_cast<FreeNode*>(node);
    freed->next = freeList_;
    freeList_ = freed;
    --count_;
}

void CNodePool::RemoveAll()
{
    FreeNodeBlocks(blocks_);
    blocks_ = nullptr;
    // The free list points into the blocks just freed, so it must be dropped too.
    freeList_ = nullptr;
    count_ = 0;
}
