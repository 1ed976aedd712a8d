/*
 * Copies, saves, loads and prunes the lists the game view keeps, while holding the reference
 * counts of their objects and sounds in balance. Each writer and its reader must handle the same
 * fields in the same order, because the stream does not name them. The group readers go on to
 * their nested array only while the stream is good, and a command list with a bad record is
 * refused as a whole.
 */
#include "gameview/view_arrays.h"

#include "objects/command_list.h"
#include "objects/game_object.h"
#include "objects/stream_values.h"
#include "players/world_player.h"
#include "sound/sound_handle.h"
#include "vehicles/order_descriptor.h"

#include <functional>
#include <utility>

SelectionGroup& SelectionGroup::operator=(const SelectionGroup& other)
{
    // Without this test, assigning a group to itself would empty the members before they are
    // copied.
    if (this == &other)
        return *this;
    world = other.world;
    members.SetSize(0);
    for (CRefPersistentObject* object : other.members)
        members.Add(object);
    return *this;
}

void SelectionGroupKind::WriteItem(CStream& stream, const Item& item)
{
    stream.WriteI32(item.world);
    const_cast<CObjectArray&>(item.members).Save(stream);
}

void SelectionGroupKind::ReadItem(CStream& stream, Item& item)
{
    stream.ReadI32(item.world);
    // World indexes run from 0 to 3, with -1 for none; a read value such as 7 becomes -1.
    if (item.world < -1 || item.world > 3)
        item.world = -1;
    if (stream.GetState() != kStreamOk)
        return;
    item.members.Load(stream);
    // A member whose object is gone reads as none: it is left out.
    for (int32_t i = item.members.GetSize() - 1; i >= 0; --i)
        if (!item.members[i])
            RemoveObjectAt(item.members, i);
}

ProductionGroupEntry& ProductionGroupEntry::operator=(const ProductionGroupEntry& other)
{
    if (this == &other)
        return *this;
    // The new building is counted before the old one is released. If both entries hold the same
    // building, the other order could destroy it in between.
    if (other.building)
        other.building->AddRef();
    ReleaseRef(std::exchange(building, other.building));
    keys.SetSize(0);
    for (const GroupKeyPair& pair : other.keys)
        keys.Add(pair);
    return *this;
}

ProductionGroupEntry::~ProductionGroupEntry()
{
    ReleaseRef(std::exchange(building, nullptr));
}

void ProductionGroupKind::WriteItem(CStream& stream, const Item& item)
{
    WriteObjectReference(stream, item.building);
    const_cast<CGroupKeyArray&>(item.keys).Save(stream);
}

void ProductionGroupKind::ReadItem(CStream& stream, Item& item)
{
    CRefPersistentObject* object = nullptr;
    ReadObjectReference(stream, object);
    // The read gave this holder its own reference.
    ReleaseRef(std::exchange(item.building, object));
    // The keys follow the building in the stream, so they are read only if that reference was read
    // without error.
    if (stream.GetState() == kStreamOk)
        item.keys.Load(stream);
}

void CSoundHandleArray::Clear()
{
    // The handles are moved out first, so the list is already empty while they are released. The
    // clear is needed because a moved-from vector has no guaranteed content.
    std::vector<CSoundHandle*> old = std::move(handles);
    handles.clear();
    for (CSoundHandle* handle : old)
        if (handle)
            handle->Release();
}

bool IsValidCommandCode(int32_t code)
{
    return code >= 0 && code < kButtonOrderCodes;
}

bool SaveCommandList(CStream& stream, const CCommandList& list)
{
    stream.WriteI32(list.GetCount()).WriteI32(list.GetGrowBy());
    // Writing stops at the first record after the stream fails, and the result reports the
    // failure.
    for (int32_t i = 0; i < list.GetCount() && stream.GetState() == kStreamOk; ++i) {
        const CCommandEntry& entry = list[i];
        stream.WriteI32(entry.code)
            .WriteI32(entry.hasArgumentText)
            .WriteI32(entry.mixed)
            .WriteI32(entry.allFlag)
            .WriteI32(entry.anyFlag);
        WriteString(stream, entry.name);
        stream.WriteI32(entry.argument);
        WriteString(stream, entry.argumentText);
        stream.WriteI32(entry.icon);
        WriteString(stream, entry.description);
    }
    return stream.GetState() == kStreamOk;
}

bool LoadCommandList(CStream& stream, CCommandList& list)
{
    uint32_t count = 0;
    int32_t step = -1;
    stream.ReadU32(count).ReadI32(step);
    if (stream.GetState() != kStreamOk)
        return false;
    // The growth step must be -1 or lie between 0 and the limit; anything else marks the stream as
    // bad before the list is touched.
    if (step != -1 && (step < 0 || step > kMaxLoadedGrowStep)) {
        stream.SetState(kStreamError);
        return false;
    }
    // Emptied before the count is checked, so a refused count leaves no old records behind.
    list.SetSize(0, step);
    // A record takes at least 40 bytes: its ten words.
    if (!stream.CheckReadCount(count, 40, kMaxLoadedArraySize))
        return false;
    // The list grows one record at a time, so a stream that ends early costs no more room than the
    // records reached.
    for (uint32_t i = 0; i < count; ++i) {
        list.SetSize(int32_t(i) + 1, -1, false);
        CCommandEntry& entry = list[int32_t(i)];
        entry = CCommandEntry{};
        stream.ReadI32(entry.code)
            .ReadI32(entry.hasArgumentText)
            .ReadI32(entry.mixed)
            .ReadI32(entry.allFlag)
            .ReadI32(entry.anyFlag);
        ReadString(stream, entry.name);
        stream.ReadI32(entry.argument);
        ReadString(stream, entry.argumentText);
        stream.ReadI32(entry.icon);
        ReadString(stream, entry.description);
        // The code picks the button's descriptor and the order it posts: one no order has refuses the list. A
        // refused list is left empty, never holding the records read before the fault.
        const bool known = stream.GetState() == kStreamOk && IsValidCommandCode(entry.code);
        if (!known) {
            list.SetSize(0, -1, false);
            // An error state the stream already has is kept; only a bad code in a good stream sets
            // one here.
            if (stream.GetState() == kStreamOk)
                stream.SetState(kStreamError);
            return false;
        }
    }
    return true;
}

void PruneSelectionArray(CObjectArray*& slot)
{
    if (!slot)
        return;
    // Only the dead run at the front is counted; dead entries behind the first live one stay. For
    // dead, dead, A, B the count is 2, A and B move to places 0 and 1, and the size becomes 2.
    int32_t dead = 0;
    while (dead < slot->GetSize() && !IsLive((*slot)[dead]))
        ++dead;
    if (dead == slot->GetSize()) {
        // The slot is cleared before the array is destroyed, so it never points to a deleted
        // array.
        delete std::exchange(slot, nullptr);
        return;
    }
    if (dead == 0)
        return;
    const int32_t size = slot->GetSize();
    for (int32_t i = dead; i < size; ++i)
        ObjectRefKind::Assign((*slot)[i - dead], (*slot)[i]);
    slot->SetSize(size - dead, -1, false);
}

bool ComparePointers(const void* a, const void* b)
{
    // std::less orders any two pointers consistently, which the plain < operator does not promise
    // for unrelated objects.
    return std::less<const void*>()(a, b);
}

int32_t ObjectWorldIndex(CRefPersistentObject* object)
{
    // The cast gives null for a null object or one that is no CGameObject, and both end as -1, as
    // does an object without a player.
    auto* gameObject = dynamic_cast<CGameObject*>(object);
    CWorldPlayer* player = gameObject ? gameObject->GetPlayer() : nullptr;
    return player ? player->GetWorldIndex() : -1;
}
