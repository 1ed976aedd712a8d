#include "objectclasses/map_object_80000000.h"

#include "foundation/class_registry.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"

REGISTER_CLASS(CMapObject80000000, CMapObject80000000::kClassId);

bool CMapObject80000000::Save(CStream& stream)
{
    if (!CRefPersistentObject::Save(stream))
        return false;
    WriteMissionPosition(stream, position);
    // The owner holds the proxy, not the reverse: the reference is written, not counted.
    WriteObjectRef(stream, holder);
    return StreamOk(stream);
}

bool CMapObject80000000::Load(CStream& stream)
{
    if (!CRefPersistentObject::Load(stream))
        return false;
    if (!ReadMissionPosition(stream, position)) {
        FailStream(stream);
        return false;
    }
    CStreamable* owner = nullptr;
    ReadObjectRef(stream, owner);
    holder = dynamic_cast<CGameObject*>(owner);
    if (owner && !holder)
        FailStream(stream);
    return StreamOk(stream);
}
