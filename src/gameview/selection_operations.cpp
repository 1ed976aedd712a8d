// Selection operations of the side panel and the shortcut commands: selecting one object, one entry of the
// selection or a platoon, moving the current camera view to an object, a cell or an order's target, and the
// side panel's tab.
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "gameview/interface_mode.h"
#include "gameview/interface_view.h"
#include "gameview/selection_rules.h"
#include "objects/map_object.h"
#include "panels/panel_services.h"
#include "panels/side_panel.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "ui/tab_control.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/platoon.h"

namespace {

// The side panel exists and the interface shows it.
bool SelectionOperationsSidePanelShown()
{
    return GetPanelState().sidePanelExists && (InterfaceFlags & kIfSidePanel) != 0;
}

// The index-th live member of a list (dead entries are dropped on the way), or none.
CRefPersistentObject* LiveMember(CObjectArray* list, int32_t index)
{
    if (!list || index < 0)
        return nullptr;
    // The size is read again on each pass because removals shorten the list. After a removal i
    // stays put, so the entry that moves into the gap is tested next.
    for (int32_t i = 0; i < list->GetSize();) {
        if (!IsLive((*list)[i])) {
            RemoveObjectAt(*list, i);
            continue;
        }
        // Only live entries use up the index: in a list of a dead entry, A and B, index 1 drops
        // the dead one, passes A and returns B.
        if (index-- == 0)
            return (*list)[i];
        ++i;
    }
    return nullptr;
}

CGameObject* PlatoonUnit(CGameView& view, int32_t index)
{
    // GetPlatoonList gives the address of the list pointer, so either level can be null;
    // LiveMember handles a null list.
    CObjectArray** platoons = view.currentPlayer ? view.currentPlayer->GetPlatoonList() : nullptr;
    return platoons ? PositionObject(LiveMember(*platoons, index)) : nullptr;
}

void LookAtObjectCell(CGameView& view, CRefPersistentObject* object)
{
    // The position comes from PositionObject, so a platoon is looked at where its current unit
    // stands.
    if (CGameObject* target = PositionObject(object))
        view.LookAtCell(target->GetCellX(), target->GetCellY(), target->GetLayer());
}

void RefreshTabIfShown(CGameView& view, int32_t refreshTab)
{
    if (refreshTab && SelectionOperationsSidePanelShown())
        view.SetPanelTab(view.currentTab);
}

} // namespace

void CGameView::SelectObject(CGameObject* object, int32_t refreshTab, int32_t add, int32_t toggle)
{
    if (!object || !currentPlayer || object->GetPlayer() != currentPlayer)
        return;
    CObjectArray* slot = GetSelectionSlot(currentWorld);
    bool onlyMember = false;
    // Both lookups drop dead entries on their way, so the object counts as the only member even
    // when dead entries still surround it in the list.
    if (slot && LiveMember(slot, 0) == object) {
        onlyMember = LiveMember(slot, 1) == nullptr;
        if (onlyMember)
            slot->SetSize(1);
    }
    // Selecting the sole selected object again would change nothing, so the mode reset and the
    // notice are skipped, unless toggle asks for its removal. When both flags are set, add wins
    // over toggle; with neither, the object replaces the old selection.
    if (!onlyMember || toggle) {
        ResetMode(0);
        if (add) {
            AddToSelection(object, 1, currentWorld);
        } else if (toggle) {
            RemoveFromSelection(object);
        } else {
            RemoveFromSelection(nullptr);
            AddToSelection(object, 1, currentWorld);
        }
        OnSelectionChanged(1, 0, 0);
    }
    // This runs even when the selection stayed the same, so a click on the selected object still
    // brings its tab up to date.
    RefreshTabIfShown(*this, refreshTab);
}

void CGameView::SelectSelectionEntry(int32_t index)
{
    CGameObject* member = PositionObject(LiveMember(GetSelectionSlot(currentWorld), index));
    if (!member)
        return;
    // Clearing the selection can release the list's reference to this object. The extra reference
    // keeps it alive until it has been added again.
    member->AddRef();
    ResetMode(0);
    RemoveFromSelection(nullptr);
    AddToSelection(member, 1, currentWorld);
    OnSelectionChanged(1, 0, 0);
    member->Release();
}

void CGameView::SelectPlatoon(int32_t index, int32_t refreshTab, int32_t add)
{
    CGameObject* unit = PlatoonUnit(*this, index);
    if (!unit)
        return;
    ResetMode(0);
    // The unit is looked up before this point, so an index without a live platoon leaves the old
    // selection untouched.
    if (!add)
        RemoveFromSelection(nullptr);
    AddToSelection(unit, 1, currentWorld);
    OnSelectionChanged(1, 0, 0);
    RefreshTabIfShown(*this, refreshTab);
}

void CGameView::LookAtCell(int32_t x, int32_t y, int32_t layer)
{
    // Any nonzero layer counts as tunnels, which makes the value comparable with the equally
    // reduced tunnelView below.
    const int32_t tunnels = layer ? 1 : 0;
    if (CInterfaceView* shown = CGameInterface::GetView(-1)) {
        CViewPage* page = shown->CurrentPage();
        const CameraState* state = page ? GetCameraState(page->record) : nullptr;
        if (!state)
            return;
        // The view is switched only when it shows the other level, and before the move.
        // SetGroundView takes 1 for the ground, the inverse of tunnels.
        if ((state->tunnelView ? 1 : 0) != tunnels)
            CGameInterface::SetGroundView(tunnels ? 0 : 1, -1);
        page->MoveTo(x, y, tunnels);
        return;
    }
    // Without the in-game interface (the editor's and the tools' views) the scene's current camera moves.
    CameraState* state = GetViewCameraState(-1);
    if (!state)
        return;
    state->tunnelView = tunnels;
    ::LookAtCell(x, y, layer);
}

void CGameView::LookAtAnyObject(CGameObject* object)
{
    // Unlike LookAtObject, this has no ownership test, so objects of other players can be shown
    // too.
    LookAtObjectCell(*this, object);
}

void CGameView::LookAtObject(CGameObject* object)
{
    if (object && currentPlayer && object->GetPlayer() == currentPlayer)
        LookAtObjectCell(*this, object);
}

void CGameView::LookAtSelectionEntry(int32_t index)
{
    LookAtObjectCell(*this, LiveMember(GetSelectionSlot(currentWorld), index));
}

void CGameView::LookAtFirstSelected()
{
    LookAtObjectCell(*this, LiveMember(GetSelectionSlot(currentWorld), 0));
}

void CGameView::LookAtPlatoon(int32_t index)
{
    if (CGameObject* unit = PlatoonUnit(*this, index))
        LookAtObjectCell(*this, unit);
}

void CGameView::LookAtOrderTarget(int32_t index)
{
    // The order is taken from the first live selected object only, and index counts in its order
    // queue, not in the selection. The object must be a vehicle or platoon of the current player.
    auto* first = dynamic_cast<CActive*>(LiveMember(GetSelectionSlot(currentWorld), 0));
    if (!first || index < 0 || !currentPlayer || first->GetPlayer() != currentPlayer ||
        !(HasClassBits(first, kClassVehicle) || HasClassBits(first, kClassPlatoon)))
        return;
    const CObjectArray& orders = first->GetOrderQueue();
    if (index >= orders.GetSize())
        return;
    auto* order = dynamic_cast<COrder*>(orders[index]);
    const COrderDescriptor* descriptor = order ? FindOrderDescriptor(order->code) : nullptr;
    if (!descriptor)
        return;
    switch (descriptor->argumentKind) {
    case OrderArgumentObject: {
        auto* target = dynamic_cast<CMapObject*>(order->GetTarget());
        const CPlayer* side = currentPlayer->GetOwner();
        // A target object is shown only with both bits of 0x14 set and when the player's side sees
        // it; otherwise the camera would give away a hidden position.
        if (target && (target->flags & 0x14) == 0x14 && side && target->IsSeenBy(side->sideMask))
            LookAtCell(target->GetCellX(), target->GetCellY(), target->GetLayer());
        return;
    }
    // These kinds carry a cell and layer in their first three arguments. For an order with two
    // points the camera goes to that cell alone.
    case OrderArgumentPoint:
    case OrderArgumentTypeAtPoint:
    case OrderArgumentTwoPoints:
        LookAtCell(order->args[0], order->args[1], order->args[2]);
        return;
    default:
        return;
    }
}

void CGameView::SetPanelTab(int32_t index)
{
    // The page is shown again only if the panel state or the tab control disagrees with the index.
    // The control may be absent, and then the panel state alone decides.
    if (GetPanelState().shownTab != index || (SidePanelTabs() && SidePanelTabs()->GetCurSel() != index))
        ShowPanelTab(index);
    // Stored even when nothing had to be shown, since later refreshes reopen the tab named here.
    currentTab = index;
}

void CGameView::ShowObjectPage()
{
    if (SelectionOperationsSidePanelShown())
        SetPanelTab(0);
}

void CGameView::RefreshTabPanel()
{
    // With the panel hidden nothing happens, and currentTab keeps its value for the next time.
    if (SelectionOperationsSidePanelShown())
        SetPanelTab(currentTab);
}
