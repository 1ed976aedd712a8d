// Damage through the shield by damage type, heat and electronics, destruction, kills and experience, the
// unit's own speech and the side's talks, and the repairs.
#include "buildings/building_ready.h"
#include "buildings/building_services.h"
#include "objectclasses/missile_services.h"
#include "objectclasses/missile_shooter.h"
#include "objects/active.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/active_player_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "vehicles/platoon.h"

#include <utility>

// Turns hits into lost shield, heat, electronics charge or hit points, and undoes them again in
// the repairs. Hit sends the damage through the shield and then by damage type: laser goes to
// AddHeat, electric to AddElectronics, ion to both the charge and the map object's hit, the rest
// to the map object's hit alone. Heat above the maximum kills, and charge above a threshold
// suspends the object until a repair brings it back down. AddKill turns kills into an experience
// level, which scales the maximum hit points through this table, so LoadExperienceTable has to run
// before levels have an effect.
std::array<ExperienceRow, 9> ExperienceTable = {};

namespace {

constexpr int kDisableThresholdWord = 18;
constexpr int kShieldSectionWord = 25;
constexpr int kBuildingKindWord = 31;
constexpr int kExperienceLink = 9;

// AddKill counts how many of these are at or below the kills, and since the first is 0 the count
// is at least 1: 5 kills pass 0 and 4 and give level 2. Level n therefore begins at entry n - 1,
// which is the entry ApplyLevelBonus reads.
constexpr int32_t kKillThresholds[9] = {0, 4, 12, 28, 60, 124, 252, 508, 1020};

enum : int32_t { kDamageLaser = 1, kDamageIon = 3, kDamageElectric = 12 };

// The value comes in as 64 bits so that a sum or difference cannot wrap before it is held between
// 0 and kMaxElectronics.
int32_t ClampElectronics(int64_t value)
{
    return int32_t(value > kMaxElectronics ? kMaxElectronics : value < 0 ? 0 : value);
}

// A new experience level raises or lowers the hit points in proportion to the new maximum.
void SetExperienceLevel(CActive& active, int32_t level)
{
    // The old maximum must be read before the level changes, because GetMaxHP depends on the
    // level. With 60 of 100 hit points and a new maximum of 120, the object ends at 60 * 120 / 100
    // = 72.
    const int32_t oldMax = active.GetMaxHP();
    active.experienceLevel = uint8_t(level);
    // A maximum of zero would divide by zero, so the hit points then stay as they are.
    if (oldMax != 0)
        active.hitPoints = int16_t(int32_t(active.hitPoints) * active.GetMaxHP() / oldMax);
}

} // namespace

// Returns false when the link or a level's record is absent. A level without a record keeps its
// row of zeros, which means no bonus, and the other rows still load.
bool LoadExperienceTable()
{
    ExperienceTable = {};
    const int32_t link = ParDatabase().GetSpecialValue(kExperienceLink);
    if (link == -1)
        return false;
    bool all = true;
    for (int32_t level = 0; level < 9; ++level) {
        // The link's upper half is kept and its lower half is replaced by the level: a link of
        // 0x00050003 reads records 0x00050000 to 0x00050008.
        const CRecordField* record = ParDatabase().GetRecord(int32_t((uint32_t(link) & 0xFFFF0000u) | uint32_t(level)));
        if (!record) {
            all = false;
            continue;
        }
        for (int column = 0; column < 6; ++column)
            ExperienceTable[size_t(level)][size_t(column)] = record->Word(column);
    }
    return all;
}

// Returns the part of the damage the shield did not take. A shield of 30 hit by 50 drops to 0 and
// lets 20 through; hit by 30 it also drops to 0 but lets nothing through.
int32_t CActive::AbsorbByShield(int32_t amount)
{
    if (shield >= amount) {
        shield = uint16_t(shield - amount);
        amount = 0;
    } else {
        amount -= shield;
        shield = 0;
    }
    // A countdown that is already running is left alone, so further hits do not start it over.
    if (shieldCountdown == 0)
        shieldCountdown = int8_t(shieldPeriod);
    return amount;
}

// Returns 1 when the heat killed the object and 0 otherwise.
int32_t CActive::AddHeat(int32_t amount)
{
    const int32_t heated = temperature + amount;
    temperature = uint16_t(heated > 0xFFFF ? 0xFFFF : heated < 0 ? 0 : heated);
    // The unclamped sum is compared, so heat that no longer fits the stored 16 bits still counts
    // in full. Reaching the maximum exactly does not kill.
    if (heated > maxTemperature) {
        Kill(0, 0);
        return 1;
    }
    if (coolingCountdown == 0)
        coolingCountdown = kCoolingInterval;
    return 0;
}

void CActive::AddElectronics(int64_t amount)
{
    electronics = uint16_t(ClampElectronics(int64_t(electronics) + amount));
    // Without a type record the threshold is 0, and then the smallest charge suspends the object.
    const int32_t threshold = typeRecord ? typeRecord->Word(kDisableThresholdWord) : 0;
    // The flag test keeps an object that is already suspended from being suspended a second time.
    if (!(flags & kGameObjectSuspended) && electronics > threshold)
        Suspend();
}

// A nonzero notify adds the side effects of being shot: speech, the under-attack mark, the last
// attacker and, for laser, the loss of snow. These come before the shield is asked, so a hit that
// is absorbed completely still raises them.
int32_t CActive::Hit(CGameObject* missile, const CPoint3& point, int32_t pointIndex, int32_t amount, int32_t hitFlags,
                     int32_t* out, int32_t notify)
{
    if (out)
        *out = 0;
    // The damage may kill the object while this method is still running, so it holds a reference
    // to itself. Each return below has to give that reference back.
    AddRef();
    const int32_t damageType = GetMissileDamageType(missile);
    if (notify) {
        if (IsKindOf(GetClassId(), kKindBuilding)) {
            const int32_t kind = IsBuildingFactory(*this) ? 0 : GetCurrentBuildingKind(*this) == 28 ? 2 : 1;
            PlayerTalkAt(kind, position, 0);
        } else {
            PlayVoiceAt(5, position);
        }
        if (player)
            MarkUnderAttack(*player);
        CGameObject* shooter = GetMissileShooter(missile);
        if (shooter && shooter != this) {
            CWorldPlayer* shooterOwner = shooter->GetPlayer();
            const uint16_t ownSide = player ? player->sideMask : 0;
            // A shooter whose owner shares this object's side is not remembered as an attacker. A
            // shooter without an owner is, and so is any other shooter when this object has no
            // player, as the side mask is then 0.
            if (!shooterOwner || !shooterOwner->owner || !(shooterOwner->owner->sideMask & ownSide)) {
                // The new reference is taken before the old one is dropped, since both may belong
                // to the same shooter.
                shooter->AddRef();
                ReleaseRef(std::exchange(lastAttacker, shooter));
                OnAttacked();
            }
        }
        if (damageType == kDamageLaser)
            snow = 0;
    }
    int32_t result = 0;
    if (hasShield && shield > 0) {
        // With bit 4 the shield soaks up what it can and the rest goes on. With bit 2 alone the
        // damage passes by the shield, and with neither bit a standing shield stops the hit at no
        // cost to itself.
        if (hitFlags & 4) {
            amount = AbsorbByShield(amount);
            if (amount == 0) {
                // Only complete absorption sets out to 1; a hit stopped for lack of both bits
                // leaves it at 0.
                if (out)
                    *out = 1;
                Release();
                return 0;
            }
        } else if (!(hitFlags & 2)) {
            Release();
            return 0;
        }
    }
    switch (damageType) {
    case kDamageLaser:
        result = AddHeat(amount);
        break;
    case kDamageElectric:
        // Electric damage charges ten times its amount, so 50 adds 500, and costs no hit points.
        // The product is formed in 64 bits to avoid overflow.
        AddElectronics(int64_t(amount) * 10);
        result = 0;
        break;
    // Ion damage counts twice: once as charge at its plain amount, and again as ordinary damage.
    case kDamageIon:
        AddElectronics(amount);
        result = CMapObject::Hit(missile, point, pointIndex, amount, hitFlags, out, 1);
        break;
    default:
        result = CMapObject::Hit(missile, point, pointIndex, amount, hitFlags, out, 1);
        break;
    }
    Release();
    return result;
}

// Follows the same shield rules as Hit but knows no damage type or attacker; what remains goes to
// the map object.
int32_t CActive::TakeDamage(const CPoint3& point, int32_t pointIndex, int32_t amount, int32_t damageFlags)
{
    if (hasShield && shield > 0) {
        if (damageFlags & 4) {
            amount = AbsorbByShield(amount);
            if (amount == 0)
                return 0;
        } else if (!(damageFlags & 2)) {
            return 0;
        }
    }
    return CMapObject::TakeDamage(point, pointIndex, amount, damageFlags);
}

// There are no flags here, so a standing shield always absorbs first, and the remainder becomes
// heat.
int32_t CActive::HitByLaserWall(int32_t amount)
{
    if (hasShield && shield > 0) {
        amount = AbsorbByShield(amount);
        if (amount == 0)
            return 0;
    }
    return AddHeat(amount);
}

// An index of -1, a type without a shield section or an absent record leaves the object without a
// shield. Only hasShield is cleared then and the old strength stays in place, which is why the
// damage methods test hasShield first.
void CActive::SetShieldGenerator(int32_t index)
{
    const int32_t section = typeRecord ? typeRecord->Word(kShieldSectionWord) : -1;
    if (index == -1 || section == -1) {
        hasShield = 0;
        return;
    }
    shieldGenerator = index;
    const CRecordField* record =
        ParDatabase().GetRecord(int32_t((uint32_t(section) & 0xFFFF0000u) | (uint32_t(index) & 0xFFFFu)));
    if (!record) {
        hasShield = 0;
        return;
    }
    hasShield = 1;
    // A newly fitted generator starts fully charged, with no countdown running.
    shield = maxShield = uint16_t(record->Word(1) & 0xFFFF);
    shieldPeriod = uint8_t(record->Word(2) & 0xFF);
    shieldCountdown = 0;
}

// Column 1 of the table is a percentage added to the base: 200 with 25 percent gives 250. It goes
// by the object's own level, without the boost that GetExperienceLevel adds, so a boost leaves the
// maximum unchanged.
int16_t CActive::GetMaxHP()
{
    const int32_t m = maxHitPoints;
    const size_t level = experienceLevel > kMaxExperienceLevel ? kMaxExperienceLevel : experienceLevel;
    return int16_t(m + m * ExperienceTable[level][1] / 100);
}

int16_t CActive::GetExperienceLevel()
{
    int32_t level = experienceLevel;
    // Either of the two flag bits adds the low four bits of boostValues to the level, and the sum
    // is capped so that it stays a valid table row.
    if (boostFlags & 0x22)
        level += boostValues & 15;
    return int16_t(level > kMaxExperienceLevel ? kMaxExperienceLevel : level);
}

int32_t CActive::GetLevelModifier(int32_t column)
{
    if (column < 0 || column > 5)
        return 0;
    return ExperienceTable[size_t(GetExperienceLevel())][size_t(column)];
}

int16_t CActive::GetAmmo()
{
    int32_t sum = 0;
    for (CGameObject* item : equipment)
        if (item)
            sum += item->GetAmmo();
    return int16_t(sum);
}

int16_t CActive::GetMaxAmmo()
{
    int32_t sum = 0;
    for (CGameObject* item : equipment)
        if (item)
            sum += item->GetMaxAmmo();
    return int16_t(sum);
}

int32_t CActive::ApplyLevelBonus()
{
    const int32_t needed = kKillThresholds[kMaxExperienceLevel - 1]; // the kills that make the level
    if (experienceLevel == kMaxExperienceLevel && kills >= needed)
        return 0;
    // The kills are raised along with the level, because AddKill works the level out again from
    // the kills and would otherwise lower it at the next enemy destroyed.
    if (kills < needed)
        kills = uint16_t(needed);
    if (experienceLevel != kMaxExperienceLevel)
        SetExperienceLevel(*this, kMaxExperienceLevel);
    return 1;
}

void CActive::AddKill(CGameObject* victim)
{
    CWorldPlayer* victimOwner = victim ? victim->GetPlayer() : nullptr;
    if (!victimOwner || !player)
        return;
    // Experience comes from enemies only, while the counters further down also record victims of
    // other sides.
    if (player->owner && victimOwner->owner && (player->owner->enemies & victimOwner->owner->sideMask)) {
        if (kills < 0xFFFF)
            ++kills;
        int32_t level = 0;
        for (int32_t threshold : kKillThresholds)
            if (threshold <= kills)
                ++level;
        if (level > kMaxExperienceLevel)
            level = kMaxExperienceLevel;
        // The level follows the kills in both directions, so one that stands higher than the kills
        // warrant is lowered here.
        if (level != experienceLevel)
            SetExperienceLevel(*this, level);
    }
    const int32_t victimIndex = victimOwner->index;
    if (victimIndex < 0 || victimIndex >= 16)
        return;
    const uint32_t victimClass = victim->GetClassId();
    if (IsKindOf(victimClass, kKindVehicle)) {
        ++player->counters.Word(CPlayerCounters::kUnitsDestroyed + victimIndex);
    } else if (IsKindOf(victimClass, kKindBuilding)) {
        const CRecordField* record = victim->GetTypeRecord();
        const int32_t word = record ? record->Word(kBuildingKindWord) : 0;
        // Buildings with these kind words, and buildings of kind 25 on layer 1, are left out of
        // the destroyed count.
        const bool addOnOrWall = (word >= 20 && word <= 23) || word == 27;
        const bool lowerPassage = GetCurrentBuildingKind(*victim) == 25 && victim->GetLayer() == 1;
        if (!addOnOrWall && !lowerPassage)
            ++player->counters.Word(CPlayerCounters::kBuildingsDestroyed + victimIndex);
    }
}

void CActive::OnDestroy()
{
    for (CGameObject* item : equipment)
        if (item)
            item->OnDestroy();
    // The last unit of a platoon is destroyed without this talk; a unit with no platoon still
    // gives it.
    if (!platoon || platoon->GetUnitCount() > 1)
        PlayerTalkAt(IsKindOf(GetClassId(), kKindBuilding) ? 23 : 15, position, 0);
}

void CActive::SpawnRemains()
{
    CMapObject::SpawnRemains();
    for (CGameObject* item : equipment)
        if (item)
            item->SpawnRemains();
}

CGameObject* CActive::SpawnWreck(int32_t damage, int32_t damageFlags)
{
    CGameObject* wreck = CMapObject::SpawnWreck(damage, damageFlags);
    // The carried items get no share of the damage, and just the object's own wreck is returned.
    for (CGameObject* item : equipment)
        if (item)
            item->SpawnWreck(0, 0);
    return wreck;
}

void CActive::ClearLastAttacker()
{
    ReleaseRef(std::exchange(lastAttacker, nullptr));
}

// Speech.

int32_t CActive::HealthVariant()
{
    const uint32_t h = uint32_t(int32_t(hitPoints) < 0 ? 0 : hitPoints);
    const uint32_t m = uint32_t(GetMaxHP() < 0 ? 0 : GetMaxHP());
    // For a maximum of 90, more than 60 hit points give 0, 31 to 60 give 1, and 30 or fewer give
    // 2.
    if (h > m * 2 / 3)
        return 0;
    if (h <= m / 3)
        return 2;
    return 1;
}

void CActive::PlayVoice(int32_t kind)
{
    if (player && HasTalkController(*player))
        PlayReport(*player, voice, kind, HealthVariant());
}

void CActive::PlayVoiceAt(int32_t kind, const CPoint3& where)
{
    if (player && HasTalkController(*player))
        PlayObjectReport(*player, voice, kind, where, HealthVariant());
}

void CActive::PlayerTalk(int32_t kind, int32_t queue)
{
    if (player)
        player->PlayTalk(kind, queue);
}

void CActive::PlayerTalkAt(int32_t kind, const CPoint3& where, int32_t queue)
{
    if (player)
        PlayTalkAt(*player, kind, where, queue);
}

void CActive::PlayerSideTalk()
{
    if (player)
        PlayerTalk(player->worldRole == 1 ? 5 : 4, 0);
}

void CActive::PlayerSideTalkAt()
{
    if (player)
        PlayerTalkAt(player->worldRole == 1 ? 7 : 6, position, 0);
}

// Repairs.

int32_t CActive::RegenerateHP()
{
    if (hitPoints >= GetMaxHP())
        return 0;
    hitPoints = GetMaxHP();
    return 1;
}

int32_t CActive::RegenerateTemperature()
{
    // AddHeat starts this countdown, so zero is taken to mean there is nothing to cool.
    if (coolingCountdown == 0)
        return 0;
    coolingCountdown = 0;
    temperature = ambientTemperature;
    return 1;
}

int32_t CActive::RegenerateElectronics()
{
    if (electronics == 0)
        return 0;
    electronics = 0;
    if (flags & kGameObjectSuspended)
        Resume();
    return 1;
}

int32_t CActive::RegenerateShield()
{
    // AbsorbByShield starts the countdown, so a stopped one is taken to mean there is nothing to
    // recharge.
    if (!hasShield || shieldCountdown <= 0)
        return 0;
    shieldCountdown = 0;
    shield = maxShield;
    return 1;
}

void CActive::EndDisable()
{
    electronics = 0;
    Resume();
}

// Does one step of repair on either the hit points or the electronics, never both; hitPointsFirst
// says which is finished before the other begins. Returns 1 once the hit points are full and the
// charge is at most half the threshold.
int32_t CActive::Repair(int32_t hpAmount, int32_t electronicsAmount, int32_t hitPointsFirst)
{
    const int32_t threshold = typeRecord ? typeRecord->Word(kDisableThresholdWord) : 0;
    bool reachedMax = false;
    auto repairHitPoints = [&] {
        const int32_t max = GetMaxHP();
        const int32_t healed = hitPoints + hpAmount;
        hitPoints = int16_t(healed > max ? max : healed);
        reachedMax = hitPoints >= max;
    };
    auto repairElectronics = [&] {
        electronics = uint16_t(ClampElectronics(int32_t(electronics) - electronicsAmount));
        // This mirrors AddElectronics, which suspends above the threshold: the object resumes as
        // soon as the charge is back at or below it.
        if ((flags & kGameObjectSuspended) && electronics <= threshold)
            Resume();
    };
    if (hitPointsFirst == 0) {
        if (electronics != 0)
            repairElectronics();
        else if (hitPoints < GetMaxHP())
            repairHitPoints();
    } else {
        if (hitPoints < GetMaxHP())
            repairHitPoints();
        else if (electronics != 0)
            repairElectronics();
    }
    if (hitPoints < GetMaxHP() && !reachedMax)
        return 0;
    // With a threshold of 100, a charge of 80 already lets the object run, but the repair reports
    // itself done only at 50 or less. The margin keeps the next small charge from suspending it
    // again.
    return electronics <= threshold / 2 ? 1 : 0;
}
