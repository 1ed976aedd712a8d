// Resources: the search and count around a mine, the mines digging portions (as containers on the building, as
// money refined in instalments or as stock of a transport base), the refinery and the transport base taking
// deliveries, and the container, reservation and door hand-over with carriers.
#include "buildings/building.h"
#include "buildings/building_owner_services.h"
#include "buildings/building_world_clip.h"

#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "players/active_player_services.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>

namespace {

constexpr int kWordFlags = 61;
constexpr int kWordContainerType = 64;
constexpr int kWordRefineSteps = 65;
constexpr int kWordLoadSize = 66;
// Two bits; the tests against it succeed when either one is set.
constexpr int32_t kContainerObjects = 0x11;
constexpr int32_t kHasDoor = 0x20;
constexpr int kSlotContainer = 8;
constexpr int32_t kTalkExhausted = 22;
constexpr int32_t kMoneyIncome = 1;
constexpr uint32_t kReservationTicks = 400;
constexpr int32_t kWindowReach = 3;

int32_t BuildingResourcesWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

// The console values are the designer's to change; a take and a divisor below one portion make no sense.
int32_t ResourcesPerPortion()
{
    return std::max(ResourcesPerContainer(), 1);
}

// A square of 7 by 7 cells cut to the bounds of WorldClip, right and bottom exclusive: around x 50
// it runs from 47 up to 54.
struct Window : WorldClip
{
    Window(const CBuilding& building, int32_t x, int32_t y) : WorldClip(building)
    {
        left = std::max(left, x - kWindowReach);
        top = std::max(top, y - kWindowReach);
        right = std::min(right, x + kWindowReach + 1);
        bottom = std::min(bottom, y + kWindowReach + 1);
    }
};

} // namespace

uint8_t CBuilding::SlotDirection(const CGameObject& object, int slot)
{
    const CMesh* mesh = object.GetMesh();
    return mesh && slot >= 0 && slot < kMeshSlotCount ? mesh->block.slots[size_t(slot)].direction : 0;
}

// Takes the first filled cell, column by column from the top left, not the nearest or richest;
// resourcePoint stays as it was when nothing is found.
bool CBuilding::FindResourcePoint()
{
    const Window window(*this, position.x >> 8, position.y >> 8);
    for (int32_t x = window.left; x < window.right; ++x)
        for (int32_t y = window.top; y < window.bottom; ++y)
            if (DetailGrid.Get(x, y) > 0) {
                resourcePoint.x = uint16_t(x);
                resourcePoint.y = uint16_t(y);
                return true;
            }
    return false;
}

int32_t CBuilding::SumResourcesAround(int32_t x, int32_t y)
{
    // State 2 reports 0 even if cells still hold something, for SetSendingToBase also uses it to
    // halt a mine with a transport base.
    if (workState == 2)
        return 0;
    const Window window(*this, x, y);
    int32_t sum = 0;
    for (int32_t cx = window.left; cx < window.right; ++cx)
        for (int32_t cy = window.top; cy < window.bottom; ++cy)
            sum += DetailGrid.Get(cx, cy);
    return sum;
}

int32_t CBuilding::SumResourcesAroundSelf()
{
    return SumResourcesAround(position.x >> 8, position.y >> 8);
}

int32_t CBuilding::GetResourcesMoneyValue()
{
    const int32_t sum = SumResourcesAroundSelf();
    const int32_t per = ResourcesPerPortion();
    // Rounds up because a smaller last portion also yields a full container: 250 at 100 per
    // portion makes 3.
    const int32_t containers = sum / per + (sum % per != 0 ? 1 : 0);
    return containers * MoneyPerContainer();
}

// Ticks off the mining period; at its end takes one portion from the mined cell (true), or moves on to another
// cell or gives up when the cell is empty (false).
bool CBuilding::DigPortion()
{
    // A counter of 1 digs on this call. After a successful dig the counter is not restarted here;
    // the caller does that or changes state.
    if (--workCounter > 0)
        return false;
    const int32_t x = resourcePoint.x, y = resourcePoint.y;
    const int32_t left = DetailGrid.Get(x, y);
    if (left > 0) {
        // Taking no more than is left keeps the byte from wrapping; with 30 left and a portion of
        // 100 the cell ends at 0 and the caller still gets its portion.
        const int32_t taken = std::min(left, ResourcesPerPortion());
        DetailGrid.At(x, y) = uint8_t(left - taken);
        if (CWorld* world = GetSessionTables().currentWorld) {
            uint32_t& total = world->descriptor.totalResources;
            // Stops at 0, because the unsigned total would otherwise wrap to a huge value.
            total = total > uint32_t(taken) ? total - uint32_t(taken) : 0;
        }
        WorldMapUpdateArea(4, x, y, 0);
        return true;
    }
    if (FindResourceOrStop(buildingType != kMineWithTransportBase))
        workCounter = BuildingResourcesWord(*this, kBuildingWordMineInterval);
    return false;
}

// After a portion or an empty cell: true when resources are left within reach (`resourcePoint` then names
// them); else the mine is exhausted, reports it and, when asked to, switches itself off.
bool CBuilding::FindResourceOrStop(bool switchOff)
{
    // The mine stays on its cell while that holds anything; only an empty one starts the search.
    if (DetailGrid.Get(resourcePoint.x, resourcePoint.y) > 0 || FindResourcePoint())
        return true;
    workState = 2;
    if (player)
        PlayTalkAt(*player, kTalkExhausted, position, 0);
    if (switchOff) {
        PowerOff();
        MarkChanged();
    }
    return false;
}

void CBuilding::ResumeMining()
{
    if (!FindResourceOrStop(true))
        return;
    workState = 1;
    workCounter = BuildingResourcesWord(*this, kBuildingWordMineInterval);
}

// Plays the first animation of a container or delivery; true on the tick it has run its `workCounter` frames.
bool CBuilding::PlayContainerAnimation()
{
    // Here workCounter is a frame limit, not a countdown. With 10 frames the call at frame 9
    // reports the end and leaves the frame there.
    uint8_t& frame = AnimationFrame(*this, 0);
    if (frame + 1 >= workCounter || frame + 1 >= AnimationFrameCount(*this, 0))
        return true;
    ++frame;
    return false;
}

// State 1 digs and 3 shows the container; then the mine rests in 0 until TakeContainer lets it dig
// on.
void CBuilding::MineRoutine()
{
    if (workState == 3) {
        if (PlayContainerAnimation())
            workState = 0;
        return;
    }
    if (workState != 1 || !DigPortion())
        return;
    if (!(BuildingResourcesWord(*this, kWordFlags) & kContainerObjects)) {
        workState = 0;
        return;
    }
    workCounter = AnimationFrameCount(*this, 0);
    AnimationFrame(*this, 0) = 0;
    workState = 3;
    if (CGameObject* container = CreateObjectOfType(BuildingResourcesWord(*this, kWordContainerType), nullptr, false)) {
        container->orientation[kDirection] = SlotDirection(*this, kSlotContainer);
        RemoveHeldObject(0);
        SetHeldObject(container, 0);
        container->Release();
    }
}

void CBuilding::StartContainer()
{
    refining = 1;
    refineStepsLeft = BuildingResourcesWord(*this, kWordRefineSteps);
    amountPaid = 0;
    // A type without instalments pays the whole container in the final step.
    const uint32_t steps = uint32_t(refineStepsLeft);
    // The division may leave a rest that RefiningStep adds at the end: 1000 in 3 steps pays 333
    // each time and then 1.
    paymentStep = steps != 0 ? int32_t(uint32_t(MoneyPerContainer()) / steps) : 0;
    if (steps == 0)
        refineStepsLeft = 0;
}

// Pays one instalment a call. The call after the last one pays the rest, takes the container off
// the count and starts the next or stops.
void CBuilding::RefiningStep()
{
    if (!refining)
        return;
    if (refineStepsLeft > 0) {
        --refineStepsLeft;
        if (player)
            player->AddIncome(paymentStep, kMoneyIncome);
        amountPaid += paymentStep;
        return;
    }
    if (amountPaid < MoneyPerContainer()) {
        if (player)
            player->AddIncome(MoneyPerContainer() - amountPaid, kMoneyIncome);
        amountPaid = MoneyPerContainer();
    }
    // A count from a damaged saved game that is already used up ends the refining rather than going on for ever.
    const int32_t before = refineryContainers;
    refineryContainers = std::max(before - 1, 0);
    // The old count includes the container just finished, so 2 starts another and 1 ends the
    // refining.
    if (before > 1) {
        StartContainer();
        return;
    }
    refining = 0;
    // The mine ran dry earlier but stayed on for its last containers; this is the switch-off that
    // MineWithRefineryRoutine put off.
    if (buildingType == kMineWithRefinery && workState == 2) {
        PowerOff();
        MarkChanged();
    }
}

void CBuilding::MineWithRefineryRoutine()
{
    RefiningStep();
    if (workState != 1 || !DigPortion())
        return;
    // Not switched off here, since the portion just dug has still to be refined.
    if (FindResourceOrStop(false))
        workCounter = BuildingResourcesWord(*this, kBuildingWordMineInterval);
    ++refineryContainers;
    if (!refining)
        StartContainer();
}

void CBuilding::BookContainerMoney()
{
    if (resources == 0)
        MarkChanged();
    resources += MoneyPerContainer();
    if (player)
        player->counters.Word(CPlayerCounters::kMoneyReceived) += MoneyPerContainer();
}

void CBuilding::MineWithTransportBaseRoutine()
{
    if (workState != 1 || !DigPortion())
        return;
    if (FindResourceOrStop(false))
        workCounter = BuildingResourcesWord(*this, kBuildingWordMineInterval);
    // Booked first, as the carrier check compares the new stock with the load size.
    BookContainerMoney();
    CheckCarrierRequest();
}

// A request of 1 runs the door to its last frame, another value back to frame 0; a door already
// there finishes on the same call.
void CBuilding::MoveDoor()
{
    uint8_t& frame = AnimationFrame(*this, 0);
    if (doorRequest == 1) {
        const int32_t last = AnimationFrameCount(*this, 0) - 1;
        if (frame < last)
            ++frame;
        if (frame >= last)
            workState = 0;
    } else {
        if (frame > 0)
            --frame;
        if (frame == 0)
            workState = 0;
    }
}

void CBuilding::RefineryRoutine()
{
    // Refining goes on while the door moves or a container is being taken in.
    RefiningStep();
    if (workState == 4) {
        MoveDoor();
    } else if (workState == 3 && PlayContainerAnimation()) {
        ++refineryContainers;
        if (!refining)
            StartContainer();
        workState = 0;
        RemoveHeldObject(0);
    }
}

void CBuilding::ResourceTransportBaseRoutine()
{
    if (workState == 4) {
        MoveDoor();
    } else if (workState == 3 && player && player->sendingToBase && PlayContainerAnimation()) {
        BookContainerMoney();
        workState = 0;
        RemoveHeldObject(0);
        CheckCarrierRequest();
    }
}

void CBuilding::ReceiveContainers(int32_t count)
{
    // These types book the container in their own routine when the animation of state 3 ends; the
    // others are credited at once.
    if (BuildingResourcesWord(*this, kWordFlags) & kContainerObjects) {
        workCounter = AnimationFrameCount(*this, 0);
        AnimationFrame(*this, 0) = 0;
        workState = 3;
        return;
    }
    if (buildingType == kRefinery || buildingType == kMineWithRefinery) {
        refineryContainers += count;
        if (!refining)
            StartContainer();
        workState = 0;
        return;
    }
    if (resources == 0)
        MarkChanged();
    const int32_t amount = count * MoneyPerContainer();
    resources += amount;
    if (player)
        player->counters.Word(CPlayerCounters::kMoneyReceived) += amount;
    workState = 0;
    CheckCarrierRequest();
}

void CBuilding::ReserveServiceSlot()
{
    serviceSlotBusy = 1;
    serviceSlotTick = CurrentGameTick();
}

void CBuilding::ClearServiceSlot()
{
    serviceSlotBusy = 0;
}

bool CBuilding::IsReadyForDelivery()
{
    if (serviceSlotBusy) {
        // A reservation made at tick 1000 blocks up to tick 1400; the first query after that
        // clears it, so an unused reservation does not hold the slot for good.
        if (serviceSlotTick + kReservationTicks >= CurrentGameTick())
            return false;
        serviceSlotBusy = 0;
    }
    return workState == 0;
}

bool CBuilding::IsContainerReady()
{
    return IsReadyForDelivery() && GetHeldObject(0) != nullptr;
}

CGameObject* CBuilding::TakeContainer()
{
    CGameObject* container = GetHeldObject(0);
    if (!container)
        return nullptr;
    // This reference passes to the caller; without it, emptying the slot could destroy the
    // container.
    container->AddRef();
    RemoveHeldObject(0);
    ResumeMining();
    container->orientation[kDirection] = 0;
    return container;
}

void CBuilding::DeliverContainer(CGameObject* container)
{
    if (!container)
        return;
    container->orientation[kDirection] = SlotDirection(*this, kSlotContainer);
    // A container already in the slot is left there, as taking it out might drop its last
    // reference.
    if (GetHeldObject(0) != container) {
        RemoveHeldObject(0);
        SetHeldObject(container, 0);
    }
    ReceiveContainers(1);
}

void CBuilding::SetDoorRequest(uint8_t value)
{
    // Kept for types without a door too, but only a door puts the building in state 4, where
    // MoveDoor acts.
    doorRequest = value;
    if (BuildingResourcesWord(*this, kWordFlags) & kHasDoor)
        workState = 4;
}

// An inactive building is not ready, nor a transport base that is not sending. Past that, a type
// without a door is ready, and with 8 frames open means frame 7 and closed frame 0.
bool CBuilding::IsDoorReady(int32_t open)
{
    if (!active)
        return false;
    if ((buildingType == kResourceTransportBase || buildingType == kMineWithTransportBase) &&
        !(player && player->sendingToBase))
        return false;
    if (!(BuildingResourcesWord(*this, kWordFlags) & kHasDoor))
        return true;
    const uint8_t frame = AnimationFrame(*this, 0);
    return open == 1 ? frame >= AnimationFrameCount(*this, 0) - 1 : frame == 0;
}

void CBuilding::CheckCarrierRequest()
{
    // Stock and deposited money count together: 600 and 400 meet a load size of 1000.
    if (player && player->sendingToBase && resources + depositedMoney >= BuildingResourcesWord(*this, kWordLoadSize))
        RequestCarrier(*player, this);
}

void CBuilding::SetSendingToBase(int32_t on)
{
    if (buildingType != kResourceTransportBase && buildingType != kMineWithTransportBase)
        return;
    if (on) {
        // A mine halted in state 2 digs again only if the search finds a filled cell, which also
        // renews resourcePoint.
        if (buildingType == kMineWithTransportBase && workState == 2 && FindResourcePoint())
            workState = 1;
        if (powerSwitch == 0) {
            PowerOn();
            MarkChanged();
        }
        return;
    }
    if (buildingType == kMineWithTransportBase)
        workState = 2;
    if (powerSwitch == 1) {
        PowerOff();
        MarkChanged();
    }
}
