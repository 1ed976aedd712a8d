/*
 * Checks slots 0 to 3 in order and returns after the first match, so a single weapon engages each
 * missile even when several slots could.
 */
#include "buildings/building_missile_offer.h"

#include "objectclasses/weapon.h"

namespace {

// The weapon kind that turns on missiles.
constexpr int32_t kAntiMissileKind = 9;

} // namespace

void OfferMissile(CGameObject& building, CGameObject* missile)
{
    if (!missile)
        return;
    for (int32_t slot = 0; slot < 4; ++slot) {
        auto* weapon = dynamic_cast<CWeapon*>(building.GetEquipment(slot));
        if (weapon && weapon->Kind() == kAntiMissileKind) {
            weapon->AttackTarget(missile, -1);
            return;
        }
    }
}
