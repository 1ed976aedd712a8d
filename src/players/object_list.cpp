/*
 * Keeps lists of counted objects in step with the objects' lives. Removal by object and the
 * dropping of dead entries both end in one routine that closes the gap and then releases the
 * list's reference. The optional variants work on the owner's pointer: it is made on the first
 * append and set to null on freeing, so null stands for a list with nothing in it. Saving writes a
 * presence byte first, and loading reads it to decide whether a list follows.
 */
#include "players/object_list.h"

#include "foundation/stream.h"

#include <cstring>

bool IsLive(const CRefPersistentObject* object)
{
    return object && (object->flags & kObjectInitialized) != 0;
}

void RemoveObjectAt(CObjectArray& list, int32_t index)
{
    int32_t size = list.GetSize();
    if (index < 0 || index >= size)
        return;
    CRefPersistentObject** items = list.GetData();
    CRefPersistentObject* object = items[index];
    // The pointers are moved as raw memory, so no reference count changes. The last slot is
    // cleared and the list shortened before the release, which may destroy the object.
    std::memmove(static_cast<void*>(items + index), static_cast<const void*>(items + index + 1),
                 sizeof(*items) * size_t(size - index - 1));
    items[size - 1] = nullptr;
    list.SetSize(size - 1, -1, false);
    ReleaseRef(object);
}

int32_t FindObject(const CObjectArray& list, const CRefPersistentObject* object)
{
    for (int32_t i = 0; i < list.GetSize(); ++i)
        if (list[i] == object)
            return i;
    return -1;
}

bool RemoveObject(CObjectArray& list, const CRefPersistentObject* object)
{
    int32_t index = FindObject(list, object);
    if (index < 0)
        return false;
    RemoveObjectAt(list, index);
    return true;
}

void AppendObject(CObjectArray& list, CRefPersistentObject* object)
{
    list.Add(object);
}

void DropDeadObjects(CObjectArray& list)
{
    for (int32_t i = 0; i < list.GetSize();) {
        // The index advances only past a live entry, because a removal brings the next one down to
        // the same place.
        if (IsLive(list[i]))
            ++i;
        else
            RemoveObjectAt(list, i);
    }
}

void AppendToOptional(CObjectArray*& list, CRefPersistentObject* object)
{
    if (!list)
        list = new CObjectArray;
    list->Add(object);
}

bool RemoveFromOptional(CObjectArray*& list, const CRefPersistentObject* object, bool freeWhenEmpty)
{
    if (!list)
        return false;
    bool removed = RemoveObject(*list, object);
    if (freeWhenEmpty && list->IsEmpty())
        FreeOptional(list);
    return removed;
}

void FreeOptional(CObjectArray*& list)
{
    delete list;
    list = nullptr;
}

bool SaveOptionalList(CStream& stream, CObjectArray* list)
{
    stream.WriteU8(list ? 1 : 0);
    if (list && !list->Save(stream))
        stream.SetState(kStreamMisuse);
    return stream.GetState() == kStreamOk;
}

void LoadOptionalList(CStream& stream, CObjectArray*& list)
{
    // The old list goes first, so an absent list or a failed read leaves the pointer null.
    FreeOptional(list);
    uint8_t present = 0;
    stream.ReadU8(present);
    if (present == 0 || stream.GetState() != kStreamOk)
        return;
    list = new CObjectArray;
    if (!list->Load(stream))
        stream.SetState(kStreamMisuse);
}
