// The weapon rating that the unit designer shows: damage, range, anti-air flag and ammunition of one weapon type
// for a side. A test may install a rating of its own; otherwise the figures come from the weapon's and its
// projectile's records.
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

// The figures of one weapon from its record and the side's available version of its projectile: the salvo's
// damage per 20 ticks of reload (none for damage kinds 2 and 9), the range, shooting at air (-1 for kinds 2 and
// 9) and the ammunition word.
WeaponTypeStats GetWeaponFigures(const CTypeRecord& weapon, const CPlayerTechnology& technology);
// The rating of one weapon, with the side's available ammunition version.
WeaponTypeStats GetWeaponTypeStats(const CTypeRecord& weapon, const CPlayerTechnology& technology);
