#include "objectclasses/passive.h"

#include "objectclasses/passive_services.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "scene/mesh.h"
#include "world/world_grids.h"

#include <bit>
#include <cstdlib>

namespace {

constexpr int kKindWord = 21;
constexpr int32_t kWallPiece = 0x02;
constexpr int32_t kTouchLook = 10;
constexpr int32_t kTouchRange = 193;

// Kind values whose objects nobody sees until they are seen.
bool StartsUnseen(int32_t kind)
{
    return kind == 2 || kind == 4 || kind == 32 || kind == 128 || kind == 2048;
}

} // namespace

int32_t CPassive::GetKind() const
{
    return typeRecord ? typeRecord->Word(kKindWord) & ~0x8000 : 0;
}

bool CPassive::InitFromType(int32_t typeId)
{
    if (!CMapObject::InitFromType(typeId))
        return false;
    const uint32_t footprint = mesh ? mesh->footprint[0] & 0xFFFF : 0;
    singleCell = std::popcount(footprint) > 1 ? 0 : 1;
    visibilityMask = StartsUnseen(GetKind()) ? 0 : 0xFFFF;
    endDirection = -1;
    return true;
}

int32_t CPassive::MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t moveFlags)
{
    const int32_t result = CMapObject::MoveToCell(x, y, layer, direction, moveFlags);
    const int32_t ground = layer > 0 ? kGroundLevel : HeightGrid.Get(x & 0xFF, y & 0xFF);
    position.z = uint16_t(layer * 8192 + ground);
    if (moveFlags & 1)
        SetCellOccupancy(kOccupancyStructure, -1, -1, -1, -1);
    if (GetKind() & kWallPiece)
        UpdateAdjacentWalls(*this);
    return result;
}

void CPassive::RemoveFromMap(int32_t mode)
{
    AddRef();
    const bool wasOnMap = (flags & kGameObjectOnMap) != 0;
    CMapObject::RemoveFromMap(mode);
    if (wasOnMap)
        SetCellOccupancy(0, -1, -1, -1, -1);
    Release();
}

bool CPassive::Save(CStream& stream)
{
    if (!CMapObject::Save(stream))
        return false;
    WriteUInt8(stream, uint8_t(endDirection));
    return StreamOk(stream);
}

bool CPassive::Load(CStream& stream)
{
    if (!CMapObject::Load(stream))
        return false;
    uint8_t code = 0xFF;
    ReadUInt8(stream, code);
    endDirection = int8_t(code);
    return StreamOk(stream);
}

bool CPassive20201::Save(CStream& stream)
{
    if (!CPassive::Save(stream))
        return false;
    WriteUInt8(stream, touchCountdown);
    return StreamOk(stream);
}

bool CPassive20201::Load(CStream& stream)
{
    if (!CPassive::Load(stream))
        return false;
    ReadUInt8(stream, touchCountdown);
    return StreamOk(stream);
}

int32_t CPassive20201::OnTouched(CGameObject*)
{
    Kill(0, 0);
    return 0;
}

CMapObject* CPassive20201::FindToucher()
{
    const int32_t x = position.x >> kCellShift;
    const int32_t y = position.y >> kCellShift;
    const int32_t layer = position.z >> kLayerShift;
    CObjectArray* list = SectorGrid.Get(SectorOf(position.x), SectorOf(position.y));
    for (int32_t i = 0; list && i < list->GetSize(); ++i) {
        auto* object = dynamic_cast<CMapObject*>((*list)[i]);
        if (!object || object == this || !object->IsInitialized() || object->IsTargetable() != 1)
            continue;
        if (object->IsAirborne() == 1 && object->IsAirborneAndIdle() != 1)
            continue; // flying over the cell
        if (object->singleCell) {
            const int32_t dx = std::abs(int32_t(object->position.x) - position.x);
            const int32_t dy = std::abs(int32_t(object->position.y) - position.y);
            if ((dx > dy ? dx + dy / 2 : dy + dx / 2) < kTouchRange)
                return object;
        } else if (object->IsCellInFootprint(x, y, layer)) {
            return object;
        }
    }
    return nullptr;
}

int32_t CPassive20201::Tick(int32_t)
{
    if (touchCountdown-- > 0)
        return 1;
    touchCountdown = kTouchLook;
    const int32_t layer = position.z >> kLayerShift;
    if (CellOccupancy(CellGrid.Get(position.x >> kCellShift, position.y >> kCellShift), layer) == 0)
        return 1;
    if (CMapObject* toucher = FindToucher()) {
        toucher->AddRef();
        const int32_t answer = OnTouched(toucher);
        toucher->Release();
        return answer;
    }
    touchCountdown = kTouchLook / 2;
    return 1;
}
