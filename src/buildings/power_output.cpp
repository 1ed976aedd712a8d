// What a power network produces and needs, as the tool-tips, the computer player and the sides ask it, and the
// sun's share: solar plants and their panels follow the day phase and the cloud cover of their sector.
#include "buildings/building.h"

#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "world/world_grids.h"

namespace {

// Networks are at most two links deep; the bound only keeps a damaged chain from looping.
constexpr int kMaxChain = 8;

int32_t PowerOutputWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

// The static cast relies on these lists holding game objects. A null item, or one that is no
// building, comes back as null, so callers test the result.
CBuilding* PowerOutputAsBuilding(CRefPersistentObject* item)
{
    return dynamic_cast<CBuilding*>(static_cast<CGameObject*>(item));
}

bool IsSolar(uint32_t type)
{
    return type == kSolarPowerPlant || type == kSolarAddOn;
}

// Adds the need of every building of the list that waits for power, is switched on, is not suspended and stands
// in the head's consumer reach.
int64_t WaitingNeedInReach(CBuilding& head, CObjectArray* list)
{
    int64_t sum = 0;
    for (int32_t i = 0; list && i < list->GetSize(); ++i) {
        CBuilding* building = PowerOutputAsBuilding((*list)[i]);
        if (!building || !IsLive(building) || !building->waitingForPower || !building->powerSwitch ||
            (building->flags & kGameObjectSuspended))
            continue;
        if (head.IsInConsumerReach(building->position))
            sum += PowerOutputWord(*building, kBuildingWordPowerNeed);
    }
    return sum;
}

} // namespace

// Follows powerNetwork from this building until one marked as head turns up. A link that is null,
// leads to no building or leads back to its own building ends the search with null, and the power
// figures then read 0.
CBuilding* CBuilding::GetNetworkHead()
{
    CBuilding* building = this;
    for (int i = 0; i < kMaxChain && building; ++i) {
        if (building->isNetworkHead)
            return building;
        auto* next = dynamic_cast<CBuilding*>(building->powerNetwork);
        if (next == building)
            return nullptr;
        building = next;
    }
    return nullptr;
}

int32_t CBuilding::GetChainTotal()
{
    CBuilding* head = GetNetworkHead();
    return head ? head->powerProduced + head->powerFromAccumulators : 0;
}

int32_t CBuilding::GetPowerDemand()
{
    CBuilding* head = GetNetworkHead();
    return head ? head->powerNeeded + head->powerToAccumulators : 0;
}

// Adds to the network's own demand what WaitingNeedInReach finds in the lists of this building's
// player. Without a player the network's own demand stands alone.
int32_t CBuilding::GetPowerDemandInReach()
{
    CBuilding* head = GetNetworkHead();
    if (!head)
        return 0;
    int64_t sum = int64_t(head->powerNeeded) + head->powerToAccumulators;
    if (player) {
        sum += WaitingNeedInReach(*head, *player->GetBuildingList());
        sum += WaitingNeedInReach(*head, *player->GetAddOnList());
    }
    return int32_t(sum);
}

// Solar buildings answer with the full figure of their record, whatever the sun gives now; other
// types answer with their current powerOutput.
int32_t CBuilding::GetPowerOutput()
{
    if (electronics == kMaxElectronics && !(flags & kActiveElectronicsRecover))
        return 0;
    if (IsSolar(buildingType)) {
        int32_t full = PowerOutputWord(*this, kBuildingWordPowerOutput);
        // The first add-on's figure is taken for all of them: a plant of 100 with three add-ons of
        // 20 gives 160.
        if (addOns.GetSize() > 0)
            if (CBuilding* first = PowerOutputAsBuilding(addOns[0]))
                full += addOns.GetSize() * PowerOutputWord(*first, kBuildingWordPowerOutput);
        return full;
    }
    return int32_t(powerOutput);
}

// A nonzero member marks a call passed down from a plant or head. It keeps the callee from summing
// and balancing a network in its turn.
void CBuilding::UpdateSolarOutput(int32_t level, int32_t member)
{
    if (!IsSolar(buildingType))
        return;
    sunLevel = uint32_t(level);
    const int32_t cloud = SectorByteGrid.Get(position.x >> kSectorShift, position.y >> kSectorShift);
    const int64_t clear = (15300 - 60 * cloud) / 255;
    // Cloud 0 gives clear 60 and cloud 255 gives 0, so the weather factor runs from 100 down to 40
    // percent. With cloud 128, a record word of 200 and level 50, clear is 29 and the output 69 *
    // 200 * 50 / 10000 = 69.
    powerOutput = uint32_t((clear + 40) * PowerOutputWord(*this, kBuildingWordPowerOutput) * level / 10000);
    if (buildingType != kSolarPowerPlant)
        return;
    for (int32_t i = 0; i < addOns.GetSize(); ++i)
        if (CBuilding* addOn = PowerOutputAsBuilding(addOns[i]); addOn && IsLive(addOn)) {
            addOn->UpdateSolarOutput(level, 1);
            powerOutput += addOn->powerOutput;
        }
    if (!isNetworkHead || member)
        return;
    int64_t produced = powerOutput;
    for (int32_t i = 0; networkPlants && i < networkPlants->GetSize(); ++i) {
        CBuilding* plant = PowerOutputAsBuilding((*networkPlants)[i]);
        if (!plant || !IsLive(plant))
            continue;
        // Refreshed before it is added, so the sum holds this level's output; for plants that are
        // not solar the call changes nothing.
        plant->UpdateSolarOutput(level, 1);
        if (plant->buildingType == kPowerPlant || plant->buildingType == kSolarPowerPlant)
            produced += plant->powerOutput;
    }
    // The new total is stored before balancing, and an unchanged total spares the network the
    // work.
    if (int32_t(produced) != powerProduced) {
        powerProduced = int32_t(produced);
        BalancePower();
    }
}

// The phase travels from the head to its plants and from a solar plant to its add-ons, which alone
// turn. The member mark stops a plant from walking a network list again.
void CBuilding::UpdateSolarPanels(int32_t phase, int32_t member)
{
    if (isNetworkHead && !member)
        for (int32_t i = 0; networkPlants && i < networkPlants->GetSize(); ++i)
            if (CBuilding* plant = PowerOutputAsBuilding((*networkPlants)[i]); plant && IsLive(plant))
                plant->UpdateSolarPanels(phase, 1);
    if (buildingType == kSolarPowerPlant)
        for (int32_t i = 0; i < addOns.GetSize(); ++i)
            if (CBuilding* addOn = PowerOutputAsBuilding(addOns[i]); addOn && IsLive(addOn))
                addOn->UpdateSolarPanels(phase, 1);
    if (buildingType == kSolarAddOn)
        TurnSolarPanel(phase);
}

void CBuilding::TurnSolarPanel(int32_t phase)
{
    // Outside phases 71 to 210 the panel goes to state 32, unless it is in 32 or 33 already;
    // setting it again would throw 33 back to 32.
    if (phase < 71 || phase > 210) {
        if (workState != 32 && workState != 33)
            workState = 32;
        return;
    }
    if (workState == 29)
        return;
    // The direction is relative to the building and wraps in a byte: phase 80 with the building at
    // 100 gives 236.
    const uint8_t facing = uint8_t(phase - orientation[kDirection]);
    if (workState == 32 || workState == 33) {
        workState = 29;
        serviceEnabled = facing;
        return;
    }
    CGameObject* panel = equipment[0];
    if (!panel)
        return;
    // Each change of direction halves the snow, so 9 becomes 4, then 2.
    if (panel->orientation[kDirection] != facing)
        snow = uint8_t(snow / 2);
    panel->orientation[kDirection] = facing;
}

void CBuilding::SetChargePercent(int32_t percent)
{
    // The product is taken in 64 bits: 75 percent of 50000000 passes through 3750000000, too much
    // for 32 signed bits.
    storedEnergy = int32_t(uint64_t(uint32_t(percent)) * uint32_t(energyCapacity) / 100u);
    workState = 0;
    chargeRate = 10;
    workCounter = 0;
    const int32_t frames = AnimationFrameCount(*this, 0);
    // Spreads 0 to 100 percent over the frames: with 11 frames, 50 percent shows frame 5 and 100
    // percent frame 10, the last.
    const int32_t frame = percent * (frames - 1) / 100;
    if (frame < frames)
        AnimationFrame(*this, 0) = uint8_t(frame);
}
