#include "objectclasses/map_object_80000000.h"

#include "foundation/class_registry.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "world/world_grids.h"

#include <utility>

REGISTER_CLASS(CMapObject80000000, CMapObject80000000::kClassId);

int32_t CMapObject80000000::InitAsProxy(CMapObject* owner)
{
    CMapObject::InitFromType(-1);
    holder = owner;
    NoteSightChange();
    return 1;
}

int32_t CMapObject80000000::MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t, int32_t moveFlags)
{
    // An entry left in the old sector would outlive the move.
    RemoveFromSectors();
    position.x = uint16_t(x * 256 + 128);
    position.y = uint16_t(y * 256 + 128);
    position.z = uint16_t(layer << kLayerShift);
    orientation[0] = orientation[1] = orientation[2] = 0;
    if ((moveFlags & 1) && SectorGridAdd(this, -1, -1))
        flags |= kGameObjectOnMap;
    return 0;
}

void CMapObject80000000::Uninit()
{
    auto* owner = dynamic_cast<CMapObject*>(std::exchange(holder, nullptr));
    // Taken down before the owner lets go: the owner's release may be the last one, and a last release of an
    // object already taken down only deletes it, so it never comes back in here.
    CMapObject::Uninit();
    if (owner)
        owner->RemoveSectorProxyRef(this); // nothing of this object may be used after this line
}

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
    ReadObjectRefUncounted(stream, owner);
    holder = dynamic_cast<CGameObject*>(owner);
    NoteSightChange();
    if (owner && !holder)
        FailStream(stream);
    return StreamOk(stream);
}
