// The overlays of the placement tool: the local side's power network, the cells above tunnels, the cells where a
// bridge may start, the water base places and the drag-selection rectangle.
#include "buildings/building_free_place.h"
#include "foundation/console_entry.h"
#include "objects/game_object.h"
#include "objects/interface_services.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "vehicles/line_plans.h"
#include "world/placement.h"
#include "world/placement_marks.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// At 0 MarkWaterBasePlaces returns at once, for drawing and withdrawing alike.
int32_t DrawWaterBasePlaces = 1;

namespace {

// Initialising this constant is what registers the console variable, at program start; its value
// is not needed afterwards.
const bool registered = CConsoleEntry::InitIntVar("interface.DrawWaterBasePlaces", &DrawWaterBasePlaces).Register();

constexpr int32_t kWordInnerRadius = 58;
constexpr int32_t kWordOuterRadius = 59;

// Tested, valid, class bit A and class bit B of every cell.
enum { kTested, kValid, kClassA, kClassB };
// One bit per cell of the 256 x 256 map, 8192 bytes for each of the four sets. The last three sets
// mean something only where the tested bit is set.
uint8_t WaterBaseBits[4][256 * 256 / 8];

bool GetBit(int which, int32_t x, int32_t y)
{
    // Cell (10, 2) is bit 522, which is bit 2 of byte 65. The range is not checked here or in
    // SetBit, so callers must keep x and y within 0 to 255.
    const int32_t bit = y * 256 + x;
    return (WaterBaseBits[which][bit >> 3] >> (bit & 7)) & 1;
}

void SetBit(int which, int32_t x, int32_t y, bool on)
{
    const int32_t bit = y * 256 + x;
    uint8_t& byte = WaterBaseBits[which][bit >> 3];
    byte = on ? uint8_t(byte | (1 << (bit & 7))) : uint8_t(byte & ~(1 << (bit & 7)));
}

void MarkDisc(const CWorld& world, const PowerEntry& entry, int32_t radius, int32_t mark)
{
    const int32_t cx = entry.cell.x, cy = entry.cell.y;
    for (int32_t y = std::max(cy - radius, world.top); y <= std::min(cy + radius, world.bottom - 1); ++y)
        for (int32_t x = std::max(cx - radius, world.left); x <= std::min(cx + radius, world.right - 1); ++x) {
            const int32_t dx = std::abs(x - cx), dy = std::abs(y - cy);
            // Estimates the distance without a square root as the longer side plus half the
            // shorter. With radius 10, an offset of (8, 4) gives 10 and is inside, (8, 6) gives 11
            // and is outside. Radius 0 still marks the centre cell.
            if (std::max(dx, dy) + std::min(dx, dy) / 2 <= radius)
                SetCellMarkAt(x, y, entry.cell.z, mark);
        }
}

PowerEntry EntryOf(CGameObject& building)
{
    const CRecordField* record = building.GetTypeRecord();
    PowerEntry entry;
    // Positions have 256 units to a cell, so 2600 lies in cell 10. The layer is fixed at 0, and
    // MarkDisc draws on the layer held in the entry.
    entry.cell = CPoint3{uint16_t(building.position.x >> 8), uint16_t(building.position.y >> 8), 0};
    entry.inner = record ? record->Word(kWordInnerRadius) : 0;
    entry.outer = record ? record->Word(kWordOuterRadius) : 0;
    return entry;
}

} // namespace

void ClearWaterBaseTested()
{
    // Clearing the tested bits alone is enough, as the other sets are read only behind them.
    // Places still on display must be withdrawn first, because a withdrawal passes over cells that
    // are no longer marked as tested.
    std::memset(WaterBaseBits[kTested], 0, sizeof WaterBaseBits[kTested]);
}

bool IsWaterBaseTested(int32_t x, int32_t y)
{
    return x >= 0 && x < 256 && y >= 0 && y < 256 && GetBit(kTested, x, y);
}

// ---- power network -----------------------------------------------------------------------------------------------

void CPlacement::CollectPowerNetwork()
{
    (void)registered;
    powerEntries.clear();
    if (!worldPlayer || IsSideThree())
        return;
    CObjectArray* list = *worldPlayer->GetBuildingList();
    if (!list)
        return;
    // The index moves on only past entries that stay; after a removal the next entry is looked at
    // in the same place. Dead objects are taken out of the player's own list here, not out of a
    // copy, and the same goes for the connected lists below.
    for (int32_t i = 0; i < list->GetSize();) {
        if (!IsLive((*list)[i])) {
            RemoveObjectAt(*list, i);
            continue;
        }
        auto* object = dynamic_cast<CGameObject*>((*list)[i++]);
        if (!object)
            continue;
        powerEntries.push_back(EntryOf(*object));
        // Connected buildings are added one step deep. A building reached twice is stored twice,
        // which does no harm since its discs write the same marks again.
        if (CObjectArray* connected = GetConnectedBuildings(*object))
            for (int32_t j = 0; j < connected->GetSize();) {
                if (!IsLive((*connected)[j])) {
                    RemoveObjectAt(*connected, j);
                    continue;
                }
                if (auto* other = dynamic_cast<CGameObject*>((*connected)[j]))
                    powerEntries.push_back(EntryOf(*other));
                ++j;
            }
    }
}

void CPlacement::MarkPowerNetwork(bool draw)
{
    const CWorld* world = World();
    if (!world)
        return;
    // Withdrawing works from the stored entries, so they must still be those that were drawn. The
    // larger radius covers both discs.
    if (!draw) {
        for (const PowerEntry& entry : powerEntries)
            MarkDisc(*world, entry, std::max(entry.inner, entry.outer), 0);
        return;
    }
    // All outer discs are drawn before any inner one, so a cell in the outer ring of one building
    // and the inner disc of another shows the inner mark. An outer disc no larger than the inner
    // is left out, as it would be painted over completely.
    for (const PowerEntry& entry : powerEntries)
        if (entry.inner < entry.outer)
            MarkDisc(*world, entry, entry.outer, kMarkPowerOuter);
    for (const PowerEntry& entry : powerEntries)
        MarkDisc(*world, entry, entry.inner, kMarkPowerInner);
}

void CPlacement::TogglePowerNetwork()
{
    if (powerOverlay) {
        // The marks go before the entries: with an empty list there would be nothing left to tell
        // which cells to clear.
        MarkPowerNetwork(false);
        powerEntries.clear();
        powerOverlay = 0;
    } else {
        powerOverlay = 1;
        CollectPowerNetwork();
        MarkPowerNetwork(true);
    }
    // The discs may have overwritten or cleared marks of the other overlays, which are therefore
    // drawn again on top: tunnels, then orders, then what belongs at the cursor.
    if (tunnelOverlay)
        MarkTunnelOverlay(true);
    if (orderDisplay)
        MarkOrderDisplay(true);
    RefreshAtCursor();
}

void CPlacement::RefreshPowerNetwork(int32_t alreadyWithdrawn)
{
    if (!powerOverlay)
        return;
    // Has to happen before the list is collected anew, because buildings may have come, gone or
    // moved. A caller that has already withdrawn the marks from the old list passes non-zero.
    if (!alreadyWithdrawn)
        MarkPowerNetwork(false);
    CollectPowerNetwork();
    MarkPowerNetwork(true);
    if (tunnelOverlay)
        MarkTunnelOverlay(true);
    if (orderDisplay)
        MarkOrderDisplay(true);
    RefreshAtCursor();
}

// ---- tunnels -----------------------------------------------------------------------------------------------------

void CPlacement::MarkTunnelOverlay(bool draw)
{
    const CWorld* world = World();
    if (!world)
        return;
    const uint16_t mask = CoverMask();
    // Walks whole sectors of 4 x 4 cells, as cover is kept per sector; with bottom = 128 the last
    // sector row is 31.
    for (int32_t sy = world->top / 4; sy <= (world->bottom - 1) / 4; ++sy)
        for (int32_t sx = world->left / 4; sx <= (world->right - 1) / 4; ++sx) {
            // Cover is asked for layer 1, where the tunnel lies, although the mark goes on layer 0
            // above it.
            if (SectorCoverGrid.Get(1, sx, sy) & mask)
                continue;
            for (int32_t y = sy * 4; y < sy * 4 + 4; ++y)
                for (int32_t x = sx * 4; x < sx * 4 + 4; ++x)
                    if (CellGrid.Get(x, y) & kCellTunnelLevel)
                        SetCellMarkAt(x, y, 0, draw ? kMarkTunnelBelow : 0);
        }
}

void CPlacement::ToggleTunnelOverlay()
{
    if (tunnelOverlay) {
        MarkTunnelOverlay(false);
        tunnelOverlay = 0;
        // Clearing the tunnel marks also wiped power marks in the same cells, so the network is
        // drawn again.
        if (powerOverlay)
            MarkPowerNetwork(true);
    } else {
        tunnelOverlay = 1;
        // The power network goes first so that the tunnel marks end up on top, the same layering
        // as in TogglePowerNetwork.
        if (powerOverlay)
            MarkPowerNetwork(true);
        MarkTunnelOverlay(true);
    }
    if (orderDisplay)
        MarkOrderDisplay(true);
    RefreshAtCursor();
}

// ---- bridge start places -----------------------------------------------------------------------------------------

void CPlacement::MarkBridgeStartPlaces(bool draw)
{
    for (int32_t y = viewRect[1]; y <= viewRect[3]; ++y)
        for (int32_t x = viewRect[0]; x <= viewRect[2]; ++x) {
            // Withdrawing clears the whole view rectangle, not just the start places, and so takes
            // other overlays' marks with it; RedrawOverlays below brings them back. The rectangle
            // must still be the one used for drawing.
            if (!draw)
                SetCellMarkAt(x, y, 0, 0);
            else if (!IsCovered(x, y, 0) &&
                     (kind == kPlaceWideBridge ? TestWideBridgeStart(x, y, 0) : TestNarrowBridgeStart(x, y, 0)))
                SetCellMarkAt(x, y, 0, kMarkBridge2);
        }
    if (!draw)
        RedrawOverlays();
}

// ---- water base places -------------------------------------------------------------------------------------------

void CPlacement::MarkWaterBasePlaces(const int32_t rect[4], int32_t rot, bool draw)
{
    if (!DrawWaterBasePlaces)
        return;
    // Drawing needs a held building of kind 7, and the place test below relies on heldObject being
    // set. Withdrawing works from the stored bits alone, so it is possible after the object is
    // gone.
    if (draw && !(heldObject && PlacementBuildingKind(heldObject) == 7))
        return;
    // The bit functions do not check their range, so the rectangle is cut to the map here.
    const int32_t x0 = std::max(rect[0], 0), y0 = std::max(rect[1], 0);
    const int32_t x1 = std::min(rect[2], 255), y1 = std::min(rect[3], 255);
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            if (!draw) {
                if (GetBit(kTested, x, y) && GetBit(kValid, x, y))
                    SetCellMarkAt(x, y, 0, 0);
                continue;
            }
            // Each cell is tested once and later drawings use the stored answer. The bits do not
            // record the object or the rotation they were found for, so ClearWaterBaseTested has
            // to be called before drawing for a different one.
            if (!GetBit(kTested, x, y)) {
                SetBit(kTested, x, y, true);
                CPoint3 out;
                const int32_t r = TestWaterBasePlace(*heldObject, CPoint3{uint16_t(x), uint16_t(y), 0}, rot, 0, 0, out);
                SetBit(kValid, x, y, r != 0);
                if (r >= 1 && r <= 3) {
                    // Result 1 sets A alone, 2 sets B alone and 3 sets both, which the drawing
                    // from stored bits turns back into marks 7, 8 and 9.
                    SetBit(kClassA, x, y, r != 2);
                    SetBit(kClassB, x, y, r != 1);
                    SetCellMarkAt(x, y, 0, kMarkPassed1 + r - 1);
                }
            } else if (GetBit(kValid, x, y)) {
                SetCellMarkAt(x, y, 0, GetBit(kClassB, x, y) ? (GetBit(kClassA, x, y) ? 9 : 8) : 7);
            }
        }
}

void CPlacement::RefreshWaterBasePlaces(bool withFootprint)
{
    if (!WaterBasePlacesShown())
        return;
    int32_t rect[4];
    GetInterfaceServices().ClampViewToLevel(rect);
    // Nothing is redrawn while the view stands still. When it moves, the old rectangle is
    // withdrawn before viewRect is replaced, and the overlays return before the new places go on
    // top of them.
    if (std::memcmp(rect, viewRect, sizeof rect) != 0) {
        MarkWaterBasePlaces(viewRect, rotation, false);
        RedrawOverlays();
        std::memcpy(viewRect, rect, sizeof rect);
        MarkWaterBasePlaces(viewRect, rotation, true);
    }
    // The footprint is drawn last so that it lies over the place marks. Off layer 0 it is drawn
    // only for a building of kind 25.
    if (withFootprint && LayerRuleAllows(pointA.z) && (pointA.z == 0 || PlacementBuildingKind(heldObject) == 25))
        MarkFootprintAtA(true);
}

// ---- the selection rectangle -------------------------------------------------------------------------------------

void CPlacement::MarkSelectionRect(int32_t status, const CPoint3& corner1, const CPoint3& corner2, int32_t viewValue,
                                   int32_t selectionType)
{
    const int32_t mark = status == 0 ? 0 : selectionType == 1 ? 2 : selectionType == 2 ? 3 : 1;
    const int32_t layer = GetInterfaceServices().GetViewLayer() == 0 ? 0 : 1;
    if (GetInterfaceServices().GetInterfaceOptionBit8()) {
        int32_t rect[4] = {0, 0, 256, 256};
        if (const CWorld* world = World()) {
            rect[0] = world->left;
            rect[1] = world->top;
            rect[2] = world->right;
            rect[3] = world->bottom;
        }
        // First and last column for each map row, with -1 in the first for a row that has no
        // cells. Being static, the table is shared by all calls.
        static int32_t spans[256][2];
        GetInterfaceServices().ProjectSelection(rect, corner1, corner2, viewValue, spans);
        for (int32_t row = 0; row < 256; ++row) {
            if (spans[row][0] == -1)
                continue;
            // The spans come from the view's projection: kept to the map's columns.
            for (int32_t x = std::max(spans[row][0], 0); x <= std::min(spans[row][1], 255); ++x)
                SetCellMarkAt(x, row, layer, mark);
        }
    } else {
        // The corners may come in either order, and a far corner at 300 ends at 255.
        const int32_t x0 = std::min(corner1.x, corner2.x), x1 = std::min<int32_t>(std::max(corner1.x, corner2.x), 255);
        const int32_t y0 = std::min(corner1.y, corner2.y), y1 = std::min<int32_t>(std::max(corner1.y, corner2.y), 255);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                SetCellMarkAt(x, y, layer, mark);
    }
    // Clearing also wiped overlay marks inside the rectangle. Drawing does not remove an earlier
    // rectangle, so while dragging the old corners need a call with status 0 before the new ones
    // are drawn.
    if (status == 0)
        RedrawOverlays();
}
