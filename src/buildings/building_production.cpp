// Factories: the queue of the owner's designs, payment in instalments while the production time runs, the
// units-limit points taken before paying, the finished unit handed to the exit, and normal or continuous mode.
#include "buildings/building.h"

#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "players/design_lists.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/building_exit_services.h"
#include "vehicles/order.h"

#include <utility>

namespace {

// Runs a factory as a state machine that FactoryRoutine moves on with each call. State 9 picks the
// queue entry, 1 charges for it and counts its time down, 5 plays the frames up, 6 sends the unit
// out, 7 waits for OnFactoryUnitLeft, 8 plays the frames back and returns to 9; 0 is idle.
// queuePosition names the current entry, so whatever edits the queue must move it along.
// amountPaid and unitsLimitReserved record what has to be given back when production is cancelled.
constexpr int32_t kMoneyProduction = 6;
constexpr int32_t kPaymentInterval = 20;
constexpr int32_t kTalkMoneyShort = 4;
constexpr int32_t kTalkMoneyShortBase = 5;
constexpr int32_t kTalkProductionStarts = 9;
constexpr int32_t kTalkUnitLeaves = 10;
constexpr int32_t kTalkQueueEdited = 11;
constexpr uint8_t kBaseWorld = 1;

int32_t DesignFlags(const CUnitDesign& design)
{
    return design.further[0];
}
int32_t DesignTicks(const CUnitDesign& design)
{
    return design.further[1];
}
int32_t DesignCost(const CUnitDesign& design)
{
    return design.further[2];
}

// Later entries move down by one and keep their order, so a caller removing an entry before
// queuePosition has to lower it as well. An index outside the queue is ignored.
void RemoveQueueEntry(CDwordArray& queue, int32_t index)
{
    const int32_t size = queue.GetSize();
    if (index < 0 || index >= size)
        return;
    for (int32_t i = index; i + 1 < size; ++i)
        queue[i] = queue[i + 1];
    queue.SetSize(size - 1, -1, false);
}

} // namespace

bool CBuilding::IsFactory() const
{
    return buildingType == kCivilFactory || buildingType == kMilitaryFactory || buildingType == kShipyard ||
           buildingType == kCombinedFactory;
}

CUnitDesign* CBuilding::FindBuildableEntry(int32_t designId)
{
    CPlayer* owner = player ? player->GetOwner() : nullptr;
    CPlayerTechnology* technology = owner ? owner->GetTechnology() : nullptr;
    if (!technology)
        return nullptr;
    switch (buildingType) {
    case kCivilFactory:
        return technology->FindCivilDesign(designId);
    case kMilitaryFactory:
        return technology->FindMilitaryDesign(designId);
    case kCombinedFactory:
        // The combined factory searches both lists, and the civil one wins if both know the id.
        if (CUnitDesign* civil = technology->FindCivilDesign(designId))
            return civil;
        return technology->FindMilitaryDesign(designId);
    default:
        return technology->FindWaterDesign(designId);
    }
}

// Clearing the amount makes a second call harmless. unitsLimitApplies stays set, so ProduceStep
// takes the points anew if production goes on.
void CBuilding::GiveBackReservation()
{
    if (unitsLimitApplies && int32_t(unitsLimitReserved) > 0) {
        if (player)
            player->ReleaseUnitsLimit(int32_t(unitsLimitReserved));
        unitsLimitReserved = 0;
    }
}

void CBuilding::EditProductionQueue(int32_t designId, int32_t add)
{
    if (add) {
        productionQueue.Add(uint32_t(designId));
        // Only an idle factory needs starting; a working one reaches the new entry in its turn.
        if (workState == 0) {
            workState = 9;
            queuePosition = 0;
        }
        return;
    }
    // The search runs from the end, so the latest order goes first: with A, B, A in the queue and
    // the first A in work, removing A takes the last one and leaves production alone.
    int32_t i = productionQueue.GetSize() - 1;
    while (i >= 0 && int32_t(productionQueue[i]) != designId)
        --i;
    if (i < 0)
        return;
    if (workState == 0) {
        RemoveQueueEntry(productionQueue, i);
        return;
    }
    if (player)
        player->PlayTalk(kTalkQueueEdited, 0);
    if (workState == 1 && i == queuePosition) {
        RemoveQueueEntry(productionQueue, i);
        // Stands one before the gap. If continuous mode still has another copy of the design, the
        // work goes on for that copy, and the step forward in CompleteProduct then lands on the
        // entry that moved into the gap.
        --queuePosition;
        if (IsProductionContinuous() && CountInQueue(designId) > 0)
            return;
        if (player)
            player->RefundMoney(amountPaid, kMoneyProduction);
        GiveBackReservation();
        workState = 9;
        // Undoes the step back, so state 9 picks the entry that followed the removed one.
        ++queuePosition;
    } else if (i < queuePosition) {
        RemoveQueueEntry(productionQueue, i);
        --queuePosition;
    } else {
        RemoveQueueEntry(productionQueue, i);
    }
}

// Mode 0 takes the design out of the queue and cancels its production; mode 1 keeps it and only
// adjusts the price. Mode 2 becomes 1 for the combined factory and 0 for the others.
void CBuilding::OnDesignChanged(int32_t designId, int32_t, int32_t mode)
{
    if (!IsFactory())
        return;
    if (mode == 2)
        mode = buildingType == kCombinedFactory ? 1 : 0;
    const bool producing = workState == 1 && currentProduct == designId;
    if (mode == 0) {
        if (producing) {
            if (player)
                player->RefundMoney(amountPaid, kMoneyProduction);
            GiveBackReservation();
            workState = 9;
            // The entry stays for the loop below, which lowers the position again: with A, B and A
            // in work, the position goes to 1, A is removed, and 0 now names B. In normal mode the
            // direct removal already leaves the position on the next entry.
            if (IsProductionContinuous())
                ++queuePosition;
            else
                RemoveQueueEntry(productionQueue, queuePosition);
        }
        // Runs backwards, so a removal does not shift entries still to be looked at.
        for (int32_t i = productionQueue.GetSize() - 1; i >= 0; --i) {
            if (int32_t(productionQueue[i]) != designId)
                continue;
            RemoveQueueEntry(productionQueue, i);
            if (i < queuePosition)
                --queuePosition;
        }
    } else if (mode == 1 && producing) {
        if (CUnitDesign* design = FindBuildableEntry(designId)) {
            totalCost = DesignCost(*design);
            // With 300 paid and a new price of 200, 100 goes back and 200 counts as paid. The
            // remaining time and the instalment size stay as they were.
            if (amountPaid > totalCost) {
                if (player)
                    player->RefundMoney(amountPaid - totalCost, kMoneyProduction);
                amountPaid = totalCost;
            }
        }
        // The points were taken for the old price; ProduceStep reserves again at the new one
        // before any further work.
        GiveBackReservation();
    }
}

int32_t CBuilding::CountPendingInQueue(int32_t designId) const
{
    if (queuePosition < 0)
        return 0;
    int32_t count = 0;
    for (int32_t i = queuePosition; i < productionQueue.GetSize(); ++i)
        count += int32_t(productionQueue[i]) == designId;
    return count;
}

int32_t CBuilding::CountInQueue(int32_t designId) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < productionQueue.GetSize(); ++i)
        count += int32_t(productionQueue[i]) == designId;
    return count;
}

// The design's full production time, not what is left of it; -1 when nothing is in work or the
// design is no longer found.
int32_t CBuilding::GetCurrentItemTime()
{
    if (currentProduct == -1)
        return -1;
    const CUnitDesign* design = FindBuildableEntry(currentProduct);
    return design ? DesignTicks(*design) : -1;
}

bool CBuilding::IsBlockedByUnitsLimit() const
{
    const CPlayer* owner = player ? player->GetOwner() : nullptr;
    return owner && owner->unitsLimitEnabled && unitsLimitApplies && unitsLimitReserved == 0 &&
           totalCost > owner->GetUnitsLimitLeft();
}

// Production is not cancelled: it stands still in ProduceStep until the points can be reserved
// again.
void CBuilding::ReleaseUnitsLimitReservation()
{
    if (workState == 1 && currentProduct != -1)
        GiveBackReservation();
}

CGameObject* CBuilding::GetReleasedUnit()
{
    if ((workState == 5 || workState == 6 || workState == 7) && producedObject &&
        IsKindOf(producedObject->GetClassId(), kKindVehicle))
        return producedObject;
    return nullptr;
}

// One payment: the step, or all the money there is when it is short. False when the owner was short.
bool CBuilding::PayInstalment(int32_t step, int32_t category)
{
    if (!player)
        return false;
    if (player->GetMoney() < step) {
        // A negative balance counts as nothing to take. With 70 in hand and a step of 100, the 70
        // is spent and counted as paid, and the work waits.
        const int32_t all = player->GetMoney() > 0 ? player->GetMoney() : 0;
        player->SpendMoney(all, category);
        amountPaid += all;
        waitingForMoney = 1;
        player->PlayTalk(player->worldRole == kBaseWorld ? kTalkMoneyShortBase : kTalkMoneyShort, 0);
        return false;
    }
    player->SpendMoney(step, category);
    waitingForMoney = 0;
    amountPaid += step;
    return true;
}

int32_t CBuilding::InstalmentStep(int32_t price, int32_t ticks)
{
    // The added 1 makes up for the rounding down: a price of 500 over 200 ticks gives 500 / 10 + 1
    // = 51, and ten steps cover it, the last one capped by PayDueInstalment. At 20 ticks or fewer
    // the whole price is one step, which also keeps the divisor from being 0.
    return ticks > kPaymentInterval ? price / (ticks / kPaymentInterval) + 1 : price;
}

// Due every 21 ticks from the first: the step, at most what is missing, and the whole rest once fewer than 19
// ticks are left. Between due ticks the work waits while money is short.
bool CBuilding::PayDueInstalment(int32_t category)
{
    const bool due = paymentCountdown <= 0;
    if (due)
        paymentCountdown = kPaymentInterval;
    else
        --paymentCountdown;
    if (!due)
        return !waitingForMoney;
    // Also ends a wait for money when nothing is owed any more, as after a price cut.
    if (amountPaid >= totalCost) {
        waitingForMoney = 0;
        return true;
    }
    const int32_t rest = totalCost - amountPaid;
    if (!PayInstalment(paymentStep < rest ? paymentStep : rest, category))
        return false;
    // The counter has not yet been lowered for this tick. With 18 left, the next due tick would
    // come after the end, so the rest is asked for now; the answer is false only if that falls
    // short.
    return !(workCounter < 19 && totalCost > amountPaid && !PayInstalment(totalCost - amountPaid, category));
}

void CBuilding::FactoryRoutine()
{
    switch (workState) {
    case 9: {
        if (queuePosition >= 0 && queuePosition < productionQueue.GetSize()) {
            currentProduct = int32_t(productionQueue[queuePosition]);
        } else if (IsProductionContinuous() && productionQueue.GetSize() > 0) {
            // Continuous mode starts over at the front once the position has run past the end.
            queuePosition = 0;
            currentProduct = int32_t(productionQueue[0]);
        } else {
            workState = 0;
            // CountPendingInQueue and GetCurrentItemTime read these -1 values as nothing in work.
            queuePosition = currentProduct = -1;
            unitsLimitApplies = unitsLimitReserved = 0;
            productionQueue.SetSize(0);
            break;
        }
        workState = 1;
        const CUnitDesign* design = FindBuildableEntry(currentProduct);
        if (!design) {
            workState = 0;
            break;
        }
        unitsLimitReserved = 0;
        // Only designs with the military flag need units-limit points; for others the reservation
        // in ProduceStep is skipped.
        unitsLimitApplies = uint32_t(DesignFlags(*design) & kDesignMilitary);
        workCounter = DesignTicks(*design);
        // Makes the first instalment due on the first production tick.
        paymentCountdown = 0;
        totalCost = DesignCost(*design);
        amountPaid = 0;
        paymentStep = InstalmentStep(totalCost, workCounter);
        if (player)
            player->PlayTalk(kTalkProductionStarts, 1);
        break;
    }
    case 1:
        ProduceStep();
        break;
    case 5: {
        uint8_t& frame = AnimationFrame(*this, 0);
        // workCounter holds the frame count here, set by CompleteProduct. With 4 frames, three
        // calls bring the frame from 0 to 3 and the fourth goes on to state 6.
        if (frame + 1 >= workCounter)
            workState = 6;
        else if (frame + 1 < AnimationFrameCount(*this, 0))
            ++frame;
        break;
    }
    case 6: {
        CPoint3 outer;
        GetOuterExitPoint(outer);
        // Set before the unit is sent off: if OnFactoryUnitLeft ran during that call, storing 7
        // afterwards would overwrite the state it chose.
        workState = 7;
        if (producedObject)
            VehicleLeaveBuilding(*producedObject, outer);
        if (player)
            player->PlayTalk(kTalkUnitLeaves, 0);
        break;
    }
    case 7:
        // The unit is driving out: the entry rule's hand-shake (OnFactoryUnitLeft) moves the factory on.
        break;
    case 8: {
        uint8_t& frame = AnimationFrame(*this, 0);
        if (frame - 1 <= 0) {
            frame = 0;
            workState = 9;
        } else {
            --frame;
        }
        break;
    }
    default:
        break;
    }
}

void CBuilding::ProduceStep()
{
    if (unitsLimitApplies && unitsLimitReserved == 0) {
        // The points come before the money: while they cannot be had in full, nothing is paid and
        // no time passes.
        if (!player || player->ReserveUnitsLimit(totalCost) < totalCost)
            return;
        unitsLimitReserved = uint32_t(totalCost);
    }
    if (!PayDueInstalment(kMoneyProduction))
        return;
    // Reached only on ticks that PayDueInstalment lets through, so waiting for money lengthens the
    // production.
    if (--workCounter > 0)
        return;
    if (amountPaid < totalCost) {
        // The time is over but money is still owed. The counter is held at 0, so later ticks come
        // back here until the price is paid.
        workCounter = 0;
        return;
    }
    CompleteProduct();
}

void CBuilding::CompleteProduct()
{
    const CUnitDesign* design = FindBuildableEntry(currentProduct);
    if (!design) {
        workState = 0;
        return;
    }
    // Cleared without releasing the points to the player, since they now belong to the finished
    // unit; a later GiveBackReservation must not return them.
    unitsLimitReserved = 0;
    CGameObject* unit = CreateObjectFromDesign(*design, player);
    // The factory keeps the reference to the unit until it has left; one still held from before is
    // released.
    ReleaseRef(std::exchange(producedObject, unit));
    if (unit) {
        if (auto* mapUnit = dynamic_cast<CMapObject*>(unit))
            mapUnit->SetVisibilityMask(GetVisibilityMask());
        CPoint3 inner;
        uint8_t direction = 0;
        GetInnerExitPoint(inner, direction);
        VehiclePlaceAt(*unit, inner, direction, 1);
    }
    // Continuous mode keeps the entry and steps past it; otherwise the removal itself brings the
    // next entry to this position.
    if (IsProductionContinuous())
        ++queuePosition;
    else
        RemoveQueueEntry(productionQueue, queuePosition);
    const int32_t frames = AnimationFrameCount(*this, 0);
    if (frames > 1) {
        workState = 5;
        workCounter = frames;
        AnimationFrame(*this, 0) = 0;
        SetFlagsAndStamp(2);
    } else {
        workState = 6;
    }
}

// The factory side of a unit that has driven out: it moves on to the destination point and joins its side's
// unit list; the door closes behind it.
void CBuilding::OnFactoryUnitLeft(CGameObject& vehicle)
{
    // Other vehicles are ignored, and so is a second report for the same unit, because
    // producedObject is null by then.
    if (&vehicle != producedObject)
        return;
    ReportExitCorridor();
    COrder* move = COrder::COrderWithCode(7);
    // Each coordinate is cut to a byte, so only 0 to 255 arrive unchanged; 300 would become 44.
    move->args[0] = uint8_t(destinationPoint.x);
    move->args[1] = uint8_t(destinationPoint.y);
    move->args[2] = uint8_t(destinationPoint.z);
    if (auto* active = dynamic_cast<CActive*>(&vehicle))
        active->ReceiveOrder(move);
    move->Release();
    if (player)
        player->InsertObject(&vehicle, 1, 0, this);
    // The reference is dropped last, after the order and the entry in the unit list, so the
    // factory holds the unit through both.
    ReleaseRef(std::exchange(producedObject, nullptr));
    const int32_t frames = AnimationFrameCount(*this, 0);
    if (frames > 1) {
        workState = 8;
        // State 8 counts down from here: with 4 frames it starts at 3, and the third call sets 0
        // and state 9, which picks the next product.
        AnimationFrame(*this, 0) = uint8_t(frames - 1);
        SetFlagsAndStamp(4);
    } else {
        workState = 9;
    }
}
