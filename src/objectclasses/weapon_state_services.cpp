#include "objectclasses/weapon_state_services.h"

#include "objects/active.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"

namespace {

WeaponStateReader& Reader()
{
    static WeaponStateReader reader = nullptr;
    return reader;
}

} // namespace

void SetWeaponStateReader(WeaponStateReader reader)
{
    Reader() = reader;
}

int32_t GetWeaponState(CGameObject& weapon)
{
    return Reader() ? Reader()(weapon) : 1;
}

bool HasBusyWeapon(CActive& active)
{
    for (CGameObject* item : active.equipment) {
        if (!item || !IsKindOf(item->GetClassId(), kKindWeapon))
            continue;
        const int32_t state = GetWeaponState(*item);
        if (state != 1 && state != 9)
            return true;
    }
    return false;
}
