#include "objectclasses/projectile_services.h"

#include "buildings/building.h"
#include "objectclasses/missile.h"
#include "objectclasses/resource_transporter.h"
#include "objects/record_field.h"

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
    else if (auto* real = dynamic_cast<CMissile*>(&missile))
        real->Launch(damage, range, shooter, uint8_t(a), uint8_t(b));
}

void SetProjectileTarget(CGameObject& missile, const CPoint3& point)
{
    if (Handlers().setTargetPoint)
        Handlers().setTargetPoint(missile, point);
    else if (auto* real = dynamic_cast<CMissile*>(&missile))
        real->LaunchAtPoint(point);
}

void SetProjectileHold(CGameObject& missile, int32_t on)
{
    if (Handlers().setHold)
        Handlers().setHold(missile, on);
    else if (auto* real = dynamic_cast<CMissile*>(&missile))
        on ? real->SetHold() : real->ClearHold();
}

int32_t GetProjectileTypeDamage(CGameObject& missile)
{
    if (Handlers().typeDamage)
        return Handlers().typeDamage(missile);
    // The record's damage bonus (byte 132).
    const CRecordField* record = dynamic_cast<CMissile*>(&missile) ? missile.GetTypeRecord() : nullptr;
    return record ? record->Word(33) : 0;
}

void LaunchCarrier(CGameObject& carrier)
{
    if (Handlers().launchCarrier)
        Handlers().launchCarrier(carrier);
    else if (auto* real = dynamic_cast<CActive2040101*>(&carrier))
        real->TakeOff();
}

void DockCarrier(CGameObject& carrier, CGameObject& building)
{
    if (Handlers().dockCarrier)
        Handlers().dockCarrier(carrier, building);
    else
        DockRealCarrier(carrier, building);
}

void DockRealCarrier(CGameObject& carrier, CGameObject& building)
{
    auto* real = dynamic_cast<CActive2040101*>(&carrier);
    if (!real)
        return;
    // A building docks the carrier it has just made for its own dispatch: that one is launched from it.
    auto* launcher = dynamic_cast<CBuilding*>(&building);
    if (launcher && launcher->carrierObject == &carrier)
        real->LaunchFromBuilding(building);
    else
        real->SetDockBuilding(building);
}
