// What weapon buildings and the space station ask of missiles and carriers: the launch with damage, range and
// shooter, the target point, the hold flag that keeps a missile in its silo, the damage of a missile's type and
// a carrier's docking and take-off. Installed handlers (tests) answer first; without them a real missile answers
// itself, and a carrier neither docks nor leaves.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;

struct ProjectileHandlers
{
    void (*launch)(CGameObject& missile, int32_t damage, int32_t range, CGameObject* shooter, int32_t a,
                   int32_t b) = nullptr;
    void (*setTargetPoint)(CGameObject& missile, const CPoint3& point) = nullptr;
    void (*setHold)(CGameObject& missile, int32_t on) = nullptr;
    int32_t (*typeDamage)(CGameObject& missile) = nullptr;
    void (*launchCarrier)(CGameObject& carrier) = nullptr;
    void (*dockCarrier)(CGameObject& carrier, CGameObject& building) = nullptr;
};
void SetProjectileHandlers(const ProjectileHandlers& handlers);

// CMissile::Launch (damage, range, shooter, a, b).
void LaunchProjectile(CGameObject& missile, int32_t damage, int32_t range, CGameObject* shooter, int32_t a, int32_t b);
// The missile's target operation with a point.
void SetProjectileTarget(CGameObject& missile, const CPoint3& point);
// The missile's hold flag.
void SetProjectileHold(CGameObject& missile, int32_t on);
// The damage of the missile's type.
int32_t GetProjectileTypeDamage(CGameObject& missile);
// The carrier's launch.
void LaunchCarrier(CGameObject& carrier);
// CTransporter::SetDockBuilding: the craft docks at the building (taking its load there) and stands at its dock
// point. Without the handler the craft stays where it was made.
void DockCarrier(CGameObject& carrier, CGameObject& building);
