#include "objects/object_id_table.h"

#include "foundation/hash_map.h"
#include "net/net_services.h"
#include "objects/map_object.h"

namespace {

using CObjectIdMap = CHashMap<IntKey<int32_t>, CountedRefKind<CRefPersistentObject, ReleaseRef>>;

CObjectIdMap& Table()
{
    static CObjectIdMap table;
    return table;
}

int32_t nextId = 1;

bool TableOn(CMapObject& object)
{
    // The open bit alone: a client's word also has its role bit, a running game its running bit.
    return (NetSessionFlags.load() & kNetGameOpen) != 0 && object.IsSolid() == 1;
}

} // namespace

void AssignObjectId(CMapObject& object)
{
    if (!TableOn(object))
        return;
    if (object.objectId == -1)
        object.objectId = nextId++;
    Table().SetAt(object.objectId, &object);
}

void RemoveObjectId(CMapObject& object)
{
    if (object.objectId == -1)
        return;
    CRefPersistentObject* stored = nullptr;
    if (CRefPersistentObject** slot = Table().Find(object.objectId))
        stored = *slot;
    // Another object's entry under the same id (an id read back wrongly) stays.
    if (stored == &object)
        Table().RemoveKey(object.objectId);
}

CMapObject* FindObjectById(int32_t id)
{
    CRefPersistentObject** slot = Table().Find(id);
    return slot ? static_cast<CMapObject*>(*slot) : nullptr;
}

void ClearObjectIdTable()
{
    Table().RemoveAll();
}

void ResetObjectIds()
{
    nextId = 1;
}

int32_t ObjectIdTableCount()
{
    return Table().GetCount();
}

int32_t NextObjectId()
{
    return nextId;
}
