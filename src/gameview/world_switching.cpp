// Which world each camera view shows: showing, swapping, stepping to the next world, the pages of a world that
// joins or leaves the session, full-screen mode and the compass.
#include "editor/editor_view.h"
#include "editor/tunnel_tools.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "shell/campaign_services.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "world/minimap.h"
#include "world/world.h"

#include <cmath>
#include <utility>

namespace {

// Decides which world each of the three camera views shows. A view holds one page per world slot,
// and a slot is the world's place in the session's table of four, so one number names both the
// page and the world. ShowWorld is the common path: it switches the page, moves the game view to
// the same owner's player on that world, then lets SetGroundView bring the layer, the tunnels
// button and the map into line. SwapViews, NextWorld and RemoveWorld all end up there. The current
// view index lives in the shared interface data, and -1 passed as a view means that one.
int32_t WorldSwitchingSlotOf(const CWorld* world)
{
    const SessionTables& session = GetSessionTables();
    for (int32_t i = 0; i < 4; ++i)
        if (world && session.worlds[i] == world)
            return i;
    return -1;
}

// The range test comes first because it guards the table lookup; an empty slot is refused before
// IsWorldAvailable is asked.
bool Available(int32_t slot)
{
    return slot >= 0 && slot < 4 && GetSessionTables().worlds[slot] && IsWorldAvailable(slot);
}

// Gives null for a missing view, a page number outside 0-3 or a slot without a page, so callers
// need one test only.
CWorld* WorldOfView(const CInterfaceView* view)
{
    if (!view || view->currentPage < 0 || view->currentPage > 3 || !view->CurrentPage())
        return nullptr;
    return GetSessionTables().worlds[view->currentPage];
}

// Only -1 is replaced; other values pass through unchecked, and GetView does the range test.
int32_t ViewIndex(int32_t view)
{
    return view == -1 ? InterfaceData().currentView : view;
}

} // namespace

CInterfaceView* CGameInterface::GetView(int32_t index)
{
    // The range is tested after -1 is resolved, because the current view can itself be -1 once
    // RemoveWorld has deleted it.
    index = ViewIndex(index);
    return index >= 0 && index <= 2 ? InterfaceData().views[index] : nullptr;
}

int32_t CGameInterface::GetCurrentViewIndex()
{
    return InterfaceData().currentView;
}

// A view whose current slot has no page answers -1, even though currentPage still holds a number.
int32_t CGameInterface::GetViewWorldSlot(int32_t index)
{
    const CInterfaceView* view = GetView(index);
    return view && view->CurrentPage() ? view->currentPage : -1;
}

// The rectangle is the one PlaceCompass stored last; nothing is computed here.
const UiRect& CGameInterface::GetCompassRect()
{
    return InterfaceData().compassRect;
}

// An index outside 0-2 or a deleted view leaves the current view as it was.
void CGameInterface::MakeViewCurrent(int32_t index)
{
    GameInterfaceData& d = InterfaceData();
    if (index < 0 || index > 2 || !d.views[index])
        return;
    d.currentView = index;
    // Cameras may still be off (a mode change switches them on after the reset): the entry is current anyway,
    // and the frame selects it as soon as it can.
    if (!SelectCamera(index))
        CurrentCameraIndex = index;
}

// Answers 0 when the world is not in the session, is not available or the view does not exist.
// Without force, a view that already shows the world answers 1 and nothing is touched.
int32_t CGameInterface::ShowWorld(CWorld* world, int32_t view, int32_t force)
{
    const int32_t slot = WorldSwitchingSlotOf(world);
    if (slot < 0 || !IsWorldAvailable(slot))
        return 0;
    const int32_t index = ViewIndex(view);
    CInterfaceView* shown = GetView(index);
    if (!shown)
        return 0;
    if (shown->currentPage == slot && shown->CurrentPage() && !force)
        return 1;
    shown->SetPage(shown->pages[slot], 1, slot);
    // Only the current view decides whose player the game view works with. If the owner has no
    // player on the new world, the old one stays.
    if (index == InterfaceData().currentView) {
        SessionTables& session = GetSessionTables();
        if (session.gameView)
            if (CWorldPlayer* part = session.gameView->GetCurrentPlayer(); part && part->owner)
                if (CWorldPlayer* there = part->owner->GetWorldPlayer(slot))
                    session.gameView->SetCurrentPlayer(there);
        UpdateWorldName();
    }
    // Read after the page switch, so this is the new world's camera: its own stored layer is
    // applied again, and a page without camera state counts as ground.
    const CViewPage* page = shown->CurrentPage();
    const CameraState* state = page ? GetCameraState(page->record) : nullptr;
    return SetGroundView(state && state->tunnelView ? 0 : 1, index);
}

// Answers 1 on every path. The camera state is changed for whichever view is named, but the
// button, the world's flags and the map follow the current view only.
int32_t CGameInterface::SetGroundView(int32_t ground, int32_t view)
{
    // The map editor's cursor marks go (or show the tunnels below) before the layer changes under them.
    if (CEditorView* editor = GetEditorView())
        EditorMarkTunnelCells(*editor);
    const int32_t index = ViewIndex(view);
    CInterfaceView* shown = GetView(index);
    const CViewPage* page = shown ? shown->CurrentPage() : nullptr;
    CameraState* state = page ? GetCameraState(page->record) : nullptr;
    if (!state)
        return 1;
    state->tunnelView = ground ? 0 : 1;
    state->resetLevel = 1;
    if (index != InterfaceData().currentView)
        return 1;
    if (CDialog* bar = InterfaceData().windows[kWinBar])
        if (auto* button = dynamic_cast<CButton*>(bar->GetItem(kIdTunnelsButton)))
            button->SetCheck(ground ? 0 : 1);
    if (CWorld* world = WorldOfView(shown)) {
        // Only the low byte changes. 0x2A and 0x45 share no bit, so one group goes on as the other
        // goes off, and bits 0x80 and 0x10 are kept: 0xC5 becomes 0xAA for ground.
        uint32_t low = world->worldFlags & 0xFFu;
        low = ground ? (low | 0x2Au) & ~0x45u : (low | 0x45u) & ~0x2Au;
        world->worldFlags = (world->worldFlags & ~0xFFu) | low;
        if (GetWorldMapWorld() == world) {
            WorldMapRefresh();
            if (IsGamePaused())
                WorldMapRedraw(-1, -1, -1, -1, false);
        }
    }
    return 1;
}

void CGameInterface::SwapViews(int32_t a, int32_t b)
{
    // A negative index becomes 3, which GetView refuses; left as -1 it would mean the current
    // view.
    CInterfaceView* va = GetView(a < 0 ? 3 : a);
    CInterfaceView* vb = GetView(b < 0 ? 3 : b);
    if (!va || !vb || a > 2 || b > 2)
        return;
    const int32_t i = va->currentPage, j = vb->currentPage;
    CViewPage *fromA[4], *fromB[4];
    for (int32_t k = 0; k < 4; ++k) {
        fromA[k] = va->pages[k];
        fromB[k] = vb->pages[k];
        // The extra reference keeps each page alive while SetPage replaces it in the view that
        // held it.
        if (fromA[k])
            fromA[k]->AddRef();
        if (fromB[k])
            fromB[k]->AddRef();
    }
    for (int32_t k = 0; k < 4; ++k) {
        // With a on slot 1 and b on slot 2, i is 1 and j is 2, so a takes b's pages with page 2 as
        // the shown one.
        if (fromB[k])
            va->SetPage(fromB[k], k == j, k);
        else
            va->SetPage(nullptr, 0, k);
        if (fromA[k])
            vb->SetPage(fromA[k], k == i, k);
        else
            vb->SetPage(nullptr, 0, k);
    }
    // Written after all SetPage calls, so the swapped numbers stand whatever those calls left
    // behind, also when the shown slot has no page.
    va->currentPage = j;
    vb->currentPage = i;
    for (int32_t k = 0; k < 4; ++k) {
        if (fromA[k])
            fromA[k]->Release();
        if (fromB[k])
            fromB[k]->Release();
    }
    // Forced, because currentPage already names the right slot and ShowWorld would otherwise
    // return before updating the player and the layer.
    if (CInterfaceView* current = GetView(-1))
        ShowWorld(WorldOfView(current), -1, 1);
    UpdateWorldName();
}

// Tries the following slots in a ring: from slot 1 with worlds in 1 and 3, it passes 2 and takes
// 3; after 3 comes 0.
void CGameInterface::NextWorld()
{
    const CInterfaceView* current = GetView(-1);
    if (!current)
        return;
    const int32_t start = current->currentPage;
    int32_t slot = start;
    for (int32_t step = 0; step < 4; ++step) {
        slot = (slot + 1) % 4;
        if (Available(slot))
            break;
    }
    // Arriving back at the start means there is no other world. The start world is still shown if
    // the view has no page for it.
    if (!Available(slot) || (slot == start && current->CurrentPage()))
        return;
    ShowWorld(GetSessionTables().worlds[slot], -1, 0);
}

// With all three views present, each gets a further page for the world and keeps showing what it
// shows. If even one is missing, the set is deleted and rebuilt around this world.
void CGameInterface::CreateViews(CWorld* world)
{
    GameInterfaceData& d = InterfaceData();
    if (d.mode >= 4 || !world)
        return;
    if (d.views[0] && d.views[1] && d.views[2]) {
        for (CInterfaceView* view : d.views) {
            auto* page = new CViewPage;
            page->Init(world, "");
            view->SetPage(page, 0, -1);
            // The view holds its own reference by now; this drops the one from creating the page.
            page->Release();
        }
    } else {
        DeleteInterfaceViews();
        const int32_t slot = WorldSwitchingSlotOf(world);
        if (slot < 0)
            return;
        // View 0 starts visible and the other two follow the extra views flag, the same rule
        // SetMode uses when it brings them back.
        const int32_t extra = (InterfaceFlags & kIfExtraViews) ? 1 : 0;
        for (int32_t v = 0; v < 3; ++v) {
            CViewPage* pages[4] = {};
            pages[slot] = new CViewPage;
            pages[slot]->Init(world, "");
            d.views[v] = new CInterfaceView(v, pages, slot, v == 0 ? 1 : extra, 0);
            pages[slot]->Release();
        }
        MakeViewCurrent(0);
    }
    if (d.mode < 4) {
        PlaceViews();
        UpdateWorldName();
    }
}

// Must run while the world is still in the session's table, since its slot is looked up there.
void CGameInterface::RemoveWorld(CWorld* world)
{
    GameInterfaceData& d = InterfaceData();
    const int32_t removed = WorldSwitchingSlotOf(world);
    if (removed < 0)
        return;
    for (int32_t v = 0; v < 3; ++v) {
        CInterfaceView* view = d.views[v];
        if (!view)
            continue;
        if (view->currentPage == removed) {
            int32_t other = -1;
            // Takes the lowest other available slot. The leaving world is still in the table, so
            // it has to be excluded by number.
            for (int32_t k = 0; k < 4 && other < 0; ++k)
                if (k != removed && Available(k))
                    other = k;
            if (other < 0) {
                // The table entry is cleared before the destructor runs, so nothing reached from
                // there finds a half-deleted view.
                delete std::exchange(d.views[v], nullptr);
                if (d.currentView == v)
                    d.currentView = -1;
                continue;
            }
            // The view moves to the other world first; only then is the leaving world's page taken
            // out.
            ShowWorld(GetSessionTables().worlds[other], v, 0);
        }
        view->SetPage(nullptr, 0, removed);
    }
    if (!d.views[0])
        DeleteInterfaceViews();
}

void CGameInterface::SetMode(int32_t full)
{
    GameInterfaceData& d = InterfaceData();
    if (full) {
        // A second request must not store the view again, or the one to return to could be lost.
        if (InterfaceFlags & kIfFullScreenMask)
            return;
        // The top two bits hold the current view plus one: view 1 is stored as 2, and leaving the
        // mode reads 2 and subtracts one.
        InterfaceFlags = (InterfaceFlags & ~kIfFullScreenMask) | (uint32_t(d.currentView + 1) & 3u) << 30;
        // A dialog over a game without views still marks the mode, as view 0's.
        if (d.currentView < 0)
            InterfaceFlags |= 1u << 30;
        for (CInterfaceView* view : d.views)
            if (view)
                view->SetVisible(0);
        return;
    }
    if (!(InterfaceFlags & kIfFullScreenMask))
        return;
    const int32_t stored = int32_t(InterfaceFlags >> 30) - 1;
    if (d.views[0])
        d.views[0]->SetVisible(1);
    for (int32_t v = 1; v <= 2; ++v)
        if (d.views[v])
            d.views[v]->SetVisible((InterfaceFlags & kIfExtraViews) ? 1 : 0);
    MakeViewCurrent(stored);
    InterfaceFlags &= ~kIfFullScreenMask;
    PlaceViewFrames();
    PlaceViews();
}

void CGameInterface::PlaceCompass(int32_t index)
{
    GameInterfaceData& d = InterfaceData();
    const CInterfaceView* view = index >= 0 && index <= 2 ? d.views[index] : nullptr;
    if (!view)
        return;
    const int32_t l = view->rect[0], t = view->rect[1], r = view->rect[2], b = view->rect[3];
    const int64_t area = int64_t(b - t) * int64_t(r - l);
    // The side is a sixth of the square root of the view's area: 800 by 600 gives 692, then 115.
    // The product is taken in 64 bits so that large rectangles cannot overflow it.
    const int32_t f = area > 0 ? int32_t(std::sqrt(double(area))) / 6 : 0;
    UiRect c{r - f, t, r, t + f};
    const CDialog* map = d.windows[kWinMap];
    if (map && (InterfaceFlags & kIfMap) && d.mode < 4) {
        const UiRect m = d.layout.map;
        auto inside = [&](int32_t x, int32_t y) { return x >= m.left && x < m.right && y >= m.top && y < m.bottom; };
        // Only the upper corners of the default square are tested; if either lies on the map, the
        // compass moves out to one of the map's edges.
        if (inside(r - f, t) || inside(r, t)) {
            // The edge setting picks the side: 0 below the map, 1 above, 2 to its right, anything
            // else to its left. A map ending at 200 with a side of 115 puts the compass at 200 to
            // 315.
            switch (InterfaceFlags & kIfSideEdgeMask) {
            case 0:
                c = UiRect{c.left, m.bottom, c.right, m.bottom + f};
                break;
            case 1:
                c = UiRect{c.left, m.top - f, c.right, m.top};
                break;
            case 2:
                c = UiRect{m.right, c.top, m.right + f, c.bottom};
                break;
            default:
                c = UiRect{m.left - f, c.top, m.left, c.bottom};
                break;
            }
        }
    }
    d.compassRect = c;
}

void CGameInterface::UpdateWorldName()
{
    GameInterfaceData& d = InterfaceData();
    CWorld* world = WorldOfView(GetView(-1));
    if (CDialog* bar = d.windows[kWinBar]) {
        CString name;
        // A name without a translation is shown as it stands; without a world the text is emptied.
        if (world && !world->name.IsEmpty() && !TryTranslate(name, world->name.c_str()))
            name = world->name;
        bar->SetItemText(kIdWorldName, name.c_str());
    }
    if (world)
        WorldMapShowWorld(world);
    if (CGameView* view = GetSessionTables().gameView)
        view->UpdateBarValues();
}
