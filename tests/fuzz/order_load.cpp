// Orders and move targets come back from saved games made on other machines. The first byte picks what the
// rest is read as: orders through the object archive (as every holder of one reads them), or one move target
// record. Whatever loads is saved, loaded and saved again, and both saves must be the same bytes.
#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "foundation/memory_stream.h"
#include "fuzz/fuzz_archive.h"
#include "objects/game_object.h"
#include "vehicles/move_target.h"
#include "vehicles/order.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace {

// A target whose saved form is the counted base alone.
class CFuzzTarget : public CGameObject
{
public:
    static constexpr uint32_t kClassId = 0x7E100000;
    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override { return CRefPersistentObject::Load(stream); }
    bool Save(CStream& stream) override { return CRefPersistentObject::Save(stream); }
};
REGISTER_CLASS(CFuzzTarget, CFuzzTarget::kClassId);

void CheckOrders(const uint8_t* data, size_t size)
{
    void* block = nullptr;
    int32_t length = 0;
    {
        CArchive writer(new CMemoryStream(&block, &length, kStreamWrite));
        writer.Write(data, int32_t(size));
        writer.Close();
    }
    std::vector<COrder*> orders;
    std::vector<COrder*> reads; // each read holds a reference of its own
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        for (int i = 0; i < 16 && reader.IsUsable(); ++i) {
            COrder* order = nullptr;
            reader.ReadObjectAs(order, COrder::kClassId);
            if (order)
                reads.push_back(order);
            // A second reference to one order reads back the same object.
            if (order && std::find(orders.begin(), orders.end(), order) == orders.end())
                orders.push_back(order);
        }
    }
    std::free(block);

    // An order saved alone counts the references of the other orders read with it (a shared target), which
    // its copy does not have: the copy's save is the one that must come back the same.
    auto reload = [](const std::vector<uint8_t>& bytes) {
        void* copy = std::malloc(bytes.size() + 1);
        std::memcpy(copy, bytes.data(), bytes.size());
        int32_t copySize = int32_t(bytes.size());
        COrder* again = nullptr;
        {
            CArchive reader(new CMemoryStream(&copy, &copySize, kStreamRead));
            reader.ReadObjectAs(again);
        }
        std::free(copy);
        if (!again)
            std::abort();
        return again;
    };
    auto drop = [](COrder* order) {
        CGameObject* target = order->GetTarget();
        if (target)
            target->AddRef();
        FuzzDrop(order);
        FuzzDrop(target);
    };
    std::set<CGameObject*> targets;
    for (COrder* order : orders) {
        if (CGameObject* target = order->GetTarget())
            targets.insert(target);
        const std::vector<uint8_t> first = FuzzSaveWith([&](CArchive& out) { out.WriteObject(order); });
        COrder* again = reload(first);
        const std::vector<uint8_t> second = FuzzSaveWith([&](CArchive& out) { out.WriteObject(again); });
        COrder* third = reload(second);
        const std::vector<uint8_t> last = FuzzSaveWith([&](CArchive& out) { out.WriteObject(third); });
        // Read more than once, the order counts each read's reference, which its copy does not have.
        const bool readOnce = std::count(reads.begin(), reads.end(), order) == 1;
        if (second != last || (order->GetTarget() == nullptr && readOnce && first != second))
            std::abort();
        drop(third);
        drop(again);
    }
    for (CGameObject* target : targets)
        target->AddRef();
    for (COrder* order : orders)
        order->AddRef();
    for (COrder* order : reads)
        order->Release();
    for (COrder* order : orders)
        FuzzDrop(order);
    for (CGameObject* target : targets)
        FuzzDrop(target);
}

void CheckMoveTarget(const uint8_t* data, size_t size)
{
    void* block = nullptr;
    int32_t length = 0;
    {
        CArchive writer(new CMemoryStream(&block, &length, kStreamWrite));
        writer.Write(data, int32_t(size));
        writer.Close();
    }
    CMoveTarget record;
    bool ok = false;
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        ok = record.Load(reader);
    }
    std::free(block);
    if (ok) {
        // Saved counts include the copy's references: copy first, then save both.
        CMoveTarget copy(record);
        const std::vector<uint8_t> first = FuzzSaveWith([&](CArchive& out) { record.Save(out); });
        const std::vector<uint8_t> second = FuzzSaveWith([&](CArchive& out) { copy.Save(out); });
        if (first != second)
            std::abort();
    }
    COrder* order = record.GetOrder();
    CGameObject* source = record.GetSource();
    CGameObject* target = record.GetTargetObject();
    CGameObject* orderTarget = order ? order->GetTarget() : nullptr;
    std::set<CRefPersistentObject*> objects{order, source, target, orderTarget};
    objects.erase(nullptr);
    for (CRefPersistentObject* object : objects)
        object->AddRef();
    record.SetOrder(nullptr);
    record.SetSource(nullptr);
    record.SetTargetObject(nullptr);
    for (CRefPersistentObject* object : objects)
        FuzzDrop(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        CheckMoveTarget(data + 1, size - 1);
    else
        CheckOrders(data + 1, size - 1);
    return 0;
}
