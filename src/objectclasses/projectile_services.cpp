#include "objectclasses/projectile_services.h"

namespace {

ProjectileHandlers& Handlers()
{
    static ProjectileHandlers handlers;
    return handlers;
}

} // namespace

void SetProjectileHandlers(const ProjectileHandlers& handlers)
{
    Handlers() = handlers;
}

void LaunchProjectile(CGameObject& missile, int32_t damage, int32_t range, CGameObject* shooter, int32_t a, int32_t b)
{
    if (Handlers().launch)
        Handlers().launch(missile, damage, range, shooter, a, b);
}

void SetProjectileTarget(CGameObject& missile, const CPoint3& point)
{
    if (Handlers().setTargetPoint)
        Handlers().setTargetPoint(missile, point);
}

void SetProjectileHold(CGameObject& missile, int32_t on)
{
    if (Handlers().setHold)
        Handlers().setHold(missile, on);
}

int32_t GetProjectileTypeDamage(CGameObject& missile)
{
    return Handlers().typeDamage ? Handlers().typeDamage(missile) : 0;
}

void LaunchCarrier(CGameObject& carrier)
{
    if (Handlers().launchCarrier)
        Handlers().launchCarrier(carrier);
}

void DockCarrier(CGameObject& carrier, CGameObject& building)
{
    if (Handlers().dockCarrier)
        Handlers().dockCarrier(carrier, building);
}
