/*
 * Lets code that holds only a CGameObject ask and command buildings: each function casts to
 * CBuilding and forwards to it, or works on its link fields directly. When the cast fails, queries
 * give a neutral answer and commands do nothing. Add-ons keep their link in hostBuilding and other
 * kinds in linkedBuilding, so the raw setter and getter here choose the field by kind and must
 * agree on that choice.
 */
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
    // This is a range test, so a kind inserted in the enum between these two would be treated as
    // an add-on as well.
    return kind >= kSiloAddOn && kind <= kSolarAddOn;
}

CBuilding* AsOwnBuilding(CGameObject* object)
{
    // A null object casts to null, which lets callers pass a missing neighbour or partner straight
    // through.
    return dynamic_cast<CBuilding*>(object);
}

} // namespace

int32_t GetCurrentBuildingKind(CGameObject& building)
{
    if (CBuilding* own = AsOwnBuilding(&building))
        return int32_t(own->buildingType);
    const CRecordField* record = building.GetTypeRecord();
    return record ? record->Word(kBuildingKindWord) : 0;
}

void SetConstructionPercent(CGameObject& building, int32_t percent)
{
    CBuilding* own = AsOwnBuilding(&building);
    if (!own)
        return;
    if (own->buildingType == kAccumulator) {
        // An accumulator's progress is its charge.
        own->SetChargePercent(percent);
        return;
    }
    // The product is taken in 64 bits and the division truncates: 33 percent of 350 gives 115. A
    // maximum of zero leaves the hit points as they are.
    const int32_t maximum = own->GetMaxHP();
    if (maximum > 0)
        own->SetHitPoints(int16_t(int64_t(maximum) * percent / 100));
}

CGameObject* GetLinkedBuilding(CGameObject& building, int32_t index)
{
    CBuilding* own = AsOwnBuilding(&building);
    if (!own || index < 0 || index > 1)
        return nullptr;
    // Only this kind answers for index 1; the others have a single link, at index 0.
    if (own->buildingType == kLaserWallTower)
        return own->linkObjects[index];
    if (index != 0)
        return nullptr;
    return IsAddOnKind(own->buildingType) ? own->hostBuilding : own->GetLinkedBuilding();
}

void SetLinkedBuildingRaw(CGameObject& building, CGameObject* other)
{
    CBuilding* own = AsOwnBuilding(&building);
    if (!own)
        return;
    if (!IsAddOnKind(own->buildingType)) {
        own->SetLinkedBuildingRaw(other);
    } else if (other != own->hostBuilding) {
        // The new host is referenced before the old one is released, and an unchanged host is
        // skipped, so the count stays balanced.
        if (other)
            other->AddRef();
        ReleaseRef(std::exchange(own->hostBuilding, other));
    }
}

void UnlinkBuilding(CGameObject& building, CGameObject* other)
{
    if (CBuilding* own = AsOwnBuilding(&building))
        own->Unlink(AsOwnBuilding(other));
}

CGameObject* FindAdjacentLink(CGameObject& building, int32_t x, int32_t y, int32_t layer)
{
    CBuilding* own = AsOwnBuilding(&building);
    return own ? own->FindHostForAddOn(x, y, layer) : nullptr;
}

void LinkWallPiece(CGameObject& wall, CGameObject* first, CGameObject* second)
{
    CBuilding* own = AsOwnBuilding(&wall);
    if (!own)
        return;
    // Both neighbours are unlinked before either is linked, so the second unlinking cannot undo
    // the first link when both arguments name the same tower.
    for (CGameObject* other : {first, second})
        if (CBuilding* tower = AsOwnBuilding(other))
            own->Unlink(tower);
    for (CGameObject* other : {first, second})
        if (CBuilding* tower = AsOwnBuilding(other))
            own->Link(tower, 1);
}

bool IsBuildingFull(CGameObject& building)
{
    CBuilding* own = AsOwnBuilding(&building);
    return own && own->IsAddOnListFull();
}

void SetLinkedBuilding(CGameObject& building, CGameObject* other)
{
    if (CBuilding* own = AsOwnBuilding(&building))
        own->SetLinkedBuilding(AsOwnBuilding(other));
}

void AttachAddOn(CGameObject& addOn, CGameObject& base)
{
    CBuilding* own = AsOwnBuilding(&addOn);
    CBuilding* host = AsOwnBuilding(&base);
    if (!own || !host)
        return;
    // The add-on's host link is set first, so the host's own AttachAddOn runs with the add-on
    // already pointing back at it.
    SetLinkedBuildingRaw(addOn, &base);
    host->AttachAddOn(*own);
}
