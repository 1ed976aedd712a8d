/*
 * Hands requests made on plain game objects to the missile or carrier behind them, found by a
 * dynamic cast. For an object of another class the commands do nothing and the damage query
 * answers 0.
 */
#include "objectclasses/projectile_services.h"

#include "buildings/building.h"
#include "objectclasses/missile.h"
#include "objectclasses/resource_transporter.h"
#include "objects/record_field.h"

void LaunchProjectile(CGameObject& missile, int32_t damage, int32_t range, CGameObject* shooter, int32_t a, int32_t b)
{
    // Only the low 8 bits of a and b get through, so 256 arrives as 0.
    if (auto* real = dynamic_cast<CMissile*>(&missile))
        real->Launch(damage, range, shooter, uint8_t(a), uint8_t(b));
}

void SetProjectileTarget(CGameObject& missile, const CPoint3& point)
{
    if (auto* real = dynamic_cast<CMissile*>(&missile))
        real->LaunchAtPoint(point);
}

void SetProjectileHold(CGameObject& missile, int32_t on)
{
    if (auto* real = dynamic_cast<CMissile*>(&missile))
        on ? real->SetHold() : real->ClearHold();
}

int32_t GetProjectileTypeDamage(CGameObject& missile)
{
    // The record's damage bonus (byte 132).
    const CRecordField* record = dynamic_cast<CMissile*>(&missile) ? missile.GetTypeRecord() : nullptr;
    return record ? record->Word(33) : 0;
}

void LaunchCarrier(CGameObject& carrier)
{
    // This only switches the carrier's state; the climb itself happens in its later ticks.
    if (auto* real = dynamic_cast<CActive2040101*>(&carrier))
        real->TakeOff();
}

void DockCarrier(CGameObject& carrier, CGameObject& building)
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
