// What the placement tool and the order display ask of the game view: the cursor cell, the cell rectangle the
// view shows, the current selection group, the option that draws the selection box as the projected
// quadrilateral and the projection itself, and the view's own CPlacement with the commands that reach it
// (rotate 122, power network 146, order display 147, extended order display 148, tunnels 149). Until the view
// draws, it shows the whole level.
#pragma once
#include "foundation/array.h"
#include "world/point3.h"
#include "world/world_grids.h"

#include <cstdint>

class CBuilding;
class CPlacement;

// CGameView cursor cell: the map cell under the mouse.
void GetGameViewCursorCell(int32_t& x, int32_t& y);
void SetGameViewCursorCell(int32_t x, int32_t y);

// CGameView::ClampViewToLevel: the inclusive cell rectangle the view shows, clamped to the current player's world.
void ClampViewToLevel(int32_t rect[4]);
// The cells the view shows (inclusive); until set, the whole map.
void SetGameViewCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// CellVisibility: the visibility byte of a terrain corner point as the scene drew the view last (its vertex
// marks); bits 1 and 2 mark a point the view shows. Until the view has drawn, and off the map, none is shown.
struct CellVisibilityBytes
{
    uint8_t Get(int32_t x, int32_t y) const;
};
extern const CellVisibilityBytes CellVisibility;
// CGameView::GetVisibleSectors: the view's cell rectangle (ClampViewToLevel) in sectors of 4 by 4 cells.
void GetVisibleSectors(int32_t rect[4]);
// CGameView::IsSectorVisible: whether a cell of the sector has bit 1 or 2 of its visibility byte set.
bool IsSectorVisible(int32_t column, int32_t row);

// CGameView::GetCurrentSelection: the selection slot of the current selection group.
CObjectArray& GetCurrentSelection();
// Replaces the current selection (the objects gain a reference of the list's) and brings the order display in
// line with it.
void SelectObjects(const CObjectArray& objects);

// GetInterfaceOptionBit8: bit 0x100 of the interface options; set, the selection box is the projected
// quadrilateral.
bool GetInterfaceOptionBit8();
void SetInterfaceOptionBit8(bool on);

// ProjectSelection: per map row the first and last cell of the ground under the screen rectangle dragged from
// corner1 to corner2 (cells) with the camera turned by `angle` (256 steps to the turn), kept inside the cell
// rectangle rect (left, top, right, bottom; right and bottom exclusive); -1 for rows without cells.
void ProjectSelection(const int32_t rect[4], const CPoint3& corner1, const CPoint3& corner2, int32_t angle,
                      int32_t spans[256][2]);

// The placement of the session's game view; without a view, one made on first use and destroyed by
// DestroyGameViewPlacement.
CPlacement& GetGameViewPlacement();
void DestroyGameViewPlacement();
// The view's tick work of the placement.
void TickGameViewPlacement();
// Starts the placement of an order code's argument (a building receives the add-on of the upgrade 249); false
// for a code that needs no placement.
bool BeginOrderPlacement(int32_t orderCode, CBuilding* building = nullptr);
// The view's shortcut commands that reach the placement; false for any other code.
bool RunPlacementCommand(int32_t commandCode);
