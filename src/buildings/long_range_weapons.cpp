// Buildings that fire at points on the map: the ballistic and plasma controls hand each attack to their next
// add-on in turn, the add-ons check the point against their missile's range, and the tool-tips ask how ready
// a weapon is.
#include "buildings/building.h"
#include "buildings/building_world_clip.h"

#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "shell/game_timing.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kMissileRangeWord = 29;
constexpr int kMissileDamageWord = 33;
// Has the same number as kMissileDamageWord but indexes another record: this one is read from the
// weapon, that one from the missile.
constexpr int kWeaponChargeWord = 33;
constexpr int kWeaponFullWord = 34;
constexpr int kChangerWordSelected = 46;
constexpr int kChangerWordOther = 48;

int32_t LongRangeWeaponsWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

// The missile is whatever productType names at the moment, so range and damage follow a change of
// product at once. Without a record the word is 0.
int32_t MissileWord(const CBuilding& building, int n)
{
    const CRecordField* record = ParDatabase().GetRecord(building.productType);
    return record ? record->Word(n) : 0;
}

bool IsLauncherAddOn(uint32_t type)
{
    return type == kSiloAddOn || type == kPlasmaCannonAddOn;
}

// A zero rate would stop the clock; the tool-tips then count ticks as seconds.
int32_t Rate()
{
    return std::max<int32_t>(1, int32_t(GameRate.load()));
}

} // namespace

// A control tries only its first add-on. If that one is out of range, no other is asked and the
// order stays. An add-on addressed directly sets its own target, and its host then moves it to the
// back of the queue.
void CBuilding::AttackPoint(int32_t x, int32_t y, int32_t unused)
{
    if (buildingType == kBallisticControl || buildingType == kPlasmaControl) {
        if (addOns.GetSize() == 0)
            return;
        auto* first = dynamic_cast<CBuilding*>(addOns[0]);
        if (first && first->SetTargetPoint(x, y, unused))
            MoveAddOnToEnd(first);
    } else if (auto* host = dynamic_cast<CBuilding*>(hostBuilding)) {
        if (SetTargetPoint(x, y, unused))
            host->MoveAddOnToEnd(this);
    }
}

// Here x and y are cells. Returns false and keeps the old target when the point is out of range.
bool CBuilding::SetTargetPoint(int32_t x, int32_t y, int32_t)
{
    const int32_t dx = std::abs(x - (position.x >> 8)), dy = std::abs(y - (position.y >> 8));
    // The longer difference plus half the shorter: 10 cells across and 6 down count as 13.
    if (std::max(dx, dy) + std::min(dx, dy) / 2 > GetMaxRange())
        return false;
    targetSet = 1;
    // Aims at the middle of the cell: cell 3 becomes 3 * 256 + 128 = 896. The height comes from
    // the ground there.
    targetPoint = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), HeightGrid.Get(x, y)};
    MarkChanged();
    return true;
}

void CBuilding::MoveAddOnToEnd(CBuilding* addOn)
{
    const int32_t index = FindObject(addOns, addOn);
    // An add-on that is not in the list, or is last already, needs no move.
    if (index < 0 || index == addOns.GetSize() - 1)
        return;
    // Removal may drop the list's reference, so the add-on is held until it is back in.
    addOn->AddRef();
    RemoveObjectAt(addOns, index);
    AppendObject(addOns, addOn);
    addOn->Release();
}

int32_t CBuilding::GetFirePower()
{
    if (!IsLauncherAddOn(buildingType))
        return CActive::GetWeaponsValue();
    // The level modifier is a percentage on top of the damage: 200 with a modifier of 15 gives 200
    // + 3000 / 100 = 230.
    const uint32_t damage = uint32_t(MissileWord(*this, kMissileDamageWord));
    return int32_t(damage + damage * uint32_t(GetLevelModifier(2)) / 100u);
}

int32_t CBuilding::GetMaxRange()
{
    if (!IsLauncherAddOn(buildingType))
        return CActive::GetWeaponRange();
    // All three terms are in cells, as SetTargetPoint compares the sum with a distance in cells.
    // Unlike in GetFirePower, the level modifier is added as it is, not as a percentage.
    return GetLevelModifier(5) + LongRangeWeaponsWord(*this, kBuildingWordLaunchRange) + MissileWord(*this, kMissileRangeWord);
}

// The ticks until the first equipment item, a self-charging weapon, can fire; false without one.
static bool ChargeTicks(CBuilding& building, int32_t& ticks)
{
    auto* weapon = dynamic_cast<CWeapon*>(building.equipment[0]);
    if (!weapon)
        return false;
    const int32_t full = weapon->Word(kWeaponFullWord);
    if (weapon->ammunition < full) {
        // The unit in progress needs only what is left on its timer, and each further one a full
        // charge time. With 7 of 10 loaded, a charge time of 50 and 20 on the timer, that is 50 *
        // 2 + 20 = 120 ticks.
        const int32_t missing = full - weapon->ammunition;
        ticks = missing == 1 ? weapon->productionTimer
                             : weapon->Word(kWeaponChargeWord) * (missing - 1) + weapon->productionTimer;
    } else {
        ticks = weapon->reloadTimer;
    }
    return true;
}

bool CBuilding::IsWeaponReady()
{
    if (buildingType == kPlasmaCannon) {
        int32_t ticks = 0;
        // A plasma cannon without a weapon in its first equipment place is never ready.
        return ChargeTicks(*this, ticks) && ticks <= 0;
    }
    return workState == 10;
}

// Converts ticks by whole division, so 95 ticks at a rate of 30 show as 3.
int32_t CBuilding::GetTimeToReady()
{
    if (buildingType == kPlasmaCannon) {
        int32_t ticks = 0;
        return ChargeTicks(*this, ticks) ? ticks / Rate() : 0;
    }
    // State 12 counts down in workCounter; in any other state the full charge time is given.
    if (workState == 12)
        return workCounter / Rate();
    return LongRangeWeaponsWord(*this, kBuildingWordPlasmaChargeTime) / Rate();
}

uint16_t CBuilding::GetNearbyPlayerMask(const CPoint3& point)
{
    uint16_t mask = GetVisibilityMask();
    const WorldClip clip(*this);
    // Sectors are 4 cells wide, or 1024 position units. The right and bottom edges are rounded up
    // so that a partly covered sector is included: a right edge of 50 cells gives 13, so sector 12
    // is the last.
    const int32_t left = clip.left / 4, top = clip.top / 4;
    const int32_t right = (clip.right + 3) / 4, bottom = (clip.bottom + 3) / 4;
    const int32_t sx = point.x / 1024, sy = point.y / 1024;
    // Adds the masks of the point's sector and its neighbours, kept within the clip rectangle. An
    // x of 5000 is in sector 4, so columns 3 to 5 are read.
    for (int32_t y = std::max(sy - 1, top); y <= std::min(sy + 1, bottom - 1); ++y)
        for (int32_t x = std::max(sx - 1, left); x <= std::min(sx + 1, right - 1); ++x)
            mask = uint16_t(mask | SectorMaskGrid.Get(x, y));
    return mask;
}

int32_t CBuilding::GetEquipmentChangerType(int32_t slotWord)
{
    return LongRangeWeaponsWord(*this, slotWord == 16 ? kChangerWordSelected : kChangerWordOther);
}
