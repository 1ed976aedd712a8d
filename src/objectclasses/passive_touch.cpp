// The passive object that reacts to touch.
#include "objectclasses/passive.h"

#include "foundation/class_registry.h"
#include "objects/stream_values.h"
#include "world/world_grids.h"

#include <cstdlib>

namespace {

// The comparison is strict: offsets of 128 on both axes give 128 + 64 = 192 and touch, while 129
// and 128 give 193 and do not.
constexpr int32_t kTouchRange = 193;

} // namespace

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

void CPassive20201::SetCellOccupancy(int32_t level, int32_t x, int32_t y, int32_t layer, int32_t direction)
{
    if (x == -1 || y == -1 || layer == -1) {
        x = GetCellX();
        y = GetCellY();
        layer = GetLayer();
    }
    const uint8_t turn = direction == -1 ? orientation[kDirection] : uint8_t(direction);
    const int32_t shade = GetMapShade();
    // Showing marks every cell, and so does hiding for a single-cell object. Only a larger one
    // checks each cell before clearing its mark.
    if (level != 0 || singleCell) {
        ForEachFootprintCell(x, y, turn, [&](int32_t cx, int32_t cy, int32_t, int32_t) {
            ShowCellOnMinimap(shade, cx, cy, layer, level != 0 ? 1 : 0);
        });
        return;
    }
    // What another object holds keeps its mark.
    ForEachFootprintCell(x, y, turn, [&](int32_t cx, int32_t cy, int32_t, int32_t) {
        const uint32_t word = CellGrid.Get(cx, cy);
        // A bridge on layer 0 counts as a holder even where the occupancy is 0.
        if (CellOccupancy(word, layer) == 0 && !(layer == 0 && CellKind(word) == kKindBridge))
            ShowCellOnMinimap(shade, cx, cy, layer, 0);
    });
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
        // Single-cell objects are measured by distance from position to position, larger ones by
        // whether their footprint covers this cell. The first match in the sector's list wins.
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
    // From 10 the test lets ten ticks pass and looks on the eleventh. The decrement then wraps the
    // unsigned counter from 0 to 255, so it must be set again at once.
    if (touchCountdown-- > 0)
        return 1;
    touchCountdown = kLookPeriod;
    const int32_t layer = position.z >> kLayerShift;
    // This class never writes its own cell, so an occupancy of 0 means nobody is there and the
    // sector's list need not be searched.
    if (CellOccupancy(CellGrid.Get(position.x >> kCellShift, position.y >> kCellShift), layer) == 0)
        return 1;
    if (CMapObject* toucher = FindToucher()) {
        // OnTouched may destroy either object. The reference keeps the toucher valid for Release,
        // and no member of this object is used afterwards.
        toucher->AddRef();
        const int32_t answer = OnTouched(toucher);
        toucher->Release();
        return answer;
    }
    // The cell is held but nobody qualified, such as something flying over, so the next look comes
    // after 5 waiting ticks instead of 10.
    touchCountdown = kLookPeriod / 2;
    return 1;
}

REGISTER_CLASS(CPassive20201, CPassive20201::kClassId);
