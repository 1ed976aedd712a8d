// The least forms of the building operations whose own work (power network, add-on placement, resources, exits
// and passages, supply, laser wall links, weather orders, placement on the grid) has not landed yet. Each does
// the smallest thing its callers here rely on, and is replaced where that work is built.
#include "buildings/building.h"
#include "buildings/building_owner_services.h"

#include "objects/map_cells.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "world/world_grids.h"

#include <cstdlib>
#include <utility>

namespace {

int32_t Word(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

} // namespace

// Without the network search: generators, working buildings and consumers that need no power connect, a power
// plant heads a network of its own, and everything else waits for power.
bool CBuilding::TryConnect()
{
    if (buildingType == kGeneratorAddOn || buildingType == kSolarAddOn)
        return true;
    if (!player)
        return false;
    if (active)
        return true;
    const bool plant = buildingType >= kPowerPlant && buildingType <= kAccumulator;
    if (!plant && Word(*this, kBuildingWordPowerNeed) == 0) {
        SetActive(1);
        return true;
    }
    if (buildingType == kPowerPlant || buildingType == kSolarPowerPlant) {
        SetActive(1);
        isNetworkHead = 1;
        powerProduced = int32_t(powerOutput);
        powerNeeded = powerFromAccumulators = powerToAccumulators = 0;
        player->AddPowerNetwork(this);
        return true;
    }
    waitingForPower = 1;
    powerRetryDelay = buildingType == kPowerRelay ? 30 : 80;
    SetActive(0);
    return false;
}

void CBuilding::LeaveNetwork()
{
    if (isNetworkHead && player)
        player->RemovePowerNetwork(this);
    isNetworkHead = 0;
    ReleaseRef(std::exchange(powerNetwork, nullptr));
}

void CBuilding::PowerOff()
{
    SetActive(0);
}

void CBuilding::NetworkRebalance() {}

int32_t CBuilding::MaxAddOns()
{
    return Word(*this, kBuildingWordMaxAddOns);
}

// Newest first, each side holding the other.
void CBuilding::AttachAddOn(CBuilding& host)
{
    if (FindObject(host.addOns, this) < 0)
        host.addOns.InsertAt(0, this);
    if (hostBuilding != &host) {
        host.AddRef();
        ReleaseRef(std::exchange(hostBuilding, &host));
    }
}

void CBuilding::DetachAddOn(CBuilding& host)
{
    RemoveObject(host.addOns, this);
}

void CBuilding::ApplyWeather() {}

// The host's cell test for an add-on: the host's layer, a cell beside the host, a buildable kind (or an open
// lower layer) and a free cell; then the add-on's power reach. The add-on placement work replaces it with the
// full test.
uint8_t CBuilding::TestCell(CBuilding* addOn, int32_t x, int32_t y, int32_t layer, int32_t, int32_t ignoreOccupancy)
{
    if (layer != (position.z >> 13))
        return 0;
    static const int8_t kAround[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    bool beside = false;
    for (const auto& step : kAround) {
        CMapObject* found = nullptr;
        GetObjectAtCell(x + step[0], y + step[1], layer, found);
        beside = beside || found == this;
        if (found)
            found->Release();
    }
    if (!beside)
        return 0;
    const uint32_t word = CellGrid.Get(x, y);
    if (layer == 0) {
        const int32_t kind = int32_t(word & 0xF);
        if (kind != 0 && kind != 2 && kind != 4 && kind != 7)
            return 0;
    } else if (!(word & kCellTunnelLevel)) {
        return 0;
    }
    if (!ignoreOccupancy && CellOccupancy(word, layer) != 0)
        return 0;
    if (!addOn || addOn->buildingType == kGeneratorAddOn || addOn->buildingType == kSolarAddOn)
        return 3;
    return addOn->TestPowerSupply(CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)},
                                  Word(*addOn, kBuildingWordPowerNeed));
}

// The long-range attack remembers its point; the firing is the long-range buildings' work.
void CBuilding::AttackPoint(int32_t x, int32_t y, int32_t layer)
{
    targetPoint = CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)};
    targetSet = 1;
}

bool CBuilding::CanAddAddOn()
{
    return addOns.GetSize() + reservedAddOnCount < MaxAddOns();
}

void CBuilding::OrderAddOn(int32_t, int32_t, int32_t) {}

void CBuilding::SwitchPowerOn()
{
    powerSwitch = 1;
    TryConnect();
}

void CBuilding::SwitchPowerOff()
{
    powerSwitch = 0;
    waitingForPower = 0;
    PowerOff();
}


// The area of the headquarters' help is the mode's bit number.
void CBuilding::SetHeadquartersMode(int32_t mode)
{
    if (headquartersSlot != 255 || (mode != 1 && mode != 2 && mode != 4 && mode != 8))
        return;
    headquartersSlot = uint8_t(mode == 1 ? 0 : mode == 2 ? 1 : mode == 4 ? 2 : 3);
    if (player)
        SetObjectTypeFlags(*player, headquartersSlot, mode);
}
