// The host's side of add-ons: whether another fits, the test of a cell beside the host, the order that places
// one (at once, under a construction site, or through the side's construction orders), the way it faces, and
// attaching and detaching it with its power.
#include "buildings/building.h"

#include "objects/footprint.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "world/terrain_footprint.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <cstdlib>
#include <utility>

namespace {

// Numbers of type record words. The first is read from the add-on and names the construction site
// type, with -1 for an add-on placed without one; the second is read from the site and steers
// ComputeAddOnFacing.
constexpr int32_t kWordSiteType = 43;
constexpr int32_t kWordFacingFlags = 77;
// The greatest height difference allowed between an add-on's ground and a neighbouring building:
// 48 still passes, 49 is too steep.
constexpr int32_t kMaxNeighbourStep = 48;
// Add-ons of this race are built through the side's construction orders.
constexpr int32_t kOrderingRace = 3;

int32_t BuildingAddOnsWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

bool IsGenerator(uint32_t type)
{
    return type == kGeneratorAddOn || type == kSolarAddOn;
}

CBuilding* AsBuilding(CRefPersistentObject* item)
{
    return dynamic_cast<CBuilding*>(static_cast<CGameObject*>(item));
}

// Fails when the building has no player or the player has no world. TestCell then refuses the
// cell, while HasSteepNeighbour reports no steep neighbour.
bool WorldRectOf(const CBuilding& building, WorldRect& rect)
{
    const CWorld* world = building.player ? building.player->GetWorld() : nullptr;
    if (!world)
        return false;
    rect = WorldRect{world->left, world->top, world->right, world->bottom};
    return true;
}

bool SharesSide(int32_t x, int32_t y, int32_t cx, int32_t cy)
{
    // The distances along both axes must add up to exactly 1, so a diagonal cell (1 + 1) and the
    // cell itself (0) do not count.
    return std::abs(x - cx) + std::abs(y - cy) == 1;
}

// The direction from cell (cx, cy) to the bordering cell (x, y), turned back by t; -1 when they do not border.
int32_t FacingFrom(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t t)
{
    // A full turn is 256, so the casts wrap. With t at 192, the neighbour at x + 1 gives 64 - 192
    // = -128, stored as 128. Results lie between 0 and 255, which keeps -1 free for cells that do
    // not border.
    if (y == cy && x == cx + 1)
        return uint8_t(64 - t);
    if (y == cy && x == cx - 1)
        return uint8_t(192 - t);
    if (x == cx && y == cy + 1)
        return uint8_t(128 - t);
    if (x == cx && y == cy - 1)
        return uint8_t(0 - t);
    return -1;
}

} // namespace

int32_t CBuilding::MaxAddOns()
{
    return BuildingAddOnsWord(*this, kBuildingWordMaxAddOns);
}

bool CBuilding::IsAddOnListFull()
{
    return addOns.GetSize() >= MaxAddOns();
}

// Not a pure question: a pending construction site that is no longer in play is let go here, which
// frees the host for the next order. A site still in play blocks a new add-on.
bool CBuilding::CanAddAddOn()
{
    if (IsAddOnListFull())
        return false;
    if (pendingAddOn) {
        auto* site = dynamic_cast<CBuilding*>(pendingAddOn);
        if (site && site->buildingType == kConstructionSite) {
            if (pendingAddOn->flags & kGameObjectInPlay)
                return false;
            ReleaseRef(std::exchange(pendingAddOn, nullptr));
        }
        return true;
    }
    // Orders already given but not yet built count as well. With a limit of 4, two attached and
    // two reserved leave no room.
    return addOns.GetSize() + reservedAddOnCount < MaxAddOns();
}

// Returns 0 when the cell is refused. Otherwise the answer is 3 if no power question arises, or
// whatever the add-on's own power test gives. The cheap grid tests come first and the ground and
// neighbour tests later.
uint8_t CBuilding::TestCell(CBuilding* addOn, int32_t x, int32_t y, int32_t layer, int32_t skipReserved,
                            int32_t ignoreOccupancy)
{
    if (layer != (position.z >> kLayerShift))
        return 0;
    const uint32_t word = CellGrid.Get(x, y);
    const int32_t kind = CellKind(word);
    if (layer == 0) {
        if (kind != 0 && kind != 2 && kind != 4 && kind != 7)
            return 0;
    } else if (!(word & kCellTunnelLevel)) {
        return 0;
    }
    // Something marking the cell (a fire, a crater) keeps add-ons off the surface.
    if (layer != 1 && EffectGrid.Get(x, y) != 0)
        return 0;
    // ignoreOccupancy lifts only this test of the grid word; an object found standing in the cell
    // still refuses it below.
    if (!ignoreOccupancy && (CellOccupancy(word, layer) != 0 || (layer == 0 && kind == kKindBridge)))
        return 0;
    CMapObject* standing = nullptr;
    GetFirstObjectInCell(x, y, layer, standing);
    // Only the presence of an object matters, so the reference handed out by the lookup is given
    // back at once.
    if (standing) {
        standing->Release();
        return 0;
    }
    if (!skipReserved)
        for (int32_t i = 0; i < reservedAddOnCells.GetSize(); ++i)
            if (reservedAddOnCells[i].x == x && reservedAddOnCells[i].y == y)
                return 0;
    WorldRect rect{};
    if (!WorldRectOf(*this, rect))
        return 0;
    // Keeps two cells free along each border. The right and bottom edges are exclusive: in a world
    // from 0 to 64, columns 2 to 61 are allowed.
    if (x < rect.x0 + 2 || x > rect.x1 - 3 || y < rect.y0 + 2 || y > rect.y1 - 3)
        return 0;
    int32_t level = 0, second = 0;
    if (!CalcFootprintGroundLevel(x - 1, y - 1, x + 1, y + 1, rect, level, second))
        return 0;
    if (!TouchesHostOrAddOns(x, y, layer, level))
        return 0;
    // Generators supply power instead of needing it, and without an add-on there is no need to
    // look up.
    if (!addOn || IsGenerator(addOn->buildingType))
        return 3;
    return addOn->TestPowerSupply(CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)},
                                  BuildingAddOnsWord(*addOn, kBuildingWordPowerNeed));
}

bool CBuilding::TouchesHostOrAddOns(int32_t x, int32_t y, int32_t layer, int32_t level)
{
    // Each loop stops at the first contact. Reserved cells count as contacts too, so a chain of
    // add-ons can be ordered before its earlier links are built. The slope test runs only once
    // contact is certain.
    bool touches = IsCellAdjacent(x, y, layer);
    for (int32_t i = 0; !touches && i < addOns.GetSize(); ++i)
        if (CBuilding* addOn = AsBuilding(addOns[i]))
            touches = SharesSide(x, y, addOn->position.x >> kCellShift, addOn->position.y >> kCellShift);
    for (int32_t i = 0; !touches && i < reservedAddOnCells.GetSize(); ++i)
        touches = SharesSide(x, y, reservedAddOnCells[i].x, reservedAddOnCells[i].y);
    return touches && !HasSteepNeighbour(x, y, layer, level);
}

bool CBuilding::HasSteepNeighbour(int32_t x, int32_t y, int32_t layer, int32_t level)
{
    WorldRect rect{};
    if (!WorldRectOf(*this, rect))
        return false;
    for (int32_t ny = y - 1; ny <= y + 1; ++ny)
        for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
            // Looks at up to eight neighbours, diagonals included, and skips those outside the
            // world before the grid is read.
            if ((nx == x && ny == y) || nx < rect.x0 || ny < rect.y0 || nx >= rect.x1 || ny >= rect.y1)
                continue;
            if (CellOccupancy(CellGrid.Get(nx, ny), layer) != kOccupancyStructure)
                continue;
            CMapObject* found = nullptr;
            GetObjectAtCell(nx, ny, layer, found);
            bool steep = false;
            if (auto* building = dynamic_cast<CBuilding*>(found)) {
                // A carried building is off the ground, so its baseHeight is compared instead of
                // its present z.
                const int32_t height =
                    building->buildingType == kCarriedBuilding ? building->baseHeight : int32_t(building->position.z);
                steep = std::abs(height - level) > kMaxNeighbourStep;
            }
            // The reference is dropped before either way out of the loop; the height has already
            // been read by then.
            ReleaseRef(found);
            if (steep)
                return true;
        }
    return false;
}

// Takes one of three ways. For the ordering race it reserves the cell and leaves the building to
// the player's orders; otherwise it places the add-on directly or starts a construction site for
// it, after TestCell has agreed.
void CBuilding::OrderAddOn(int32_t x, int32_t y, int32_t quarter)
{
    const int32_t addOnType = BuildingAddOnsWord(*this, kBuildingWordAddOnType);
    const CRecordClass* section = ParDatabase().GetRecordClass(typeId);
    if (section && section->side == kOrderingRace) {
        if (CanAddAddOn() && player) {
            // The count and the cell are entered together: CanAddAddOn reads the first, TestCell
            // the second. RemoveReservedPoint takes them out again.
            ++reservedAddOnCount;
            reservedAddOnCells.Add(CPoint3{uint16_t(x), uint16_t(y), 0});
            player->AddConstructionOrder(this, addOnType, x, y, quarter);
            MarkChanged();
        }
        return;
    }
    if (!CanAddAddOn())
        return;
    // The add-on is created before the cell is tested, because the test asks it for its type and
    // power need. A refused cell therefore has to release it.
    auto* addOn = dynamic_cast<CBuilding*>(CreateObjectOfType(addOnType, player, true));
    if (!addOn)
        return;
    const int32_t layer = position.z >> kLayerShift;
    if (TestCell(addOn, x, y, layer, 0, 0) == 0) {
        addOn->Release();
        return;
    }
    // The new reference is taken before the old one is released, so the host cannot be lost if the
    // field already pointed to it.
    AddRef();
    ReleaseRef(std::exchange(addOn->hostBuilding, this));
    const int32_t siteType = BuildingAddOnsWord(*addOn, kWordSiteType);
    if (siteType == -1) {
        addOn->AddRef();
        // pendingAddOn holds a reference of its own, separate from the one that the Release at the
        // end gives back.
        ReleaseRef(std::exchange(pendingAddOn, addOn));
        addOn->SetVisibilityMask(GetVisibilityMask());
        addOn->MoveToCell(x, y, layer, uint8_t(quarter * 64), 1);
    } else if (auto* site = dynamic_cast<CBuilding*>(CreateObjectOfType(siteType, player, true))) {
        site->AddRef();
        ReleaseRef(std::exchange(pendingAddOn, site));
        site->SetVisibilityMask(GetVisibilityMask());
        site->StartConstruction(addOn, CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)}, quarter * 64, 1, 0);
        // The site turns towards what it borders, while the add-on inside keeps the ordered
        // quarter: a quarter of 3 gives 192.
        site->MoveToCell(x, y, layer, ComputeAddOnFacing(x, y, BuildingAddOnsWord(*site, kWordFacingFlags)), 1);
        site->Release();
    }
    addOn->Release();
}

uint8_t CBuilding::ComputeAddOnFacing(int32_t x, int32_t y, int32_t facingFlags)
{
    if (facingFlags & 2)
        return 0;
    // The turn defaults to 192. Flag 4, or all of 0x3C, gives 0; after that flag 8 is asked before
    // 16, so the lower flag wins when several are set.
    int32_t t = 192;
    if ((facingFlags & 0x3C) == 0x3C || (facingFlags & 4))
        t = 0;
    else if (facingFlags & 8)
        t = 64;
    else if (facingFlags & 16)
        t = 128;
    const uint32_t word = GetOccupiedMask(orientation[kDirection]);
    const int32_t hx = position.x >> kCellShift, hy = position.y >> kCellShift;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!FootprintHasCell(word, r, c))
                continue;
            // Mask cells count from the top left, so the anchor's column and row are subtracted to
            // place them around the host's cell. With the anchor in column 1, mask column 2 lies
            // at hx + 1.
            const int32_t facing =
                FacingFrom(x, y, hx + c - FootprintAnchorColumn(word), hy + r - FootprintAnchorRow(word), t);
            if (facing >= 0)
                return uint8_t(facing);
        }
    // Reached only if the cell borders no part of the host; the first bordering add-on in the list
    // then decides.
    for (int32_t i = 0; i < addOns.GetSize(); ++i)
        if (CBuilding* addOn = AsBuilding(addOns[i])) {
            const int32_t facing =
                FacingFrom(x, y, addOn->position.x >> kCellShift, addOn->position.y >> kCellShift, t);
            if (facing >= 0)
                return uint8_t(facing);
        }
    return 0;
}

int32_t CBuilding::AttachAddOn(CBuilding& addOn)
{
    // The order is fulfilled when the add-on itself was pending or when the pending site stands on
    // its cell, so the host can accept another.
    if (auto* pending = dynamic_cast<CBuilding*>(pendingAddOn)) {
        const bool siteOnCell = pending->buildingType == kConstructionSite &&
                                (pending->position.x >> kCellShift) == (addOn.position.x >> kCellShift) &&
                                (pending->position.y >> kCellShift) == (addOn.position.y >> kCellShift);
        if (pending == &addOn || siteOnCell)
            ReleaseRef(std::exchange(pendingAddOn, nullptr));
    }
    // An add-on already in the list returns its index here, before its power could be counted a
    // second time.
    const int32_t index = FindObject(addOns, &addOn);
    if (index >= 0)
        return index;
    addOns.InsertAt(0, &addOn);
    if (IsGenerator(addOn.buildingType)) {
        addOn.SetActive(1);
        powerOutput += addOn.powerOutput;
        // The output goes to the host and to the plant heading its network. A generator giving 50
        // raises powerOutput and powerProduced by 50 each, and the head then shares out its power
        // anew.
        CBuilding* head = isNetworkHead ? this : dynamic_cast<CBuilding*>(powerNetwork);
        if (head && (head->buildingType == kPowerPlant || head->buildingType == kSolarPowerPlant)) {
            head->powerProduced += int32_t(addOn.powerOutput);
            head->BalancePower();
        }
    }
    MarkChanged();
    return 0;
}

void CBuilding::DetachAddOn(CBuilding& addOn)
{
    const int32_t index = FindObject(addOns, &addOn);
    if (index < 0)
        return;
    // Holds the add-on until the end, because taking it out of the list may drop the last other
    // reference while its type and output are still needed.
    addOn.AddRef();
    addOn.SetActive(0);
    RemoveObjectAt(addOns, index);
    if (IsGenerator(addOn.buildingType)) {
        // Mirrors AttachAddOn. An add-on not in the list has already returned above, so no output
        // is subtracted that was not added.
        powerOutput -= addOn.powerOutput;
        CBuilding* head = isNetworkHead ? this : dynamic_cast<CBuilding*>(powerNetwork);
        if (head && (head->buildingType == kPowerPlant || head->buildingType == kSolarPowerPlant)) {
            head->powerProduced -= int32_t(addOn.powerOutput);
            head->BalancePower();
        }
    }
    MarkChanged();
    addOn.Release();
}

void CBuilding::RemoveReservedPoint(int32_t x, int32_t y)
{
    // The count never wraps below zero: a wrapped count would shut the host to add-ons for good.
    if (reservedAddOnCount > 0)
        --reservedAddOnCount;
    // Only the first matching cell goes, one for each order. The count above is lowered even when
    // no cell matches.
    for (int32_t i = 0; i < reservedAddOnCells.GetSize(); ++i)
        if (reservedAddOnCells[i].x == x && reservedAddOnCells[i].y == y) {
            RemoveRecordAt(reservedAddOnCells, i);
            MarkChanged();
            return;
        }
}
