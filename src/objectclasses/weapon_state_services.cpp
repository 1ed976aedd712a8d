/*
 * Lets callers that hold plain objects ask about weapon states; HasBusyWeapon walks the equipment
 * slots and gets each weapon's state through GetWeaponState.
 */
#include "objectclasses/weapon_state_services.h"

#include "objectclasses/weapon.h"
#include "objects/active.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"

int32_t GetWeaponState(CGameObject& weapon)
{
    auto* own = dynamic_cast<CWeapon*>(&weapon);
    // The fallback 1 is a state HasBusyWeapon counts as idle, so a failed cast is not busy.
    return own ? own->state : 1;
}

bool HasBusyWeapon(CActive& active)
{
    auto busy = [](CGameObject* item) {
        if (!item || !IsKindOf(item->GetClassId(), kKindWeapon))
            return false;
        const int32_t state = GetWeaponState(*item);
        return state != 1 && state != 9;
    };
    // The equipment items and the item mounted on each.
    for (CGameObject* item : active.equipment)
        if (item && (busy(item) || busy(item->GetEquipment(0))))
            return true;
    return false;
}
