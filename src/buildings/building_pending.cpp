// The least forms of the building operations whose own work (power network, add-on placement, resources, exits
// and passages, supply, laser wall links, weather orders, placement on the grid) has not landed yet. Each does
// the smallest thing its callers here rely on, and is replaced where that work is built.
#include "buildings/building.h"
#include "buildings/building_owner_services.h"

#include "objects/map_cells.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "world/world_grids.h"

#include <cstdlib>
#include <utility>

// The first cell with a resource within two cells of the building's own, row by row.
bool CBuilding::FindResourcePoint()
{
    const int32_t cx = position.x >> 8, cy = position.y >> 8;
    for (int32_t y = cy - 2; y <= cy + 2; ++y)
        for (int32_t x = cx - 2; x <= cx + 2; ++x)
            if (x >= 0 && y >= 0 && x < kMapSize && y < kMapSize && DetailGrid.Get(x, y) != 0) {
                resourcePoint = CPoint3{uint16_t(x), uint16_t(y), uint16_t(position.z >> 13)};
                return true;
            }
    return false;
}

void CBuilding::ComputeDefaultDestination(CPoint3& out)
{
    out = CPoint3{uint16_t(position.x >> 8), uint16_t(position.y >> 8), uint16_t(position.z >> 13)};
}

void CBuilding::GetInnerExitPoint(CPoint3& out, uint8_t& direction)
{
    out = position;
    direction = orientation[kDirection];
}

void CBuilding::GetOuterExitPoint(CPoint3& out)
{
    out = position;
}

void CBuilding::SetLinkedBuilding(CBuilding* other)
{
    if (other)
        other->AddRef();
    ReleaseRef(std::exchange(linkedBuilding, other));
}

void CBuilding::SetLinksOn(int32_t) {}

void CBuilding::UndoLinks() {}

void CBuilding::ApplyWeather() {}

// Requests of objects that are gone or off the map are dropped.
void CBuilding::DropStaleRequests()
{
    for (int32_t i = supplyRequests.GetSize() - 1; i >= 0; --i) {
        auto* object = dynamic_cast<CGameObject*>(supplyRequests[i].object);
        if (!object || !IsLive(object) || !(object->flags & kGameObjectInPlay))
            RemoveRecordAt(supplyRequests, i);
    }
}

// The nearest live supplier; without the suppliers' own state every one counts as idle.
CGameObject* CBuilding::FindNearestIdleSupplier()
{
    CGameObject* best = nullptr;
    int32_t bestDistance = 0;
    if (!suppliers)
        return nullptr;
    for (CRefPersistentObject* item : *suppliers) {
        auto* supplier = dynamic_cast<CGameObject*>(item);
        if (!supplier || !IsLive(supplier))
            continue;
        const int32_t dx = std::abs(int32_t(supplier->position.x) - int32_t(position.x));
        const int32_t dy = std::abs(int32_t(supplier->position.y) - int32_t(position.y));
        const int32_t d = dx > dy ? dx + dy / 2 : dy + dx / 2;
        if (!best || d < bestDistance) {
            best = supplier;
            bestDistance = d;
        }
    }
    return best;
}

bool CBuilding::CanLoadSupplier(CGameObject&)
{
    return true;
}

uint32_t CBuilding::GetRequestWaitTime(const CSupplyRequest&)
{
    return 0;
}

bool CBuilding::IsDemandEnough()
{
    return false;
}

void CBuilding::AddSupplyRequest(CRefPersistentObject* object, uint32_t tick, int32_t priority)
{
    CSupplyRequest request;
    if (object)
        object->AddRef();
    request.object = object;
    request.tick = tick;
    request.priority = priority;
    supplyRequests.Add(request);
}

void CBuilding::SendSupplyRequest()
{
    if (player)
        RequestSupply(*player, this);
}

// The long-range attack remembers its point; the firing is the long-range buildings' work.
void CBuilding::AttackPoint(int32_t x, int32_t y, int32_t layer)
{
    targetPoint = CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)};
    targetSet = 1;
}

void CBuilding::CheckStockDispatch() {}

void CBuilding::ToggleLink(CBuilding*) {}

// The area of the headquarters' help is the mode's bit number.
void CBuilding::SetHeadquartersMode(int32_t mode)
{
    if (headquartersSlot != 255 || (mode != 1 && mode != 2 && mode != 4 && mode != 8))
        return;
    headquartersSlot = uint8_t(mode == 1 ? 0 : mode == 2 ? 1 : mode == 4 ? 2 : 3);
    if (player)
        SetObjectTypeFlags(*player, headquartersSlot, mode);
}

void CBuilding::StartConstruction(CGameObject* object, const CPoint3& cell, int32_t value, int32_t levelFlag, int32_t)
{
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(baseBuilding, object));
    const CRecordField* record = object ? object->GetTypeRecord() : nullptr;
    remainsDelay = workCounter = record ? record->Word(5) : 0;
    baseCell = cell;
    baseValue = uint32_t(value);
    levelGround = uint32_t(levelFlag);
    workState = 20;
}
