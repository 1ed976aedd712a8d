// What unit scripts ask of any game object (none allowed: each answers 0 for none unless said otherwise) and
// the global questions they ask; the natives call these.
#pragma once
#include <cstdint>

class CGameObject;

// Octagonal distance in whole cells: the larger difference plus half the smaller, rounded toward zero.
int32_t Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The highest player slot (0 to 15) that holds a player, -1 when none.
int32_t GetLastPlayerIndex();
int32_t IsPlayerIndexValid(int32_t index);

// Cell and layer; buildings of building type 16 and 25 answer their entrance point instead.
int32_t GetCellX(CGameObject* object);
int32_t GetCellY(CGameObject* object);
int32_t GetLayer(CGameObject* object);
int32_t GetPositionCellX(CGameObject* object);
int32_t GetPositionCellY(CGameObject* object);
int32_t GetPositionLayer(CGameObject* object);
int32_t IsInGame(CGameObject* object);
int32_t IsSuspended(CGameObject* object);
int32_t GetHitPoints(CGameObject* object);
int32_t GetMaxHitPoints(CGameObject* object);
int32_t IsInPlatoon(CGameObject* object);
int32_t IsBuilding(CGameObject* object);
// A vehicle that does not fly, a building or a passive object.
int32_t IsGroundObject(CGameObject* object);
int32_t IsGroundVehicle(CGameObject* object);
int32_t IsFlyingVehicle(CGameObject* object);
// (class id & kind) == kind, for the class tests of the unit kinds.
int32_t IsObjectOfClass(CGameObject* object, uint32_t kind);
int32_t IsConstructionVehicle(CGameObject* object);
int32_t IsPassive(CGameObject* object);
// -1 for none or an object that is not active.
int32_t GetPlayerNumber(CGameObject* object);
int32_t GetPlayerBit(CGameObject* object);
int32_t GetBuildingType(CGameObject* object);
int32_t GetDirection(CGameObject* object);
void SetChanged(CGameObject* object);

// Whether a vehicle type's movement class is one of the flying classes 24, 32 and 40.
bool IsFlyingMovementClass(int32_t movementWord);
