#include "gameview/placement_view.h"

#include "buildings/building.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "objects/active.h"
#include "players/world_player.h"
#include "scene/terrain/terrain_state.h"
#include "shell/session_services.h"
#include "world/placement.h"
#include "world/placement_marks.h"
#include "world/world.h"

#include <algorithm>
#include <memory>

namespace {

struct ViewState
{
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    // Left, top, right and bottom, all inclusive; the defaults cover the map of 256 by 256 cells.
    int32_t cells[4] = {0, 0, 255, 255};
    CObjectArray selection;
    // The selection band follows the ground under the screen rectangle unless the player chose squares.
    bool optionBit8 = true;
    std::unique_ptr<CPlacement> placement;
};

ViewState& PlacementViewState()
{
    // Built on the first call, so callers do not depend on the order in which statics are
    // initialised.
    static ViewState state;
    return state;
}

} // namespace

void GetGameViewCursorCell(int32_t& x, int32_t& y)
{
    x = PlacementViewState().cursorX;
    y = PlacementViewState().cursorY;
}

void SetGameViewCursorCell(int32_t x, int32_t y)
{
    PlacementViewState().cursorX = x;
    PlacementViewState().cursorY = y;
}

// The result is inclusive, while a world's right and bottom edges are exclusive, hence the
// subtraction of 1. With a world from 0 to 128 across, a view of 0 to 255 becomes 0 to 127.
// Without a current player or a world the limits are the whole map. The world must be at least one
// cell wide and high, because std::clamp needs its lower bound not to exceed the upper.
void ClampViewToLevel(int32_t rect[4])
{
    const int32_t* cells = PlacementViewState().cells;
    int32_t bounds[4] = {0, 0, 255, 255};
    if (CWorldPlayer* player = GetGameViewCurrentPlayer())
        if (const CWorld* world = player->GetWorld()) {
            bounds[0] = world->left;
            bounds[1] = world->top;
            bounds[2] = world->right - 1;
            bounds[3] = world->bottom - 1;
        }
    rect[0] = std::clamp(cells[0], bounds[0], bounds[2]);
    rect[1] = std::clamp(cells[1], bounds[1], bounds[3]);
    rect[2] = std::clamp(cells[2], bounds[0], bounds[2]);
    rect[3] = std::clamp(cells[3], bounds[1], bounds[3]);
}

// The extern declaration in the header gives this constant external linkage; a const object would
// otherwise be private to this file.
const CellVisibilityBytes CellVisibility;

uint8_t CellVisibilityBytes::Get(int32_t x, int32_t y) const
{
    // The range test keeps VertexMark from being asked about points off the map, which
    // IsSectorVisible can produce for a sector outside it.
    return x >= 0 && x < 256 && y >= 0 && y < 256 ? VertexMark(x, y) : uint8_t(0);
}

void GetVisibleSectors(int32_t rect[4])
{
    ClampViewToLevel(rect);
    // The edges stay inclusive: a last cell of 127 gives 31 as the last sector.
    for (int i = 0; i < 4; ++i)
        rect[i] /= 4;
}

bool IsSectorVisible(int32_t column, int32_t row)
{
    // Sector column 3, row 2 covers x 12 to 15 and y 8 to 11; the first marked point settles the
    // answer.
    for (int32_t y = row * 4; y < row * 4 + 4; ++y)
        for (int32_t x = column * 4; x < column * 4 + 4; ++x)
            if (CellVisibility.Get(x, y) & 6)
                return true;
    return false;
}

void SetGameViewCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int32_t* cells = PlacementViewState().cells;
    cells[0] = x0;
    cells[1] = y0;
    cells[2] = x1;
    cells[3] = y1;
}

CObjectArray& GetCurrentSelection()
{
    // The game view keeps a selection per world; without a view one list stands in.
    if (CGameView* view = GetSessionTables().gameView)
        return view->GetCurrentSelection();
    return PlacementViewState().selection;
}

// The list passed in must not be the current selection itself, which is emptied before the new
// objects are read.
void SelectObjects(const CObjectArray& objects)
{
    // The selection mark (IsMarked80) tells the order display which records still belong to the selection.
    CObjectArray& selection = GetCurrentSelection();
    // Old marks come off before new ones are set, so an object in both lists ends up marked.
    for (CRefPersistentObject* object : selection)
        if (auto* active = dynamic_cast<CActive*>(object))
            active->flags &= ~uint32_t(kActiveSelected);
    selection.SetSize(0);
    for (CRefPersistentObject* object : objects) {
        if (auto* active = dynamic_cast<CActive*>(object))
            active->flags |= kActiveSelected;
        selection.Add(object);
    }
    GetGameViewPlacement().RebuildOrderDisplay();
}

bool GetInterfaceOptionBit8()
{
    return PlacementViewState().optionBit8;
}

void SetInterfaceOptionBit8(bool on)
{
    PlacementViewState().optionBit8 = on;
}

CPlacement& GetGameViewPlacement()
{
    // The session's game view owns its placement; without a view one placement stands in.
    if (CGameView* view = GetSessionTables().gameView)
        return view->GetPlacement();
    std::unique_ptr<CPlacement>& placement = PlacementViewState().placement;
    if (!placement)
        placement = std::make_unique<CPlacement>();
    return *placement;
}

void DestroyGameViewPlacement()
{
    PlacementViewState().placement.reset();
    PlacementViewState().selection.SetSize(0);
}

void TickGameViewPlacement()
{
    if (CGameView* view = GetSessionTables().gameView)
        view->GetPlacement().Tick();
    else if (PlacementViewState().placement)
        PlacementViewState().placement->Tick();
}

bool BeginOrderPlacement(int32_t orderCode, CBuilding* building)
{
    CPlacement& placement = GetGameViewPlacement();
    // Codes 29 to 34 and 249 work on layer value 1, codes 35 and 36 on 2, and the rest on 3. Code
    // 40 therefore begins a line like 29, but with 3.
    const uint8_t layers = (orderCode >= 29 && orderCode <= 34) || orderCode == 249 ? 1
                           : orderCode == 35 || orderCode == 36                     ? 2
                                                                                    : 3;
    // This happens before the code is examined, so a call that returns false has still ended the
    // placement under way.
    if (placement.GetState() != kPlaceIdle)
        placement.Clear();
    if (orderCode == 251)
        placement.BeginMark(layers, kMarkAssembly);
    else if (orderCode == 29 || orderCode == 30 || orderCode == 31 || orderCode == 40 ||
             (orderCode >= 92 && orderCode <= 101))
        placement.BeginLine(layers, orderCode);
    else if (orderCode == 32 || (orderCode >= 102 && orderCode <= 111))
        placement.BeginDoubleLine(layers, orderCode);
    else if (orderCode == 33)
        placement.BeginWideBridge(layers);
    else if (orderCode == 34)
        placement.BeginNarrowBridge(layers);
    else if (orderCode == 35)
        placement.BeginWideTunnel(layers);
    else if (orderCode == 36)
        placement.BeginNarrowTunnel(layers);
    else if ((orderCode >= 37 && orderCode <= 39) || (orderCode >= 112 && orderCode <= 121))
        placement.BeginArea(layers, orderCode);
    else if (orderCode == 249 && building)
        placement.BeginAddOn(building, layers);
    else
        return false;
    placement.RefreshAtCursor();
    return true;
}

bool RunPlacementCommand(int32_t commandCode)
{
    CPlacement& placement = GetGameViewPlacement();
    switch (commandCode) {
    case 122:
        placement.Rotate();
        return true;
    case 146:
        placement.TogglePowerNetwork();
        return true;
    case 147:
        placement.ToggleOrderDisplay();
        return true;
    case 148:
        placement.ToggleExtendedOrderDisplay();
        return true;
    case 149:
        placement.ToggleTunnelOverlay();
        return true;
    default:
        return false;
    }
}
