// What weapon buildings and the space station ask of missiles and carriers: the launch with damage, range and
// shooter, the target point, the hold flag that keeps a missile in its silo, the damage of a missile's type and
// a carrier's docking and take-off, each answered by the missile or carrier itself.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;

// CMissile::Launch (damage, range, shooter, a, b).
void LaunchProjectile(CGameObject& missile, int32_t damage, int32_t range, CGameObject* shooter, int32_t a, int32_t b);
// The missile's target operation with a point.
void SetProjectileTarget(CGameObject& missile, const CPoint3& point);
// The missile's hold flag.
void SetProjectileHold(CGameObject& missile, int32_t on);
// The damage of the missile's type.
int32_t GetProjectileTypeDamage(CGameObject& missile);
// The carrier's take-off from the building that launched it.
void LaunchCarrier(CGameObject& carrier);
// The carrier flies to the building and lands on it; a building's own dispatch carrier (the building's carrier
// object) instead takes its load there and stands on it until launched.
void DockCarrier(CGameObject& carrier, CGameObject& building);
