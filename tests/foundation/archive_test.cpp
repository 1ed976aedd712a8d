/*
 * Writes small object graphs through a CArchive into a heap buffer, reads them back, and checks
 * the pointers, reference counts and destructor counts that result. The node classes bump global
 * counters as they are built, loaded and destroyed, so a leak or a double free shows up as a wrong
 * number. Most of the work follows one pattern: build a graph, write it, break its cycles by hand,
 * release it, reset the counters, then read. The later tests feed in damaged streams, loads that
 * fail halfway, altered saved counts and objects that carry no count, to pin down who owns an
 * object when a read succeeds or is refused.
 */
#include "foundation/archive.h"
#include "foundation/array.h"
#include "foundation/class_registry.h"
#include "foundation/memory_stream.h"
#include "foundation/object_base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace archive_test {

// The archive finds the class to create by these ids, and a read can also name one as the kind it
// accepts. A CSpecialNode is read back both as kNodeId and as kSpecialId.
constexpr uint32_t kNodeId = 0x70000001;    // kind 0x70000001
constexpr uint32_t kSpecialId = 0x70000003; // a node of the narrower kind 0x70000003
constexpr uint32_t kFailingId = 0x70000005;
constexpr uint32_t kPlainId = 0x70000009; // not counted

int g_constructed = 0;
int g_destroyed = 0;
int g_loaded = 0;
// Addresses of the nodes now alive, derived classes included, since they share the CTestNode
// constructor. ResetCounts leaves the set alone, so a node leaked earlier in the same run would
// still show in the size checks.
std::set<class CTestNode*> g_live;

// A counted node with two outgoing references, which is enough to build shared objects, cycles and
// self-references.
class CTestNode : public CRefPersistentObject
{
public:
    CTestNode()
    {
        flags = kObjectInitialized;
        ++g_constructed;
        g_live.insert(this);
    }
    ~CTestNode() override
    {
        ++g_destroyed;
        g_live.erase(this);
    }
    uint32_t GetClassId() const override { return kNodeId; }

    // Like every counted object, the count travels with the object (and is not taken back); holders adopt the
    // reference each read hands out.
    bool Save(CStream& stream) override
    {
        // The cast is unchecked, so Save must be handed an archive. Load uses a checked cast
        // instead and returns false for any other stream.
        auto& archive = static_cast<CArchive&>(stream);
        // The base part (flags and count) goes first, then value, first and second. Load must read
        // in exactly this order, and the word offsets in the 5000 node test rely on it.
        CRefPersistentObject::Save(archive);
        archive.WriteI32(value);
        archive.WriteObject(first.Get());
        archive.WriteObject(second.Get());
        return archive.IsUsable();
    }
    bool Load(CStream& stream) override
    {
        ++g_loaded;
        auto* archive = dynamic_cast<CArchive*>(&stream);
        if (!archive)
            return false;
        CRefPersistentObject::Load(*archive);
        archive->ReadI32(value);
        CTestNode* a = nullptr;
        CTestNode* b = nullptr;
        // The read hands out a counted reference and Adopt takes it over without raising the count
        // again. A plain assignment to the holder would leave one reference too many and the node
        // would never be destroyed.
        archive->ReadObjectAs(a, kNodeId);
        first.Adopt(a);
        archive->ReadObjectAs(b, kNodeId);
        second.Adopt(b);
        return archive->IsUsable();
    }
    // Drops both references before the base is taken down. This is what lets a node that is part
    // of a cycle, or holds itself, be destroyed by a later release.
    void Uninit() override
    {
        first.Release();
        second.Release();
        CRefPersistentObject::Uninit();
    }

    int32_t value = 0;
    CObjectHolder first;
    CObjectHolder second;
};

class CSpecialNode : public CTestNode
{
public:
    uint32_t GetClassId() const override { return kSpecialId; }
};

// Loads its references, then fails: the archive must not free it while a node it reached holds it.
class CFailingNode : public CTestNode
{
public:
    uint32_t GetClassId() const override { return kFailingId; }
    bool Load(CStream& stream) override
    {
        // The base load runs to the end first, so both holders already own their references when
        // the failure is reported. The stream itself is still intact at that point; only the
        // return value says no.
        CTestNode::Load(stream);
        return false;
    }
};

// Has no reference count, so whoever reads one must delete it. Its own data is a single word,
// which makes the stream layout easy to check byte by byte.
class CPlainObject : public CStreamable
{
public:
    uint32_t GetClassId() const override { return kPlainId; }
    bool Save(CStream& stream) override { return stream.WriteU32(word).IsUsable(); }
    bool Load(CStream& stream) override { return stream.ReadU32(word).IsUsable(); }
    uint32_t word = 0;
};

// Registration ties an id to a class so that a read can create the object from the id in the
// stream. Writing an object whose id is not registered is refused, as a later test shows.
REGISTER_CLASS(CTestNode, kNodeId);
REGISTER_CLASS(CSpecialNode, kSpecialId);
REGISTER_CLASS(CFailingNode, kFailingId);
REGISTER_CLASS(CPlainObject, kPlainId);

// Owns the memory block a stream fills or reads. The stream is given the addresses of block and
// size, so a Buffer must be declared before its archive and thus outlive it. The block is released
// with std::free, so a block supplied by hand has to come from malloc.
struct Buffer
{
    void* block = nullptr;
    int32_t size = 0;
    ~Buffer() { std::free(block); }
    std::vector<uint8_t> bytes() const
    {
        auto* p = static_cast<const uint8_t*>(block);
        return std::vector<uint8_t>(p, p + size);
    }
};

// The archive takes over the new memory stream and deletes it on Close. The caller owns the
// archive, which the tests put in a unique_ptr at once.
CArchive* Writer(Buffer& buffer, uint32_t mode = kStreamWrite)
{
    return new CArchive(new CMemoryStream(&buffer.block, &buffer.size, mode));
}

CArchive* Reader(Buffer& buffer, uint32_t mode = kStreamRead)
{
    return new CArchive(new CMemoryStream(&buffer.block, &buffer.size, mode));
}

void ResetCounts()
{
    g_constructed = g_destroyed = g_loaded = 0;
}

TEST(Archive, SharedAndCyclicReferencesSurviveARoundTrip)
{
    // The same graph is sent through twice, with no extra mode bits and with 0x6000 added. The
    // bits go to both the writer and the reader, which have to agree.
    for (uint32_t level : {0u, 0x6000u}) {
        ResetCounts();
        Buffer buffer;
        {
            // a -> b, a -> c, b -> c (shared), c -> a (cycle)
            auto* a = new CTestNode;
            auto* b = new CTestNode;
            auto* c = new CSpecialNode;
            a->value = 1, b->value = 2, c->value = 3;
            // Adopt takes over the reference that new created, while assignment adds one. After
            // these four lines a has count 2 (this scope and c), b has 1 and c has 2 (a and b).
            a->first.Adopt(b);
            a->second.Adopt(c);
            b->first = c;
            c->first = a;
            std::unique_ptr<CArchive> out(Writer(buffer, kStreamWrite | level));
            // Writing a already writes b and c on the way, so the second call stores only the id
            // of c.
            out->WriteObject(a).WriteObject(c).WriteObject(nullptr);
            EXPECT_EQ(out->GetState(), kStreamOk);
            EXPECT_TRUE(out->Close());
            // Without this, c would still hold a: releasing a would only bring its count from 2 to
            // 1 and none of the three would be destroyed.
            c->first.Release(); // break the cycle
            ReleaseRef(a);
            EXPECT_EQ(g_destroyed, 3);
        }
        ResetCounts();
        std::unique_ptr<CArchive> in(Reader(buffer, kStreamRead | level));
        CTestNode* a = nullptr;
        CTestNode* c = nullptr;
        // Starts as a bogus non-null value, so the later check proves that the read stored null
        // and did not merely leave the pointer alone.
        CStreamable* none = reinterpret_cast<CStreamable*>(1);
        in->ReadObjectAs(a, kNodeId).ReadObjectAs(c, kSpecialId).ReadObject(none);
        ASSERT_EQ(in->GetState(), kStreamOk);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(g_constructed, 3);
        EXPECT_EQ(g_loaded, 3);
        auto* b = static_cast<CTestNode*>(a->first.Get());
        EXPECT_EQ(a->value, 1);
        EXPECT_EQ(b->value, 2);
        EXPECT_EQ(c->value, 3);
        EXPECT_EQ(a->second.Get(), c);
        EXPECT_EQ(b->first.Get(), c);
        EXPECT_EQ(c->first.Get(), a);
        EXPECT_EQ(dynamic_cast<CSpecialNode*>(c) != nullptr, true);
        // Counts are compared after Close because an open archive can hold references of its own,
        // as the uncounted read test shows.
        in->Close();
        EXPECT_EQ(a->refCount, 2); // the caller's and c's
        EXPECT_EQ(c->refCount, 3); // a's, b's and the caller's
        // Takes a from 2 to 1 and so breaks the cycle. Releasing c then leaves it to a and b, and
        // releasing a destroys a, b and finally c.
        c->first.Release();
        ReleaseRef(c);
        ReleaseRef(a);
        EXPECT_EQ(g_destroyed, 3);
    }
}

// Thousands of objects, each pointing back at two written before it (itself among them): every object is
// written once and every later reference is its id, however often the table of written objects grew between.
TEST(Archive, ThousandsOfSharedObjectsKeepTheirIds)
{
    constexpr int32_t kCount = 5000;
    ResetCounts();
    Buffer buffer;
    {
        std::vector<CTestNode*> nodes;
        for (int32_t i = 0; i < kCount; ++i) {
            auto* node = new CTestNode;
            node->value = i;
            nodes.push_back(node);
        }
        for (int32_t i = 0; i < kCount; ++i) {
            // Both targets lie in the range 0 to i, so no node refers to one that is not yet
            // written. Node 5 points at node 2 (5 / 2) and node 1 (39595 % 6). A forward reference
            // would nest one object inside another and break the fixed offsets checked below.
            nodes[size_t(i)]->first = nodes[size_t(i / 2)];
            nodes[size_t(i)]->second = nodes[size_t(int64_t(i) * 7919 % (i + 1))];
        }
        std::unique_ptr<CArchive> out(Writer(buffer));
        for (CTestNode* node : nodes)
            out->WriteObject(node);
        // The second pass runs backwards and finds every node already written, so it adds one id
        // per node, from 5000 down to 1.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
            out->WriteObject(*it);
        ASSERT_TRUE(out->Close());
        // Fields of each object: id, class, flags, count, value, two references; then 2 x kCount ids alone.
        EXPECT_EQ(buffer.size, kCount * 7 * 4 + kCount * 4);
        const auto* words = static_cast<const uint32_t*>(buffer.block);
        for (int32_t i = 0; i < kCount; ++i) {
            // Ids count up from 1 because 0 stands for null. For node 5 the id 6 is at word 35,
            // and its first reference is at word 40, holding 3, the id of node 2.
            EXPECT_EQ(words[i * 7], uint32_t(i + 1));
            EXPECT_EQ(words[i * 7 + 5], uint32_t(i / 2 + 1));
            EXPECT_EQ(words[kCount * 7 + i], uint32_t(kCount - i));
        }
        // All holders are emptied before any node is released. The vector still owns one reference
        // to each node, so none can vanish while this loop has yet to visit it.
        for (CTestNode* node : nodes) {
            node->first.Release();
            node->second.Release();
        }
        for (CTestNode* node : nodes)
            ReleaseRef(node);
    }
    ResetCounts();
    std::unique_ptr<CArchive> in(Reader(buffer));
    std::vector<CTestNode*> read(kCount * 2, nullptr);
    for (CTestNode*& node : read)
        in->ReadObjectAs(node, kNodeId);
    ASSERT_EQ(in->GetState(), kStreamOk);
    EXPECT_EQ(g_constructed, kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        ASSERT_NE(read[size_t(i)], nullptr);
        EXPECT_EQ(read[size_t(i)]->value, i);
        // The second half of the list mirrors the first: entry 9999 must be the same pointer as
        // entry 0.
        EXPECT_EQ(read[size_t(kCount * 2 - 1 - i)], read[size_t(i)]);
        EXPECT_EQ(read[size_t(i)]->first.Get(), read[size_t(i / 2)]);
        EXPECT_EQ(read[size_t(i)]->second.Get(), read[size_t(int64_t(i) * 7919 % (i + 1))]);
    }
    in->Close();
    // Each node appears twice in the list, so the second visit finds its holders already empty.
    // The loop after it releases each node twice, once for each read that handed it out.
    for (CTestNode* node : read) {
        node->first.Release();
        node->second.Release();
    }
    for (CTestNode* node : read)
        ReleaseRef(node);
    EXPECT_EQ(g_destroyed, kCount);
}

TEST(Archive, ObjectArraysKeepTheirSharedItems)
{
    ResetCounts();
    Buffer buffer;
    {
        CObjectArray items;
        auto* a = new CTestNode;
        auto* b = new CTestNode;
        a->value = 10;
        b->value = 20;
        // Add takes a reference of its own for each slot, so a reaches count 3 here and drops to 2
        // once the creating reference is released.
        items.Add(a);
        items.Add(b);
        items.Add(a);
        ReleaseRef(a);
        ReleaseRef(b);
        std::unique_ptr<CArchive> out(Writer(buffer));
        EXPECT_TRUE(items.Save(*out));
        EXPECT_TRUE(out->Close());
    }
    EXPECT_EQ(g_destroyed, 2);
    ResetCounts();
    {
        CObjectArray items;
        std::unique_ptr<CArchive> in(Reader(buffer));
        ASSERT_TRUE(items.Load(*in));
        EXPECT_TRUE(in->Close());
        ASSERT_EQ(items.GetSize(), 3);
        EXPECT_EQ(items[0], items[2]);
        EXPECT_EQ(static_cast<CTestNode*>(items[1])->value, 20);
        // One reference for each of the two slots that name the object; the read leaves nothing
        // extra once the archive is closed.
        EXPECT_EQ(items[0]->refCount, 2);
        EXPECT_EQ(g_constructed, 2);
    }
    EXPECT_EQ(g_destroyed, 2);

    // Outside an archive object references have no stream form.
    CObjectArray items;
    auto* a = new CTestNode;
    items.Add(a);
    ReleaseRef(a);
    void* block = nullptr;
    int32_t size = 0;
    CMemoryStream plain(&block, &size, kStreamWrite);
    EXPECT_FALSE(items.Save(plain));
    // The stream was given the address of block and is destroyed only at the end of the test, so
    // it is closed before the memory goes.
    plain.Close();
    std::free(block);
}

TEST(Archive, ReferenceFramingAndCounterIds)
{
    Buffer buffer;
    auto* x = new CPlainObject;
    x->word = 0xAABBCCDD;
    {
        std::unique_ptr<CArchive> out(Writer(buffer));
        out->WriteObject(x).WriteObject(x).WriteObject(nullptr);
        out->Close();
    }
    // Little-endian words: id 1, class 0x70000009, the data word, then id 1 alone for the repeat
    // and id 0 for null. There is no flags or count word because CPlainObject writes only its own
    // field.
    std::vector<uint8_t> expected = {1, 0, 0, 0, 0x09, 0, 0, 0x70, 0xDD, 0xCC, 0xBB, 0xAA, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(buffer.bytes(), expected);
    std::unique_ptr<CArchive> in(Reader(buffer));
    CStreamable* first = nullptr;
    CStreamable* second = nullptr;
    in->ReadObject(first).ReadObject(second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(static_cast<CPlainObject*>(first)->word, 0xAABBCCDDu);
    // One delete is enough because both reads gave the same pointer. The archive is still open
    // here, and an uncounted object that was read successfully is no longer its to free.
    delete first;
    delete x;
}

TEST(Archive, UnknownClassOrWrongKindFailsEveryLaterRead)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t kind;
    };
    // A well-formed object with id 2 that follows the bad one in the first two cases. A reader
    // that carried on after the error would manage to load it, which is what the second read
    // checks.
    std::vector<uint8_t> good = {2, 0, 0, 0, 0x09, 0, 0, 0x70, 5, 0, 0, 0};
    auto with = [&](std::vector<uint8_t> head) {
        head.insert(head.end(), good.begin(), good.end());
        return head;
    };
    // The first entry names class 0xDEADBEEF. The second holds a CTestNode id but is read as
    // kPlainId. The third stops after two bytes of the id, and the last has one of the four bytes
    // of the data word.
    Case cases[] = {
        {"unregistered class id", with({1, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE}), 0},
        {"class of another kind", with({1, 0, 0, 0, 0x01, 0, 0, 0x70, 0, 0, 0, 0}), kPlainId},
        {"id cut short", {1, 0}, 0},
        {"fields cut short", {1, 0, 0, 0, 0x09, 0, 0, 0x70, 5}, 0},
    };
    for (const Case& c : cases) {
        ResetCounts();
        Buffer buffer;
        buffer.size = int32_t(c.bytes.size());
        buffer.block = std::malloc(c.bytes.size());
        std::memcpy(buffer.block, c.bytes.data(), c.bytes.size());
        std::unique_ptr<CArchive> in(Reader(buffer));
        CStreamable* object = reinterpret_cast<CStreamable*>(1);
        CStreamable* later = reinterpret_cast<CStreamable*>(1);
        in->ReadObject(object, c.kind).ReadObject(later);
        EXPECT_EQ(object, nullptr) << c.what;
        EXPECT_EQ(later, nullptr) << c.what;
        EXPECT_NE(in->GetState(), kStreamOk) << c.what;
        // The archive is destroyed first, so that anything it still held for the failed read is
        // gone before the counts are compared.
        in.reset();
        EXPECT_EQ(g_constructed, g_destroyed) << c.what;
    }

    // The C++ type must fit too.
    Buffer buffer;
    auto* plain = new CPlainObject;
    {
        std::unique_ptr<CArchive> out(Writer(buffer));
        out->WriteObject(plain);
    }
    delete plain;
    std::unique_ptr<CArchive> in(Reader(buffer));
    CTestNode* node = reinterpret_cast<CTestNode*>(1);
    // No kind is passed, so only the C++ type can reject the object: a CPlainObject is not a
    // CTestNode. The pointer must come back null rather than cast to the wrong type.
    in->ReadObjectAs(node);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(in->GetState(), kStreamMisuse);
}

TEST(Archive, FailedLoadInsideACycleIsNotFreedWhileHeld)
{
    ResetCounts();
    Buffer buffer;
    {
        // a -> f (fails to load) -> a: while a loads, f takes a reference to a, then fails.
        auto* a = new CTestNode;
        auto* f = new CFailingNode;
        a->first.Adopt(f);
        f->first = a;
        std::unique_ptr<CArchive> out(Writer(buffer));
        out->WriteObject(a);
        // Breaks the cycle on the writing side, so that the next line destroys both nodes.
        f->first.Release();
        ReleaseRef(a);
    }
    ResetCounts();
    {
        // Reading a creates f, f takes a reference back to a and fails; a then fails too.
        std::unique_ptr<CArchive> in(Reader(buffer));
        CTestNode* a = reinterpret_cast<CTestNode*>(1);
        in->ReadObjectAs(a);
        EXPECT_EQ(a, nullptr);
        // The false result from the Load of f makes the archive unusable, and a then fails as well
        // because its own Load returns IsUsable.
        EXPECT_EQ(in->GetState(), kStreamMisuse);
    }
    // Everything created was released once its last holder let go (no double free under the sanitizer).
    EXPECT_EQ(g_constructed, g_destroyed);

    // The root fails after its child has loaded and taken a reference back to it: the root lives on while the
    // child holds it, and being taken down it lets the child go, so the pair does not outlive the archive.
    {
        auto* root = new CFailingNode;
        auto* child = new CTestNode;
        root->first.Adopt(child);
        child->first = root;
        // The buffer is used again for another graph, so the old block is freed and both fields
        // are cleared before a new stream gets their addresses.
        std::free(buffer.block);
        buffer.block = nullptr;
        buffer.size = 0;
        std::unique_ptr<CArchive> out(Writer(buffer));
        out->WriteObject(root);
        child->first.Release();
        ReleaseRef(root);
    }
    ResetCounts();
    {
        std::unique_ptr<CArchive> in(Reader(buffer));
        CTestNode* root = reinterpret_cast<CTestNode*>(1);
        in->ReadObjectAs(root);
        EXPECT_EQ(root, nullptr);
        // The read has been refused, yet both nodes stay alive while the archive is open. They go
        // when it is destroyed, as the counts after this block show.
        EXPECT_EQ(g_live.size(), 2u);
        EXPECT_EQ(g_destroyed, 0);
    }
    EXPECT_EQ(g_constructed, 2);
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_TRUE(g_live.empty());

    // Two nodes that loaded and hold each other, under a root that fails later: once the read is refused no one
    // holds the pair but itself, and it does not outlive the archive.
    {
        auto* root = new CTestNode;
        auto* a = new CTestNode;
        auto* b = new CTestNode;
        a->first.Adopt(b);
        b->first = a;
        root->first.Adopt(a);
        // The failing node sits in second, which is loaded after first. The pair a and b is
        // therefore complete, and already holding itself, when the failure comes.
        root->second.Adopt(new CFailingNode);
        std::free(buffer.block);
        buffer.block = nullptr;
        buffer.size = 0;
        std::unique_ptr<CArchive> out(Writer(buffer));
        out->WriteObject(root);
        b->first.Release();
        ReleaseRef(root);
    }
    ResetCounts();
    {
        std::unique_ptr<CArchive> in(Reader(buffer));
        CTestNode* root = reinterpret_cast<CTestNode*>(1);
        in->ReadObjectAs(root);
        EXPECT_EQ(root, nullptr);
    }
    // The root, a, b and the failing node.
    EXPECT_EQ(g_constructed, 4);
    EXPECT_EQ(g_destroyed, 4);
    EXPECT_TRUE(g_live.empty());
}

TEST(Archive, EverySlotHoldsItsOwnReferenceWhateverTheSavedCount)
{
    // n is named in three slots (r->first, r->second, m->first); its saved count says otherwise.
    for (int32_t forged : {1, 0, -7, 0x7FFFFFFF, 3}) {
        Buffer buffer;
        {
            auto* r = new CTestNode;
            auto* m = new CTestNode;
            auto* n = new CTestNode;
            r->first = n;
            r->second = n;
            m->first = n;
            // The real count is 4: the creating reference and three slots. It is swapped out only
            // while the archive writes and put back afterwards, since the releases below have to
            // balance.
            const int32_t real = n->refCount;
            n->refCount = forged;
            std::unique_ptr<CArchive> out(Writer(buffer));
            out->WriteObject(r).WriteObject(m);
            EXPECT_TRUE(out->Close());
            n->refCount = real;
            ReleaseRef(n);
            ReleaseRef(m);
            ReleaseRef(r);
        }
        ResetCounts();
        {
            std::unique_ptr<CArchive> in(Reader(buffer));
            CTestNode* r = nullptr;
            CTestNode* m = nullptr;
            in->ReadObjectAs(r).ReadObjectAs(m);
            ASSERT_TRUE(r && m) << forged;
            EXPECT_TRUE(in->Close());
            CRefPersistentObject* n = r->first.Get();
            EXPECT_EQ(n->refCount, 3) << forged;
            ReleaseRef(r);
            // Destroying r empties both of its slots, taking n from 3 to 1. A count taken from the
            // stream would free n too early or never.
            EXPECT_EQ(n->refCount, 1) << "m still holds it; saved " << forged;
            EXPECT_EQ(g_destroyed, 1);
            ReleaseRef(m);
        }
        EXPECT_EQ(g_destroyed, 3) << forged;
    }

    // A node that holds itself holds its own reference too: taking it down lets it go.
    Buffer buffer;
    {
        auto* self = new CTestNode;
        self->first = self;
        std::unique_ptr<CArchive> out(Writer(buffer));
        out->WriteObject(self);
        EXPECT_TRUE(out->Close());
        self->first.Release();
        ReleaseRef(self);
    }
    ResetCounts();
    std::unique_ptr<CArchive> in(Reader(buffer));
    CTestNode* self = nullptr;
    in->ReadObjectAs(self);
    EXPECT_TRUE(in->Close());
    ASSERT_NE(self, nullptr);
    // One reference for the caller and one for the node's own slot.
    EXPECT_EQ(self->refCount, 2);
    // Empties that slot and takes the count to 1, so the release that follows destroys the node.
    // Without it the node would keep itself alive.
    self->Uninit();
    ReleaseRef(self);
    EXPECT_EQ(g_destroyed, 1);
}

TEST(Archive, AnUncountedReadTakesNoReference)
{
    Buffer buffer;
    {
        auto* node = new CTestNode;
        std::unique_ptr<CArchive> out(Writer(buffer));
        out->WriteObject(node).WriteObject(node);
        EXPECT_TRUE(out->Close());
        ReleaseRef(node);
    }
    ResetCounts();
    {
        std::unique_ptr<CArchive> in(Reader(buffer));
        CStreamable* counted = nullptr;
        CStreamable* back = nullptr;
        // Both reads give the same node, but only the first hands a reference to the caller. The
        // count is therefore 1 after Close, and a single release destroys the node.
        in->ReadObject(counted).ReadObjectUncounted(back);
        ASSERT_EQ(counted, back);
        EXPECT_TRUE(in->Close());
        EXPECT_EQ(static_cast<CTestNode*>(counted)->refCount, 1);
        ReleaseRef(static_cast<CTestNode*>(counted));
    }
    EXPECT_EQ(g_destroyed, 1);

    // Read uncounted only, it dies with the archive.
    ResetCounts();
    {
        std::unique_ptr<CArchive> in(Reader(buffer));
        CStreamable* back = nullptr;
        // Nothing is handed to the caller here, so the archive has the only reference and drops it
        // when it is destroyed. The pointer must not be used after that.
        in->ReadObjectUncounted(back);
        EXPECT_NE(back, nullptr);
    }
    EXPECT_EQ(g_destroyed, 1);

    // What it holds belongs to it as soon as the read went through: saved again before the archive closes, the
    // child's count is its holder's alone.
    Buffer nested;
    {
        auto* node = new CTestNode;
        node->first = new CTestNode;
        // The assignment raised the child to 2, so the creating reference is given up and only the
        // holder remains.
        ReleaseRef(node->first.Get());
        std::unique_ptr<CArchive> out(Writer(nested));
        out->WriteObject(node);
        EXPECT_TRUE(out->Close());
        node->Uninit();
        ReleaseRef(node);
    }
    ResetCounts();
    {
        std::unique_ptr<CArchive> in(Reader(nested));
        CStreamable* back = nullptr;
        in->ReadObjectUncounted(back);
        auto* node = dynamic_cast<CTestNode*>(back);
        ASSERT_NE(node, nullptr);
        // Unlike the other count checks, this one is made while the archive is still open.
        EXPECT_EQ(node->first->refCount, 1);
        EXPECT_EQ(node->refCount, 1) << "the archive's, until it closes";
    }
    EXPECT_EQ(g_destroyed, 2);
}

// An owner that is not counted and frees its part, and the part, which points back at its owner: the shape of
// a side and its part on a world.
constexpr uint32_t kOwnerId = 0x70000011;
constexpr uint32_t kPartId = 0x70000021;
int g_ownersGone = 0;
int g_partsGone = 0;

class CTestPart;

// The destructor and both stream methods are defined after CTestPart, because deleting and
// converting a part needs its complete type.
class CTestOwner : public CPersistentObject
{
public:
    ~CTestOwner() override;
    uint32_t GetClassId() const override { return kOwnerId; }
    bool Save(CStream& stream) override;
    bool Load(CStream& stream) override;
    CTestPart* part = nullptr; // owned
};

class CTestPart : public CPersistentObject
{
public:
    ~CTestPart() override { ++g_partsGone; }
    uint32_t GetClassId() const override { return kPartId; }
    bool Save(CStream& stream) override
    {
        auto& archive = static_cast<CArchive&>(stream);
        // The owner is written before the word, so on loading the owner is reached, and can take
        // the part, before the word decides whether the part is accepted.
        archive.WriteObject(owner);
        return archive.WriteU32(word).IsUsable();
    }
    bool Load(CStream& stream) override
    {
        auto& archive = static_cast<CArchive&>(stream);
        // Left without an Adopt call, because this pointer only refers back and the part must not
        // free its owner.
        archive.ReadObjectAs(owner, kOwnerId);
        // The word 0xDEAD makes the load fail after all fields were read without error, so the
        // refusal comes from the object and not from the stream.
        return archive.ReadU32(word).IsUsable() && word != 0xDEAD;
    }
    CTestOwner* owner = nullptr; // not owned
    uint32_t word = 0;
};

CTestOwner::~CTestOwner()
{
    ++g_ownersGone;
    delete part;
}
bool CTestOwner::Save(CStream& stream)
{
    return static_cast<CArchive&>(stream).WriteObject(part).IsUsable();
}
bool CTestOwner::Load(CStream& stream)
{
    auto& archive = static_cast<CArchive&>(stream);
    archive.ReadObjectAs(part, kPartId);
    // Tells the archive that the part now belongs to this owner. If the whole read is refused
    // later, the part is freed through its owner's destructor and not a second time by the
    // archive.
    archive.Adopt(part);
    return archive.IsUsable();
}

REGISTER_CLASS(CTestOwner, kOwnerId);
REGISTER_CLASS(CTestPart, kPartId);

TEST(Archive, OwnersFreeWhatTheyAdoptAndARefusedReadFreesTheRestOnce)
{
    struct Case
    {
        const char* what;
        bool partFirst; // the part is read first and reaches its owner through its back pointer
        uint32_t word;
    } cases[] = {
        {"owner first, loads", false, 1},
        {"part first, loads", true, 1},
        {"owner first, its part fails", false, 0xDEAD},
        {"part first, fails after its owner took it", true, 0xDEAD},
    };
    for (const Case& c : cases) {
        Buffer buffer;
        {
            auto* owner = new CTestOwner;
            owner->part = new CTestPart;
            owner->part->owner = owner;
            owner->part->word = c.word;
            std::unique_ptr<CArchive> out(Writer(buffer));
            // Writing the part first nests its owner inside it, and the owner then refers back to
            // the part by id. Writing the owner first nests them the other way round.
            if (c.partFirst)
                out->WriteObject(owner->part);
            else
                out->WriteObject(owner);
            EXPECT_TRUE(out->Close());
            delete owner;
        }
        g_ownersGone = g_partsGone = 0;
        CTestOwner* owner = nullptr;
        CTestPart* part = nullptr;
        {
            // The archive is gone before the counters are checked. A successful read must leave
            // both objects alive at that point, and a refused one must have destroyed each exactly
            // once.
            std::unique_ptr<CArchive> in(Reader(buffer));
            if (c.partFirst)
                in->ReadObjectAs(part, kPartId);
            else
                in->ReadObjectAs(owner, kOwnerId);
        }
        if (c.word == 0xDEAD) {
            EXPECT_EQ(owner, nullptr) << c.what;
            EXPECT_EQ(part, nullptr) << c.what;
            EXPECT_EQ(g_ownersGone, 1) << c.what;
            EXPECT_EQ(g_partsGone, 1) << c.what;
            continue;
        }
        EXPECT_EQ(g_ownersGone + g_partsGone, 0) << c.what;
        // A part read first belongs to the caller; its owner is the part's back pointer, held by no one.
        if (part) {
            ASSERT_NE(part->owner, nullptr);
            owner = part->owner;
            EXPECT_EQ(owner->part, part);
        }
        // Deleting the owner also deletes its part, whichever of the two was read first.
        delete owner;
        EXPECT_EQ(g_ownersGone, 1) << c.what;
        EXPECT_EQ(g_partsGone, 1) << c.what;
    }
}

TEST(Archive, WritingAnUnregisteredClassFails)
{
    // The class is deliberately never registered. The object lives on the stack, since writing
    // does not transfer ownership.
    struct CUnregistered : CStreamable
    {
        uint32_t GetClassId() const override { return 0x7FFFFFF1; }
    } object;
    Buffer buffer;
    std::unique_ptr<CArchive> out(Writer(buffer));
    out->WriteObject(&object);
    // The problem is reported when writing, before anyone depends on a stream that could not be
    // read back.
    EXPECT_EQ(out->GetState(), kStreamMisuse);
}

TEST(Archive, CloseDetachesAndDeletesTheInnerStream)
{
    Buffer buffer;
    CArchive archive(new CMemoryStream(&buffer.block, &buffer.size, kStreamWrite));
    EXPECT_TRUE(archive.IsUsable());
    archive.WriteU32(7);
    EXPECT_TRUE(archive.Close());
    // The inner stream is deleted by Close, so the archive must not keep a pointer to it. The
    // second Close then has nothing left to do and still returns true.
    EXPECT_EQ(archive.GetInner(), nullptr);
    EXPECT_EQ(archive.GetMode(), 0u);
    EXPECT_TRUE(archive.Close()); // again: nothing changes
    EXPECT_EQ(archive.GetMode(), 0u);
    EXPECT_EQ(buffer.size, 4);

    // An archive without any inner stream. Reading from it must still store null, so callers need
    // not set the pointer beforehand.
    CArchive detached;
    CStreamable* object = reinterpret_cast<CStreamable*>(1);
    detached.ReadObject(object);
    EXPECT_EQ(object, nullptr);
}

} // namespace
