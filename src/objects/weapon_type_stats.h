// The least of the weapon rating that the unit designer shows: damage, range, anti-air flag and ammunition of
// one weapon type for a side. The equipment code installs the real rating; until then every figure is -1 and
// the anti-air flag 0.
#pragma once
#include "objects/record_field.h"

#include <cstdint>

class CPlayerTechnology;

struct WeaponTypeStats
{
    int32_t damage = -1;
    int32_t range = -1;
    int32_t antiAir = 0;
    int32_t ammunition = -1;
};

using WeaponTypeRating = WeaponTypeStats (*)(const CTypeRecord& weapon, const CPlayerTechnology& technology);
void SetWeaponTypeRating(WeaponTypeRating rating);

// The rating of one weapon, with the side's available ammunition version.
WeaponTypeStats GetWeaponTypeStats(const CTypeRecord& weapon, const CPlayerTechnology& technology);
