/*
 * Runs a carrier as a state machine. SetDockBuilding, LaunchFromBuilding or StartTransit sets the
 * first state, and Tick then leads it through descent, waiting, the exchange of the load and the
 * climb, after which the player is told and the carrier leaves the map. The waiting and transit
 * states share carrierCounter, so each entry into one of them has to set it. The served building
 * and the trail emitter are counted references.
 */
#include "objectclasses/resource_transporter.h"

#include "buildings/building.h"
#include "foundation/class_registry.h"
#include "objectclasses/object_80401.h"
#include "objectclasses/object_field.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "players/world_player.h"

#include <utility>

REGISTER_CLASS(CActive2040101, CActive2040101::kClassId);

namespace {

constexpr int32_t kTrailTypeWord = 9;      // byte 36
constexpr int32_t kResourceTransporterKindWord = 33;          // byte 132
constexpr int32_t kDepartureEndWord = 34;  // byte 136
constexpr uint32_t kPlacedFlag = kGameObjectInPlay;

uint16_t CruiseAbove(int32_t z)
{
    // The sum is capped before it is narrowed, so a high dock cannot wrap round to a low cruise
    // height.
    const int32_t raised = z + kCruiseRise;
    return uint16_t(raised < kCruiseCeiling ? raised : kCruiseCeiling);
}

} // namespace

CActive2040101::~CActive2040101()
{
    ReleaseRef(std::exchange(trailEmitter, nullptr));
    ReleaseRef(std::exchange(servedBuilding, nullptr));
}

int32_t CActive2040101::Kind() const
{
    // Kind 0, also the answer without a type record, takes the plain course: the dock point, no
    // extra wait and a climb away.
    return typeRecord ? typeRecord->Word(kResourceTransporterKindWord) : 0;
}

int32_t CActive2040101::DepartureEndFrame() const
{
    return typeRecord ? typeRecord->Word(kDepartureEndWord) : 0;
}

bool CActive2040101::Save(CStream& stream)
{
    if (!CActive40101::Save(stream))
        return false;
    // Load reads these values in the same order, so both have to change together.
    WriteInt32(stream, carrierState);
    WriteInt32(stream, carrierCounter);
    WriteObjectRef(stream, servedBuilding);
    WriteInt32(stream, load);
    WriteObjectRef(stream, trailEmitter);
    return StreamOk(stream);
}

bool CActive2040101::Load(CStream& stream)
{
    if (!CActive40101::Load(stream))
        return false;
    ReadInt32(stream, carrierState);
    ReadInt32(stream, carrierCounter);
    ReadObjectField(stream, servedBuilding);
    ReadInt32(stream, load);
    ReadObjectField(stream, trailEmitter);
    return StreamOk(stream);
}

void CActive2040101::Detach()
{
    ReleaseRef(std::exchange(servedBuilding, nullptr));
    ReleaseRef(std::exchange(trailEmitter, nullptr));
    CActive::Detach();
}

void CActive2040101::RemoveFromMap(int32_t mode)
{
    if (CObject80401* emitter = std::exchange(trailEmitter, nullptr)) {
        emitter->Stop();
        emitter->Release();
    }
    CActive40101::RemoveFromMap(mode);
}

void CActive2040101::OnDestroy()
{
    // The extra reference keeps the carrier alive until the base call is done, even if the player
    // lets go of it in the callback.
    AddRef();
    if (player)
        player->OnServiceCraftRemoved(this);
    CActive::OnDestroy();
    Release();
}

void CActive2040101::MoveHovering(const CPoint3& point, const uint8_t direction[3])
{
    if (trailEmitter)
        trailEmitter->MoveTo(point, 0);
    CActive40101::MoveHovering(point, direction);
}

void CActive2040101::SetDockBuilding(CGameObject& building)
{
    // The new reference is taken before the old one is dropped, so passing the building already
    // served cannot free it in between.
    building.AddRef();
    ReleaseRef(std::exchange(servedBuilding, &building));
    const int32_t kind = Kind();
    CPoint3 dock = building.position;
    uint8_t direction = building.orientation[kDirection];
    auto* served = dynamic_cast<CBuilding*>(&building);
    // Kind 1 lands at the building's exit point and the other kinds at its dock point. An object
    // that is no CBuilding is approached at its own position and direction.
    if (served && kind == 1) {
        served->GetExitPoint(dock, direction);
    } else if (served) {
        int32_t dockDirection = 0;
        served->GetDockPoint(dock, dockDirection);
        direction = uint8_t(dockDirection);
    }
    const uint8_t angles[3] = {direction, 0, 0};
    SetFlightTarget(dock, angles);
    CPoint3 at = dock;
    // Kind 4 appears directly at the dock, where its animation plays; the others start above it at
    // cruise height and descend.
    if (kind != 4)
        at.z = CruiseAbove(dock.z);
    PlaceAt(at, angles);
    const uint32_t type = served ? served->buildingType : 0;
    // These building types lead to the base states, in which the carrier picks up a load whatever
    // its kind.
    if (type == 11 || type == 31) {
        carrierState = kCarrierDescendingToBase;
    } else if (kind == 4) {
        if (MeshChannelFrames(*this, 2) > 1)
            animation[2] = 1;
        carrierState = kCarrierDepartureAnimation;
    } else {
        carrierState = kCarrierDescendingToBuilding;
    }
}

void CActive2040101::StartTransit(int32_t ticks)
{
    carrierState = kCarrierInTransit;
    carrierCounter = ticks;
}

void CActive2040101::LaunchFromBuilding(CGameObject& building)
{
    // The carrier takes its load at once and is set down on the dock without a descent. It then
    // stays in kCarrierOnLauncher, for which Tick has no case, until TakeOff starts the climb. The
    // served building is not set here.
    auto* served = dynamic_cast<CBuilding*>(&building);
    load = served ? served->TakeLoad() : 0;
    CPoint3 dock = building.position;
    int32_t direction = building.orientation[kDirection];
    if (served)
        served->GetDockPoint(dock, direction);
    const uint8_t angles[3] = {uint8_t(direction), 0, 0};
    SetFlightTarget(dock, angles);
    PlaceAt(dock, angles);
    SetCruiseHeight();
    const int32_t trailType = typeRecord ? typeRecord->Word(kTrailTypeWord) : -1;
    if (trailType != -1) {
        // An exhausted pool or an unknown type gives none: the carrier flies without a trail.
        auto* emitter = new CObject80401;
        if (emitter && emitter->InitFromType(trailType)) {
            emitter->emitterFlags |= kEmitterTargetMask;
            emitter->SetVisibilityMask(GetVisibilityMask());
            emitter->SetPosition(position, orientation, 1);
            emitter->emitterFlags |= 0x04;
            emitter->SetTarget(this);
            if (CObject80401* old = std::exchange(trailEmitter, emitter)) {
                old->Stop();
                old->Release();
            }
        } else if (emitter) {
            // A failed initialisation still leaves the reference from the creation to give back.
            emitter->Release();
        }
    }
    carrierState = kCarrierOnLauncher;
}

bool CActive2040101::BuildingGone() const
{
    return !servedBuilding || !(servedBuilding->flags & kPlacedFlag);
}

bool CActive2040101::IsBuildingReady()
{
    auto* building = dynamic_cast<CBuilding*>(servedBuilding);
    if (!building)
        return false;
    // On a base, or for kind 1, the building only has to be active; the other kinds wait until it
    // has something ready for a carrier.
    if (carrierState == kCarrierOnBase || Kind() == 1)
        return building->IsActive();
    return building->IsReadyForCarrier();
}

void CActive2040101::LeaveMap(int32_t mode)
{
    ReleaseRef(std::exchange(servedBuilding, nullptr));
    RemoveFromMap(mode);
}

void CActive2040101::StandOnBuilding()
{
    auto* building = dynamic_cast<CBuilding*>(servedBuilding);
    const int32_t kind = Kind();
    // The base case comes first because there the kind plays no part: the carrier takes a load and
    // climbs.
    if (carrierState == kCarrierOnBase) {
        load = building ? building->TakeLoad() : 0;
        SetCruiseHeight();
        carrierState = kCarrierClimbingFromBase;
        return;
    }
    if (kind == 1) {
        if (building)
            building->AddStock(load);
        // The load is cleared even when there was no building to receive it, so kind 1 leaves
        // empty.
        load = 0;
    } else if (kind == 3) {
        int32_t amount = 0;
        CGameObject* container = building ? building->TakeLoadWithContainer(amount) : nullptr;
        load = amount;
        if (container) {
            SetHeldObject(container, 0);
            // The reference that came with the container is given up once the carrier holds it.
            container->Release();
        }
    } else {
        load = building ? building->TakeLoad() : 0;
    }
    SetCruiseHeight();
    carrierState = kind == 4 ? kCarrierDeparting : kCarrierClimbingFromBuilding;
}

void CActive2040101::DepartNow()
{
    AddRef();
    // The player is told while the carrier is still on the map and has its building; LeaveMap then
    // drops both.
    if (player)
        player->AddOrbitDelivery(this);
    LeaveMap(0);
    Release();
}

int32_t CActive2040101::Tick(int32_t)
{
    const int32_t frames = MeshChannelFrameCount(*this, 0);
    animation[0] = animation[0] + 1 >= frames ? 0 : uint8_t(animation[0] + 1);
    UpdateLightByDayTime();
    const int32_t kind = Kind();
    switch (carrierState) {
    case kCarrierDescendingToBase:
    case kCarrierDescendingToBuilding: {
        StepAnimation(-1);
        const bool toBase = carrierState == kCarrierDescendingToBase;
        // When the building has gone, the carrier breaks off the descent and climbs away with
        // whatever load it has.
        if (BuildingGone()) {
            SetCruiseHeight();
            carrierState = toBase ? kCarrierClimbingFromBase : kCarrierClimbingFromBuilding;
            break;
        }
        if (DescendStep() != 0)
            break;
        if (toBase) {
            carrierCounter = 100;
            carrierState = kCarrierOnBase;
        } else {
            // The wait before the building is first asked is 100 ticks for kind 1, 40 for kind 3
            // and none for the others.
            carrierCounter = kind == 1 ? 100 : kind == 3 ? 40 : 0;
            carrierState = kCarrierOnBuilding;
        }
        break;
    }
    case kCarrierOnBase:
    case kCarrierOnBuilding: {
        StepAnimation(0);
        const bool onBase = carrierState == kCarrierOnBase;
        if (carrierCounter > 0) {
            --carrierCounter;
            if (BuildingGone()) {
                SetCruiseHeight();
                carrierState = onBase ? kCarrierClimbingFromBase : kCarrierClimbingFromBuilding;
            }
            break;
        }
        if (!IsBuildingReady()) {
            // A count of 1 sends the next tick through the branch above, which also notices a
            // building that has gone; the tick after that asks again.
            carrierCounter = 1;
            break;
        }
        StandOnBuilding();
        break;
    }
    case kCarrierClimbingFromBase:
    case kCarrierClimbingFromBuilding: {
        StepAnimation(1);
        if (AscendStep() != 0)
            break;
        // Leaving the map may drop the last other reference, so the carrier holds itself until
        // this step is done.
        AddRef();
        if (carrierState == kCarrierClimbingFromBase) {
            CGameObject* building = servedBuilding;
            // The building needs its own reference here because servedBuilding is cleared before
            // the player is called with it.
            if (building)
                building->AddRef();
            ReleaseRef(std::exchange(servedBuilding, nullptr));
            if (player)
                player->OnCarrierUnloaded(this, building, load > 0 ? 1 : 0);
            ReleaseRef(building);
            RemoveFromMap(2);
        } else {
            if (player) {
                // Kind 1 has finished its errand between buildings, while the other kinds are
                // entered as deliveries to orbit.
                if (kind == 1)
                    player->OnCarrierFinished(this);
                else
                    player->AddOrbitDelivery(this);
            }
            LeaveMap(0);
        }
        Release();
        return 0;
    }
    case kCarrierInTransit: {
        // The count is tested before it is lowered: StartTransit(3) gives 0 on three ticks and 1
        // from the fourth on.
        const int32_t before = carrierCounter;
        if (carrierCounter > 0)
            --carrierCounter;
        return before > 0 ? 0 : 1;
    }
    case kCarrierDepartureAnimation: {
        const int32_t f = animation[2];
        if (f + 1 < MeshChannelFrameCount(*this, 2))
            animation[2] = uint8_t(f + 1);
        // The test uses the frame from before the step: with an end frame of 10, the tick that
        // starts at frame 9 ends the animation. That frame then stays during the wait, and
        // kCarrierDeparting plays the rest of the channel.
        if (f + 1 >= DepartureEndFrame()) {
            carrierCounter = 100;
            carrierState = kCarrierOnBuilding;
        }
        break;
    }
    case kCarrierDeparting:
        // A channel without frames passes this test at once, so the carrier departs instead of
        // waiting for an animation that cannot run.
        if (animation[2] >= MeshChannelFrameCount(*this, 2) - 1) {
            animation[2] = 0;
            DepartNow();
            return 0;
        }
        ++animation[2];
        break;
    default:
        break;
    }
    return 1;
}
