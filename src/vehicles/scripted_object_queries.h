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

// Weapons and targets of any object, searched within the object's own range (its sight range).
// The ammunition of its weapons as an unsigned 16-bit value.
int32_t GetAmmunition(CGameObject* object);
// One target by the four filter words (target kinds, sides, choice, destination kinds); none when none.
CGameObject* FindTarget(CGameObject* object, int32_t kinds, int32_t sides, int32_t choice, int32_t destinations);
// Fills the shared found-objects list by the three filter words.
void FindTargets(CGameObject* object, int32_t kinds, int32_t sides, int32_t destinations);
void SortTargets(CGameObject* object);
int32_t GetTargetCount(CGameObject* object);
// Rewinds the shared list: 1 when it is not empty.
int32_t FirstTarget(CGameObject* object);
// The next entry of the shared list; none at its end.
CGameObject* NextTarget(CGameObject* object);
void ClearTargets(CGameObject* object);
CGameObject* FindNearestEnemy(CGameObject* object);
CGameObject* FindNearestEnemyOfKinds(CGameObject* object, int32_t kinds);
CGameObject* FindNearest(CGameObject* object, int32_t value);

// Whether a vehicle type's movement class is one of the flying classes 24, 32 and 40.
bool IsFlyingMovementClass(int32_t movementWord);
