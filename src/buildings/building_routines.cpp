// The work routines of the accumulator, supply centre, silo, plasma cannon add-on, solar add-on, weather
// control, teleport and passage, space station and carried building: each advances its building's work by one
// tick through workState and workCounter.
#include "buildings/building.h"
#include "buildings/building_owner_services.h"

#include "objectclasses/projectile_services.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/building_exit_services.h"
#include "vehicles/order.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint8_t kLaunchAngles[3] = {0, 64, 0};

CBuilding* BuildingRoutinesAsBuilding(CGameObject* object)
{
    return dynamic_cast<CBuilding*>(object);
}

int32_t BuildingRoutinesWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

// Without such a slot the object's own position is used. The sums wrap at 16 bits, so an offset of
// -10 held as 65526 takes 100 to 90.
void BuildingRoutinesSlotPoint(const CGameObject& object, int index, CPoint3& out)
{
    out = object.position;
    CPoint3 offset;
    if (CMesh::GetSlotTransformed(object.GetMesh(), index, object.orientation[kDirection], offset)) {
        out.x = uint16_t(out.x + offset.x);
        out.y = uint16_t(out.y + offset.y);
        out.z = uint16_t(out.z + offset.z);
    }
}

// Places an effect seen by the given sides and flags its cell in the effect grid.
void MakeRoutineEffect(int32_t typeId, const CPoint3& point, const uint8_t angles[3], uint16_t mask)
{
    if (typeId == -1)
        return;
    CGameObject* effect = CreateObjectOfType(typeId, nullptr, false);
    if (!effect)
        return;
    if (auto* mapEffect = dynamic_cast<CMapObject*>(effect))
        mapEffect->SetVisibilityMask(mask);
    effect->SetPosition(point, angles, 1);
    EffectGrid.At(point.x >> 8, point.y >> 8) |= uint8_t(1 << ((point.z >> 13) & 1));
    effect->Release();
}

// Entry `entry` of the effect's database section when it exists, else the effect itself.
int32_t EffectEntry(int32_t effect, int32_t entry)
{
    // The upper 16 bits name the section and the lower the entry: effect 0x30005 with entry 1
    // becomes 0x30001.
    const int32_t id = int32_t((uint32_t(effect) & 0xFFFF0000u) | uint32_t(entry));
    return ParDatabase().GetRecord(id) ? id : effect;
}

// A counter of 2 gives false, then true. It stops at 0, and further calls go on giving true.
bool CountDown(int32_t& counter)
{
    if (counter > 0)
        --counter;
    return counter <= 0;
}

// A projectile of the building's product type, launched from mesh slot 4 at the target point. The caller
// receives the creator's reference.
CGameObject* FireProjectile(CBuilding& building)
{
    CGameObject* missile = CreateObjectOfType(building.productType, nullptr, false);
    if (!missile)
        return nullptr;
    if (auto* mapMissile = dynamic_cast<CMapObject*>(missile))
        mapMissile->SetVisibilityMask(building.GetVisibilityMask());
    // Modifier 2 is a percentage, multiplied before dividing so as not to lose the fraction: 200
    // at 150 gives 300. Modifier 5 is added to the range as it is.
    const int32_t damage = GetProjectileTypeDamage(*missile) * building.GetLevelModifier(2) / 100;
    const int32_t range = building.GetLevelModifier(5) + BuildingRoutinesWord(building, kBuildingWordLaunchRange);
    LaunchProjectile(*missile, damage, range, &building, 255, 0);
    CPoint3 slot;
    BuildingRoutinesSlotPoint(building, 4, slot);
    missile->SetPosition(slot, kLaunchAngles, 1);
    SetProjectileTarget(*missile, building.targetPoint);
    return missile;
}

void MakeLaunchEffect(CBuilding& building, int slotIndex)
{
    CPoint3 slot;
    BuildingRoutinesSlotPoint(building, slotIndex, slot);
    MakeRoutineEffect(BuildingRoutinesWord(building, kBuildingWordEffectType), slot, kLaunchAngles, building.GetVisibilityMask());
}

} // namespace

// State 39 charges and 40 discharges by chargeRate a call, until the store is full or empty; in
// between, the level is shown as a frame of animation 1.
void CBuilding::AccumulatorRoutine()
{
    auto fallBack = [this] {
        if (!powerNetwork)
            return;
        // Set before the head balances power, so that it already finds this accumulator idle.
        // Without a network the state stays as it is.
        workState = 0;
        if (CBuilding* head = BuildingRoutinesAsBuilding(powerNetwork))
            head->BalancePower();
    };
    if (workState == 39) {
        // Tested before adding, so the store may pass its capacity for one call: at a capacity of
        // 100 and a rate of 30 it goes 90, 120, then back to 100.
        if (uint32_t(storedEnergy) >= uint32_t(energyCapacity)) {
            storedEnergy = energyCapacity;
            fallBack();
            return;
        }
        storedEnergy += chargeRate;
    } else if (workState == 40) {
        if (storedEnergy <= 0)
            return;
        storedEnergy -= chargeRate;
        if (storedEnergy <= 0) {
            storedEnergy = 0;
            fallBack();
        }
    } else {
        return;
    }
    // Tested before the decrement: after a value of 40, forty calls return and the next one
    // updates the frame.
    if (workCounter-- > 0)
        return;
    workCounter = 40;
    const int32_t frames = AnimationFrameCount(*this, 1);
    const uint32_t capacity = uint32_t(energyCapacity);
    // The 64-bit product cannot overflow. With 8 frames and a capacity of 1000, 500 gives frame 4,
    // and a full store gives 8, held at the last frame, 7.
    const uint64_t frame = capacity ? uint64_t(uint32_t(storedEnergy)) * uint32_t(frames) / capacity : 0;
    AnimationFrame(*this, 1) = uint8_t(std::min<uint64_t>(frame, uint64_t(frames - 1)));
}

// Sends an idle supplier out for the requests here; a centre whose suppliers are gone hands its
// requests to another centre.
void CBuilding::SupplyCenterRoutine()
{
    if (workCounter-- > 0)
        return;
    workCounter = 40;
    DropStaleRequests();
    if (supplyRequests.GetSize() == 0)
        return;
    if (CGameObject* supplier = FindNearestIdleSupplier()) {
        if (!CanLoadSupplier(*supplier)) {
            workCounter = 80;
        } else if (CurrentGameTick() > supplyRequests[0].tick + GetRequestWaitTime(supplyRequests[0]) ||
                   IsDemandEnough()) {
            // The supplier leaves once the first request has waited out its time or demand is
            // enough; until then it waits for more requests.
            COrder* order = COrder::COrderWithCode(42);
            if (auto* unit = dynamic_cast<CActive*>(supplier))
                unit->ReceiveOrder(order);
            order->Release();
            workCounter = 100;
        }
        return;
    }
    workCounter = 80;
    if (suppliers) {
        DropDeadObjects(*suppliers);
        if (suppliers->GetSize() == 0)
            FreeOptional(suppliers);
    }
    // Suppliers that are merely busy keep the requests here; the search for another centre is for
    // one with none left.
    if (suppliers || !player || !*player->GetBuildingList())
        return;
    for (CRefPersistentObject* item : **player->GetBuildingList()) {
        CBuilding* other = BuildingRoutinesAsBuilding(static_cast<CGameObject*>(item));
        if (!other || other == this || other->buildingType != kSupplyCenter || !other->suppliers)
            continue;
        bool hasLive = false;
        for (CRefPersistentObject* supplier : *other->suppliers)
            hasLive = hasLive || IsLive(supplier);
        if (!hasLive)
            continue;
        // The first centre with a live supplier gets the requests with their old ticks, so their
        // waiting time goes on counting; those for objects out of play are dropped.
        for (const CSupplyRequest& request : supplyRequests) {
            auto* object = dynamic_cast<CGameObject*>(request.object);
            if (object && (object->flags & kGameObjectInPlay))
                other->AddSupplyRequest(object, request.tick, request.priority);
        }
        supplyRequests.SetSize(0);
        return;
    }
}

// A launch runs through states 10, 16, 17, 18 and 13. State 13 has no case here, so after asking
// for supply the silo rests until another method changes the state.
void CBuilding::SiloRoutine()
{
    switch (workState) {
    case 10:
        if (!targetSet)
            return;
        AnimationFrame(*this, 0) = 0;
        workState = 16;
        if (CGameObject* missile = FireProjectile(*this)) {
            // The projectile is held while the first half of the animation plays; productObject
            // keeps it reachable for the launch and for RemoveFromMap.
            SetProjectileHold(*missile, 1);
            ReleaseRef(std::exchange(productObject, missile));
        }
        return;
    case 16: {
        PlayForward(*this, 0);
        // With 20 frames the launch comes at frame 10; state 18 later plays on from there, so the
        // frame must not be reset here.
        if (AnimationFrame(*this, 0) < AnimationFrameCount(*this, 0) / 2)
            return;
        if (productObject)
            SetProjectileHold(*productObject, 0);
        ReleaseRef(std::exchange(productObject, nullptr));
        SetFlagsAndStamp(1);
        MakeLaunchEffect(*this, 4);
        targetSet = 0;
        workState = 17;
        workCounter = 40;
        return;
    }
    case 17:
        if (CountDown(workCounter))
            workState = 18;
        return;
    case 18:
        if (!PlayForward(*this, 0))
            return;
        AnimationFrame(*this, 0) = 0;
        workState = 13;
        if (player)
            RequestSupply(*player, this);
        return;
    case 41:
        if (CountDown(workCounter))
            workState = 10;
        return;
    default:
        return;
    }
}

// Cycles through 12 (charging), 10 (waiting for a target), 16 (firing) and 18 (animation). Unlike
// the silo it holds no projectile and goes back to charging without asking for supply.
void CBuilding::PlasmaCannonAddOnRoutine()
{
    switch (workState) {
    case 12:
        if (CountDown(workCounter))
            workState = 10;
        return;
    case 10:
        if (targetSet) {
            AnimationFrame(*this, 1) = 0;
            workState = 16;
        }
        return;
    case 16:
        ReleaseRef(FireProjectile(*this));
        MakeLaunchEffect(*this, 4);
        targetSet = 0;
        AnimationFrame(*this, 1) = 0;
        workState = 18;
        return;
    case 18:
        if (!PlayForward(*this, 1))
            return;
        AnimationFrame(*this, 1) = 0;
        workState = 12;
        workCounter = BuildingRoutinesWord(*this, kBuildingWordPlasmaChargeTime);
        return;
    default:
        return;
    }
}

// State 29 turns the panel, 31 plays it forward to reach 30, and 32 plays it back to reach 33.
// Without a panel these states go to 33 too, so nothing waits for it.
void CBuilding::SolarAddOnRoutine()
{
    auto* panel = dynamic_cast<CMapObject*>(equipment[0]);
    switch (workState) {
    case 29:
        if (!panel)
            workState = 33;
        else if (panel->TurnStep(serviceEnabled) != 0)
            workState = 31;
        return;
    case 31:
        if (!panel)
            workState = 33;
        else if (PlayForward(*panel, 1))
            workState = 30;
        return;
    case 32:
        if (!panel || AnimationFrame(*panel, 1) == 0)
            workState = 33;
        else
            --AnimationFrame(*panel, 1);
        return;
    default:
        return;
    }
}

void CBuilding::WeatherControlRoutine()
{
    if (workState == 36) {
        // From 9000 on each call in this state reports a change, 8999 becoming 9000 being the
        // first; at 18000 the count is held and the state becomes 37.
        if (++workCounter >= 18000) {
            workCounter = 18000;
            workState = 37;
            MarkChanged();
        } else if (workCounter >= 9000) {
            MarkChanged();
        }
    } else if (workState == 38) {
        if (!PlayForward(*this, 1))
            return;
        AnimationFrame(*this, 1) = 0;
        ApplyWeather(weatherSettings[0], weatherSettings[1], weatherSettings[2]);
        workCounter = 0;
        workState = 36;
    }
}

// A unit from the partner is placed in 26, the door opens in 5 and the unit is sent out in 6. In
// the other direction 8 closes the door behind a unit and 28 passes it to the partner, which goes
// on from 26.
void CBuilding::TransitRoutine()
{
    CBuilding* partner = BuildingRoutinesAsBuilding(linkedBuilding);
    CGameObject* unit = producedObject;
    const int32_t firstCount = AnimationFrameCount(*this, 0);
    uint8_t& first = AnimationFrame(*this, 0);
    switch (workState) {
    case 5:
        if (buildingType == kPassage) {
            // A passage plays animation 1 before its door: on layer 1 the partner's runs up to its
            // last frame, on layer 0 its own runs back to 0. Each step returns, so the door waits.
            if (position.z > 8191) {
                if (partner && AnimationFrameCount(*partner, 1) > 1 &&
                    AnimationFrame(*partner, 1) < AnimationFrameCount(*partner, 1) - 1) {
                    ++AnimationFrame(*partner, 1);
                    return;
                }
            } else if (AnimationFrameCount(*this, 1) > 1 && AnimationFrame(*this, 1) > 0) {
                --AnimationFrame(*this, 1);
                return;
            }
        }
        if (first == 0)
            SetFlagsAndStamp(2);
        if (first < firstCount - 1)
            ++first;
        else if (unit)
            workState = 6;
        return;
    case 6:
        if (unit) {
            CPoint3 exit;
            GetOuterExitPoint(exit);
            // Set before the call, so that a state the call itself may set is not overwritten.
            workState = 7;
            VehicleLeaveBuilding(*unit, exit);
        } else {
            workState = 0;
        }
        return;
    case 8:
        if (first + 1 == firstCount)
            SetFlagsAndStamp(4);
        if (first > 0)
            --first;
        else
            workState = unit ? 28 : 0;
        return;
    case 26: {
        if (!unit) {
            workState = 0;
            return;
        }
        CPoint3 exit;
        uint8_t direction = 0;
        GetInnerExitPoint(exit, direction);
        VehiclePlaceAt(*unit, exit, direction, 0);
        if (auto* mapUnit = dynamic_cast<CMapObject*>(unit))
            mapUnit->SetVisibilityMask(uint16_t(mapUnit->GetVisibilityMask() | GetVisibilityMask()));
        if (auto* activeUnit = dynamic_cast<CActive*>(unit))
            activeUnit->UpdateByLayer();
        if (firstCount >= 2) {
            first = 0;
            workState = 5;
        } else {
            const int32_t effect = BuildingRoutinesWord(*this, kBuildingWordEffectType);
            if (effect != -1) {
                const uint8_t angles[3] = {direction, 0, 0};
                MakeRoutineEffect(EffectEntry(effect, 1), exit, angles, GetVisibilityMask());
            }
            workState = 6;
        }
        return;
    }
    case 28: {
        // With the partner gone the link is dropped, and state 6 sends the unit back out on this
        // side.
        if (!partner || !(partner->flags & kGameObjectInPlay)) {
            holdingPartnerDoor = 0;
            ReleaseRef(std::exchange(linkedBuilding, nullptr));
            workState = 6;
            return;
        }
        if (!unit) {
            workState = 0;
            return;
        }
        if (!partner->active)
            return;
        const int32_t effect = BuildingRoutinesWord(*this, kBuildingWordEffectType);
        if (firstCount <= 1 && effect != -1) {
            CPoint3 exit;
            uint8_t direction = 0;
            GetInnerExitPoint(exit, direction);
            const uint8_t angles[3] = {direction, 0, 0};
            MakeRoutineEffect(EffectEntry(effect, 0), exit, angles, GetVisibilityMask());
        }
        // Taken before the unit leaves the map, so it stays alive until the partner owns it; our
        // own reference is released below.
        unit->AddRef();
        unit->RemoveFromMap(1);
        ReleaseRef(std::exchange(partner->producedObject, unit)); // the partner takes the reference
        partner->forwardToDestination = forwardToDestination;
        partner->workState = 26;
        ReleaseRef(std::exchange(producedObject, nullptr));
        forwardToDestination = 0;
        holdingPartnerDoor = 0;
        workState = 0;
        ReportExitCorridor();
        return;
    }
    default:
        // 7, 25 and 27 are moved on by the exits and the partner.
        return;
    }
}

// State 16 opens the station, launches the carrier and pauses in 17 for 50 calls; 18 and 24 play
// back to frame 0, while 23 only plays forward.
void CBuilding::SpaceStationRoutine()
{
    switch (workState) {
    case 16: {
        if (!PlayForward(*this, 0))
            return;
        if (carrierObject)
            LaunchCarrier(*carrierObject);
        ReleaseRef(std::exchange(carrierObject, nullptr));
        SetFlagsAndStamp(1);
        CPoint3 slot;
        BuildingRoutinesSlotPoint(*this, 20, slot);
        slot.z = position.z;
        MakeRoutineEffect(BuildingRoutinesWord(*this, kBuildingWordEffectType), slot, kLaunchAngles, GetVisibilityMask());
        workState = 17;
        workCounter = 50;
        return;
    }
    case 17:
        if (CountDown(workCounter))
            workState = 18;
        return;
    case 18:
    case 24:
        if (AnimationFrame(*this, 0) > 0)
            --AnimationFrame(*this, 0);
        if (AnimationFrame(*this, 0) == 0)
            workState = 0;
        return;
    case 23:
        if (PlayForward(*this, 0))
            workState = 0;
        return;
    default:
        return;
    }
}

void CBuilding::CarriedBuildingRoutine()
{
    const uint8_t angles[3] = {orientation[0], orientation[1], orientation[2]};
    // The fall speeds up by 7 each call: from rest the steps are 0, 7, 14 and 21, together 42
    // after four calls.
    const int32_t step = 7 * workCounter;
    const int32_t z = position.z;
    if (z - step > baseHeight) {
        ++workCounter;
        CPoint3 lower = position;
        lower.z = uint16_t(z - step);
        SetPosition(lower, angles, 3);
        CrushUnderneath(0, 7 * workCounter);
        // State 35 records that the dust has been made. A fast fall can jump over the last 30
        // units, so the landing tests for it again.
        if (int32_t(position.z) - baseHeight <= 30 && workState != 35) {
            SpawnLandingDust();
            workState = 35;
        }
        return;
    }
    if (workState != 35) {
        SpawnLandingDust();
        workState = 35;
    }
    CPoint3 ground = position;
    ground.z = uint16_t(baseHeight);
    // Put on the base height before Kill, so that the height test in Destroy does not start
    // another fall.
    SetPosition(ground, angles, 3);
    CrushUnderneath(0, 7 * workCounter);
    active = 0;
    Kill(0, 0);
}
