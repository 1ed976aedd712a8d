// The computer player's saved form and the stream forms of its records.
#include "ai/ai_player.h"

#include "foundation/archive.h"
#include "objects/stream_values.h"
#include "players/player.h"
#include "script/script_object.h"
#include "vehicles/order.h"

#include <utility>

namespace {

// Puts a counted reference in the slot and gives up the one it held. Either side may be null, so
// this also fills an empty slot or clears a full one.
void Hold(CRefPersistentObject*& slot, CRefPersistentObject* object)
{
    // The new object is counted before the old one is released. When both are the same object with
    // a count of 1, it goes 1, 2, 1; the other order would reach 0 and destroy it, so the
    // assignments below need no self-assignment test.
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(slot, object));
}

// The reference a read hands out is the slot's own.
void ReadInto(CStream& stream, CRefPersistentObject*& slot)
{
    // Starts null, so a reference that resolves to nothing empties the slot. No AddRef follows, as
    // a second count would never be released.
    CRefPersistentObject* object = nullptr;
    ReadObjectReference(stream, object);
    ReleaseRef(std::exchange(slot, object));
}

// Signed 16-bit values travel as their unsigned bit pattern: -1 is stored as 65535 and comes back
// as -1, and kNoPoint as 0x8000.
void ReadI16(CStream& stream, int16_t& value)
{
    uint16_t raw = 0;
    stream.ReadU16(raw);
    value = int16_t(raw);
}

// A failing array marks the stream (state 2) and the rest goes on, as the saved form has it.
void SaveArray(CStream& stream, CStreamable& array)
{
    if (!array.Save(stream))
        FailStream(stream);
}

void LoadArray(CStream& stream, CStreamable& array)
{
    if (!array.Load(stream))
        FailStream(stream);
}

} // namespace

// Copies share the object, each with a count of its own, so array items can be copied and
// destroyed independently.
AIPendingConstruction& AIPendingConstruction::operator=(const AIPendingConstruction& other)
{
    Hold(object, other.object);
    x = other.x;
    y = other.y;
    layer = other.layer;
    key = other.key;
    return *this;
}

AIPendingConstruction::~AIPendingConstruction()
{
    // The slot is cleared before the release, so nothing that runs during the release can find the
    // old pointer in it.
    ReleaseRef(std::exchange(object, nullptr));
}

void PendingConstructionKind::WriteItem(CStream& stream, const Item& item)
{
    WriteObjectReference(stream, item.object);
    stream.WriteU16(uint16_t(item.x)).WriteU16(uint16_t(item.y)).WriteU16(uint16_t(item.layer));
    stream.WriteU32(item.key);
}

// Mirrors WriteItem field by field. The form carries no field tags, so a change of order or width
// in one must be made in the other.
void PendingConstructionKind::ReadItem(CStream& stream, Item& item)
{
    ReadInto(stream, item.object);
    ReadI16(stream, item.x);
    ReadI16(stream, item.y);
    ReadI16(stream, item.layer);
    stream.ReadU32(item.key);
}

// Two counted references, factory and spare; the remaining fields are plain values.
AIProductionEntry& AIProductionEntry::operator=(const AIProductionEntry& other)
{
    Hold(factory, other.factory);
    Hold(spare, other.spare);
    role = other.role;
    design = other.design;
    zero = other.zero;
    value = other.value;
    return *this;
}

AIProductionEntry::~AIProductionEntry()
{
    ReleaseRef(std::exchange(factory, nullptr));
    ReleaseRef(std::exchange(spare, nullptr));
}

void ProductionEntryKind::WriteItem(CStream& stream, const Item& item)
{
    WriteObjectReference(stream, item.factory);
    stream.WriteI32(item.role).WriteI32(item.design).WriteI32(item.zero);
    // The second reference stands between zero and value, not beside the first; ReadItem relies on
    // that position.
    WriteObjectReference(stream, item.spare);
    stream.WriteI32(item.value);
}

void ProductionEntryKind::ReadItem(CStream& stream, Item& item)
{
    ReadInto(stream, item.factory);
    stream.ReadI32(item.role).ReadI32(item.design).ReadI32(item.zero);
    ReadInto(stream, item.spare);
    stream.ReadI32(item.value);
}

AIBuildTask& AIBuildTask::operator=(const AIBuildTask& other)
{
    Hold(object, other.object);
    state = other.state;
    kind = other.kind;
    key = other.key;
    x = other.x;
    y = other.y;
    wantedAddOns = other.wantedAddOns;
    spare = other.spare;
    return *this;
}

AIBuildTask::~AIBuildTask()
{
    ReleaseRef(std::exchange(object, nullptr));
}

// Here the cell is written as 32-bit values, unlike the 16-bit cell of a pending construction.
void BuildTaskKind::WriteItem(CStream& stream, const Item& item)
{
    stream.WriteI32(item.state).WriteI32(item.kind).WriteU32(item.key);
    WriteObjectReference(stream, item.object);
    stream.WriteI32(item.x).WriteI32(item.y).WriteI32(item.wantedAddOns).WriteI32(item.spare);
}

void BuildTaskKind::ReadItem(CStream& stream, Item& item)
{
    stream.ReadI32(item.state).ReadI32(item.kind).ReadU32(item.key);
    ReadInto(stream, item.object);
    stream.ReadI32(item.x).ReadI32(item.y).ReadI32(item.wantedAddOns).ReadI32(item.spare);
}

AIDeferredOrder& AIDeferredOrder::operator=(const AIDeferredOrder& other)
{
    Hold(object, other.object);
    // Hold needs a slot of the base pointer type, which a COrder pointer cannot bind to, so the
    // count is exchanged through this local. It starts with the current order so that Hold
    // releases that one.
    CRefPersistentObject* held = order;
    Hold(held, other.order);
    // The downcast holds because the local now contains other.order, which is a COrder or null.
    order = static_cast<COrder*>(held);
    return *this;
}

AIDeferredOrder::~AIDeferredOrder()
{
    ReleaseRef(std::exchange(object, nullptr));
    ReleaseRef(std::exchange(order, nullptr));
}

void DeferredOrderKind::WriteItem(CStream& stream, const Item& item)
{
    WriteObjectReference(stream, item.object);
    WriteObjectReference(stream, item.order);
}

void DeferredOrderKind::ReadItem(CStream& stream, Item& item)
{
    ReadInto(stream, item.object);
    // Read into a local first, because the type of the object is known only after the read.
    CRefPersistentObject* order = nullptr;
    ReadObjectReference(stream, order);
    // The previous order goes before the type test, so a rejected item is left with an empty order
    // slot, not a stale one.
    ReleaseRef(std::exchange(item.order, nullptr));
    // Only an order may stand in the order slot: anything else would be run as one.
    if (auto* asOrder = dynamic_cast<COrder*>(order)) {
        item.order = asOrder;
    } else {
        // The count handed out by the read has no owner here and must be given back. A null
        // reference also ends in this branch, so an entry saved without an order fails the load.
        ReleaseRef(order);
        FailStream(stream);
    }
}

// The saved form in its stated order; each array as u32 count, u32 growth step and its items.
bool CAIPlayer::Save(CStream& stream)
{
    if (!CRefPersistentObject::Save(stream))
        return false;
    // The script at the end can be written only to an archive, so any other stream is refused
    // before the controller's own fields go out.
    auto* archive = stream.AsArchive();
    if (!archive) {
        FailStream(stream);
        return false;
    }
    SaveArray(stream, pendingConstructions);
    SaveArray(stream, pendingAddOns);
    SaveArray(stream, orderedProductions);
    WriteObjectRef(stream, worldPlayer);
    // Only the arrays inside carry a count; the number of lists does not. The same goes for the
    // points, sizes, groups, attack point and retry counters, so changing kObjectLists,
    // kBuildKinds or a similar constant shifts everything after it in existing saves.
    for (CObjectArray& list : lists)
        SaveArray(stream, list);
    stream.WriteI32(constructionPoints).WriteI32(enemy);
    for (CPointArray& list : points)
        SaveArray(stream, list);
    stream.WriteU32(features).WriteU32(controls);
    SaveArray(stream, buildList);
    SaveArray(stream, productionRequests);
    SaveArray(stream, deferredOrders);
    // The sizes follow the deferred orders here, although they are declared before the groups; the
    // saved order is independent of the declaration order.
    for (int32_t size : platoonSizes)
        stream.WriteI32(size);
    for (CObjectArray& group : groups)
        SaveArray(stream, group);
    stream.WriteU32(status);
    SaveArray(stream, targets);
    for (int16_t value : attackPoint)
        stream.WriteU16(uint16_t(value));
    SaveArray(stream, targetKinds);
    for (int32_t counter : retryCounters)
        stream.WriteI32(counter);
    stream.WriteI32(attackPeriod);
    // The script goes last. The state test then picks up failures that SaveArray only marked on
    // the stream earlier.
    return CScriptObject::Save(*archive, script) && stream.GetState() == kStreamOk;
}

bool CAIPlayer::Load(CStream& stream)
{
    if (!CRefPersistentObject::Load(stream))
        return false;
    auto* archive = stream.AsArchive();
    if (!archive) {
        FailStream(stream);
        return false;
    }
    LoadArray(stream, pendingConstructions);
    LoadArray(stream, pendingAddOns);
    LoadArray(stream, orderedProductions);
    CStreamable* owner = nullptr;
    // The owner holds the controller, so a counted reference back would keep both alive in a
    // cycle.
    ReadObjectRefUncounted(stream, owner, CWorldPlayer::kClassId);
    // Becomes null when the reference is absent or is not a world player. It is set before the
    // script is loaded, which is given this owner.
    worldPlayer = dynamic_cast<CWorldPlayer*>(owner);
    for (CObjectArray& list : lists)
        LoadArray(stream, list);
    stream.ReadI32(constructionPoints).ReadI32(enemy);
    for (CPointArray& list : points) {
        LoadArray(stream, list);
        // No script can make a longer list; a saved one that is longer is broken.
        if (list.GetSize() > kMaxPoints) {
            // A list of 1024 points passes, one of 1025 is emptied. Its items have been consumed
            // by then, so the following fields are still read from their right places, though the
            // load as a whole fails.
            list.SetSize(0);
            FailStream(stream);
        }
    }
    stream.ReadU32(features).ReadU32(controls);
    LoadArray(stream, buildList);
    LoadArray(stream, productionRequests);
    LoadArray(stream, deferredOrders);
    for (int32_t& size : platoonSizes)
        stream.ReadI32(size);
    for (CObjectArray& group : groups)
        LoadArray(stream, group);
    stream.ReadU32(status);
    LoadArray(stream, targets);
    for (int16_t& value : attackPoint)
        ReadI16(stream, value);
    LoadArray(stream, targetKinds);
    for (int32_t& counter : retryCounters)
        stream.ReadI32(counter);
    stream.ReadI32(attackPeriod);
    // Failures marked so far end the load here, before a script is created from a damaged stream.
    // The fields read up to this point keep their loaded values, so a controller that returns
    // false is partly filled.
    if (stream.GetState() != kStreamOk)
        return false;
    CScriptObject* loaded = nullptr;
    if (!CScriptObject::Load(*archive, loaded, worldPlayer))
        return false;
    // Handing the instance over through SetScript destroys the previous script and sets the new
    // one's owner, which a plain assignment to the member would not do.
    SetScript(loaded);
    // Tested again because reading the script may itself have marked the stream; by now the script
    // is already installed.
    return stream.GetState() == kStreamOk;
}
