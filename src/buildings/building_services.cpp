#include "buildings/building_services.h"

#include "buildings/building.h"
#include "objects/game_object.h"
#include "objects/record_field.h"

#include <utility>

namespace {

constexpr int kBuildingKindWord = 31;

// An add-on's link is its host.
bool IsAddOnKind(uint32_t kind)
{
    return kind >= kSiloAddOn && kind <= kSolarAddOn;
}

BuildingHandlers& Handlers()
{
    static BuildingHandlers handlers;
    return handlers;
}

} // namespace

void SetBuildingHandlers(const BuildingHandlers& handlers)
{
    Handlers() = handlers;
}

int32_t GetCurrentBuildingKind(CGameObject& building)
{
    if (Handlers().currentKind)
        return Handlers().currentKind(building);
    const CRecordField* record = building.GetTypeRecord();
    return record ? record->Word(kBuildingKindWord) : 0;
}

void SetConstructionPercent(CGameObject& building, int32_t percent)
{
    if (Handlers().setConstructionPercent)
        Handlers().setConstructionPercent(building, percent);
}

CGameObject* GetLinkedBuilding(CGameObject& building, int32_t index)
{
    if (Handlers().getLinkedBuilding)
        return Handlers().getLinkedBuilding(building, index);
    auto* own = dynamic_cast<CBuilding*>(&building);
    if (!own || index != 0)
        return nullptr;
    return IsAddOnKind(own->buildingType) ? own->hostBuilding : own->GetLinkedBuilding();
}

void SetLinkedBuildingRaw(CGameObject& building, CGameObject* other)
{
    if (Handlers().setLinkedBuildingRaw)
        Handlers().setLinkedBuildingRaw(building, other);
    else if (auto* own = dynamic_cast<CBuilding*>(&building)) {
        if (!IsAddOnKind(own->buildingType)) {
            own->SetLinkedBuildingRaw(other);
        } else if (other != own->hostBuilding) {
            if (other)
                other->AddRef();
            ReleaseRef(std::exchange(own->hostBuilding, other));
        }
    }
}

void UnlinkBuilding(CGameObject& building, CGameObject* other)
{
    if (Handlers().unlink)
        Handlers().unlink(building, other);
}

CGameObject* FindAdjacentLink(CGameObject& building, int32_t x, int32_t y, int32_t layer)
{
    return Handlers().findAdjacentLink ? Handlers().findAdjacentLink(building, x, y, layer) : nullptr;
}

void LinkWallPiece(CGameObject& wall, CGameObject* first, CGameObject* second)
{
    if (Handlers().linkWallPiece)
        Handlers().linkWallPiece(wall, first, second);
}

bool IsBuildingFull(CGameObject& building)
{
    return Handlers().isFull ? Handlers().isFull(building) : false;
}

void SetLinkedBuilding(CGameObject& building, CGameObject* other)
{
    if (Handlers().setLinkedBuilding)
        Handlers().setLinkedBuilding(building, other);
    else if (auto* own = dynamic_cast<CBuilding*>(&building); own && !Handlers().setLinkedBuildingRaw)
        own->SetLinkedBuilding(dynamic_cast<CBuilding*>(other));
    else
        SetLinkedBuildingRaw(building, other);
}

void AttachAddOn(CGameObject& addOn, CGameObject& base)
{
    if (Handlers().attachAddOn)
        Handlers().attachAddOn(addOn, base);
    else
        SetLinkedBuildingRaw(addOn, &base);
}
