/*
 * Spins the equipment and, each time its countdown runs out, applies up to six effects to the
 * objects in a disc of sectors. Spread turns each effect bit into a mask of sides, merges the
 * masks to skip whole sectors cheaply, then tests single objects against each mask. Effects and
 * spin speed are copied from the type at init and kept in saves, while radius and strengths are
 * read from the type record at every spread.
 */
#include "objectclasses/equipment_802.h"

#include "foundation/class_registry.h"
#include "objects/active.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "players/player.h"
#include "players/world_player.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>

REGISTER_CLASS(CEquipment802, CEquipment802::kClassId);

namespace {

constexpr int kEffectsWord = 19;
constexpr int kRadiusWord = 20;
constexpr int kSpinWord = 21;
constexpr int kLevelWord = 22;
constexpr int kRepairWord = 23;
constexpr int kRecoveryWord = 24;

} // namespace

bool CEquipment802::InitFromType(int32_t typeId)
{
    if (!CEquipment::InitFromType(typeId))
        return false;
    effects = typeRecord ? typeRecord->Word(kEffectsWord) : 0;
    spinSpeed = typeRecord ? typeRecord->Word(kSpinWord) : 0;
    return true;
}

int32_t CEquipment802::Tick(int32_t argument)
{
    if (!CEquipment::Tick(argument))
        return 0;
    // The byte wraps round the full circle: 250 plus 10 gives 4.
    orientation[kDirection] = uint8_t(orientation[kDirection] + spinSpeed);
    // The test sees the value before the decrement, so from 21 the spread comes on the 21st tick.
    if (countdown-- == 1) {
        Spread();
        countdown = kSpreadInterval;
    }
    return 1;
}

void CEquipment802::Spread()
{
    CWorldPlayer* owner = GetCarrierPlayer();
    CGameObject* bearer = carrier;
    CWorld* world = owner ? owner->GetWorld() : nullptr;
    // If any of these is absent this spread is skipped, and Tick still starts a new interval.
    if (!owner || !bearer || !world || !typeRecord)
        return;
    const uint16_t friends = owner->friends;
    const uint16_t own = owner->sideMask;
    const uint16_t enemies = owner->owner ? owner->owner->enemies : 0;
    // The order matters, as the loop below picks masks by index. Effects 0x05, for example, fills
    // entry 0 with friends and entry 2 with enemies. Entry 1 covers every side but the owner's
    // own, friends included.
    const uint16_t masks[6] = {
        uint16_t(effects & 0x01 ? friends : 0), uint16_t(effects & 0x02 ? ~own : 0),
        uint16_t(effects & 0x04 ? enemies : 0), uint16_t(effects & 0x08 ? friends : 0),
        uint16_t(effects & 0x10 ? friends : 0), uint16_t(effects & 0x20 ? friends : 0),
    };
    uint16_t wanted = 0;
    for (uint16_t m : masks)
        wanted = uint16_t(wanted | m);
    // Bit 15 is dropped because ~own can set it; a side with that bit is therefore never affected.
    wanted = uint16_t(wanted & 0x7FFF);
    if (!wanted)
        return;
    // The type's radius is bounded by the disc table.
    const int32_t radius = std::clamp(typeRecord->Word(kRadiusWord), 0, kAreaEffectMaxRadius);
    // A sector is 1024 position units wide, and a layer 8192 units high.
    const int32_t cx = bearer->position.x >> 10, cy = bearer->position.y >> 10;
    const int32_t layer = bearer->position.z >> 13;
    const int32_t left = world->left >> 2, top = world->top >> 2;
    // Right and bottom are exclusive, so one is taken off before the shift: an edge at 128 gives
    // 31 as the last sector.
    const int32_t right = (world->right - 1) >> 2, bottom = (world->bottom - 1) >> 2;
    for (int32_t j = -radius; j <= radius; ++j) {
        const int32_t row = cy + j;
        if (row < top || row > bottom)
            continue;
        const CircleSpan& span = CircleSpans(radius, j);
        // Span columns carry an offset of 32: with cx 50, a span from 30 to 34 covers columns 48
        // to 52.
        for (int32_t column = cx - 32 + span.first; column <= cx - 32 + span.last; ++column) {
            if (column < left || column > right)
                continue;
            // Skips a sector whose cover entry for this layer has the owner's bit, or whose mask
            // shows none of the wanted sides.
            if ((SectorCoverGrid.Get(layer, column, row) & own) || !(SectorMaskGrid.Get(column, row) & wanted))
                continue;
            CObjectArray* list = SectorGrid.Get(column, row);
            if (!list)
                continue;
            for (int32_t n = 0; n < list->GetSize(); ++n) {
                auto* object = dynamic_cast<CMapObject*>((*list)[n]);
                // The sector list is not split by layer, so the height of each object is compared
                // here.
                if (!object || !(object->flags & kGameObjectInPlay) || (object->position.z >> 13) != layer)
                    continue;
                CWorldPlayer* side = object->GetPlayer();
                // An object without a player gets 0 and is passed over. The others may receive
                // several effects in one pass, since the tests below are independent.
                const uint16_t bit = side ? uint16_t(side->sideMask & wanted) : 0;
                if (!bit)
                    continue;
                if (masks[0] & bit)
                    object->SetMarker2(typeRecord->Word(kLevelWord));
                if (masks[1] & bit)
                    object->AddVisibleToQuiet(friends);
                if (masks[2] & bit)
                    object->SetMarkerBit1();
                // The affected object belongs to a friend, but the mask passed on holds the sides
                // outside friends.
                if (masks[3] & bit)
                    object->AddSeenBy(uint16_t(~friends));
                if (masks[4] & bit)
                    object->SetMarker3(typeRecord->Word(kRepairWord));
                if (masks[5] & bit)
                    object->SetMarker4(typeRecord->Word(kRecoveryWord));
            }
        }
    }
}

bool CEquipment802::Save(CStream& stream)
{
    if (!CEquipment::Save(stream))
        return false;
    WriteInt32(stream, countdown);
    WriteInt32(stream, effects);
    return WriteInt32(stream, spinSpeed);
}

bool CEquipment802::Load(CStream& stream)
{
    if (!CEquipment::Load(stream))
        return false;
    ReadInt32(stream, countdown);
    // The countdown runs from the interval down to one: any other saved value is damage, and one below it would
    // count down without end.
    if (countdown < 1 || countdown > kSpreadInterval)
        countdown = kSpreadInterval;
    ReadInt32(stream, effects);
    return ReadInt32(stream, spinSpeed);
}
