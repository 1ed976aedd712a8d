/*
 * The checked cast turns null or any non-missile object into 0.
 */
#include "objectclasses/missile_services.h"

#include "objectclasses/missile.h"

int32_t GetMissileDamageType(CGameObject* missile)
{
    const auto* real = dynamic_cast<const CMissile*>(missile);
    return real ? real->GetDamageType() : 0;
}
