// What a click on an object or a cell does with the current selection: select, or give the order of the
// target's action kind; clicks on the minimap and double clicks.
#include "foundation/console_entry.h"
#include "gameview/game_view.h"
#include "gameview/selection_rules.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "shell/game_timing.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"

namespace {

// Looks at the first selected object only: its side must be the side of the current player.
// Without a selection or a current player the answer is false, so ClickObject and ClickCell give
// no order.
bool OwnSelection(CGameView& view)
{
    CGameObject* first = view.GetFirstSelected();
    return first && view.currentPlayer && SideOf(first) == view.currentPlayer->GetOwner();
}

// Orders carry this value in args[2]: 1 while the camera shows the tunnels, 0 for the surface.
int32_t ViewLayer()
{
    return CurrentCamera.tunnelView ? 1 : 0;
}

} // namespace

// Kind 32 is not among the results; the selection branches set that one themselves. Code 25 gives
// 33, code 248 gives 34 and a code not listed, such as 28, gives 35.
int32_t CGameView::FeedbackOfOrder(int32_t code)
{
    if (code == 7 || code == 25)
        return 33;
    if (code == 8 || code == 9 || code == 248)
        return 34;
    return 35;
}

// The start frame is renewed even when the kind stays the same, so a repeated click counts from
// its own frame.
void CGameView::SetFeedback(int32_t kind)
{
    feedbackStart = int32_t(FrameCount.load());
    feedbackKind = kind;
}

// Returns 0 only for a null object outside a pause. A paused network game swallows the click with
// 1, and so does an object for which no order or selection change results.
int32_t CGameView::ClickObject(CGameObject* object)
{
    if (IsNetworkGamePaused())
        return 1;
    if (!object)
        return 0;
    // The reference held here keeps the object alive through the selection change or the posted
    // order; the Release at the end pairs with it.
    object->AddRef();
    const int32_t kind = GetObjectActionKind(object);
    if (kind == 2 && HasClassBits(object, kClassActive)) {
        ResetMode(0);
        // The left or the right key counts, for Ctrl and for Alt alike.
        const bool ctrl = IsKeyDown(0x1D) || IsKeyDown(0x9D);
        const bool alt = IsKeyDown(0x38) || IsKeyDown(0xB8);
        auto* active = static_cast<CActive*>(object);
        // A plain click replaces the whole selection, Alt alone takes a marked object out, and
        // Ctrl, with or without Alt, adds an unmarked one.
        if (!ctrl && !alt) {
            SetFeedback(32);
            RemoveFromSelection(nullptr);
            AddToSelection(object, 1, currentWorld);
        } else if (!ctrl) {
            if (active->IsMarked80()) {
                SetFeedback(32);
                RemoveFromSelection(object);
            }
        } else if (!active->IsMarked80()) {
            SetFeedback(32);
            AddToSelection(object, 1, currentWorld);
        }
        OnSelectionChanged(1, 0, 0);
    } else if (kind > 2 && OwnSelection(*this)) {
        int32_t code = GetClickAction(kind).objectOrder;
        // The table can name a placeholder instead of an order; the order chosen earlier by a
        // command button then takes its place.
        if (code == kPendingOrderCode)
            code = pendingOrder;
        const COrderDescriptor* descriptor = FindOrderDescriptor(code);
        // The target's own layer decides here, not the camera's. An order that refuses the layer
        // is dropped without feedback.
        if (code != kNoOrderCode && descriptor && descriptor->AcceptsLayer(object->GetLayer() != 0)) {
            SetFeedback(FeedbackOfOrder(code));
            COrder* order = COrder::COrderWithCode(uint16_t(code));
            order->args[0] = uint8_t(object->GetCellX());
            order->args[1] = uint8_t(object->GetCellY());
            order->args[2] = uint8_t(object->GetLayer());
            order->SetTarget(object);
            PostOrder(order, nullptr);
            order->Release();
        }
    }
    object->Release();
    return 1;
}

// Each path returns 1, so the result doesn't tell whether an order was posted.
int32_t CGameView::ClickCell(int32_t x, int32_t y)
{
    if (IsNetworkGamePaused())
        return 1;
    const int32_t kind = GetCellActionKind(x, y);
    if (kind <= 2 || !OwnSelection(*this))
        return 1;
    int32_t code = GetClickAction(kind).cellOrder;
    if (code == kPendingOrderCode)
        code = pendingOrder;
    const COrderDescriptor* descriptor = FindOrderDescriptor(code);
    // A bare cell has no layer of its own, so the layer on view is tested and sent.
    if (code == kNoOrderCode || !descriptor || !descriptor->AcceptsLayer(ViewLayer() != 0))
        return 1;
    SetFeedback(FeedbackOfOrder(code));
    COrder* order = COrder::COrderWithCode(uint16_t(code));
    order->args[0] = uint8_t(x);
    order->args[1] = uint8_t(y);
    order->args[2] = uint8_t(ViewLayer());
    PostOrder(order, nullptr);
    order->Release();
    return 1;
}

int32_t CGameView::OnMinimapClick(int32_t cellX, int32_t cellY)
{
    if (IsNetworkGamePaused())
        return 1;
    // Without command 7 in the selection's list, the minimap serves only pending order 248 or 262
    // to 267, through ClickCell; with it, order 7 goes straight to the cell.
    if (commandList.Find(7) < 0) {
        if (pendingOrder == 248 || (pendingOrder >= 262 && pendingOrder <= 267)) {
            ClickCell(cellX, cellY);
            // Mode 2 ends after one minimap click, whether or not ClickCell posted an order, and
            // falls back to mode 0 with pending order 2.
            if (mode == 2) {
                mode = 0;
                pendingOrder = 2;
                RefreshModeTable();
            }
        }
        return 0;
    }
    COrder* order = COrder::COrderWithCode(7);
    order->args[0] = uint8_t(cellX);
    order->args[1] = uint8_t(cellY);
    order->args[2] = uint8_t(ViewLayer());
    PostOrder(order, nullptr);
    order->Release();
    return 1;
}

namespace {
int32_t SwitchToSelectionTab = 1;
[[maybe_unused]] const bool registered =
    CConsoleEntry::InitIntVar("interface.SwitchToSelectionTabOnDblClick", &SwitchToSelectionTab).Register();
} // namespace

// Works from the hovered object and ignores the click position. The result is 1 only for a vehicle
// of the current player whose action kind is 2.
int32_t CGameView::OnLButtonDblClk(int32_t, int32_t)
{
    if (IsNetworkGamePaused())
        return 1;
    int32_t result = 0;
    CGameObject* object = HoveredObject;
    if (object && currentPlayer && HasClassBits(object, kClassVehicle) && object->GetPlayer() == currentPlayer &&
        GetObjectActionKind(object) == 2) {
        ResetMode(0);
        // Feedback needs a nonzero result here, while the selection change is announced either
        // way.
        if (SelectVisibleOfCategory(5, ModifierChangeMode(), object))
            SetFeedback(32);
        OnSelectionChanged(1, 0, 0);
        result = 1;
    }
    // The units page shows what was just selected, with its orders; only a shown side panel turns to it.
    if (SwitchToSelectionTab)
        ShowObjectPage();
    return result;
}
