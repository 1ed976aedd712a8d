// The transporter's tick: landing and taking off through the altitude bands of its cell, the door steps of
// loading and unloading, the pause after unloading and the travel between worlds; and what it does to the grid
// (bands, its cell's occupancy) and to the side's fliers in its way.
#include "objectclasses/transporter.h"

#include "buildings/building.h"
#include "buildings/free_cell_ahead.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/campaign_services.h"
#include "vehicles/order.h"
#include "vehicles/vehicle.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {

// Bands run from 0 to 14, one bit each in the 16-bit mask of a cell in AirMarkGrid. Bit 15 stays
// outside the marks MarkBands makes.
constexpr int32_t kTopBand = 14;
constexpr int32_t kHeldSlotWord = 20; // byte 80 of the vehicle's record
constexpr int32_t kCargoDirectionSlot = 48;
constexpr int32_t kOrderMove = 7;
constexpr int32_t kOrderEnter = 25;
// These two codes bracket the enter order that ClearLandingColumn gives to a flier, so that it
// comes back after its detour.
constexpr uint16_t kQueuePlayCode = 245;
constexpr uint16_t kQueueStopCode = 246;

// Distance without a root: the longer axis plus half the shorter, in whole cells. For 4 and 3
// cells apart it gives 4 + 1 = 5.
int32_t CellDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    const int32_t dx = std::abs(ax - bx), dy = std::abs(ay - by);
    return std::max(dx, dy) + std::min(dx, dy) / 2;
}

// The caller owns the returned order and must release it after handing it on. Each coordinate is
// cut to one byte, so only cells 0 to 255 survive.
COrder* MoveOrder(int32_t x, int32_t y)
{
    COrder* move = COrder::COrderWithCode(kOrderMove);
    move->args[0] = uint8_t(x);
    move->args[1] = uint8_t(y);
    move->args[2] = 0;
    return move;
}

// Turns the building's entry point from map units into cells: x and y lose their low 8 bits and z
// its low 13, which leaves the layer. An x of 4736 becomes cell 18.
void EntryCellOf(CBuilding& building, CPoint3& out)
{
    CPoint3 point;
    uint8_t direction = 0;
    building.GetEntryPointByIndex(point, direction, 0);
    out = CPoint3{uint16_t(point.x >> 8), uint16_t(point.y >> 8), uint16_t((point.z >> 13) & 7)};
}

// Compares exact map units, not cells, and ignores the height; a transporter a few units off the
// exit point does not count as standing there.
bool ExitIsAt(CBuilding& building, const CPoint3& at)
{
    CPoint3 exit;
    uint8_t direction = 0;
    building.GetExitPoint(exit, direction);
    return exit.x == at.x && exit.y == at.y;
}

} // namespace

int32_t CTransporter::CellOccupancyHere() const
{
    return CellOccupancy(CellGrid.Get(position.x >> 8, position.y >> 8), 0);
}

void CTransporter::SetCellOccupancyHere(int32_t value)
{
    // The bounds test comes first because At hands out a reference that is written through.
    // Outside the grid the call does nothing.
    const int32_t x = position.x >> 8, y = position.y >> 8;
    if (CellGrid.Contains(x, y))
        CellGrid.At(x, y) = WithCellOccupancy(CellGrid.Get(x, y), 0, value);
}

// Sets or clears the bands from `from` to `to`, both included, in the transporter's present cell.
// An empty range does nothing, so a call with `to` = -1 is allowed. The marks carry no owner:
// clearing a band clears it whoever set it, so callers must pass only ranges they hold.
void CTransporter::MarkBands(int32_t from, int32_t to, bool set)
{
    from = std::max(from, 0);
    to = std::min(to, kTopBand);
    const int32_t x = position.x >> 8, y = position.y >> 8;
    if (from > to || !AirMarkGrid.Contains(x, y))
        return;
    // All bits up to `to`, less those below `from`: for 3 to 5 this is 63 without 7, that is 56,
    // bits 3, 4 and 5.
    const uint16_t bits = uint16_t(((1u << (to + 1)) - 1) & ~((1u << from) - 1));
    uint16_t& mask = AirMarkGrid.At(x, y);
    mask = set ? uint16_t(mask | bits) : uint16_t(mask & ~bits);
}

// Gives back the bands under the transporter that were taken for a door cycle. lowerBandTop is -1
// while none are held, so a second call changes nothing.
void CTransporter::ReleaseLowerBands()
{
    if (lowerBandTop != -1)
        MarkBands(0, lowerBandTop, false);
    lowerBandTop = -1;
}

bool CTransporter::AnyBandBelowTaken() const
{
    if (altitudeBand < 1)
        return false;
    // Looks only at bits under the transporter's own band: at band 5 the mask is 31, bands 0 to 4.
    // Call it before the lower bands are marked for a door cycle, or the transporter would find
    // its own marks.
    const uint16_t below = uint16_t((1u << std::min(altitudeBand, 15)) - 1);
    return (AirMarkGrid.Get(position.x >> 8, position.y >> 8) & below) != 0;
}

// Moves the transporter's claim, which reaches from its own band up to band 14, to fit the given
// height. The answer is 0 if the way down is taken, else 1. Bands are 64 units high over the
// cell's flight base: 700 units above it is band 10. The position itself is left to the caller,
// who must not move on a 0.
int32_t CTransporter::SetAltitudeBand(int32_t height)
{
    const int32_t x = position.x >> 8, y = position.y >> 8;
    const int32_t band = std::clamp((height - FlightBaseHeight(x, y)) / 64, 0, kTopBand);
    // Near the ground, in bands 0 and 1, the claim is not moved any lower; altitudeBand keeps its
    // last value and the bands below it stay free for vehicles coming to the transporter.
    if (band == altitudeBand || band <= 1)
        return 1;
    // Only a first claim or a descent can be refused. In a climb the new band already lies inside
    // the range the transporter holds, so its bit would be the transporter's own.
    if ((altitudeBand == -1 || band < altitudeBand) && (AirMarkGrid.Get(x, y) & (1u << band)))
        return 0;
    // The old range goes first so that a climb frees what it leaves: from band 5 to 7, bits 5 to
    // 14 are cleared and 7 to 14 set again.
    if (altitudeBand != -1)
        MarkBands(altitudeBand, kTopBand, false);
    altitudeBand = band;
    MarkBands(band, kTopBand, true);
    return 1;
}

// One tick of the descent, at most climbStep units: 1 while still on the way or held up, 0 once
// the target height is reached. From 1000 to 900 with a step of 64, the first tick goes to 936 and
// the second to 900.
int32_t CTransporter::DescendToLand()
{
    LowerCoating();
    const int32_t z = position.z, t = flightTarget.z, c = climbStep;
    CPoint3 next = position;
    if (t < z - c) {
        if (!SetAltitudeBand(z - c)) {
            ClearLandingColumn();
            const int32_t base = FlightBaseHeight(position.x >> 8, position.y >> 8);
            // Heights of 15 bands and more are all clamped to band 14, so a refusal up there does
            // not yet concern the place the transporter moves to, and it goes on sinking. From 959
            // units over the base downwards it waits for the band to come free.
            if ((z - base - c) / 64 < 15)
                return 1;
        }
        next.z = uint16_t(z - c);
        MoveHovering(next, orientation);
        return 1;
    }
    // The last step needs its band as well. If that is refused the transporter hangs at its
    // present height, sends the fliers off and tries again next tick.
    if (!SetAltitudeBand(t)) {
        ClearLandingColumn();
        return 1;
    }
    next.z = uint16_t(t);
    MoveHovering(next, orientation);
    return 0;
}

// The climb's counterpart of DescendToLand, with the same answers: 1 on the way, 0 at the target
// height. A refused band only makes it wait a tick; no fliers are sent away.
int32_t CTransporter::ClimbAway()
{
    LowerCoating();
    const int32_t z = position.z, t = flightTarget.z, c = climbStep;
    CPoint3 next = position;
    if (z + c < t) {
        if (SetAltitudeBand(z + c)) {
            next.z = uint16_t(z + c);
            MoveHovering(next, orientation);
        }
        return 1;
    }
    if (!SetAltitudeBand(t))
        return 1;
    next.z = uint16_t(t);
    MoveHovering(next, orientation);
    return 0;
}

// Orders the side's own fliers out of the column under the transporter. Only vehicles in the same
// cell and layer that move or have an altitude change queued, and that lie in a band below
// altitudeBand, are touched. With no band held the band loop never runs and nobody is moved. It is
// called again each tick the way stays blocked, so it must not keep restarting orders already
// given.
void CTransporter::ClearLandingColumn()
{
    const int32_t cx = position.x >> 8, cy = position.y >> 8, layer = position.z >> 13;
    ForEachInSector(cx >> 2, cy >> 2, [&](CGameObject* object) {
        auto* vehicle = dynamic_cast<CVehicle*>(object);
        if (!vehicle || !IsKindOf(vehicle->GetClassId(), kKindVehicle) || vehicle->GetPlayer() != player ||
            vehicle->GetCellX() != cx || vehicle->GetCellY() != cy || vehicle->GetLayer() != layer ||
            !vehicle->IsFlyer() || !(vehicle->IsMoving() || vehicle->altitudeQueue != 0))
            return true;
        bool inBands = false;
        for (int32_t band = 0; band < altitudeBand && !inBands; ++band)
            inBands = vehicle->IsInAltitudeRange(band) != 0;
        if (!inBands)
            return true;
        // The stored unload point may belong to an earlier landing place. If it is more than 10
        // cells off it is looked up again, and if it is still too far the fliers go to the cell
        // five further along x.
        int32_t distance = CellDistance(cx, cy, unloadPoint.x, unloadPoint.y);
        if (distance > 10) {
            FindUnloadPoint();
            distance = CellDistance(cx, cy, unloadPoint.x, unloadPoint.y);
        }
        const int32_t toX = distance < 11 ? unloadPoint.x : cx + 5;
        const int32_t toY = distance < 11 ? unloadPoint.y : cy;
        COrder* current = vehicle->GetCurrentOrder();
        // A flier that was coming to enter this very transporter must not lose that order. It is
        // given the detour and the enter order together, unless its queue is already recording or
        // playing or holds 10 orders.
        if (!(vehicle->queueFlags & (kQueueRecording | kQueuePlaying)) && vehicle->GetOrderQueue().GetSize() < 10 &&
            current && current->code == kOrderEnter && current->GetTarget() == this) {
            // Out of the way, then back in: the enter order waits in the vehicle's own queue.
            COrder* move = MoveOrder(toX, toY);
            COrder* play = COrder::COrderWithCode(kQueuePlayCode);
            COrder* enter = COrder::COrderWithCode(kOrderEnter);
            enter->SetTarget(this);
            COrder* stop = COrder::COrderWithCode(kQueueStopCode);
            for (COrder* order : {move, play, enter, stop}) {
                vehicle->ReceiveOrder(order);
                // Drops the reference held since the order was created; the vehicle has been given
                // the order by then.
                order->Release();
            }
        } else if (!(current && current->code == kOrderMove && current->args[0] == unloadPoint.x &&
                     current->args[1] == unloadPoint.y)) {
            // Reached unless the flier is already moving to the unload point. The move replaces
            // whatever else it was doing.
            COrder* move = MoveOrder(toX, toY);
            vehicle->ExecuteOrder(move);
            move->Release();
        }
        return true;
    });
}

// Finds the first vehicle of the side standing still in the transporter's cell and layer, or null.
// The pointer is not counted, so a caller that keeps it beyond the tick must add a reference.
CVehicle* CTransporter::FindVehicleToLoad()
{
    const int32_t cx = position.x >> 8, cy = position.y >> 8, layer = position.z >> 13;
    CVehicle* found = nullptr;
    ForEachInSector(cx >> 2, cy >> 2, [&](CGameObject* object) {
        auto* vehicle = dynamic_cast<CVehicle*>(object);
        if (!vehicle || !IsKindOf(vehicle->GetClassId(), kKindVehicle) || vehicle->GetPlayer() != player ||
            vehicle->GetCellX() != cx || vehicle->GetCellY() != cy || vehicle->GetLayer() != layer ||
            vehicle->IsMoving())
            return true;
        // A flier counts as standing only with no altitude change queued and, in animation kind 2,
        // with its rotor below speed 6.
        if (vehicle->IsFlyer() &&
            (vehicle->altitudeQueue != 0 || (vehicle->GetAnimationKind() == 2 && vehicle->rotorSpeed >= 6)))
            return true;
        found = vehicle;
        // Returning false ends the walk through the sector at the first match; the returns of true
        // above go on to the next object.
        return false;
    });
    return found;
}

// Picks where unloaded vehicles drive to and where fliers in the way are sent. A transport centre
// whose exit point is exactly the transporter's position wins, and its entry cell is used.
// Otherwise a free cell ahead is taken, and failing that the transporter's own cell, so
// unloadPoint is set on every path.
void CTransporter::FindUnloadPoint()
{
    const int32_t cx = position.x >> 8, cy = position.y >> 8;
    if (auto* centre = dynamic_cast<CBuilding*>(player ? player->GetTransportCenter() : nullptr);
        centre && ExitIsAt(*centre, position)) {
        EntryCellOf(*centre, unloadPoint);
        return;
    }
    // The side may have a centre here other than the one its player object names, so the nine
    // cells around are searched for a footprint. The sector is worked out for each cell, as
    // neighbours can lie in different ones: cell 3 is in sector 0, cell 4 in sector 1.
    for (int32_t y = cy - 1; y <= cy + 1; ++y)
        for (int32_t x = cx - 1; x <= cx + 1; ++x) {
            if (!CellGrid.Contains(x, y))
                continue;
            CBuilding* match = nullptr;
            ForEachInSector(x >> 2, y >> 2, [&](CGameObject* object) {
                auto* building = dynamic_cast<CBuilding*>(object);
                if (building && building->GetPlayer() == player && building->buildingType == kTransportCenter &&
                    building->IsCellInFootprint(x, y, 0) && ExitIsAt(*building, position)) {
                    match = building;
                    return false;
                }
                return true;
            });
            if (match) {
                EntryCellOf(*match, unloadPoint);
                return;
            }
        }
    CellRect rect;
    if (CWorld* world = player ? player->GetWorld() : nullptr)
        rect = CellRect{world->left, world->top, world->right, world->bottom};
    CPoint3 free;
    if (FindFreeCellAhead(cx, cy, 0, orientation[kDirection], 3, rect, free))
        unloadPoint = free;
    else
        unloadPoint = CPoint3{uint16_t(cx), uint16_t(cy), 0};
}

// Puts one cargo vehicle on the map under the transporter and sends it to unloadPoint. The cell's
// occupancy and the lower bands are given up first, since the vehicle is about to stand where the
// transporter had reserved the place. It stays in the cargo list; the caller takes it out
// afterwards.
void CTransporter::UnloadVehicle(CVehicle& vehicle)
{
    SetCellOccupancyHere(0);
    holdsCellOccupancy = 0;
    ReleaseLowerBands();
    const uint8_t cargoDirection = CBuilding::SlotDirection(*this, kCargoDirectionSlot);
    // The transporter's direction plus the cargo slot's, cut down to one of eight headings 32
    // apart: 70 + 64 = 134 becomes 128.
    const uint8_t direction = uint8_t((orientation[kDirection] + cargoDirection) & 0xE0);
    vehicle.PlaceInWorld(position, direction, player);
    vehicle.orientation[kPitch] = orientation[kPitch];
    vehicle.orientation[kRoll] = orientation[kRoll];
    vehicle.SetVisibilityMask(GetVisibilityMask());
    vehicle.UpdateByLayer();
    COrder* move = MoveOrder(unloadPoint.x, unloadPoint.y);
    vehicle.ExecuteOrder(move);
    move->Release();
}

void CTransporter::RemoveFromMap(int32_t mode)
{
    // The marks are found through the present position, so they are taken back before the base
    // class takes the transporter off the map.
    ReleaseGrid();
    CActive40101::RemoveFromMap(mode);
}

// Takes back every mark the transporter has in the grids and forgets it, so calling it twice does
// no harm. The occupancy is cleared only if the transporter set it itself; a vehicle's entry in
// the cell stays.
void CTransporter::ReleaseGrid()
{
    if (altitudeBand != -1)
        MarkBands(altitudeBand, kTopBand, false);
    ReleaseLowerBands();
    altitudeBand = -1;
    if (holdsCellOccupancy == 1) {
        SetCellOccupancyHere(0);
        holdsCellOccupancy = 0;
    }
}

// Writes the marks back into the grids from the three fields that record them. Any new kind of
// mark needs its field here and in ReleaseGrid, or the grids and the object drift apart.
void CTransporter::RegisterObjectId()
{
    CActive40101::RegisterObjectId();
    if (!(flags & kGameObjectOnMap))
        return;
    if (holdsCellOccupancy == 1)
        SetCellOccupancyHere(1);
    if (altitudeBand != -1)
        MarkBands(altitudeBand, kTopBand, true);
    if (lowerBandTop != -1)
        MarkBands(0, lowerBandTop, true);
}

// Prepares a door movement from two frame numbers in the type record, given by their offsets.
// Frames 10 to 4 give a step of -1 and 6 steps; equal frames give no steps, and the next StepDoor
// reports the end.
void CTransporter::StartDoor(int32_t firstOffset, int32_t lastOffset)
{
    const int32_t first = RecordWordAt(firstOffset), last = RecordWordAt(lastOffset);
    animationStep = int8_t(first < last ? 1 : -1);
    animationSteps = std::abs(last - first);
    if (first >= 0 && first < MeshChannelFrameCount(*this, 3))
        animation[3] = uint8_t(first);
}

// Moves the door one frame and answers 1, or answers 0 once no steps are left. Six steps therefore
// take six ticks with 1 and a seventh with 0. Frames outside the channel are not shown, but the
// steps still count down, so the sequence ends for a mesh with too few frames too.
int32_t CTransporter::StepDoor()
{
    if (animationSteps < 1)
        return 0;
    --animationSteps;
    const int32_t next = animation[3] + animationStep;
    if (next >= 0 && next < MeshChannelFrameCount(*this, 3))
        animation[3] = uint8_t(next);
    return 1;
}

// Shows the vehicle in held slot 1 if its record's word is 2, otherwise, or without a record, in
// slot 0.
void CTransporter::HoldVehicle(CGameObject& vehicle)
{
    const CRecordField* record = vehicle.GetTypeRecord();
    SetHeldObject(&vehicle, record && record->Word(kHeldSlotWord) == 2 ? 1 : 0);
}

// Empties both slots, because nothing records which of them HoldVehicle used.
void CTransporter::ReleaseHeldSlots()
{
    RemoveHeldObject(0);
    RemoveHeldObject(1);
}

void CTransporter::RunPendingOrder()
{
    // The field is emptied before the order runs, so an order stored during the run is kept for
    // later and this one cannot run twice.
    if (COrder* order = std::exchange(pendingOrder, nullptr)) {
        ExecuteMoveOrUnload(order);
        order->Release();
    }
}

void CTransporter::ArriveLanded()
{
    transporterState = kTransporterLanded;
    const bool full = cargo.GetSize() >= Capacity();
    // With a hatch, the change is announced only when StepLanded has opened it fully; without one
    // the transporter is ready at once.
    if (flightFlags & kFlightHatch) {
        animation[2] = 0;
        subState = kStepHatchOpening;
    } else {
        MarkChanged();
        subState = full ? kStepFull : kStepWaiting;
    }
    if (!player)
        return;
    player->PlayTalkAt(16, position, 0);
    if (player->worldRole != 2)
        return;
    // A landing in a world where the side has role 2 is also announced to the first player found
    // there with role 1, and to that one only.
    for (int32_t i = 0; i < 16; ++i) {
        CPlayer* side = FindPlayer(i);
        CWorldPlayer* part = side ? side->GetWorldPlayer(player->GetWorldIndex()) : nullptr;
        if (part && part->worldRole == 1) {
            part->PlayTalkAt(3, position, 0);
            break;
        }
    }
}

// Turns the climbed-out transporter into one in transit. The extra reference keeps it alive while
// it leaves the map, and the player's tick list lets Tick go on counting the journey. Without a
// destination, or with one in the same world, the travel time is 0.
void CTransporter::TakeOffDone()
{
    AddRef();
    if (player)
        player->AddTickedObject(this);
    const int32_t from = player ? player->GetWorldIndex() : 0;
    const int32_t to = destination ? destination->GetWorldIndex() : from;
    RemoveFromMap(2);
    transporterState = kTransporterInTransit;
    MarkChanged();
    countdown = from == to ? 0 : CampaignTravelTime(from, to);
    Release();
}

// One tick on the ground while taking vehicles in. Loading runs through waiting, door in, drive in
// and door closing, one vehicle a round, and ends in full or waiting. Full has no step here, so
// the transporter stays there until an order changes its state.
void CTransporter::StepLanded()
{
    const bool full = cargo.GetSize() >= Capacity();
    switch (subState) {
    case kStepHatchOpening:
        if (animation[2] + 1 >= MeshChannelFrameCount(*this, 2)) {
            MarkChanged();
            subState = full ? kStepFull : kStepWaiting;
        } else {
            ++animation[2];
        }
        break;
    case kStepHatchClosing:
        if (animation[2] == 0) {
            MarkChanged();
            transporterState = kTransporterTakingOff;
            if (CGameObject* centre = destination ? destination->GetTransportCenter() : nullptr)
                centre->MarkChanged();
        } else {
            --animation[2];
        }
        break;
    case kStepWaiting: {
        const int32_t occupancy = CellOccupancyHere();
        if (occupancy != 2 && occupancy != 3)
            break;
        CVehicle* vehicle = FindVehicleToLoad();
        if (!vehicle)
            break;
        // This has to be asked before the lower bands are marked below; afterwards the answer
        // would always be yes.
        if (AnyBandBelowTaken()) {
            ClearLandingColumn();
            break;
        }
        if (altitudeBand != -1) {
            // With bands 6 to 14 held, bands 0 to 5 are added, so the whole column is the
            // transporter's until the door has closed.
            lowerBandTop = altitudeBand - 1;
            MarkBands(0, lowerBandTop, true);
        }
        // The vehicle is counted because it can be destroyed or leave while the door moves. It is
        // told to wait for the whole loading plus two ticks, so that it does not drive off.
        vehicle->AddRef();
        ReleaseRef(std::exchange(loadingVehicle, static_cast<CGameObject*>(vehicle)));
        vehicle->Wait(LoadAnimationLength() + 2);
        SetFlagsAndStamp(1);
        StartDoor(140, 144);
        subState = kStepDoorIn;
        break;
    }
    case kStepDoorIn:
        if (!StepDoor())
            subState = kStepDriveIn;
        break;
    case kStepDriveIn: {
        const int32_t occupancy = CellOccupancyHere();
        // Checked again, since ticks have passed since the vehicle was chosen. If it is gone or no
        // longer the one found, nothing is loaded and the door closes on an empty step.
        if ((occupancy == 2 || occupancy == 3) && loadingVehicle && FindVehicleToLoad() == loadingVehicle) {
            auto* vehicle = static_cast<CVehicle*>(loadingVehicle);
            AppendObject(cargo, vehicle);
            vehicle->SetPlatoon(nullptr, 1);
            vehicle->RemoveFromMap(2);
            ReleaseHeldSlots();
            // From here on its direction is relative to the transporter and wraps in a byte: 32
            // seen from 64 becomes 224.
            vehicle->orientation[kDirection] = uint8_t(vehicle->orientation[kDirection] - orientation[kDirection]);
            HoldVehicle(*vehicle);
            // Given up last, so that this reference holds the vehicle through all the steps above.
            ReleaseRef(std::exchange(loadingVehicle, nullptr));
        }
        StartDoor(148, 152);
        subState = kStepDoorInClose;
        break;
    }
    case kStepDoorInClose:
        if (StepDoor())
            break;
        ReleaseLowerBands();
        animation[3] = 0;
        for (int32_t slot = 0; slot < 2; ++slot)
            if (auto* heldObject = dynamic_cast<CMapObject*>(GetHeldObject(slot))) {
                heldObject->snow = 0;
                RemoveHeldObject(slot);
            }
        if (cargo.GetSize() == 1)
            MarkChanged();
        subState = cargo.GetSize() >= Capacity() ? kStepFull : kStepWaiting;
        // Orders that came during the door cycle run only now, after the sub-state is set, so that
        // their own change of state is the one that stays.
        RunPendingOrder();
        break;
    default:
        break;
    }
}

// One tick of unloading, one vehicle to a door cycle, from the end of the cargo list. The cycle
// starts only when the cell is empty and no flier is in the bands below, and it repeats until the
// cargo is gone.
void CTransporter::StepUnloading()
{
    switch (subState) {
    case kStepUnloadWait: {
        if (CellOccupancyHere() != 0)
            break;
        if (AnyBandBelowTaken()) {
            ClearLandingColumn();
            break;
        }
        // Reserves the cell while the door opens. holdsCellOccupancy records that the mark is the
        // transporter's own, so ReleaseGrid can remove it if the cycle is cut short.
        SetCellOccupancyHere(1);
        holdsCellOccupancy = 1;
        if (altitudeBand != -1) {
            lowerBandTop = altitudeBand - 1;
            MarkBands(0, lowerBandTop, true);
        }
        SetFlagsAndStamp(1);
        StartDoor(156, 160);
        subState = kStepDoorOut;
        ReleaseHeldSlots();
        // The vehicle shown in the doorway is the last in the list, the same one the drive-out
        // step takes.
        if (cargo.GetSize() > 0)
            if (auto* last = dynamic_cast<CGameObject*>(cargo[cargo.GetSize() - 1])) {
                last->orientation[kDirection] = CBuilding::SlotDirection(*this, kCargoDirectionSlot);
                HoldVehicle(*last);
            }
        break;
    }
    case kStepDoorOut:
        if (!StepDoor())
            subState = kStepDriveOut;
        break;
    case kStepDriveOut: {
        // A vehicle stands on the map only once the transporter lets go of it.
        ReleaseHeldSlots();
        if (cargo.GetSize() > 0) {
            const int32_t last = cargo.GetSize() - 1;
            if (auto* vehicle = dynamic_cast<CVehicle*>(cargo[last]))
                UnloadVehicle(*vehicle);
            // Removed only after it has been placed, so the list still holds it while it goes onto
            // the map. An entry that is no vehicle is dropped without being placed.
            RemoveObjectAt(cargo, last);
        }
        StartDoor(164, 168);
        subState = kStepDoorOutClose;
        break;
    }
    case kStepDoorOutClose:
        if (StepDoor())
            break;
        animation[3] = 0;
        if (cargo.GetSize() == 0) {
            transporterState = kTransporterPause;
            // The pause ends on the tick that finds the countdown already at 0, that is on the
            // 101st.
            countdown = 100;
            MarkChanged();
        } else {
            subState = kStepUnloadWait;
        }
        RunPendingOrder();
        break;
    default:
        break;
    }
}

// Drives the state the transporter is in. In transit the answer is 0 until the journey is over and
// the destination can receive it, either by role 2 or by having a transport centre; then it is 1.
// On the map it is 1, except on the tick the take-off is completed.
int32_t CTransporter::Tick(int32_t)
{
    const int32_t frames = MeshChannelFrameCount(*this, 0);
    animation[0] = animation[0] + 1 >= frames ? 0 : uint8_t(animation[0] + 1);
    UpdateLightByDayTime();
    // The landing and take-off steps lower the coating themselves, so only the ground states do it
    // here. The range test needs those states to stay together in the enum.
    if (transporterState >= kTransporterLanded && transporterState <= kTransporterPause)
        LowerCoating();
    switch (transporterState) {
    case kTransporterInTransit: {
        const int32_t before = countdown;
        // The count goes on below 0 while the destination has no centre yet, and stops at the
        // lowest value instead of overflowing.
        if (countdown > INT32_MIN)
            --countdown;
        if (before >= 1)
            return 0;
        return destination && (destination->worldRole == 2 || destination->GetTransportCenter()) ? 1 : 0;
    }
    case kTransporterLanding:
        StepAnimation(-1);
        if (DescendToLand() == 0)
            ArriveLanded();
        break;
    case kTransporterTakingOff:
        StepAnimation(1);
        if (ClimbAway() == 0) {
            TakeOffDone();
            return 0;
        }
        break;
    case kTransporterLanded:
        StepAnimation(1);
        StepLanded();
        break;
    case kTransporterUnloading:
        StepAnimation(1);
        StepUnloading();
        break;
    case kTransporterPause: {
        StepAnimation(1);
        const int32_t before = countdown--;
        if (before < 1) {
            transporterState = kTransporterLanded;
            subState = kStepWaiting;
        }
        break;
    }
    default:
        break;
    }
    return 1;
}
