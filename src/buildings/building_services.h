// What the object model asks of buildings (class 0x10101): the current building kind, the construction progress,
// and the links between buildings that object-list lines set and write (teleports and passages, add-ons and their
// base, tunnel entrances and their partner, wall pieces and their two neighbours). Each is answered by CBuilding;
// an object of another class is no building: its kind is its type's (record word 31) and it has no links.
#pragma once
#include <cstdint>

class CGameObject;

// The current building kind: a copy of record word 31 that some states change.
int32_t GetCurrentBuildingKind(CGameObject& building);
// CBuilding::SetConstructionPercent: an accumulator's charge, any other building's hit points to that share.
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
// CBuilding::IsFull: the building takes no further add-on.
bool IsBuildingFull(CGameObject& building);
// CBuilding::SetLinkedBuilding: links a loaded teleport to the teleport at its recorded link cell.
void SetLinkedBuilding(CGameObject& building, CGameObject* other);
// A loaded add-on takes its base building and is attached to it.
void AttachAddOn(CGameObject& addOn, CGameObject& base);
