// The power network: a head plant with the plants, relays and accumulators that joined it and the consumers it
// feeds. Buildings join when switched on or when their retry comes round, networks in reach of a new plant merge
// into the one it joined, and a network whose plant goes dissolves; every former member then retries, so the
// network rebuilds itself over the next ticks.
#include "buildings/building.h"

#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/world_player.h"

#include <cstdlib>
#include <utility>

namespace {

// Both reaches are in cells and are read from the type record of whichever head or plant does the
// reaching.
constexpr int32_t kWordConsumerReach = 58;
constexpr int32_t kWordPlantReach = 59;
// A relay that finds no network tries again sooner than other buildings do.
constexpr int32_t kRelayRetry = 30;
constexpr int32_t kRetry = 80;

int32_t PowerNetworkWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

// The type in the record can differ from buildingType: PowerOn uses it to see what a foreign
// building really is.
uint32_t PowerNetworkRecordType(const CGameObject& object)
{
    return uint32_t(PowerNetworkWord(object, kBuildingWordType));
}

// Relies on the plant types having consecutive values, with the accumulator last.
bool IsPlantType(uint32_t type)
{
    return type >= kPowerPlant && type <= kAccumulator;
}

bool PowerNetworkIsGenerator(uint32_t type)
{
    return type == kGeneratorAddOn || type == kSolarAddOn;
}

// The static_cast is unchecked, so only lists that hold game objects may be read through this; a
// null item gives null.
CBuilding* PowerNetworkAsBuilding(CRefPersistentObject* item)
{
    return dynamic_cast<CBuilding*>(static_cast<CGameObject*>(item));
}

// Each member holds a counted reference to its head. The new head is referenced before the old one
// is released, so setting the same head again does no harm.
void SetNetwork(CBuilding& building, CBuilding* head)
{
    if (head)
        head->AddRef();
    ReleaseRef(std::exchange(building.powerNetwork, head));
}

int32_t MapDistanceCells(const CPoint3& a, const CPoint3& b)
{
    const int32_t dx = std::abs(int32_t(a.x) - int32_t(b.x));
    const int32_t dy = std::abs(int32_t(a.y) - int32_t(b.y));
    // The division drops the remainder: differences of 1000 and 600 give 1300 / 256 = 5, so a
    // reach of 5 covers distances up to 1535 units.
    return (dx > dy ? dx + dy / 2 : dy + dx / 2) / 256;
}

// Whether the head's network reaches the point: the head or one of its plants (types 1 to 3 for plant reach,
// accumulators too for consumer reach) within its own reach word.
bool NetworkReaches(CBuilding& head, const CPoint3& point, bool plantReach)
{
    const int32_t word = plantReach ? kWordPlantReach : kWordConsumerReach;
    if (MapDistanceCells(head.position, point) <= PowerNetworkWord(head, word))
        return true;
    for (int32_t i = 0; head.networkPlants && i < head.networkPlants->GetSize(); ++i) {
        CBuilding* member = PowerNetworkAsBuilding((*head.networkPlants)[i]);
        if (!member || !IsLive(member))
            continue;
        const uint32_t type = PowerNetworkRecordType(*member);
        if (plantReach && !(type >= kPowerPlant && type <= kPowerRelay))
            continue;
        if (MapDistanceCells(member->position, point) <= PowerNetworkWord(*member, word))
            return true;
    }
    return false;
}

// Whether an accumulator holds at least 2 whole percent of its capacity; the product is taken in 64 bits so that
// large capacities do not wrap.
bool HoldsTwoPercent(const CBuilding& accumulator)
{
    // The capacity is tested before the division, which would otherwise divide by zero. With a
    // capacity of 1000, 19 stored gives 1 and fails, while 20 gives 2 and passes.
    return accumulator.storedEnergy > 0 && accumulator.energyCapacity != 0 &&
           uint64_t(uint32_t(accumulator.storedEnergy)) * 100u / uint32_t(accumulator.energyCapacity) >= 2u;
}

} // namespace

void CBuilding::PowerOff()
{
    // Leaving a network or a host may drop references to this building, so it holds itself until
    // the end.
    AddRef();
    if (buildingType == kConstructionSite) {
        SetActive(0);
    } else {
        CBuilding* head = dynamic_cast<CBuilding*>(powerNetwork);
        if (isNetworkHead) {
            // The head keeps itself out of the retry here, as it is being switched off.
            DissolveNetwork(1, 1);
        } else if (IsPlantType(buildingType)) {
            // Other members may have been in reach only through this plant, so the whole network
            // is dissolved and the head has to retry as well. A consumer extends nothing and is
            // simply removed below.
            if (head)
                head->DissolveNetwork(0, 1);
        } else if (PowerNetworkIsGenerator(buildingType)) {
            if (auto* host = dynamic_cast<CBuilding*>(hostBuilding))
                host->DetachAddOn(*this);
        } else if (head) {
            head->RemoveMember(*this);
        }
        // The link to the head is cut only now, as the branches above still work through it.
        SetNetwork(*this, nullptr);
        if (buildingType != kPlainAddOn && buildingType != kCarriedBuilding)
            SetActive(0);
    }
    // Cleared last: RemoveMember reads powerSwitch and active to decide whether the building's
    // need must be taken off the totals. Clearing either one earlier would leave that need on the
    // head's account.
    powerSwitch = 0;
    Release();
}

void CBuilding::PowerOn()
{
    const bool suspended = (flags & kGameObjectSuspended) != 0;
    if (PowerNetworkIsGenerator(buildingType)) {
        auto* host = dynamic_cast<CBuilding*>(hostBuilding);
        // A generator works through its host, which must have the same owner and a free add-on
        // place.
        if (host && host->player == player && !suspended && host->addOns.GetSize() < host->MaxAddOns())
            host->AttachAddOn(*this);
    } else if (buildingType == kConstructionSite) {
        if (!suspended)
            SetActive(1);
    } else if (buildingType == kForeignBuilding) {
        // A foreign building never joins a network. It comes on only if its record type is no
        // plant, generator or construction site and needs no power.
        const uint32_t type = PowerNetworkRecordType(*this);
        if (!suspended && !IsPlantType(type) && !PowerNetworkIsGenerator(type) && type != kConstructionSite &&
            PowerNetworkWord(*this, kBuildingWordPowerNeed) == 0) {
            SetActive(1);
            waitingForPower = 0;
        }
    } else if (!suspended && buildingType != kPlainAddOn && buildingType != kCarriedBuilding) {
        if (TryConnect())
            waitingForPower = 0;
    }
    // Records that the building was switched on, not that it got power: it is set even when
    // suspended or when no network was found.
    powerSwitch = 1;
}

// Returns true when the building runs or needs no connection of its own. Otherwise it either joins
// a network in reach, founds one, or is left waiting with a retry delay.
bool CBuilding::TryConnect()
{
    if (PowerNetworkIsGenerator(buildingType))
        return true;
    if (!player)
        return false;
    if (active)
        return true;
    const bool plant = IsPlantType(buildingType);
    const int32_t need = PowerNetworkWord(*this, kBuildingWordPowerNeed);
    if (!plant && need == 0) {
        SetActive(1);
        return true;
    }
    int32_t index = -1;
    CBuilding* head = nullptr;
    // The index carries the search on from one head to the next. An accumulator takes the first
    // network in reach, while others need one that can carry their power need.
    while (CBuilding* candidate = FindNetworkInReachHere(index)) {
        if (buildingType == kAccumulator || candidate->CanSupplyPower(need)) {
            head = candidate;
            break;
        }
    }
    if (!head) {
        // Only real power plants can found a network. The new head starts with its own output as
        // the total and stays out of its own plant list, so its powerNetwork remains null and
        // success is returned directly.
        if (buildingType == kPowerPlant || buildingType == kSolarPowerPlant) {
            SetActive(1);
            isNetworkHead = 1;
            powerProduced = int32_t(powerOutput);
            powerNeeded = powerFromAccumulators = powerToAccumulators = 0;
            player->AddPowerNetwork(this);
            return true;
        }
        waitingForPower = 1;
        powerRetryDelay = buildingType == kPowerRelay ? kRelayRetry : kRetry;
        SetActive(0);
        return false;
    }
    head->AddRef();
    head->ConnectTo(*this);
    if (buildingType >= kPowerPlant && buildingType <= kPowerRelay) {
        // Every further network in reach becomes part of the one joined; its head leaves the owner's list at
        // its place and the search goes on from there.
        while (CBuilding* further = FindNetworkInReachHere(index)) {
            if (further == head) // a list holding a head twice
                continue;
            // Both its member list entries and the owner's list may give up references during the
            // merge, so the old head is held throughout.
            further->AddRef();
            further->MergeInto(*head);
            CObjectArray*& heads = *player->GetPowerNetworkList();
            const int32_t at = heads ? FindObject(*heads, further) : -1;
            if (at >= 0) {
                RemoveObjectAt(*heads, at);
                // Removal moves later entries down by one. With index 2 and the entry at 2
                // removed, index goes back to 1 and the next search starts at 2 again, which is
                // now the following head.
                if (at <= index)
                    --index;
                if (heads->IsEmpty())
                    FreeOptional(heads);
            }
            further->Release();
        }
    }
    head->Release();
    // A consumer the balance switched off again at once keeps the retry it was given.
    return powerNetwork != nullptr;
}

void CBuilding::LeaveNetwork()
{
    AddRef();
    if (isNetworkHead) {
        DissolveNetwork(1, 1);
        // DissolveNetwork returns early for a building without an owner, so the flag is cleared
        // here as well.
        isNetworkHead = 0;
    } else {
        CBuilding* head = dynamic_cast<CBuilding*>(powerNetwork);
        if (head) {
            head->AddRef();
            // Unlike PowerOff, this takes a plant off the list before the network is dissolved, so
            // the leaving building is not given a retry with the rest.
            if (!PowerNetworkIsGenerator(buildingType))
                head->RemoveMember(*this);
            if (IsPlantType(buildingType))
                head->DissolveNetwork(0, 1);
            head->Release();
        }
        SetNetwork(*this, nullptr);
        waitingForPower = 0;
    }
    // Comes after RemoveMember, which needs to see whether the building was still active.
    SetActive(0);
    Release();
}

// Starts behind index and leaves it on the head it found, so a caller begins with -1 and passes
// the same variable again to continue. The head is returned without an added reference.
CBuilding* CBuilding::FindNetworkInReach(int32_t& index, const CPoint3& point)
{
    CObjectArray* heads = player ? *player->GetPowerNetworkList() : nullptr;
    if (!heads)
        return nullptr;
    const uint32_t type = PowerNetworkRecordType(*this);
    // Plants and relays link up over the plant reach; accumulators and consumers use the consumer
    // reach.
    const bool plantReach = type >= kPowerPlant && type <= kPowerRelay;
    for (++index; index < heads->GetSize(); ++index) {
        CBuilding* head = PowerNetworkAsBuilding((*heads)[index]);
        if (head && IsLive(head) && NetworkReaches(*head, point, plantReach))
            return head;
    }
    return nullptr;
}

// Measures from this building and its own plant list, so one without such a list answers for its
// own position only.
bool CBuilding::IsInConsumerReach(const CPoint3& point)
{
    return NetworkReaches(*this, point, false);
}

bool CBuilding::CanSupplyPower(int32_t need)
{
    if (need == 0)
        return true;
    // Summed in 64 bits so that large totals cannot overflow.
    if (int64_t(powerProduced) + powerFromAccumulators >= int64_t(powerNeeded) + powerToAccumulators + need)
        return true;
    // Power now going into accumulators can be redirected. With 100 produced, 60 needed and 40
    // charging, a need of 30 fails the test above but passes here.
    if (powerToAccumulators >= need)
        return true;
    for (int32_t i = 0; networkPlants && i < networkPlants->GetSize(); ++i) {
        CBuilding* plant = PowerNetworkAsBuilding((*networkPlants)[i]);
        // One accumulator able to give is enough whatever the need, because BalancePower spreads a
        // deficit without a limit on the rate.
        if (plant && IsLive(plant) && plant->buildingType == kAccumulator && plant->powerSwitch &&
            HoldsTwoPercent(*plant))
            return true;
    }
    return false;
}

// Called on the head. The newcomer is listed, activated and added to the totals before the balance
// runs, and the balance may switch a consumer off again at once.
void CBuilding::ConnectTo(CBuilding& building)
{
    SetNetwork(building, this);
    if (IsPlantType(building.buildingType)) {
        AppendToOptional(networkPlants, &building);
        building.SetActive(1);
        // Relays and accumulators add no output of their own; the share of an accumulator is set
        // by BalancePower.
        if (building.buildingType == kPowerPlant || building.buildingType == kSolarPowerPlant)
            powerProduced += int32_t(building.powerOutput);
    } else {
        AppendToOptional(networkConsumers, &building);
        building.SetActive(1);
        powerNeeded += PowerNetworkWord(building, kBuildingWordPowerNeed);
    }
    BalancePower();
}

void CBuilding::MergeInto(CBuilding& newHead)
{
    AddRef();
    isNetworkHead = 0;
    SetNetwork(*this, nullptr);
    newHead.ConnectTo(*this);
    // Both lists are detached first, so the loop works on arrays that no longer belong to a
    // network. The old totals are not carried over: ConnectTo adds each member to the new head
    // afresh.
    CObjectArray* plants = std::exchange(networkPlants, nullptr);
    CObjectArray* consumers = std::exchange(networkConsumers, nullptr);
    // Plants go before consumers. Each ConnectTo balances the network, and consumers arriving
    // ahead of the output that feeds them could be shed.
    for (CObjectArray* members : {plants, consumers}) {
        for (int32_t i = 0; members && i < members->GetSize(); ++i) {
            CBuilding* member = PowerNetworkAsBuilding((*members)[i]);
            if (!member || !IsLive(member))
                continue;
            SetNetwork(*member, nullptr);
            newHead.ConnectTo(*member);
        }
    }
    FreeOptional(plants);
    FreeOptional(consumers);
    Release();
}

// Takes a member off its list and its share off the totals. A power plant's output is not
// subtracted here; LeaveNetwork dissolves the network right after removing a plant.
void CBuilding::RemoveMember(CBuilding& building)
{
    building.AddRef();
    // Only a building that is switched on and active has a share in the totals to give back.
    const bool working = building.powerSwitch && building.active;
    if (IsPlantType(building.buildingType)) {
        if (RemoveFromOptional(networkPlants, &building, true) && working && building.buildingType == kAccumulator) {
            // State 39 is charging and 40 discharging, so the rate comes off the matching total.
            if (building.workState == 39)
                powerToAccumulators -= building.chargeRate;
            else if (building.workState == 40)
                powerFromAccumulators -= building.chargeRate;
        }
    } else if (RemoveFromOptional(networkConsumers, &building, true) && working) {
        powerNeeded -= PowerNetworkWord(building, kBuildingWordPowerNeed);
    }
    BalancePower();
    building.Release();
}

// With keep set, the head is neither switched off nor given a retry; without it, it waits like its
// former members. With notify set, the network also leaves the owner's list.
void CBuilding::DissolveNetwork(int32_t keep, int32_t notify)
{
    if (!player)
        return;
    AddRef();
    if (notify)
        player->RemovePowerNetwork(this);
    isNetworkHead = 0;
    // The list is detached before its members are switched off, so nothing reached from SetActive
    // finds them still listed.
    CObjectArray* consumers = std::exchange(networkConsumers, nullptr);
    for (int32_t i = 0; consumers && i < consumers->GetSize(); ++i) {
        CBuilding* consumer = PowerNetworkAsBuilding((*consumers)[i]);
        if (!consumer || !IsLive(consumer))
            continue;
        consumer->SetActive(0);
        consumer->waitingForPower = 1;
        // The delays set the order of rebuilding: power plants retry with 0, relays, accumulators
        // and a head that was not kept with 1, consumers with 2. By then there is a network for
        // them to join.
        consumer->powerRetryDelay = 2;
        SetNetwork(*consumer, nullptr);
    }
    FreeOptional(consumers);
    CObjectArray* plants = std::exchange(networkPlants, nullptr);
    for (int32_t i = 0; plants && i < plants->GetSize(); ++i) {
        CBuilding* plant = PowerNetworkAsBuilding((*plants)[i]);
        if (!plant || !IsLive(plant))
            continue;
        plant->SetActive(0);
        plant->waitingForPower = 1;
        plant->powerRetryDelay = plant->buildingType == kPowerPlant || plant->buildingType == kSolarPowerPlant ? 0 : 1;
        SetNetwork(*plant, nullptr);
    }
    FreeOptional(plants);
    if (!keep) {
        SetActive(0);
        waitingForPower = 1;
        powerRetryDelay = 1;
    }
    Release();
}

// Covers a deficit from the accumulators, or failing that by shedding consumers; any surplus goes
// into accumulators that are not full. Run it after every change to the members or totals.
void CBuilding::BalancePower()
{
    AddRef();
    // Dead members go first, and an emptied list is freed, so a null list means no members.
    for (CObjectArray** members : {&networkPlants, &networkConsumers})
        if (*members) {
            DropDeadObjects(**members);
            if ((*members)->IsEmpty())
                FreeOptional(*members);
        }
    // Only switched-on accumulators that are not suspended take part.
    auto forEachAccumulator = [this](auto&& visit) {
        for (int32_t i = 0; networkPlants && i < networkPlants->GetSize(); ++i) {
            CBuilding* plant = PowerNetworkAsBuilding((*networkPlants)[i]);
            if (plant && plant->buildingType == kAccumulator && plant->powerSwitch &&
                !(plant->flags & kGameObjectSuspended))
                visit(*plant);
        }
    };
    // Starting to discharge takes two percent, but an accumulator already in state 40 goes on
    // until it is empty. This keeps it from switching back and forth around the limit.
    auto canGive = [](const CBuilding& accumulator) {
        return accumulator.storedEnergy > 0 && (HoldsTwoPercent(accumulator) || accumulator.workState == 40);
    };
    auto share = [](CBuilding& accumulator, uint32_t state, int32_t amount) {
        accumulator.SetActive(1);
        accumulator.workState = state;
        accumulator.chargeRate = amount;
    };
    if (powerProduced < powerNeeded) {
        int32_t givers = 0;
        // The givers are counted before anything is shared out, since each share depends on their
        // number.
        forEachAccumulator([&](CBuilding& accumulator) { givers += canGive(accumulator) ? 1 : 0; });
        powerFromAccumulators = powerToAccumulators = 0;
        if (givers > 0) {
            const int32_t deficit = powerNeeded - powerProduced;
            powerFromAccumulators = deficit;
            bool first = true;
            forEachAccumulator([&](CBuilding& accumulator) {
                if (!canGive(accumulator)) {
                    share(accumulator, 0, 0);
                    return;
                }
                // The first giver also takes the remainder, so the shares add up to the deficit
                // exactly: 10 among 3 becomes 4, 3 and 3.
                share(accumulator, 40, deficit / givers + (first ? deficit % givers : 0));
                first = false;
            });
            Release();
            return;
        }
        // Nothing to discharge: consumers go from the front of the list until the rest can be fed.
        int32_t shed = 0;
        // The index moves on only past consumers that are left in place; after a removal the next
        // one has already moved up to it.
        for (int32_t i = 0; networkConsumers && i < networkConsumers->GetSize() && powerProduced < powerNeeded;) {
            CBuilding* consumer = PowerNetworkAsBuilding((*networkConsumers)[i]);
            if (!consumer || !consumer->powerSwitch || !consumer->active) {
                ++i;
                continue;
            }
            // The list and the network link may hold the last references, and the consumer is
            // still used after both are gone.
            consumer->AddRef();
            RemoveObjectAt(*networkConsumers, i);
            powerNeeded -= PowerNetworkWord(*consumer, kBuildingWordPowerNeed);
            SetNetwork(*consumer, nullptr);
            consumer->SetActive(0);
            consumer->waitingForPower = 1;
            // Spreads the retries over 40 to 59 so that shed consumers do not all come back
            // together; the 21st starts at 40 again.
            consumer->powerRetryDelay = uint32_t(40 + shed % 20);
            ++shed;
            consumer->Release();
        }
        if (networkConsumers && networkConsumers->IsEmpty())
            FreeOptional(networkConsumers);
        // Shedding did not close the gap, so there is nothing to charge with; both accumulator
        // totals are already 0.
        if (powerProduced < powerNeeded) {
            Release();
            return;
        }
    }
    int32_t takers = 0;
    forEachAccumulator(
        [&](CBuilding& accumulator) { takers += accumulator.storedEnergy < accumulator.energyCapacity ? 1 : 0; });
    powerFromAccumulators = powerToAccumulators = 0;
    if (takers > 0) {
        // Cannot be negative here, because every path with too little power has returned. At 0 the
        // takers still enter state 39, with a rate of 0.
        const int32_t surplus = powerProduced - powerNeeded;
        powerToAccumulators = surplus;
        bool first = true;
        forEachAccumulator([&](CBuilding& accumulator) {
            // Full accumulators are set idle and take no part in the split, matching the count of
            // takers above.
            if (accumulator.storedEnergy >= accumulator.energyCapacity) {
                share(accumulator, 0, 0);
                return;
            }
            share(accumulator, 39, surplus / takers + (first ? surplus % takers : 0));
            first = false;
        });
    }
    Release();
}
