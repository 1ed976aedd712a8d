// How missiles strike: an object met in flight or at launch, a beam's pulse on its target, an explosion on
// the ground (striking the cell watcher there), the impact effect the strike leaves, the shield flash when a
// shield swallowed it, the trail that follows the missile and the warning a diving rocket gives the defences.
#include "objectclasses/missile_strikes.h"

#include "buildings/building_missile_offer.h"
#include "buildings/building_services.h"
#include "foundation/math_tables.h"
#include "objectclasses/cell_watcher.h"
#include "objectclasses/effect.h"
#include "objectclasses/effect_variant.h"
#include "objectclasses/missile.h"
#include "objectclasses/missile_contact.h"
#include "objectclasses/object_80401.h"
#include "objectclasses/object_spawner.h"
#include "objectclasses/weapon.h"
#include "objects/active.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "vehicles/angles.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kTrailOffset = 36;
constexpr int32_t kMissileStrikesWarnTargetOffset = 104;
constexpr int32_t kMissileStrikesDamageFlagsOffset = 128;
constexpr int32_t kImpactOffset = 140;
constexpr int32_t kShieldMeshPoint = 45;
constexpr int32_t kWarnedBuildingType = 17;

int32_t MissileStrikesNearest(float value)
{
    return int32_t(std::lrintf(value));
}

// The record's first word holds its class id. A type id of -1 or an unknown record counts as no
// match.
bool RecordIsKind(int32_t typeId, uint32_t kind)
{
    const CRecordField* record = typeId == -1 ? nullptr : ParDatabase().GetRecord(typeId);
    return record && IsKindOf(uint32_t(record->Word(0)), kind);
}

void CreditKill(CGameObject* owner, CGameObject* victim)
{
    if (auto* active = dynamic_cast<CActive*>(owner))
        active->AddKill(victim);
}

// These kinds skip the outward push that SpawnShieldFlash gives its flash.
bool IsBeam(int32_t kind)
{
    return kind == 1 || kind == 3 || kind == 15;
}

} // namespace

void TellMissileIncoming(CGameObject* target, CMissile* missile)
{
    if (!target || !missile || !dynamic_cast<CActive*>(target))
        return;
    for (int32_t slot = 0; slot < 4; ++slot)
        if (auto* weapon = dynamic_cast<CWeapon*>(target->GetEquipment(slot)))
            weapon->PassToEquipment(missile);
}

// Runs when a missile meets something other than its target. It finds the firing weapon from the
// slot code and stops it unless the struck object belongs to an enemy, so a weapon does not go on
// firing into friends or neutral objects.
void ReportMissileDiverted(CGameObject* owner, int8_t slotCode, CGameObject* target, CGameObject* struck)
{
    if (!owner || slotCode < 0 || slotCode > 7)
        return;
    // Code 5 gives slot 5 / 2 = 2, and its odd bit then picks the equipment carried by that
    // weapon. Codes 0 to 7 thus cover slots 0 to 3.
    CGameObject* equipment = owner->GetEquipment(slotCode / 2);
    if (equipment && (slotCode & 1))
        equipment = equipment->GetEquipment(0);
    auto* weapon = dynamic_cast<CWeapon*>(equipment);
    // The weapon may have chosen a new target while the missile flew; that newer attack must not
    // be stopped.
    if (!weapon || !target || weapon->target != target)
        return;
    CWorldPlayer* mine = owner->GetPlayer();
    CWorldPlayer* theirs = struck ? struck->GetPlayer() : nullptr;
    // Only the shooter's own enemy mask counts. If either side has no player or no owner, the
    // struck object is not an enemy and the weapon stops.
    const bool enemy =
        mine && theirs && mine->owner && theirs->owner && (mine->owner->enemies & theirs->owner->sideMask);
    if (!enemy)
        weapon->StopAttack();
}

// Handles a strike on an object met in flight: reports a diversion, deals the damage, credits the
// kill, leaves the effect, then takes the missile off the map. It returns 1 even when it falls
// back to ExplodeAt, which itself returns 0.
int32_t CMissile::HitObject(CGameObject* object, const CPoint3& point)
{
    if (!object || !(object->flags & kGameObjectInPlay)) {
        ExplodeAt(point);
        return 1;
    }
    // Hit and RemoveFromMap can drop other references, so both objects are held until the last use
    // below.
    AddRef();
    object->AddRef();
    if (kind != 4 && kind != 5 && target && object != target && owner)
        ReportMissileDiverted(owner, int8_t(weaponSlot), target, object);
    // The aimed part means something only on the intended target; any other object is hit with no
    // particular part, -1.
    const int32_t part = object == target ? int32_t(targetPart) : -1;
    int32_t shielded = 0;
    const int32_t killed = object->Hit(this, point, part, damage, RecordWord(kMissileStrikesDamageFlagsOffset), &shielded, 1);
    if (killed && owner)
        CreditKill(owner, object);
    SpawnImpactEffect(object, point, shielded);
    RemoveFromMap(0);
    object->Release();
    Release();
    return 1;
}

// Deals one pulse to the target without ending the missile. The first pulse, with salvoIndex 0,
// passes 1 as the last argument of Hit and leaves an effect; later ones pass 0 and leave none.
// Returns what Hit reported as a kill.
int32_t CMissile::HitTarget(int32_t amount)
{
    if (!target)
        return 0;
    // The local pointer and its reference keep the victim usable even if the hit makes the missile
    // let go of its target.
    CGameObject* victim = target;
    victim->AddRef();
    int32_t shielded = 0;
    int32_t killed = 0;
    if (salvoIndex != 0) {
        killed = victim->Hit(this, aimPoint, targetPart, amount, RecordWord(kMissileStrikesDamageFlagsOffset), &shielded, 0);
        if (killed && owner)
            CreditKill(owner, victim);
    } else {
        killed = victim->Hit(this, aimPoint, targetPart, amount, RecordWord(kMissileStrikesDamageFlagsOffset), &shielded, 1);
        if (killed && owner)
            CreditKill(owner, victim);
        SpawnImpactEffect(victim, aimPoint, shielded);
        // Set only after the effect is made: a nonzero index would scatter and delay that effect
        // and suppress its shield flash.
        salvoIndex = 1;
    }
    victim->Release();
    return killed;
}

// Ends the missile at a point with no object struck, though a cell watcher close to that point
// still takes the damage.
int32_t CMissile::ExplodeAt(const CPoint3& point)
{
    AddRef();
    lifetime = -1;
    SpawnImpactEffect(nullptr, point, 0);
    CGameObject* watcher = nullptr;
    // A cell is 256 units wide and the top three bits of z are the layer, so x = 1300 lies in cell
    // 5 and z = 8200 in layer 1.
    if (FindCellWatcher(point.x >> 8, point.y >> 8, point.z >> 13, watcher)) {
        const int32_t d =
            ApproxDistance3(int32_t(point.x) - watcher->position.x, int32_t(point.y) - watcher->position.y,
                            int32_t(point.z) - watcher->position.z);
        // The watcher is struck only within 128 units, half a cell, of the explosion.
        if (d < 128) {
            // The watcher becomes visible to the missile's players as well, keeping those who
            // already saw it.
            if (auto* mapWatcher = dynamic_cast<CMapObject*>(watcher))
                mapWatcher->SetVisibilityMask(uint16_t(mapWatcher->visibilityMask | GetVisibilityMask()));
            int32_t shielded = 0;
            watcher->Hit(this, point, -1, damage, RecordWord(kMissileStrikesDamageFlagsOffset), &shielded, 1);
        }
    }
    // The lookup handed over a reference to the watcher, which ends here.
    ReleaseRef(watcher);
    RemoveFromMap(0);
    Release();
    return 0;
}

// Chooses the effect for a strike and places it. The record's impact type gives the family, and
// what was struck gives the variant: 0 ground, 1 water, 2 open air, 3 an object. A null struck
// means no object was hit.
void CMissile::SpawnImpactEffect(CGameObject* struck, CPoint3 point, int32_t shieldFlag)
{
    const int32_t impact = RecordWord(kImpactOffset);
    if (impact == -1)
        return;
    int32_t delay = 0;
    // These kinds get two extra lifetime units for each whole cell between missile and impact: a
    // distance of 1300 gives 1300 >> 8 = 5, so 10.
    if (kind == 4 || kind == 5)
        delay = 2 * (ApproxDistance2(int32_t(position.x) - point.x, int32_t(position.y) - point.y) >> 8);
    if (salvoIndex != 0) {
        const int32_t v = GameRandom();
        // The offset runs from -31 to 32 and is the same on both axes, so later salvo shots
        // scatter along one diagonal. Their delay grows by 2 to 9.
        const int32_t r = v & 63;
        point.x = uint16_t(point.x + r - 31);
        point.y = uint16_t(point.y + r - 31);
        delay += 2 + (v & 7);
    }
    // A swallowed strike leaves no ordinary impact effect, and only the first shot of a salvo
    // shows the flash.
    if (struck && shieldFlag == 1) {
        if (salvoIndex == 0)
            SpawnShieldFlash(struck, point, orientation);
        return;
    }
    const uint8_t direction[3] = {orientation[0], 0, 0};
    const int32_t layer = point.z >> 13;
    const int32_t cx = point.x >> 8;
    const int32_t cy = point.y >> 8;
    // On layer 0 the surface is the higher of terrain and liquid, whose height is in the low 13
    // bits of its grid value. Other layers use a fixed height.
    const int32_t ground =
        layer == 0 ? std::max(int32_t(HeightGrid.Get(cx, cy)), int32_t(LiquidGrid.Get(cx, cy) & 0x1FFF)) : 0x800;
    const int32_t height = point.z & 0x1FFF;
    // A point less than 381 units below the surface is lifted to 12 above it, with the layer bits
    // kept: surface 500 and height 450 give 512. Deeper points stay where they are.
    if (height < ground && ground - height < 381)
        point.z = uint16_t((point.z & 0xE000) + ground + 12);
    int32_t index = 0;
    if (struck) {
        index = 3;
    } else if ((point.z & 0x1FFF) > ground + 32) {
        // The margin of 32 exceeds the lift of 12, so a point just raised to the surface still
        // counts as ground or water, not air.
        index = 2;
    } else {
        const int32_t cellKind = EffectiveCellKind(cx, cy, layer);
        index = cellKind >= kKindWaterFirst && cellKind <= kKindWaterLast ? 1 : 0;
    }
    if (!RecordIsKind(impact, 0x20401)) {
        // Only a spawner type has stages to play; an impact type of any other class leaves nothing.
        if (RecordIsKind(impact, 0x10004)) {
            // A missile without an owner, or whose owner has no player, starts the spawner with no
            // world player.
            CWorldPlayer* player = owner ? owner->GetPlayer() : nullptr;
            StartObjectSpawner(impact, player ? player->GetWorld() : nullptr, point, direction, GetVisibilityMask());
        }
        return;
    }
    {
        auto* effect = new CEffect;
        if (!effect)
            return;
        // The variant replaces the low 16 bits of the type: impact 0x00051234 with index 3 becomes
        // 0x00050003.
        if (!effect->InitFromType(int32_t(uint32_t(impact) & 0xFFFF0000u) | index)) {
            effect->Release();
            return;
        }
        effect->SetVisibilityMask(GetVisibilityMask());
        effect->lifetime += delay;
        effect->SetPosition(point, direction, 1);
        if (effect->flags & kGameObjectOnMap)
            effect->FlagCell();
        // Drops the creation reference; once placed, the effect is kept by the map.
        effect->Release();
    }
}

// Shows variant 4 of the impact type, turned to face outward from the shield and attached to the
// struck object. Impact types of other classes show nothing.
void CMissile::SpawnShieldFlash(CGameObject* struck, CPoint3 point, const uint8_t direction[3])
{
    const int32_t impact = RecordWord(kImpactOffset);
    if (impact == -1 || !RecordIsKind(impact, 0x20401))
        return;
    // Without a usable shield point the flash faces back along the missile's path: direction 200
    // gives 200 + 128 = 328, which wraps to 72.
    uint8_t heading = uint8_t(direction[0] + 128);
    if (struck) {
        CPoint3 offset;
        // An x of 0x8000 marks a missing mesh point. Otherwise the heading runs from the shield's
        // centre to the impact, with the offsets read as signed values.
        if (CMesh::GetSlotTransformed(struck->GetMesh(), kShieldMeshPoint, struck->orientation[0], offset) &&
            offset.x != 0x8000) {
            const int32_t cx = int32_t(struck->position.x) + int16_t(offset.x);
            const int32_t cy = int32_t(struck->position.y) + int16_t(offset.y);
            heading = DirectionByte(int32_t(point.x) - cx, int32_t(point.y) - cy);
        }
    }
    const uint8_t pitch = uint8_t(direction[1] - 64);
    // Moves the flash outward along its heading, farther for objects of kind 0x10101. A beam's
    // flash stays exactly at the impact point.
    if (!IsBeam(kind)) {
        const int32_t push = struck && IsKindOf(struck->GetClassId(), 0x10101) ? 48 : 32;
        point.x = uint16_t(point.x + MissileStrikesNearest(SinTable[heading] * float(push)));
        point.y = uint16_t(point.y - MissileStrikesNearest(CosTable[heading] * float(push)));
    }
    auto* flash = new CEffectVariant;
    if (!flash)
        return;
    if (!flash->InitFromType(int32_t(uint32_t(impact) & 0xFFFF0000u) | 4)) {
        flash->Release();
        return;
    }
    flash->SetVisibilityMask(GetVisibilityMask());
    const uint8_t angles[3] = {heading, pitch, 0};
    flash->SetPosition(point, angles, 1);
    if (struck)
        flash->AttachTo(struck, 0);
    if (flash->flags & kGameObjectOnMap)
        flash->FlagCell();
    flash->Release();
}

// Gives the missile a trail emitter at its own position. A trail that cannot be made leaves the
// previous one in place.
void CMissile::AttachTrail()
{
    const int32_t trailType = RecordWord(kTrailOffset);
    if (trailType == -1 || !RecordIsKind(trailType, 0x80401))
        return;
    auto* made = new CObject80401;
    if (!made)
        return;
    if (!made->InitFromType(trailType)) {
        made->Release();
        return;
    }
    // The missile takes over the creation reference, so made is not released here as the impact
    // effects are.
    ReleaseRef(std::exchange(trail, made));
    made->SetVisibilityMask(GetVisibilityMask());
    made->SetPosition(position, orientation, 1);
    made->SetFlagBit2();
}

// Offers the missile to buildings of the warned kind near its aim point, then tells the target's
// own weapons if the type record asks for it.
void CMissile::WarnDefences()
{
    const CWorld* world = GetSessionTables().currentWorld;
    if (world) {
        // The reach is the remaining horizontal distance plus ten cells: 5120 units away gives
        // 7680, or 30 cells to each side of the aim point.
        const int32_t r = ApproxDistance2(int32_t(position.x) - aimPoint.x, int32_t(position.y) - aimPoint.y) + 2560;
        const int32_t x0 = std::max((int32_t(aimPoint.x) - r) >> 8, world->left);
        const int32_t y0 = std::max((int32_t(aimPoint.y) - r) >> 8, world->top);
        // The world's right and bottom edges are exclusive, hence the last valid cell is one less.
        const int32_t x1 = std::min((int32_t(aimPoint.x) + r) >> 8, world->right - 1);
        const int32_t y1 = std::min((int32_t(aimPoint.y) + r) >> 8, world->bottom - 1);
        CWorldPlayer* ownerPlayer = owner ? owner->GetPlayer() : nullptr;
        const uint16_t ownerBit = ownerPlayer ? ownerPlayer->sideMask : 0;
        std::set<CGameObject*> visited;
        std::vector<CGameObject*> offered;
        // Whole sectors are walked, so buildings somewhat outside the square are visited too.
        for (int32_t sy = y0 / kSectorSize; sy <= y1 / kSectorSize; ++sy)
            for (int32_t sx = x0 / kSectorSize; sx <= x1 / kSectorSize; ++sx)
                ForEachInSector(sx, sy, [&](CGameObject* entry) {
                    CGameObject* object = entry->GetCarrier();
                    // Several entries can lead to one carrier; the set makes sure a building is
                    // offered the missile once.
                    if (!object || !visited.insert(object).second)
                        return true;
                    if (!IsKindOf(object->GetClassId(), 0x10101) ||
                        GetCurrentBuildingKind(*object) != kWarnedBuildingType)
                        return true;
                    CWorldPlayer* player = object->GetPlayer();
                    const uint16_t bit = player ? player->sideMask : 0;
                    // Buildings of the owner's side are passed over. A missile with no owning
                    // player is offered to every matching building.
                    if (!ownerPlayer || bit != ownerBit)
                        OfferMissile(*object, this);
                    return true;
                });
    }
    if (target && RecordWord(kMissileStrikesWarnTargetOffset) != 0)
        TellMissileIncoming(target, this);
}
