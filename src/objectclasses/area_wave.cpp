// The area wave: an impact of a type with the area wave collects every object within the wave's radius, nearest
// last, and the missile lives on as kind 18 while the wave's front grows 64 units a tick, striking each victim
// as the front passes it with damage falling off with the distance.
#include "objectclasses/missile.h"

#include "buildings/building.h"
#include "objects/active.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "vehicles/angles.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <set>

namespace {

constexpr int32_t kWaveRadiusOffset = 124;
constexpr int32_t kDamageFlagsOffset = 128;
constexpr int kSparedByBurstWord = 19; // byte 76: bit 1 keeps the type out of bursts

bool IsAirborneFlyer(CGameObject& object)
{
    return object.IsAirborne() != 0 && object.IsAirborneAndIdle() == 0;
}

} // namespace

int32_t CMissile::StartAreaWave(const CPoint3& point)
{
    const int32_t radius = RecordWord(kWaveRadiusOffset) * 256;
    const int32_t layer = position.z >> 13;
    CWorldPlayer* ownerPlayer = owner ? owner->GetPlayer() : nullptr;
    // A burst spares its owner's side and allies; a burst without an owner spares no side.
    const uint16_t spared = ownerPlayer && ownerPlayer->owner ? ownerPlayer->owner->friends : 0;
    int32_t answer = 0;
    if (const CWorld* world = GetSessionTables().currentWorld) {
        const int32_t x0 = std::max((int32_t(point.x) - radius) >> 8, world->left);
        const int32_t y0 = std::max((int32_t(point.y) - radius) >> 8, world->top);
        const int32_t x1 = std::min((int32_t(point.x) + radius) >> 8, world->right - 1);
        const int32_t y1 = std::min((int32_t(point.y) + radius) >> 8, world->bottom - 1);
        std::set<CGameObject*> visited;
        for (int32_t sy = y0 / kSectorSize; sy <= y1 / kSectorSize; ++sy)
            for (int32_t sx = x0 / kSectorSize; sx <= x1 / kSectorSize; ++sx)
                ForEachInSector(sx, sy, [&](CGameObject* entry) {
                    CGameObject* object = entry->GetCarrier();
                    if (!object || object == this || !visited.insert(object).second)
                        return true;
                    if (kind == 8) {
                        CWorldPlayer* player = object->GetPlayer();
                        const CRecordField* record = object->GetTypeRecord();
                        if ((player && (player->sideMask & spared)) || IsAirborneFlyer(*object) ||
                            (record && (record->Word(kSparedByBurstWord) & 2)))
                            return true;
                    }
                    if (kind == 11 && IsAirborneFlyer(*object))
                        return true;
                    auto* mapObject = dynamic_cast<CMapObject*>(object);
                    if (!mapObject || (mapObject->IsDestructible() != 1 && !IsKindOf(object->GetClassId(), 0x801)))
                        return true;
                    if ((object->position.z >> 13) != layer)
                        return true;
                    CPoint3 q;
                    object->GetPointPositionA(0, q);
                    const int32_t dx = int32_t(q.x) - point.x;
                    const int32_t dy = int32_t(q.y) - point.y;
                    const int32_t d = kind == 8 ? ApproxDistance2(dx, dy)
                                                : ApproxDistance3(dx, dy, 2 * ((q.z & 0x1FFF) - (point.z & 0x1FFF)));
                    if (d < radius) {
                        waveTargets.Add(object, d);
                        answer = 1;
                    }
                    return true;
                });
    }
    waveTargets.Sort();
    routine = Routine::Wave;
    SetLifetime(radius / 64);
    waveRadius = 0;
    kind = 18;
    SpawnImpactEffect(nullptr, point, 0);
    position.z = 1;
    flags &= ~kGameObjectInPlay;
    return answer;
}

void CMissile::StrikeWave(int32_t index)
{
    const CSortedObjectKeyArray::Entry entry = waveTargets[index];
    CGameObject* object = entry.object;
    const int32_t radius = RecordWord(kWaveRadiusOffset) * 256;
    if (object && (object->flags & kGameObjectInPlay) && radius > 0) {
        object->AddRef();
        CPoint3 q;
        const int32_t part = object->GetPointPositionA(0, q);
        const int32_t amount = int32_t(int64_t(radius - entry.key) * damage / radius);
        int32_t shielded = 0;
        // A counter weapon of the struck object turns on whoever sent the wave.
        if (auto* active = dynamic_cast<CActive*>(object); active && owner)
            AimCounterWeapon(*active, owner);
        const int32_t killed = object->Hit(this, q, part, amount, RecordWord(kDamageFlagsOffset), &shielded, 1);
        if (killed && owner)
            if (auto* active = dynamic_cast<CActive*>(owner))
                active->AddKill(object);
        if (shielded == 1) {
            const uint8_t none[3] = {0, 0, 0};
            SpawnShieldFlash(object, q, none);
        }
        object->Release();
    }
    // A strike may have emptied the list (the missile left with its victim); only a standing entry goes.
    if (index < waveTargets.GetSize() && waveTargets[index].object == object)
        waveTargets.RemoveAt(index);
}

void CMissile::UpdateWave()
{
    const int32_t left = lifetime;
    lifetime = left - 1;
    if (left < 1) {
        RemoveFromMap(0);
        return;
    }
    waveRadius += 64;
    for (int32_t i = waveTargets.GetSize() - 1; i >= 0; --i) {
        if (i >= waveTargets.GetSize())
            continue;
        if (waveTargets[i].key >= waveRadius)
            break;
        StrikeWave(i);
    }
    if (lifetime == 0)
        for (int32_t i = waveTargets.GetSize() - 1; i >= 0; --i)
            if (i < waveTargets.GetSize())
                StrikeWave(i);
}
