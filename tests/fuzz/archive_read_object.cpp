// Saved games, missions and profiles are object archives; they may come from other machines. The first byte
// picks compression and the kind the first field expects; the rest is read as references to two classes of
// this target's own (a plain node with two references and a counted leaf).
#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "foundation/memory_stream.h"
#include "foundation/object_base.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr uint32_t kFuzzNode = 0x7E000001;
constexpr uint32_t kFuzzLeaf = 0x7E000002; // not of the node's kind: its id lacks bit 0

std::set<class CFuzzNode*>& LiveNodes()
{
    static std::set<CFuzzNode*> nodes;
    return nodes;
}

class CFuzzNode : public CStreamable
{
public:
    CFuzzNode() { LiveNodes().insert(this); }
    ~CFuzzNode() override { LiveNodes().erase(this); }
    uint32_t GetClassId() const override { return kFuzzNode; }
    bool Load(CStream& stream) override
    {
        auto& archive = static_cast<CArchive&>(stream);
        archive.ReadU32(value);
        archive.ReadObject(first, kFuzzNode);
        archive.ReadObject(second, kFuzzNode);
        return archive.IsUsable();
    }
    uint32_t value = 0;
    CStreamable* first = nullptr; // not owned: the harness (or a refusing archive) frees every node
    CStreamable* second = nullptr;
};

class CFuzzLeaf : public CRefPersistentObject
{
public:
    uint32_t GetClassId() const override { return kFuzzLeaf; }
    bool Load(CStream& stream) override { return stream.ReadU32(value).IsUsable() && value != 0xDEADBEEF; }
    uint32_t value = 0;
};

REGISTER_CLASS(CFuzzNode, kFuzzNode);
REGISTER_CLASS(CFuzzLeaf, kFuzzLeaf);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    uint8_t control = data[0];
    uint32_t mode = kStreamRead | ((control & 1) ? 0x6000u : 0u);
    uint32_t kinds[] = {kFuzzNode, kFuzzLeaf, kFuzzNode, 0x7E000000};
    uint32_t kind = kinds[(control >> 1) & 3];

    int32_t length = int32_t(size - 1);
    void* block = std::malloc(size);
    std::memcpy(block, data + 1, size - 1);
    std::vector<CFuzzLeaf*> leaves; // each read holds a reference of its own
    {
        CArchive archive(new CMemoryStream(&block, &length, mode));
        for (int i = 0; i < 16 && archive.IsUsable(); ++i) {
            CStreamable* object = nullptr;
            archive.ReadObject(object, i == 0 ? kind : 0x7E000000);
            if (object && (object->GetClassId() & kind) != kind && i == 0)
                std::abort();
            if (auto* leaf = dynamic_cast<CFuzzLeaf*>(object))
                leaves.push_back(leaf);
        }
    }
    for (CFuzzLeaf* leaf : leaves)
        ReleaseRef(leaf);
    std::set<CFuzzNode*> nodes;
    nodes.swap(LiveNodes());
    for (CFuzzNode* node : nodes)
        delete node;
    LiveNodes().clear();
    std::free(block);
    return 0;
}
