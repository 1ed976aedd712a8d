/*
 * Works out a weapon type's damage, range, anti-air and ammunition figures from its record and a
 * projectile record chosen by technology. `GetWeaponTypeStats` prefers the rating function set
 * through `SetWeaponTypeRating` and falls back to `GetWeaponFigures`.
 */
#include "objects/weapon_type_stats.h"

#include "objects/par_database.h"
#include "players/player_technology.h"

#include <cstdint>

namespace {

WeaponTypeRating& Rating()
{
    static WeaponTypeRating rating = nullptr;
    return rating;
}

int32_t Word(const CTypeRecord* record, int32_t word)
{
    // A missing projectile record reads as zeros, leaving the weapon's own words to count.
    return record ? record->Word(word) : 0;
}

} // namespace

void SetWeaponTypeRating(WeaponTypeRating rating)
{
    Rating() = rating;
}

WeaponTypeStats GetWeaponFigures(const CTypeRecord& weapon, const CPlayerTechnology& technology)
{
    WeaponTypeStats figures;
    const int32_t group = weapon.Word(25);
    const int32_t available = technology.FindAvailableType(group);
    // If the technology offers no type, `group` itself serves as the type id.
    const CTypeRecord* projectile = ParDatabase().GetRecord(available != -1 ? available : group);
    const int32_t salvo = weapon.Word(23), mode = weapon.Word(30);
    // With a salvo of 5, mode 1 counts 5 shots, mode 2 counts 2, and other modes 1.
    const int64_t shots = mode == 1 ? salvo : mode == 2 ? salvo / 2 : 1;
    const int32_t kind = weapon.Word(26);
    const bool noDamage = kind == 2 || kind == 9 || kind < 1 || kind > 14;
    if (!noDamage) {
        int64_t damage = shots * (int64_t(Word(projectile, 33)) + weapon.Word(29));
        const bool perShot = weapon.Word(32) != 0 && weapon.Word(34) == 1;
        const int64_t t = int64_t(Word(projectile, 28)) + weapon.Word(31);
        // Damage 30 with `t` at 40 gives 30 * 20 / 40 = 15; a `t` of 0 or less skips the division.
        if (!perShot && t > 0)
            damage = damage * 20 / t;
        figures.damage = int32_t(damage);
    }
    figures.range = Word(projectile, 29) + weapon.Word(28);
    figures.antiAir = kind == 2 || kind == 9 ? -1 : weapon.Word(27) != 0 ? 1 : 0;
    figures.ammunition = weapon.Word(34);
    return figures;
}

WeaponTypeStats GetWeaponTypeStats(const CTypeRecord& weapon, const CPlayerTechnology& technology)
{
    return Rating() ? Rating()(weapon, technology) : GetWeaponFigures(weapon, technology);
}
