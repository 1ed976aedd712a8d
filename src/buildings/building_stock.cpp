// Stock and loads: what carriers, transporters and the space station take from a building's stock, the station
// dispatching a full load, and the points and cells where vehicles are served.
#include "buildings/building.h"
#include "buildings/building_dock_cells.h"
#include "buildings/building_owner_services.h"

#include "objectclasses/projectile_services.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kBuildingStockWordFlags = 61;
constexpr int kBuildingStockWordContainerType = 64;
constexpr int kBuildingStockWordLoadSize = 66;
constexpr int kWordDispatchKind = 81;
constexpr int32_t kDockFlags = 0x31;
constexpr int kBuildingStockSlotContainer = 8;
constexpr int kSlotDock = 20;
constexpr int kSlotDockSecond = 21;
constexpr int kBuildingStockSlotExit = 47;
constexpr int kSlotTransport = 48;
constexpr int32_t kMoneyCategoryStation = 14;

int32_t BuildingStockWord(const CGameObject& object, int n)
{
    // An object without a type record reads as 0 for every word, so callers need no check of their
    // own.
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

// The cell under a mesh slot of a building standing at a cell's centre; false for a missing slot.
bool DockCell(const CGameObject& building, int slot, int32_t x, int32_t y, int32_t direction, int32_t& cx, int32_t& cy)
{
    CPoint3 offset;
    if (!CMesh::GetSlotTransformed(building.GetMesh(), slot, uint8_t(direction), offset))
        return false;
    // The offset is added to the cell's centre in 1/256 cells. For x 10 an offset of 300 gives
    // 2988, which is cell 11, and an offset of -200 gives 2488, which is cell 9. The 16-bit wrap
    // keeps the result within 0 to 255.
    cx = uint16_t(x * 256 + 128 + int16_t(offset.x)) >> 8;
    cy = uint16_t(y * 256 + 128 + int16_t(offset.y)) >> 8;
    return true;
}

// The building's position plus a mesh slot turned by its direction; the position alone without the slot.
void ServicePoint(const CGameObject& building, int slot, CPoint3& out)
{
    out = building.position;
    CPoint3 offset;
    if (CMesh::GetSlotTransformed(building.GetMesh(), slot, building.orientation[kDirection], offset)) {
        out.x = uint16_t(out.x + offset.x);
        out.y = uint16_t(out.y + offset.y);
        out.z = uint16_t(out.z + offset.z);
    }
}

} // namespace

// The stock is raised before the dispatch check, which reads it, so the addition that completes a
// load also starts its dispatch.
void CBuilding::AddStock(int32_t amount)
{
    resources += amount;
    if (player)
        player->counters.Word(CPlayerCounters::kMoneyReceived) += amount;
    CheckStockDispatch();
}

// Dispatch kind 1 sends out a carrier and kind 2 prepares a container. Any other kind only
// notifies the player's side that the stock is ready.
void CBuilding::CheckStockDispatch()
{
    const int32_t load = BuildingStockWord(*this, kBuildingStockWordLoadSize);
    if (resources < load)
        return;
    // The load is reserved even if no carrier can be made now; TakeLoad and TakeLoadWithContainer
    // clear the reservation again.
    loadReserved = load;
    const int32_t kind = BuildingStockWord(*this, kWordDispatchKind);
    if (kind == 1) {
        // One carrier at a time: while it exists, further stock just accumulates.
        if (carrierObject)
            return;
        CGameObject* carrier = CreateObjectOfType(BuildingStockWord(*this, kBuildingWordCarrierType), player, true);
        if (!carrier)
            return;
        ReleaseRef(std::exchange(carrierObject, carrier)); // the creator's reference stays here
        if (auto* mapCarrier = dynamic_cast<CMapObject*>(carrier))
            mapCarrier->SetVisibilityMask(GetVisibilityMask());
        // The carrier is docked after it has been stored in carrierObject and given the building's
        // visibility. The animation then restarts from frame 0 for state 16.
        DockCarrier(*carrier, *this);
        AnimationFrame(*this, 0) = 0;
        workState = 16;
        return;
    }
    // A container still held in slot 0 from an earlier load is reused, so the state and animation
    // are not restarted, but the notice below is still sent.
    if (kind == 2 && !GetHeldObject(0)) {
        if (CGameObject* container = CreateObjectOfType(BuildingStockWord(*this, kBuildingStockWordContainerType), nullptr, false)) {
            container->orientation[kDirection] = SlotDirection(*this, kBuildingStockSlotContainer);
            SetHeldObject(container, 0);
            // The building now holds the container, so the creator's reference is dropped.
            container->Release();
        }
        AnimationFrame(*this, 0) = 0;
        workState = 23;
    }
    if (player)
        OnStationStockReady(*player, this);
}

// Takes one full load, or whatever is left. With a load size of 100, a stock of 250 returns 100
// and keeps 150, while a stock of 60 returns 60 and keeps 0.
int32_t CBuilding::TakeLoad()
{
    const int32_t load = BuildingStockWord(*this, kBuildingStockWordLoadSize);
    loadReserved = 0;
    if (resources < load)
        return std::exchange(resources, 0);
    resources -= load;
    return load;
}

// Hands over the money through amount and the container as the return value. Without a container
// the result is null, yet the money is still taken and the state still becomes 24.
CGameObject* CBuilding::TakeLoadWithContainer(int32_t& amount)
{
    const int32_t load = BuildingStockWord(*this, kBuildingStockWordLoadSize);
    amount = resources >= load ? load : resources;
    resources -= amount;
    loadReserved = 0;
    CGameObject* container = GetHeldObject(0);
    if (container) {
        // This reference keeps the container alive when the slot lets go of it, and it passes to
        // the caller, who must release it.
        container->AddRef();
        RemoveHeldObject(0);
        container->orientation[kDirection] = 0;
    }
    workState = 24;
    return container;
}

// Fills one load from the deposited money first and tops it up from the stock. With a load of 500,
// a deposit of 300 and a stock of 1000, it takes 300 and 200, leaving 0 and 800.
int32_t CBuilding::TakeTransportLoad()
{
    const int32_t load = BuildingStockWord(*this, kBuildingStockWordLoadSize);
    // std::clamp needs its upper bound not to be below the lower one, hence the max with 0; a
    // negative deposit counts as nothing.
    const int32_t fromDeposit = std::clamp(depositedMoney, 0, std::max(load, 0));
    depositedMoney -= fromDeposit;
    const int32_t fromStock = std::clamp(resources, 0, std::max(load - fromDeposit, 0));
    resources -= fromStock;
    const int32_t taken = fromDeposit + fromStock;
    // The amount is booked twice on purpose of the counters: once in the total spent and once in
    // the station's category.
    if (player) {
        player->counters.Word(CPlayerCounters::kMoneySpent) += taken;
        player->counters.Word(kMoneyCategoryStation) += taken;
    }
    MarkChanged();
    return taken;
}

int32_t CBuilding::GetOrbitMoneyNeeded()
{
    const CPlayer* owner = player ? player->GetOwner() : nullptr;
    const int32_t sent = owner ? owner->moneySentToOrbit : 0;
    // A target of 10000 with 4000 sent leaves 6000, and overshooting gives 0. Without an owner the
    // whole target is still needed.
    return std::max(orbitTarget - sent, 0);
}

bool CBuilding::IsReadyForCarrier()
{
    // Kind 2 is ready only on the last frame of its animation, for example frame 11 of 12; other
    // kinds are ready whenever they are active.
    if (BuildingStockWord(*this, kWordDispatchKind) == 2)
        return AnimationFrame(*this, 0) == AnimationFrameCount(*this, 0) - 1;
    return active != 0;
}

void CBuilding::GetDockPoint(CPoint3& out, int32_t& direction)
{
    ServicePoint(*this, kSlotDock, out);
    // The slot's direction is relative to the mesh, so the building's own is added; the sum is not
    // reduced to a byte here.
    direction = int32_t(SlotDirection(*this, kSlotDock)) + orientation[kDirection];
}

void CBuilding::GetTransportPoint(CPoint3& out, int32_t& direction)
{
    ServicePoint(*this, kSlotTransport, out);
    direction = int32_t(SlotDirection(*this, kSlotTransport)) + orientation[kDirection];
}

// Works from the given cell and direction instead of the building's own, so it can answer for a
// placement the building does not have. A pair stays at -1 when the type has no such cell or the
// mesh lacks the slot.
void CBuilding::GetDockCells(int32_t x, int32_t y, int32_t direction, int32_t& x1, int32_t& y1, int32_t& x2,
                             int32_t& y2)
{
    x1 = y1 = x2 = y2 = -1;
    int first = -1, second = -1;
    switch (uint32_t(BuildingStockWord(*this, kBuildingWordType))) {
    case kCivilFactory:
    case kMilitaryFactory:
    case kShipyard:
    case kTeleport:
    case kPassage:
    case kCombinedFactory:
        first = kBuildingStockSlotExit;
        break;
    case kTransportCenter:
        first = kSlotTransport;
        break;
    case kMine:
    case kRefinery:
    case kResourceTransportBase:
    case kMineWithRefinery:
    case kMineWithTransportBase:
        // Any one of the three bits in the mask is enough to give the building its two dock cells.
        if (BuildingStockWord(*this, kBuildingStockWordFlags) & kDockFlags) {
            first = kSlotDock;
            second = kSlotDockSecond;
        }
        break;
    default:
        break;
    }
    if (first != -1 && !DockCell(*this, first, x, y, direction, x1, y1))
        x1 = y1 = -1;
    if (second != -1 && !DockCell(*this, second, x, y, direction, x2, y2))
        x2 = y2 = -1;
}
