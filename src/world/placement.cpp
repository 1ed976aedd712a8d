/*
 * Runs placing with the cursor as a state machine. A Begin method sets kind and state, Update
 * moves the current point to the cursor's cell, tests it and draws marks, Finish fixes the first
 * point or ends the placement, Clear cancels it, and TakeResult hands out type, place and
 * rotation. Marks are withdrawn by repeating the drawing call with draw off, so pointA, pointB,
 * cells, rotation and result must keep their old values until then. After a withdrawal
 * RedrawOverlays restores the overlays that are switched on. Tick and Redraw keep the display
 * current between cursor moves.
 */
#include "world/placement.h"

#include "buildings/building.h"
#include "buildings/building_free_place.h"
#include "objects/cell_lines.h"
#include "objects/interface_services.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "vehicles/line_plans.h"
#include "vehicles/order.h"
#include "world/placement_marks.h"
#include "world/world.h"

#include <cstring>
#include <utility>

namespace {

constexpr int32_t kWordBuildingKind = 31;
constexpr int32_t kWordAddOnType = 55;
constexpr int32_t kWordMovement = 38;
constexpr uint32_t kClassBuilderVehicle = 0x2c00101;
constexpr uint32_t kPlacementClassAreaWorker = 0x8c00101;

// A missing object or type record reads as 0, so callers compare the word without checking first.
int32_t TypeWord(const CGameObject* object, int32_t word)
{
    const CRecordField* record = object ? object->GetTypeRecord() : nullptr;
    return record ? record->Word(word) : 0;
}

// Two-point placements use state pairs, even while the first point is chosen and odd for the
// second: 2 and 3 for lines and areas, 4 and 5 wide bridge, 6 and 7 narrow bridge, 8 and 9 wide
// tunnel, 10 and 11 narrow tunnel.
bool IsSecondPointState(uint8_t state)
{
    return state == 3 || state == 5 || state == 7 || state == 9 || state == 11;
}

// The layer the current view shows: the tunnel level also when there is no current view record.
int32_t ViewLayer()
{
    return GetInterfaceServices().GetViewLayer() == 0 ? 0 : 1;
}

// Keeps 16 bits per coordinate, so -1 becomes 65535; Update converts before comparing, so both
// sides are cut alike.
CPoint3 Cell(int32_t x, int32_t y, int32_t layer)
{
    return CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)};
}

} // namespace

int32_t PlacementBuildingKind(const CGameObject* object)
{
    return TypeWord(object, kWordBuildingKind);
}

CPlacement::CPlacement()
{
    FillMarkFrameTable();
    if (DrawWaterBasePlaces)
        ClearWaterBaseTested();
}

CPlacement::~CPlacement()
{
    ReleaseHeld();
    DestroyRecords(false);
}

CWorld* CPlacement::World() const
{
    return worldPlayer ? worldPlayer->GetWorld() : nullptr;
}

uint16_t CPlacement::CoverMask() const
{
    return worldPlayer ? worldPlayer->sideMask : 0;
}

bool CPlacement::IsCovered(int32_t x, int32_t y, int32_t layer) const
{
    return IsCellCovered(x, y, layer, CoverMask());
}

// allowedLayers works as a bit set, bit 0 for layer 0 and bit 1 for layer 1; 0 and values above 3
// allow nothing.
bool CPlacement::LayerRuleAllows(int32_t layer) const
{
    switch (allowedLayers) {
    case 3:
        return true;
    case 1:
        return layer == 0;
    case 2:
        return layer == 1;
    default:
        return false;
    }
}

bool CPlacement::IsSideThree() const
{
    return worldPlayer && worldPlayer->GetOwner() && worldPlayer->GetOwner()->race == 3;
}

OrderMarkParams CPlacement::GetOrderMarkParams(int32_t orderCode, CGameObject* unit)
{
    // The rows give testSwitch, testFlags, okMark and badMark in that order. Orders 37 to 40 leave
    // the switch because their flags depend on the unit or the selection.
    switch (orderCode) {
    case 29:
        return {1, 24, 18, 19};
    case 30:
        return {1, 24, 16, 17};
    case 31:
    case 293:
        return {1, 17, 20, 21};
    case 32:
        return {1, 17, 16, 17};
    case 37:
    case 38:
    case 39:
    case 40:
        break;
    default:
        return {};
    }
    auto flagsOf = [](CGameObject& worker) -> uint8_t {
        // Bits 3 to 5 of the word decide: 11 & 0x38 = 8 gives flags 3, 16 gives 2, the rest 1.
        const int32_t movement = TypeWord(&worker, kWordMovement) & 0x38;
        return movement == 8 ? 3 : movement == 16 ? 2 : 1;
    };
    uint8_t flags = 0;
    if (unit) {
        flags = flagsOf(*unit);
    } else {
        CObjectArray& selection = GetInterfaceServices().GetCurrentSelection();
        // Dead entries are dropped on the way without moving i, since the next entry slides into
        // their place. The flags of workers whose side mask matches the player's are merged, so a
        // worker with 1 and one with 2 give 3.
        for (int32_t i = 0; i < selection.GetSize();) {
            auto* object = dynamic_cast<CGameObject*>(selection[i]);
            if (!IsLive(selection[i])) {
                RemoveObjectAt(selection, i);
                continue;
            }
            ++i;
            if (!object || !IsKindOf(object->GetClassId(), kPlacementClassAreaWorker))
                continue;
            CWorldPlayer* owner = object->GetPlayer();
            if (owner && owner->sideMask == CoverMask())
                flags |= flagsOf(*object);
        }
    }
    if (flags == 0)
        flags = 1;
    if (flags & kCellTestGround)
        flags |= kCellTestBridgeFree;
    return {1, flags, 27, 28};
}

void CPlacement::SetMarkParams(const OrderMarkParams& params)
{
    testSwitch = params.testSwitch;
    testFlags = params.testFlags;
    okMark = params.okMark;
    badMark = params.badMark;
}

void CPlacement::RedrawOverlays()
{
    if (powerOverlay)
        MarkPowerNetwork(true);
    if (tunnelOverlay)
        MarkTunnelOverlay(true);
    if (orderDisplay)
        MarkOrderDisplay(true);
}

void CPlacement::MarkFootprintAtA(bool draw)
{
    if (heldObject && World())
        MarkFootprint(*World(), *heldObject, pointA.x, pointA.y, pointA.z, rotation, result, draw);
}

// An area keeps no cell list and is worked out afresh from its two corners, so its withdrawal
// depends on pointB still being the old corner.
void CPlacement::MarkCellList(bool draw)
{
    switch (kind) {
    case kPlaceLine:
    case kPlaceDoubleLine:
        MarkLineCells(cells, pointA.z, okMark, badMark, CoverMask(), draw);
        break;
    case kPlaceWideBridge:
    case kPlaceNarrowBridge:
        MarkBridgeCells(cells, pointA.z, CoverMask(), draw);
        break;
    case kPlaceWideTunnel:
    case kPlaceNarrowTunnel:
        MarkTunnelCells(cells, pointA.z, draw);
        break;
    case kPlaceArea:
        if (World())
            MarkArea(*World(), pointA.x, pointA.y, pointB.x, pointB.y, pointA.z, testSwitch, testFlags, okMark, badMark,
                     CoverMask(), draw);
        break;
    default:
        break;
    }
}

// Needs the held object, so the places must be withdrawn before ReleaseHeld.
bool CPlacement::WaterBasePlacesShown() const
{
    return DrawWaterBasePlaces && kind == kPlaceObject && heldObject && PlacementBuildingKind(heldObject) == 7;
}

// Takes over the caller's reference without adding one, unlike SetBuilding. The member is
// exchanged before the old object is released, so it does not point at a released object in
// between.
void CPlacement::SetHeldObject(CGameObject* object)
{
    if (CGameObject* old = std::exchange(heldObject, object))
        old->Release();
}

// Adds its own reference first of all, so that setting the building already held cannot drop its
// last one.
void CPlacement::SetBuilding(CBuilding* newBuilding)
{
    if (newBuilding)
        newBuilding->AddRef();
    if (CBuilding* old = std::exchange(building, newBuilding))
        old->Release();
}

void CPlacement::ReleaseHeld()
{
    SetHeldObject(nullptr);
    SetBuilding(nullptr);
}

// ---- starting ----------------------------------------------------------------------------------------------------

void CPlacement::BeginMark(uint8_t layers, int32_t value)
{
    allowedLayers = layers;
    kind = kPlaceMark;
    markValue = value;
    SetMarkParams({});
    state = kPlaceFollowing;
    // The assembly points of the order display disappear while a new one is being placed.
    MarkOrderDisplay(false);
    if (powerOverlay)
        MarkPowerNetwork(true);
    if (tunnelOverlay)
        MarkTunnelOverlay(true);
    if (orderDisplay)
        MarkOrderDisplay(true);
}

void CPlacement::BeginTwoPoint(uint8_t layers, uint8_t newKind, uint8_t newState, const OrderMarkParams& params)
{
    allowedLayers = layers;
    kind = newKind;
    SetMarkParams(params);
    state = newState;
    cells.SetSize(0); // the cells of an earlier placement must not be withdrawn again
}

void CPlacement::BeginLine(uint8_t layers, int32_t orderCode)
{
    BeginTwoPoint(layers, kPlaceLine, 2, GetOrderMarkParams(orderCode));
}

void CPlacement::BeginDoubleLine(uint8_t layers, int32_t orderCode)
{
    BeginTwoPoint(layers, kPlaceDoubleLine, 2, GetOrderMarkParams(orderCode));
}

void CPlacement::BeginArea(uint8_t layers, int32_t orderCode)
{
    BeginTwoPoint(layers, kPlaceArea, 2, GetOrderMarkParams(orderCode));
}

void CPlacement::BeginWideBridge(uint8_t layers)
{
    BeginTwoPoint(layers, kPlaceWideBridge, 4, {});
    pointA.z = uint16_t(ViewLayer());
    // viewRect records the view the start places are drawn for; RefreshBridgeStartPlaces compares
    // against it later.
    GetInterfaceServices().ClampViewToLevel(viewRect);
    MarkBridgeStartPlaces(true);
}

void CPlacement::BeginNarrowBridge(uint8_t layers)
{
    BeginTwoPoint(layers, kPlaceNarrowBridge, 6, {});
    pointA.z = uint16_t(ViewLayer());
    GetInterfaceServices().ClampViewToLevel(viewRect);
    MarkBridgeStartPlaces(true);
}

// Leaves the mark parameters as they were, since MarkTunnelCells takes none.
void CPlacement::BeginWideTunnel(uint8_t layers)
{
    allowedLayers = layers;
    kind = kPlaceWideTunnel;
    state = 8;
    cells.SetSize(0);
}

void CPlacement::BeginNarrowTunnel(uint8_t layers)
{
    allowedLayers = layers;
    kind = kPlaceNarrowTunnel;
    state = 10;
    cells.SetSize(0);
}

void CPlacement::BeginObject(int32_t newTypeId, uint8_t layers)
{
    allowedLayers = layers;
    kind = kPlaceObject;
    state = kPlaceFollowing;
    typeId = newTypeId;
    SetHeldObject(CreateObjectOfType(newTypeId, worldPlayer, true));
    pointA.x = pointA.y = 0;
    // Asked after kind and heldObject are set, because the answer depends on both.
    if (WaterBasePlacesShown()) {
        ClearWaterBaseTested();
        GetInterfaceServices().ClampViewToLevel(viewRect);
        MarkWaterBasePlaces(viewRect, rotation, true);
    }
}

void CPlacement::BeginAddOn(CBuilding* newBuilding, uint8_t layers)
{
    allowedLayers = layers;
    kind = kPlaceAddOn;
    state = kPlaceFollowing;
    SetBuilding(newBuilding);
    typeId = newBuilding ? TypeWord(newBuilding, kWordAddOnType) : -1;
    SetHeldObject(CreateObjectOfType(typeId, worldPlayer, true));
    pointA.x = pointA.y = 0;
}

// ---- following the cursor ----------------------------------------------------------------------------------------

int32_t CPlacement::Update(int32_t x, int32_t y, int32_t layer, int32_t force, int32_t playerIndex)
{
    // Without force, a cursor still in the same cell gets the stored result back and nothing is
    // redrawn. Rotate and RefreshAtCursor force the call, because the rotation or the surroundings
    // may have changed while the cell did not.
    if (!force) {
        if (state > 11)
            return 1;
        const CPoint3& follows = IsSecondPointState(state) ? pointB : pointA;
        if (follows == Cell(x, y, layer))
            return result;
    }
    if (state == kPlaceIdle || kind > kPlaceAddOn)
        return 0;
    CWorld* world = World();
    const CPoint3 cell = Cell(x, y, layer);
    switch (kind) {
    case kPlaceMark:
        if (markValue != 0) {
            // The old mark goes while pointA still names its cell; the new one is set after
            // RedrawOverlays, so the overlays cannot replace it.
            SetCellMarkAt(pointA.x, pointA.y, pointA.z, 0);
            RedrawOverlays();
        }
        pointA = cell;
        if (markValue != 0)
            SetCellMarkAt(x, y, layer, markValue);
        result = IsCovered(x, y, layer) ? 0 : 1;
        return result;
    case kPlaceLine:
    case kPlaceDoubleLine:
    case kPlaceArea:
        if (state == kPlaceFirstPoint) {
            pointA = cell;
            result = !IsCovered(x, y, layer) && LayerRuleAllows(layer) ? 1 : 0;
            return result;
        }
        if (state != kPlaceSecondPoint || !world)
            return 0;
        // Withdrawn before pointB and cells change, since TraceLine overwrites the list that says
        // where the marks are.
        MarkCellList(false);
        RedrawOverlays();
        pointB = cell;
        if (kind != kPlaceArea) {
            TraceLine(PackCell(pointA.x, pointA.y), 0, PackCell(x, y), 0, kind == kPlaceLine ? 1 : 2, cells);
            // In the list z holds the verdict rather than a layer, 1 for a cell that passes and 0
            // for one that fails; the layer comes from pointA.z instead.
            for (CPoint3& entry : cells)
                entry.z = CellTest(*world, entry.x, entry.y, pointA.z, testSwitch, testFlags) ? 1 : 0;
        }
        if (!LayerRuleAllows(layer)) {
            result = 0;
            return 0;
        }
        MarkCellList(true);
        result = IsCovered(x, y, layer) ? 0 : 1;
        return result;
    case kPlaceWideBridge:
    case kPlaceNarrowBridge:
        if (state == 4 || state == 6) {
            // While the game is paused the start places also follow a moved view from here, in
            // addition to Tick.
            if (IsGamePaused())
                RefreshBridgeStartPlaces();
            pointA = cell;
            result = IsCovered(x, y, layer)     ? 0
                     : kind == kPlaceWideBridge ? uint8_t(TestWideBridgeStart(x, y, layer))
                                                : uint8_t(TestNarrowBridgeStart(x, y, layer));
            return result;
        }
        {
            MarkCellList(false);
            RedrawOverlays();
            pointB = cell;
            int32_t value = 0;
            result = kind == kPlaceWideBridge ? PlanWideLine(pointA, pointB, cells, value)
                                              : PlanNarrowLine(pointA, pointB, cells, value);
            if (IsCovered(x, y, layer))
                result = 0;
            if (!LayerRuleAllows(layer))
                return 0;
            MarkCellList(true);
            return result;
        }
    case kPlaceWideTunnel:
    case kPlaceNarrowTunnel:
        if (state == 8 || state == 10) {
            pointA = cell;
            result = uint8_t(TestTunnelStart(x, y, layer));
            // Cover refuses a tunnel start when the cell and its neighbours at x - 1, x + 1 and y
            // + 1 are covered together; one uncovered cell among the four is enough to keep it.
            if (result != 0 && IsCovered(x, y, layer) && IsCovered(x - 1, y, layer) && IsCovered(x + 1, y, layer) &&
                IsCovered(x, y + 1, layer))
                result = 0;
            return result;
        }
        MarkCellList(false);
        RedrawOverlays();
        pointB = cell;
        result =
            kind == kPlaceWideTunnel ? PlanWideTunnel(pointA, pointB, cells) : PlanNarrowTunnel(pointA, pointB, cells);
        if (!LayerRuleAllows(layer))
            return 0;
        MarkCellList(true);
        return result;
    case kPlaceObject:
        return UpdateObject(x, y, layer, playerIndex);
    case kPlaceAddOn:
        if (!building || !heldObject)
            return 0;
        MarkOneCell(pointA.x, pointA.y, pointA.z, result, false);
        RedrawOverlays();
        pointA = cell;
        result = IsCovered(x, y, layer) ? 0 : TestBuildingCell(*building, *heldObject, x, y, layer, 0, 0);
        if (!LayerRuleAllows(layer))
            return 0;
        MarkOneCell(x, y, layer, result, true);
        return result != 0 ? 1 : 0;
    default:
        return 0;
    }
}

int32_t CPlacement::UpdateObject(int32_t x, int32_t y, int32_t layer, int32_t playerIndex)
{
    if (!heldObject)
        return 0;
    MarkFootprintAtA(false);
    RedrawOverlays();
    if (WaterBasePlacesShown())
        MarkWaterBasePlaces(viewRect, rotation, true);
    pointA = Cell(x, y, layer);
    if (IsCovered(x, y, layer)) {
        result = 0;
    } else {
        // The map editor places for a player of its choice: the held object lends that player's part to the test.
        CWorldPlayer* lent = nullptr;
        CWorldPlayer* previous = nullptr;
        if (playerIndex != -1)
            if (CPlayer* player = FindPlayer(playerIndex))
                lent = player->GetWorldPlayer(0);
        if (lent) {
            // The swap has to be undone after the tests, so the code in between must not return
            // early.
            previous = heldObject->GetPlayer();
            heldObject->SetPlayer(lent);
        }
        const int32_t buildingKind = PlacementBuildingKind(heldObject);
        // Building kinds 20 to 23 go through the add-on test. With a given player index or race 3
        // the place is tested without a builder; otherwise the first builder of the player's side
        // in the selection lends its cell and layer to the search, and lacking one the plain test
        // is used.
        if (buildingKind >= 20 && buildingKind <= 23) {
            result = TestAddOnPlace(*heldObject, pointA);
        } else if (playerIndex != -1 || IsSideThree()) {
            result = FindFreePlace(*heldObject, pointA, rotation, 0);
        } else {
            CGameObject* builder = nullptr;
            CObjectArray& selection = GetInterfaceServices().GetCurrentSelection();
            for (int32_t i = 0; i < selection.GetSize();) {
                if (!IsLive(selection[i])) {
                    RemoveObjectAt(selection, i);
                    continue;
                }
                auto* object = dynamic_cast<CGameObject*>(selection[i++]);
                if (!object || !IsKindOf(object->GetClassId(), kClassBuilderVehicle))
                    continue;
                CWorldPlayer* owner = object->GetPlayer();
                if (owner && owner->sideMask == CoverMask()) {
                    builder = object;
                    break;
                }
            }
            result = builder ? SearchFreePlace(*heldObject, rotation, pointA, rotation, 0, 1, builder->GetCellX(),
                                               builder->GetCellY(), builder->GetLayer())
                             : FindFreePlace(*heldObject, pointA, rotation, 0);
        }
        if (lent)
            heldObject->SetPlayer(previous);
    }
    if (IsGamePaused())
        RefreshWaterBasePlaces(false);
    // On layer 1 building kind 25 alone gets a footprint; the rest report 0 with nothing drawn.
    if (!LayerRuleAllows(layer) || (layer == 1 && PlacementBuildingKind(heldObject) != 25))
        return 0;
    MarkFootprintAtA(true);
    return result != 0 ? 1 : 0;
}

// Answers 1 when the placement is over and 0 when it goes on. A line passes through states 2, 3
// and idle over two calls, a wide bridge through 4, 5 and idle; an object with a zero result stays
// active and can be tried at another cell.
int32_t CPlacement::Finish(int32_t x, int32_t y, int32_t layer)
{
    const CPoint3 cell = Cell(x, y, layer);
    switch (state) {
    case kPlaceFollowing:
        if (kind == kPlaceMark) {
            // Idle before the redraw, so that the assembly points of the order display come back with it.
            state = kPlaceIdle;
            if (markValue != 0) {
                SetCellMarkAt(pointA.x, pointA.y, pointA.z, 0);
                RedrawOverlays();
            }
            return 1;
        }
        if (kind == kPlaceObject || kind == kPlaceAddOn) {
            // The held object is needed to withdraw the places and the footprint, so it is
            // released after both.
            if (kind == kPlaceObject && WaterBasePlacesShown())
                MarkWaterBasePlaces(viewRect, rotation, false);
            if (result == 0)
                return 0;
            if (kind == kPlaceObject)
                MarkFootprintAtA(false);
            else
                MarkOneCell(pointA.x, pointA.y, pointA.z, 0, false);
            RedrawOverlays();
            ReleaseHeld();
            state = kPlaceIdle;
        }
        return 1;
    case 2:
        pointA = cell;
        pointB = cell; // the first area withdrawal must not reach back to an old corner
        state = 3;
        return 0;
    case 3:
    case 5:
    case 7:
    case 9:
    case 11:
        // The cell passed in is not used: pointB and cells stay as the last Update left them, and
        // the list keeps the planned cells after the marks are gone.
        MarkCellList(false);
        RedrawOverlays();
        state = kPlaceIdle;
        return 1;
    case 4:
    case 6:
        MarkBridgeStartPlaces(false);
        pointA = cell;
        state = uint8_t(state + 1);
        return 0;
    case 8:
    case 10:
        pointA = cell;
        state = uint8_t(state + 1);
        return 0;
    default:
        return 1;
    }
}

void CPlacement::Rotate()
{
    if (kind != kPlaceObject || state != kPlaceFollowing || !heldObject)
        return;
    // Places and footprint are withdrawn under the old rotation. The tested record is cleared so
    // that the places are tested afresh for the new one.
    if (WaterBasePlacesShown()) {
        MarkWaterBasePlaces(viewRect, rotation, false);
        ClearWaterBaseTested();
    }
    MarkFootprintAtA(false);
    RedrawOverlays();
    // After 3 comes 0. The cell has not changed, so the Update that follows must be forced.
    rotation = (rotation + 1) % 4;
    Update(pointA.x, pointA.y, pointA.z, 1, -1);
}

void CPlacement::Clear()
{
    if (state == kPlaceIdle) {
        ReleaseHeld();
        return;
    }
    switch (kind) {
    case kPlaceMark:
        state = kPlaceIdle;
        if (markValue != 0) {
            SetCellMarkAt(pointA.x, pointA.y, pointA.z, 0);
            RedrawOverlays();
        }
        break;
    case kPlaceLine:
    case kPlaceDoubleLine:
    case kPlaceArea:
        // While the first point is chosen no cell marks have been drawn, so they are withdrawn for
        // the second point alone; bridges have their start places to withdraw instead.
        if (state == kPlaceSecondPoint) {
            MarkCellList(false);
            RedrawOverlays();
        }
        break;
    case kPlaceWideBridge:
    case kPlaceNarrowBridge:
        if (state == 4 || state == 6) {
            MarkBridgeStartPlaces(false);
        } else if (state == 5 || state == 7) {
            MarkCellList(false);
            RedrawOverlays();
        }
        break;
    case kPlaceWideTunnel:
    case kPlaceNarrowTunnel:
        if (state == 9 || state == 11) {
            MarkCellList(false);
            RedrawOverlays();
        }
        break;
    case kPlaceObject:
        if (WaterBasePlacesShown())
            MarkWaterBasePlaces(viewRect, rotation, false);
        MarkFootprintAtA(false);
        RedrawOverlays();
        ReleaseHeld();
        break;
    case kPlaceAddOn:
        MarkOneCell(pointA.x, pointA.y, pointA.z, 0, false);
        RedrawOverlays();
        ReleaseHeld();
        break;
    default:
        break;
    }
    state = kPlaceIdle;
}

// Works after Finish has released the held object, since typeId, pointA, rotation and kind survive
// it. The rotation counts for a placed object; other kinds report 0.
void CPlacement::TakeResult(int32_t& outTypeId, CPoint3& point, int32_t& outRotation)
{
    outTypeId = typeId;
    point = pointA;
    outRotation = kind == kPlaceObject ? rotation : 0;
    ReleaseHeld();
}

// False while a first point is being chosen, as no marks follow the cursor then.
bool CPlacement::IsFollowingCursor() const
{
    if (state == kPlaceIdle)
        return false;
    switch (kind) {
    case kPlaceLine:
    case kPlaceDoubleLine:
    case kPlaceArea:
        return state != 2;
    case kPlaceWideBridge:
        return state != 4;
    case kPlaceNarrowBridge:
        return state != 6;
    case kPlaceWideTunnel:
        return state != 8;
    case kPlaceNarrowTunnel:
        return state != 10;
    case kPlaceMark:
    case kPlaceObject:
    case kPlaceAddOn:
        return true;
    default:
        return false;
    }
}

void CPlacement::RefreshAtCursor()
{
    if (IsFollowingCursor()) {
        int32_t x = 0, y = 0;
        GetInterfaceServices().GetCursorCell(x, y);
        const CWorld* world = World();
        // A cursor outside the player's world leaves the marks as they are. Right and bottom are
        // exclusive.
        if (world && x >= world->left && x < world->right && y >= world->top && y < world->bottom)
            Update(x, y, ViewLayer(), 1, -1);
    } else if ((kind == kPlaceWideBridge && state == 4) || (kind == kPlaceNarrowBridge && state == 6)) {
        MarkBridgeStartPlaces(true);
    }
}

void CPlacement::RefreshBridgeStartPlaces()
{
    int32_t rect[4];
    GetInterfaceServices().ClampViewToLevel(rect);
    if (std::memcmp(rect, viewRect, sizeof rect) == 0)
        return;
    // The old places are withdrawn while viewRect still holds the view they were drawn for.
    MarkBridgeStartPlaces(false);
    std::memcpy(viewRect, rect, sizeof rect);
    MarkBridgeStartPlaces(true);
}

void CPlacement::Tick()
{
    // The comparison uses the value before the decrement, so a countdown of 15 lets 15 calls pass
    // and the 16th does the work; with the extended order display it is the 11th.
    if (tickCountdown-- > 0)
        return;
    tickCountdown = extendedOrderDisplay ? 10 : 15;
    if (const int32_t changes = RefreshOrderDisplay()) {
        // A change in the order display uses up this turn; the bridge start places or water base
        // places wait for the next one.
        ApplyOrderDisplayChanges(changes);
        return;
    }
    if ((kind == kPlaceWideBridge && state == 4) || (kind == kPlaceNarrowBridge && state == 6))
        RefreshBridgeStartPlaces();
    else
        RefreshWaterBasePlaces(true);
}

void CPlacement::Redraw()
{
    FillMarkFrameTable();
    RedrawOverlays();
    RefreshAtCursor();
}

void CPlacement::Reset()
{
    if (state != kPlaceIdle)
        Clear();
    ReleaseHeld();
    DestroyRecords(false);
}

void CPlacement::SetWorldPlayer(CWorldPlayer* player)
{
    // The old player's overlays are withdrawn while worldPlayer still names that player; after the
    // switch World and CoverMask answer for the new one.
    if (worldPlayer) {
        if (powerOverlay)
            MarkPowerNetwork(false);
        if (tunnelOverlay)
            MarkTunnelOverlay(false);
        MarkOrderDisplay(false);
    }
    worldPlayer = player;
    if (powerOverlay)
        CollectPowerNetwork();
    // The construction record, when there is one, stands at the front of the list, so looking at
    // the first entry is enough.
    if (!orderRecords.empty() && orderRecords.front().kind == COrderDisplayRecord::kConstruction)
        orderRecords.erase(orderRecords.begin());
    constructionCount = 0;
    if (powerOverlay)
        MarkPowerNetwork(false);
    if (tunnelOverlay)
        MarkTunnelOverlay(false);
    RedrawOverlays();
    // With no placement running, pointA moves to the middle of the new world: bounds 0 and 100
    // give 50.
    if (state == kPlaceIdle)
        if (const CWorld* world = World())
            pointA = Cell((world->left + world->right) / 2, (world->top + world->bottom) / 2, 0);
    FillMarkFrameTable();
}

void CPlacement::ForgetWorld(CWorld* world)
{
    // An object without an owner counts as being on no world, so it is kept.
    auto onWorld = [world](CGameObject* object) {
        CWorldPlayer* owner = object ? object->GetPlayer() : nullptr;
        return owner && owner->GetWorld() == world;
    };
    // Unlike Clear, this withdraws no marks; the references go and the state becomes idle.
    if (onWorld(heldObject) || onWorld(building)) {
        ReleaseHeld();
        state = kPlaceIdle;
    }
    for (size_t i = 0; i < orderRecords.size();) {
        COrderDisplayRecord& record = orderRecords[i];
        if (onWorld(record.GetObject())) {
            // Erasing moves the next record to index i, so i stays put, and the reference taken
            // above must not be used again in this round.
            orderRecords.erase(orderRecords.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
        auto& targets = record.targets;
        for (size_t t = 0; t < targets.size();) {
            CMoveTarget& target = targets[t];
            const COrder* order = target.GetOrder();
            // One tie to the world is enough to drop a target: through its order's target, its
            // source or its target object.
            if ((order && onWorld(order->GetTarget())) || onWorld(target.GetSource()) ||
                onWorld(target.GetTargetObject()))
                targets.erase(targets.begin() + std::ptrdiff_t(t));
            else
                ++t;
        }
    }
}
