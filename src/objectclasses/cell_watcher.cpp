/*
 * Lays a hidden charge on a map cell and sets it off under a hostile object. MoveToCell and
 * RegisterOnMap set the cell's bit in EffectGrid and RemoveFromMap clears it, working out cell and
 * layer from the position, while the searches test that bit before they walk the sector's list.
 * Tick counts down, looks for the first fitting victim, deals the damage, lets CreditKill count a
 * kill for the owner and then ends the watcher.
 */
#include "objectclasses/cell_watcher.h"

#include "buildings/building_services.h"
#include "foundation/class_registry.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/player.h"
#include "players/player_counters.h"
#include "players/world_player.h"
#include "world/world_grids.h"

REGISTER_CLASS(CCellWatcher, CCellWatcher::kClassId);

namespace {

constexpr int kFitWord = 20;
constexpr int kDamageFlagsWord = 22;
constexpr int kDamageWord = 23;
constexpr int kBuildingKindWord = 31;
constexpr int32_t kLookInterval = 6;

int32_t RecordWordOf(const CGameObject& object, int word)
{
    const CRecordField* record = object.GetTypeRecord();
    return record ? record->Word(word) : 0;
}

bool StandsOn(CMapObject& object, int32_t x, int32_t y, int32_t layer)
{
    if (object.singleCell)
        return (object.position.x >> 8) == x && (object.position.y >> 8) == y && (object.position.z >> 13) == layer;
    return object.IsCellInFootprint(x, y, layer);
}

int32_t Find(int32_t x, int32_t y, int32_t layer, bool anySide, uint16_t sideMask, CGameObject*& out)
{
    out = nullptr;
    // The layer picks the bit: layer 0 is bit 8 and layer 2 is bit 32. The result is already null
    // here, so a failed search hands out nothing.
    if (layer < 0 || layer > 4 || !(EffectGrid.Get(x, y) & (8 << layer)))
        return 0;
    ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* entry) {
        auto* watcher = dynamic_cast<CCellWatcher*>(entry);
        if (!watcher || (watcher->position.x >> 8) != x || (watcher->position.y >> 8) != y ||
            (watcher->position.z >> 13) != layer)
            return true;
        if (!anySide && !(watcher->owner && (watcher->owner->sideMask & sideMask)))
            return true;
        // The caller owns this reference and has to release it.
        watcher->AddRef();
        out = watcher;
        return false;
    });
    return out ? 1 : 0;
}

} // namespace

uint8_t CCellWatcher::GridBit() const
{
    return uint8_t(8 << ((position.z >> 13) & 3));
}

int32_t CCellWatcher::MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t moveFlags)
{
    const int32_t result = CMapObject::MoveToCell(x, y, layer, direction, moveFlags);
    if (RecordWordOf(*this, kFitWord) == 1)
        AlignToGround(position, orientation, true, false);
    else
        position.z = uint16_t(layer * 8192 + (layer > 0 ? 2048 : HeightGrid.Get(x, y)));
    // The bit is set last because GridBit takes the layer from position.z, which is settled just
    // above. Off the ground-fitting path, layer 2 gives z 18432, and 18432 >> 13 is 2 again, so
    // the bit is 32.
    EffectGrid.At(x, y) |= GridBit();
    return result;
}

void CCellWatcher::RemoveFromMap(int32_t mode)
{
    EffectGrid.At(position.x >> 8, position.y >> 8) &= uint8_t(~GridBit());
    CMapObject::RemoveFromMap(mode);
}

void CCellWatcher::RegisterOnMap()
{
    CMapObject::RegisterOnMap();
    EffectGrid.At(position.x >> 8, position.y >> 8) |= GridBit();
}

void CCellWatcher::UpdateVisibility(int32_t)
{
    // A side added from outside lasts through one step and goes with the next. With friends 1 and
    // side bit 4 added the mask is 5; after one step previousMask is 5, so side 4 still sees the
    // watcher; after another both masks are 1.
    previousMask = visibilityMask;
    visibilityMask = owner ? owner->friends : 0;
}

void CCellWatcher::CreditKill(CGameObject& victim)
{
    CWorldPlayer* victimOwner = victim.GetPlayer();
    // The index is added to a counter's base word, so one outside 0 to 15 would reach past that
    // counter's 16 words.
    if (!owner || !victimOwner || victimOwner->index < 0 || victimOwner->index >= 16)
        return;
    const uint32_t classId = victim.GetClassId();
    if (IsKindOf(classId, 0xC00101)) {
        ++owner->counters.Word(CPlayerCounters::kUnitsDestroyed + victimOwner->index);
    } else if (IsKindOf(classId, 0x10101)) {
        const int32_t word = RecordWordOf(victim, kBuildingKindWord);
        // These building kinds do not count as kills, and neither does kind 25 on layer 1 below.
        if (word == 27 || (word >= 20 && word <= 23))
            return;
        if (GetCurrentBuildingKind(victim) == 25 && (victim.position.z >> 13) == 1)
            return;
        ++owner->counters.Word(CPlayerCounters::kBuildingsDestroyed + victimOwner->index);
    }
}

int32_t CCellWatcher::Tick(int32_t tickFlags)
{
    if (!CMapObject::Tick(tickFlags))
        return 0;
    // Counted down only from above: a saved countdown may be any word.
    if (countdown >= 1) {
        --countdown;
        return 1;
    }
    countdown = kLookInterval;
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    const int32_t layer = position.z >> 13;
    if (CellOccupancy(CellGrid.Get(x, y), layer) == 0)
        return 1;
    // Without an owner the mask is 0, so no object can match.
    const uint16_t enemies = owner && owner->owner ? owner->owner->enemies : 0;
    CMapObject* victim = nullptr;
    ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* entry) {
        auto* object = dynamic_cast<CMapObject*>(entry->GetCarrier());
        if (!object || object == this || object->IsDestructible() != 1)
            return true;
        if (object->IsAirborne() != 0 && object->IsAirborneAndIdle() == 0)
            return true;
        CWorldPlayer* player = object->GetPlayer();
        if (!player || !(player->sideMask & enemies) || !StandsOn(*object, x, y, layer))
            return true;
        victim = object;
        return false;
    });
    if (!victim)
        return 1;
    const int32_t kindWord = RecordWordOf(*victim, kFitWord);
    // Apart from buildings, a victim whose record holds 0 or 2 here does not set the charge off.
    // The countdown has already been started again, so the next look comes in its turn.
    if (!IsKindOf(victim->GetClassId(), 0x10101) && (kindWord == 0 || kindWord == 2))
        return 1;
    // The damage may destroy the victim, and CreditKill still reads it afterwards, so a reference
    // is held until then.
    victim->AddRef();
    SetVisibilityMask(uint16_t(visibilityMask | victim->GetVisibilityMask()));
    CPoint3 point;
    victim->GetPointPosition(0, point);
    const int32_t destroyed =
        victim->TakeDamage(point, 0, RecordWordOf(*this, kDamageWord), RecordWordOf(*this, kDamageFlagsWord));
    if (destroyed)
        CreditKill(*victim);
    victim->Release();
    // Kill ends this watcher, so its fields are not touched afterwards, and the 0 tells the caller
    // that it is gone.
    Kill(0, 0);
    return 0;
}

bool CCellWatcher::Save(CStream& stream)
{
    if (!CMapObject::Save(stream))
        return false;
    WritePlayerRef(stream, owner);
    WriteInt32(stream, countdown);
    WriteBytes(stream, &previousMask, 2);
    return StreamOk(stream);
}

bool CCellWatcher::Load(CStream& stream)
{
    if (!CMapObject::Load(stream))
        return false;
    if (!ReadPlayerRef(stream, owner)) {
        FailStream(stream);
        return false;
    }
    ReadInt32(stream, countdown);
    ReadBytes(stream, &previousMask, 2);
    return StreamOk(stream);
}

int32_t FindCellWatcher(int32_t x, int32_t y, int32_t layer, CGameObject*& out)
{
    return Find(x, y, layer, true, 0, out);
}

int32_t FindCellWatcherOfSides(int32_t x, int32_t y, int32_t layer, uint16_t sideMask, CGameObject*& out)
{
    return Find(x, y, layer, false, sideMask, out);
}
