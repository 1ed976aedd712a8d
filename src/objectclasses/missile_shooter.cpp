/*
 * The checked cast makes null or a non-missile object yield null.
 */
#include "objectclasses/missile_shooter.h"

#include "objectclasses/missile.h"

CGameObject* GetMissileShooter(CGameObject* missile)
{
    const auto* real = dynamic_cast<const CMissile*>(missile);
    return real ? real->GetOwner() : nullptr;
}
