// The building's tick: the base update, the retries of a building waiting for power and its work routine; or,
// while a destruction is pending, the countdown that sinks, shakes and finally removes it.
#include "buildings/building.h"

#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/active_player_services.h"
#include "players/world_player.h"
#include "world/world_grids.h"

namespace {

// Routines that play the first animation themselves; the base's cyclic step must not move it under them.
bool DrivesFirstAnimation(uint32_t type, uint32_t state)
{
    // Outside states 3 and 4 these types leave the first animation to the base's cyclic step; the
    // types below keep it from the base in every state.
    if (type == kMine || type == kRefinery || type == kResourceTransportBase)
        return state == 3 || state == 4;
    return type == kSiloAddOn || type == kTeleport || type == kPassage || type == kSpaceStation ||
           type == kConstructionSite;
}

} // namespace

int32_t CBuilding::Tick(int32_t tickFlags)
{
    // A nonzero destroyFlags takes over the whole tick: the base update, the power retries and the
    // work routine are not reached, and each path out returns from inside this block.
    if (destroyFlags != 0) {
        TickStatus(tickFlags);
        if (!(powerSwitch && active))
            SetAlpha(0);
        // The countdown falls by one per tick, so the wreck appears on the single tick where it
        // equals remainsDelay. Its two arguments are the low and high halves of destroyArgs,
        // shifted as unsigned so the high half cannot turn negative.
        if (destroyCountdown > 0) {
            if ((destroyFlags & 4) && destroyCountdown == remainsDelay && !(destroyFlags & 3))
                SpawnWreck(destroyArgs & 0xFFFF, int32_t(uint32_t(destroyArgs) >> 16));
            // Sinking and shaking fill the last remainsDelay ticks. The test for a positive
            // remainsDelay also guards the division below.
            if ((destroyFlags & 4) && destroyCountdown <= remainsDelay && remainsDelay > 0) {
                // A layer is 8192 height units, so this mask keeps just the layer's base. Only
                // layer 0 reads the height grid; elsewhere the ground is 2048 above that base.
                const int32_t layerBase = position.z & ~0x1FFF;
                const int32_t ground =
                    ((position.z >> 13) == 0 ? HeightGrid.Get(position.x >> 8, position.y >> 8) : 2048) + layerBase;
                const int32_t top = topPoint.z;
                if (top > ground) {
                    // With the top 400 above the ground and a remainsDelay of 40, this tick lowers
                    // the building by 10. The clamp at 0 keeps the 16-bit z from wrapping round to
                    // a great height.
                    const int32_t z = int32_t(position.z) - (top - ground) / remainsDelay;
                    position.z = uint16_t(z < 0 ? 0 : z);
                }
                // The shake alternates: a building off its cell's centre goes back to 128, a
                // centred one is moved by -16 to 15 on both axes. It never leaves its cell, so the
                // cell found by the shift by 8 stays the same.
                if ((position.x & 127) || (position.y & 127)) {
                    position.x = uint16_t((position.x & ~255) + 128);
                    position.y = uint16_t((position.y & ~255) + 128);
                } else {
                    position.x = uint16_t(position.x + GameRandom() % 32 - 16);
                    position.y = uint16_t(position.y + GameRandom() % 32 - 16);
                }
            }
            --destroyCountdown;
            MarkChanged();
            return 1;
        }
        // The reference keeps the object alive through its removal, since position and the type
        // record are still read afterwards.
        AddRef();
        if (destroyFlags & 4) {
            position.x = uint16_t((position.x & ~255) + 128);
            position.y = uint16_t((position.y & ~255) + 128);
            RemoveFromMap(0);
            const int32_t scenery = GetTypeRecord() ? GetTypeRecord()->Word(kBuildingWordSceneryType) : -1;
            const int32_t cx = position.x >> 8, cy = position.y >> 8, layer = position.z >> 13;
            // Looks for the scenery object of the type named in the building's record, in the same
            // cell and layer. The callback answers true to go on and false once the first match is
            // handled.
            ForEachInSector(position.x >> kSectorShift, position.y >> kSectorShift, [&](CGameObject* entry) {
                CMapObject* object = entry->AsMapObject();
                if (!object || !(object->flags & kGameObjectInitialized) || !IsKindOf(object->GetClassId(), 0x201) ||
                    (object->position.x >> 8) != cx || (object->position.y >> 8) != cy ||
                    (object->position.z >> 13) != layer || object->GetTypeId() != scenery)
                    return true;
                if (object->GetClassId() != 0x20201)
                    object->SetCellOccupancy(4, -1, -1, -1, -1);
                return false;
            });
        } else {
            // Without bit 0 the damage is 10 more than the hit points left, so it exceeds them
            // whatever the building's state.
            TakeDamage(position, 0, (destroyFlags & 1) ? 32767 : hitPoints + 10, 3);
            const uint32_t recordType = GetTypeRecord() ? uint32_t(GetTypeRecord()->Word(kBuildingWordType)) : 0;
            // Add-ons, laser wall towers and the layer 1 half of a passage do not count as
            // destroyed buildings, so a passage pair adds one and not two.
            const bool uncounted = (recordType >= kSiloAddOn && recordType <= kSolarAddOn) ||
                                   recordType == kLaserWallTower ||
                                   (buildingType == kPassage && (position.z >> 13) == 1);
            if (player && !uncounted && player->index >= 0 && player->index < 16)
                ++player->counters.Word(CPlayerCounters::kBuildingsDestroyed + player->index);
            // The damage above may already have taken the building out of play, so the removal is
            // conditional.
            if (flags & kGameObjectInPlay)
                RemoveFromMap(0);
        }
        // This may free the object: touch no member after it.
        Release();
        return 0;
    }

    if (powerSwitch && active) {
        // The base tick may advance the first animation, so its frame is saved here and put back
        // for the types that drive it themselves.
        const uint8_t firstFrame = animation[0];
        if (!CActive::Tick(tickFlags))
            return 0;
        if (DrivesFirstAnimation(buildingType, workState))
            animation[0] = firstFrame;
    } else {
        if (!TickStatus(tickFlags))
            return 0;
        if (alpha != 0)
            SetAlpha(0);
    }
    // The delay stands still while the switch is off. A delay of 80 is counted down over 80 ticks
    // and the attempt comes on the next one.
    if (waitingForPower) {
        if (!powerSwitch)
            return 1;
        if (powerRetryDelay > 0)
            --powerRetryDelay;
        else
            RetryPowerConnection();
    }
    if (powerSwitch && active) {
        // A carried building ends its fall inside its routine; the tick then answers that it is gone.
        AddRef();
        // Only a building that was on the map before its routine can be reported gone. The
        // reference taken above keeps flags readable after a removal.
        const bool wasOnMap = (flags & kGameObjectOnMap) != 0;
        RunWorkRoutine();
        const bool gone = wasOnMap && !(flags & kGameObjectOnMap);
        Release();
        if (gone)
            return 0;
    }
    return 1;
}

void CBuilding::RetryPowerConnection()
{
    if (TryConnect()) {
        waitingForPower = 0;
        return;
    }
    // A relay tries again sooner than other buildings, and without the spoken message.
    if (buildingType == kPowerRelay) {
        powerRetryDelay = 30;
        return;
    }
    if (player)
        PlayTalkAt(*player, player->worldRole == 1 ? 7 : 6, position, 0);
    powerRetryDelay = 80;
}

void CBuilding::RunWorkRoutine()
{
    // The choice follows workHandler and not buildingType, so code that changes the type must call
    // SelectWorkHandler for the change to take effect here.
    switch (workHandler) {
    case WorkRoutine::Accumulator:
        AccumulatorRoutine();
        break;
    case WorkRoutine::SupplyCenter:
        SupplyCenterRoutine();
        break;
    case WorkRoutine::SiloAddOn:
        SiloRoutine();
        break;
    case WorkRoutine::PlasmaCannonAddOn:
        PlasmaCannonAddOnRoutine();
        break;
    case WorkRoutine::SolarAddOn:
        SolarAddOnRoutine();
        break;
    case WorkRoutine::WeatherControl:
        WeatherControlRoutine();
        break;
    case WorkRoutine::Transit:
        TransitRoutine();
        break;
    case WorkRoutine::SpaceStation:
        SpaceStationRoutine();
        break;
    case WorkRoutine::CarriedBuilding:
        CarriedBuildingRoutine();
        break;
    case WorkRoutine::Factory:
        FactoryRoutine();
        break;
    case WorkRoutine::Mine:
        MineRoutine();
        break;
    case WorkRoutine::Refinery:
        RefineryRoutine();
        break;
    case WorkRoutine::ResourceTransportBase:
        ResourceTransportBaseRoutine();
        break;
    case WorkRoutine::MineWithRefinery:
        MineWithRefineryRoutine();
        break;
    case WorkRoutine::MineWithTransportBase:
        MineWithTransportBaseRoutine();
        break;
    case WorkRoutine::ConstructionSite:
        ConstructionSiteRoutine();
        break;
    case WorkRoutine::LaserWallTower:
        LaserWallTowerRoutine();
        break;
    default:
        break;
    }
}
