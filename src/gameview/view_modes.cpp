// The view modes (0 none, 1 band, 2 and 3 target modes, 4 placement), the band drag, the left click's
// dispatch, Escape, building placement and the resets that every selection change runs.
#include "buildings/building.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "gameview/placement_view.h"
#include "gameview/selection_rules.h"
#include "objects/par_database.h"
#include "panels/list_window.h"
#include "panels/panel_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "shell/game_timing.h"
#include "ui/dialog.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "world/placement.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <utility>

int32_t QuickRecordKey = -1;

// Gives 0 when there is no player or owner, so the tests for race 3 then take their other branch.
int32_t LocalRace(const CGameView& view)
{
    const CPlayer* side = view.currentPlayer ? view.currentPlayer->GetOwner() : nullptr;
    return side ? side->race : 0;
}

namespace {

bool RightButtonHeld()
{
    return (InputFlags & 0x02) != 0;
}

int32_t ViewModesViewLayer()
{
    return CurrentCamera.tunnelView ? 1 : 0;
}

// The height grid is read without a range test, so callers turn away negative cells first.
CPoint3 CursorCellPoint(int32_t x, int32_t y)
{
    const uint16_t height = HeightGrid.Get(x, y);
    return CPoint3{uint16_t(x), uint16_t(y), height};
}

bool SamePoint(const CPoint3& a, const CPoint3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

int32_t CGameView::GetFeedbackAge() const
{
    return int32_t(FrameCount.load()) - feedbackStart;
}

// Ends a recording with the order that fits how it began: 243 for state 1, 246 for state 2. In
// state 0 nothing is posted, so calling it again does no harm.
void CGameView::StopRecording()
{
    if (recording == 1 || recording == 2) {
        COrder* order = COrder::COrderWithCode(recording == 1 ? 243 : 246);
        PostOrder(order, nullptr);
        order->Release();
        if (recording == 1)
            SetPanelRecordButton(false);
        else
            SetPanelQuickRecordButton(false);
    }
    recording = 0;
}

// Leaves the current mode and ends a recording in every case. With argument 0 a placement for
// order 292 or 293 survives and mode stays 4; a nonzero argument clears that too. The mode table
// is not refreshed here, so callers follow up with OnSelectionChanged, which recomputes it.
void CGameView::ResetMode(int32_t keepSpecialPlacement)
{
    StopRecording();
    if (mode == 1) {
        // A first argument of 0 takes away the rectangle that OnDrag marked with 1, so it needs
        // the same corners, angle and modifier that were used for marking.
        GetPlacement().MarkSelectionRect(0, bandStart, bandCurrent, bandAngle, bandModifier);
        bandStartCell[0] = bandStartCell[1] = -1;
    } else if (mode == 4) {
        if (!keepSpecialPlacement && (pendingOrder == 292 || pendingOrder == 293)) {
            lastGroupKey = -1;
            return;
        }
        GetPlacement().Clear();
    }
    if (mode >= 1 && mode <= 4) {
        // Mode 0 goes together with pending order 2; wherever the mode is ended, both are set.
        mode = 0;
        pendingOrder = 2;
    }
    lastGroupKey = -1;
}

// Brings everything that depends on the selection into line after a change: mode, recording,
// command buttons, panel pages and the open dialog. keepMode spares a band drag and lastGroupKey,
// but target modes 2 and 3 end regardless. A nonzero forcePlacementEnd also ends placements for
// orders 292 and 293 and skips the refresh of the list pages.
void CGameView::OnSelectionChanged(int32_t keepRecording, int32_t forcePlacementEnd, int32_t keepMode)
{
    if (mode == 1) {
        if (!keepMode) {
            GetPlacement().MarkSelectionRect(0, bandStart, bandCurrent, bandAngle, bandModifier);
            bandStartCell[0] = bandStartCell[1] = -1;
            mode = 0;
            pendingOrder = 2;
            lastGroupKey = -1;
        }
    } else {
        // With forcePlacementEnd 0, a placement for order 28 is cleared here while one for 292
        // stays in mode 4.
        if (mode == 4 && !(forcePlacementEnd == 0 && (pendingOrder == 292 || pendingOrder == 293))) {
            GetPlacement().Clear();
            mode = 0;
            pendingOrder = 2;
        } else if (mode == 2 || mode == 3) {
            mode = 0;
            pendingOrder = 2;
        }
        if (!keepMode)
            lastGroupKey = -1;
    }
    CGameObject* first = GetFirstSelected();
    // keepRecording spares the recording outright; keepMode spares it only while something is
    // still selected.
    if (!keepRecording && recording && (!keepMode || !first))
        StopRecording();
    // The command buttons follow an own selection; a foreign one offers none.
    if (!first || !currentPlayer || SideOf(first) != currentPlayer->GetOwner())
        commandList.Clear();
    else
        BuildCommandList();
    RefreshSelectionPage();
    if (activeDialog) {
        const int32_t kind = activeDialog->GetKind();
        // Kinds that may stay open across a selection change; kind 18 stays only while something
        // is selected.
        const bool stays = kind == 10 || kind == 12 || kind == 14 || kind == 16 || kind == 17 || kind == 20 ||
                           kind == 22 || (kind == 18 && first);
        if (!activeDialog->IsOpen()) {
            // The member is set to null before the release, so code run by the release no longer
            // finds the dialog there. A dialog that is still open must be ended first.
            std::exchange(activeDialog, nullptr)->Release();
        } else if (!stays) {
            activeDialog->EndDialog(-1);
            std::exchange(activeDialog, nullptr)->Release();
        }
    }
    ListWindowFollowSelection();
    if (!forcePlacementEnd)
        RefreshListPages();
    GetPlacement().RebuildOrderDisplay();
    RecomputeModeTable();
}

// Undoes one thing at a time: a mode other than 0 is left first, then a recording is stopped, and
// only a further call reaches the selection. OnRightClick comes through here as well. Unlike
// ResetMode(0), it clears placements for 292 and 293 too.
void CGameView::OnEscape(int32_t)
{
    switch (mode) {
    case 0:
        if (recording) {
            StopRecording();
            return;
        }
        ResetMode(0);
        RemoveFromSelection(nullptr);
        OnSelectionChanged(1, 0, 0);
        return;
    case 1:
        GetPlacement().MarkSelectionRect(0, bandStart, bandCurrent, bandAngle, bandModifier);
        bandStartCell[0] = bandStartCell[1] = -1;
        break;
    case 4:
        GetPlacement().Clear();
        break;
    case 2:
    case 3:
        break;
    default:
        return;
    }
    mode = 0;
    pendingOrder = 2;
    RefreshModeTable();
}

// Returns the position in the list, not the type id, and -1 when nothing fits. Negative entries
// are skipped and the first match wins. The size counts only for kind 0.
int32_t CGameView::FindBuildTypeIndex(const std::vector<int32_t>& list, int32_t kind, int32_t size)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] < 0)
            continue;
        const int32_t buildingKind = ParDatabase().GetRecordWord(list[i], 31);
        if (kind == 0) {
            // Towers: the size is the type's tower size (word 32).
            if (buildingKind == 0 && ParDatabase().GetRecordWord(list[i], 32) == size)
                return int32_t(i);
            continue;
        }
        // Some kinds also accept a second one: 1 takes 2, 5 and 6 take 32, 9 takes 30 and 11 takes
        // 31. No build command asks for those second kinds directly. With kind 5 and a list of -1
        // followed by a type of kind 32, the result is 1.
        if (buildingKind == kind || (kind == 1 && buildingKind == 2) ||
            ((kind == 5 || kind == 6) && buildingKind == 32) || (kind == 9 && buildingKind == 30) ||
            (kind == 11 && buildingKind == 31))
            return int32_t(i);
    }
    return -1;
}

// Enters mode 4 for order 28. Whatever the band or an earlier placement has marked is removed
// before BeginObject starts the new one.
void CGameView::StartBuildingPlacement(int32_t typeId)
{
    workValues[0] = workValues[1] = 0;
    if (mode == 1) {
        GetPlacement().MarkSelectionRect(0, bandStart, bandCurrent, bandAngle, bandModifier);
        bandStartCell[0] = bandStartCell[1] = -1;
    } else if (GetPlacement().GetState() != kPlaceIdle) {
        GetPlacement().Clear();
    }
    const COrderDescriptor* descriptor = FindOrderDescriptor(28);
    GetPlacement().BeginObject(typeId, descriptor ? descriptor->layers : 3);
    placingType = typeId;
    mode = 4;
    // PlaceAtCell repeats the building type only for placement kind 7.
    placementKind = 7;
    pendingOrder = 28;
    modeActionKind = 17;
    // Starts as not valid, then checks the cell under the pointer at once. This has to follow the
    // setting of mode, because UpdatePlacementCursor does nothing outside mode 4.
    placementValid = 0;
    UpdatePlacementCursor(0);
    RefreshModeTable();
}

// Race 3 picks from buildTypes; other races pick from the unit list's building types, and only
// while that list shows them. Without a match nothing happens.
void CGameView::BuildBuilding(int32_t kind, int32_t size)
{
    const PanelState& panels = GetPanelState();
    if (LocalRace(*this) == 3) {
        const int32_t index = FindBuildTypeIndex(panels.buildTypes, kind, size);
        if (index >= 0)
            BeginBuildingPlacement(panels.buildTypes[size_t(index)]);
        return;
    }
    if (!panels.unitListShowsLists)
        return;
    const int32_t index = FindBuildTypeIndex(panels.unitListBuildingTypes, kind, size);
    if (index >= 0)
        StartBuildingPlacement(panels.unitListBuildingTypes[size_t(index)]);
}

void CGameView::UpdatePlacementCursor(uint32_t)
{
    if (mode != 4 || !currentPlayer || !currentPlayer->GetWorld())
        return;
    int32_t x = -1, y = -1;
    GetGameViewCursorCell(x, y);
    if (x < 0 || !currentPlayer->GetWorld()->Contains(x, y))
        return;
    // The table is refreshed only when validity flips, since this runs on every pointer move. A
    // pointer outside the world leaves the last result standing.
    const int32_t valid = GetPlacement().Update(x, y, ViewModesViewLayer(), 0, currentPlayer->index) != 0 ? 1 : 0;
    if (valid != placementValid) {
        placementValid = valid;
        RefreshModeTable();
    }
}

// ---- mouse events ---------------------------------------------------------------------------------------------

int32_t CGameView::OnDragMove(int32_t, int32_t, uint32_t flags)
{
    // Like the other mouse handlers, this takes the event without acting on it while a network
    // game is paused.
    if (IsNetworkGamePaused())
        return 1;
    UpdatePlacementCursor(flags);
    return 1;
}

// Only notes where a band could start; the band itself begins in OnDrag. Without a drag,
// OnLButtonUp treats the press as a click. A band already running keeps its anchor.
int32_t CGameView::OnLButtonDown(int32_t, int32_t)
{
    if (IsNetworkGamePaused() || mode == 1 || RightButtonHeld())
        return 1;
    int32_t x = -1, y = -1;
    GetGameViewCursorCell(x, y);
    if (x < 0 || y < 0)
        return 1;
    bandStartCell[0] = x;
    bandStartCell[1] = y;
    bandStart = bandCurrent = CursorCellPoint(x, y);
    bandAngle = CurrentCamera.headingByte & 255;
    return 1;
}

int32_t CGameView::OnDrag(uint32_t, int32_t, int32_t, int32_t, int32_t)
{
    if (IsNetworkGamePaused())
        return 1;
    // The first drag step turns any other mode into a band and drops a placement. The modifier is
    // read once here, so marking and unmarking use the same value for the whole drag.
    if (mode != 1) {
        if (RightButtonHeld())
            return 1;
        if (mode == 4)
            GetPlacement().Clear();
        mode = 1;
        bandModifier = uint8_t(ModifierChangeMode());
        RefreshModeTable();
    }
    int32_t x = -1, y = -1;
    GetGameViewCursorCell(x, y);
    if (x < 0 || y < 0)
        return 1;
    const CPoint3 cell = CursorCellPoint(x, y);
    // Without an anchor, the first valid cell the drag reaches becomes one.
    if (bandStartCell[0] == -1) {
        bandStartCell[0] = x;
        bandStartCell[1] = y;
        bandStart = bandCurrent = cell;
    } else {
        if (SamePoint(cell, bandCurrent))
            return 1;
        // The old rectangle is removed before bandCurrent and bandAngle change; afterwards its
        // corners and angle would be gone and the marks would stay behind.
        GetPlacement().MarkSelectionRect(0, bandStart, bandCurrent, bandAngle, bandModifier);
        bandCurrent = cell;
    }
    bandAngle = CurrentCamera.headingByte & 255;
    GetPlacement().MarkSelectionRect(1, bandStart, bandCurrent, bandAngle, bandModifier);
    return 1;
}

int32_t CGameView::OnLButtonUp(int32_t, int32_t)
{
    if (IsNetworkGamePaused())
        return 1;
    if (mode != 1) {
        HandleLeftClick();
        return 1;
    }
    // Copies, so that selecting and the final unmarking do not depend on what the calls in between
    // do to the members.
    const CPoint3 start = bandStart, current = bandCurrent;
    const int32_t angle = bandAngle, modifier = bandModifier;
    ResetMode(0);
    bandStartCell[0] = bandStartCell[1] = -1;
    // The screen quad needs the camera angle from the drag, while the cell rectangle uses only the
    // two corner cells.
    if (GetInterfaceOptionBit8())
        SelectInScreenQuad(start, current, ViewModesViewLayer(), angle, modifier);
    else
        SelectInCellRect(start.x, start.y, current.x, current.y, ViewModesViewLayer(), modifier);
    GetPlacement().MarkSelectionRect(0, start, current, angle, modifier);
    OnSelectionChanged(1, 0, 0);
    return 1;
}

int32_t CGameView::OnRButtonDown(int32_t, int32_t)
{
    if (!IsNetworkGamePaused())
        rightPressed = 1;
    return 1;
}

int32_t CGameView::OnRButtonUp(int32_t, int32_t)
{
    return 1;
}

int32_t CGameView::OnRightClick(int32_t, int32_t)
{
    if (IsNetworkGamePaused())
        return 1;
    // The flag set by OnRButtonDown is used up here, so each press leads to one Escape at most,
    // and a click whose press came during a network pause does nothing.
    if (rightPressed) {
        rightPressed = 0;
        OnEscape(0);
    }
    return 1;
}

void CGameView::HandleLeftClick()
{
    if (RightButtonHeld())
        return;
    int32_t x = -1, y = -1;
    GetGameViewCursorCell(x, y);
    CGameObject* object = HoveredObject;
    if (object) {
        // The extra reference keeps the object alive until the click has been dealt with, even if
        // its handling drops other references.
        object->AddRef();
        ClickInMode(object, x, y);
        object->Release();
        return;
    }
    const CWorld* world = currentPlayer ? currentPlayer->GetWorld() : nullptr;
    if (!world || !world->Contains(x, y))
        return;
    ClickInMode(nullptr, x, y);
}

// Normal and recording modes act on the object (or else the cell); a target mode acts once and returns to
// normal; placement places at the cell.
void CGameView::ClickInMode(CGameObject* object, int32_t x, int32_t y)
{
    switch (mode) {
    case 0:
    case 3:
    case 2: {
        // Noted before the click, whose handling may change mode. Mode 2 then ends after this one
        // click, while mode 3 stays on.
        const bool targetMode = mode == 2;
        if (object)
            ClickObject(object);
        else
            ClickCell(x, y);
        if (targetMode) {
            mode = 0;
            pendingOrder = 2;
            RefreshModeTable();
        }
        break;
    }
    case 4:
        PlaceAtCell(x, y);
        break;
    default:
        break;
    }
}

void CGameView::PlaceAtCell(int32_t x, int32_t y)
{
    const CWorld* world = currentPlayer ? currentPlayer->GetWorld() : nullptr;
    // Cells on or next to the border are refused. With left 0, right 128 and border 8, x may run
    // from 9 to 118.
    if (!world || x <= world->left + world->border || x >= world->right - world->border - 1 ||
        y <= world->top + world->border || y >= world->bottom - world->border - 1)
        return;
    if (GetCellActionKind(x, y) == 1)
        return;
    SetFeedback(35);
    const int32_t placedType = placementKind == 7 ? placingType : -1;
    const int32_t layer = ViewModesViewLayer();
    // The order is issued only if Finish returns 1, and placement mode is left only if both
    // succeed; otherwise mode stays 4 and the player can click elsewhere.
    if (GetPlacement().Finish(x, y, layer) == 1 && IssueTargetOrder()) {
        mode = 0;
        pendingOrder = 2;
        RefreshModeTable();
    }
    if (placedType < 0)
        return;
    // Holding the quick-record key (or recording) goes on with the next building of the same type.
    if (LocalRace(*this) == 3) {
        if (IsKeyDown(QuickRecordKey))
            BeginBuildingPlacement(placedType);
    } else if (recording != 0) {
        StartBuildingPlacement(placedType);
    }
}
