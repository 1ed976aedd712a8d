// What the object model asks of buildings (class 0x10101) before the building classes exist: the current
// building kind, the construction progress, and the links between buildings that object-list lines set and
// write (teleports and passages, add-ons and their base, tunnel entrances and their partner, wall pieces and
// their two neighbours). The building classes install their handlers. Without them the current building kind is
// the type's (record word 31), there is no construction progress to set and no building is ever linked.
#pragma once
#include <cstdint>

class CGameObject;

struct BuildingHandlers
{
    int32_t (*currentKind)(CGameObject& building) = nullptr;
    void (*setConstructionPercent)(CGameObject& building, int32_t percent) = nullptr;
    CGameObject* (*getLinkedBuilding)(CGameObject& building, int32_t index) = nullptr;
    void (*setLinkedBuildingRaw)(CGameObject& building, CGameObject* other) = nullptr;
    void (*unlink)(CGameObject& building, CGameObject* other) = nullptr;
    CGameObject* (*findAdjacentLink)(CGameObject& building, int32_t x, int32_t y, int32_t layer) = nullptr;
    void (*linkWallPiece)(CGameObject& wall, CGameObject* first, CGameObject* second) = nullptr;
    bool (*isFull)(CGameObject& building) = nullptr;
    void (*setLinkedBuilding)(CGameObject& building, CGameObject* other) = nullptr;
    void (*attachAddOn)(CGameObject& addOn, CGameObject& base) = nullptr;
};
void SetBuildingHandlers(const BuildingHandlers& handlers);

// The current building kind: a copy of record word 31 that some states change.
int32_t GetCurrentBuildingKind(CGameObject& building);
// CBuilding::SetConstructionPercent: the construction progress and the hit points to that share.
void SetConstructionPercent(CGameObject& building, int32_t percent);
// The linked building (index 0: the teleport destination, passage partner, add-on base or tunnel partner;
// index 1: a wall piece's second neighbour), or none. No reference is added.
CGameObject* GetLinkedBuilding(CGameObject& building, int32_t index);
// CBuilding::SetLinkedBuildingRaw: sets the linked building (counted) without touching the map grid.
void SetLinkedBuildingRaw(CGameObject& building, CGameObject* other);
// CBuilding::Unlink: removes the other building from this one's links and drops its back-link.
void UnlinkBuilding(CGameObject& building, CGameObject* other);
// CBuilding::FindAdjacentLink: the building of the same owner in the four orthogonal neighbour cells that this
// one may attach to, or none.
CGameObject* FindAdjacentLink(CGameObject& building, int32_t x, int32_t y, int32_t layer);
// Links a wall piece (kind 27) to its two neighbours (none for a missing one), unlinking it from them first.
void LinkWallPiece(CGameObject& wall, CGameObject* first, CGameObject* second);
// CBuilding::IsFull: the stored amount has reached the type's capacity (without the building classes: never).
bool IsBuildingFull(CGameObject& building);
// CBuilding::SetLinkedBuilding: links a loaded teleport to the teleport at its recorded link cell (without the
// building classes: the raw link).
void SetLinkedBuilding(CGameObject& building, CGameObject* other);
// A loaded add-on takes its base building and is attached to it (without the building classes: the raw link).
void AttachAddOn(CGameObject& addOn, CGameObject& base);
