#include "objects/weapon_type_stats.h"

namespace {

WeaponTypeRating& Rating()
{
    static WeaponTypeRating rating = nullptr;
    return rating;
}

} // namespace

void SetWeaponTypeRating(WeaponTypeRating rating)
{
    Rating() = rating;
}

WeaponTypeStats GetWeaponTypeStats(const CTypeRecord& weapon, const CPlayerTechnology& technology)
{
    return Rating() ? Rating()(weapon, technology) : WeaponTypeStats{};
}
