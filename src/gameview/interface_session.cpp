// What the session, the scripts and the saved games reach of the interface's views: its reset at a mode change,
// worlds entering and leaving, and the view panes with the world and the layer each shows. Without the interface
// object (tools and tests that run a session alone) the panes are only remembered.
#include "gameview/campaign_interface.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "gameview/interface_view.h"
#include "net/net_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_state.h"
#include "shell/campaign_services.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"

namespace {

// Used only while ViewsExist is false. -1 means no active pane and a negative world an unset pane;
// layers hold 0 for the surface and 1 for the tunnels.
int32_t keptActive = -1;
int32_t keptWorlds[3] = {-1, -1, -1};
int32_t keptLayers[3] = {};

// An interface object that has no view 0 yet counts as no views, so the kept values go on serving
// until views are made.
bool ViewsExist()
{
    return GameInterfaceExists() && CGameInterface::GetView(0) != nullptr;
}

// Resolves -1 to the active pane. The result is -1 when there is none or the number is outside 0
// to 2, so callers only test for a negative.
int32_t PaneOf(int32_t view)
{
    if (view == -1)
        view = GetActiveViewPane();
    return view >= 0 && view <= 2 ? view : -1;
}

} // namespace

void ResetGameInterface(int32_t mode, int32_t flag)
{
    if (GameInterfaceExists())
        CGameInterface::Reset(mode, flag);
}

void InterfaceEnterWorld(CWorld* world)
{
    if (GameInterfaceExists())
        CGameInterface::CreateViews(world);
}

void InterfaceLeaveWorld(CWorld* world)
{
    if (GameInterfaceExists())
        CGameInterface::RemoveWorld(world);
}

int32_t GetActiveViewPane()
{
    return ViewsExist() ? CGameInterface::GetCurrentViewIndex() : keptActive;
}

void SetActiveViewPane(int32_t pane)
{
    if (ViewsExist())
        CGameInterface::MakeViewCurrent(pane);
    else
        keptActive = pane;
}

// Leaves worldIndex untouched when it answers false, which covers a bad pane number and a pane
// without a world.
bool GetViewPaneWorldIndex(int32_t pane, int32_t& worldIndex)
{
    if (ViewsExist()) {
        const int32_t slot = pane >= 0 && pane <= 2 ? CGameInterface::GetViewWorldSlot(pane) : -1;
        if (slot < 0)
            return false;
        worldIndex = slot;
        return true;
    }
    if (pane < 0 || pane > 2 || keptWorlds[pane] < 0)
        return false;
    worldIndex = keptWorlds[pane];
    return true;
}

void SetViewPaneWorldIndex(int32_t pane, int32_t worldIndex)
{
    if (!ViewsExist()) {
        if (pane >= 0 && pane <= 2)
            keptWorlds[pane] = worldIndex;
        return;
    }
    CInterfaceView* view = pane >= 0 && pane <= 2 ? CGameInterface::GetView(pane) : nullptr;
    // A view can only switch to a world slot that already holds a page; no page is made here.
    if (!view || worldIndex < 0 || worldIndex > 3 || !view->pages[worldIndex])
        return;
    // Passes back the page that the slot already holds, so the only real change is which slot is
    // current.
    view->SetPage(view->pages[worldIndex], 1, worldIndex);
}

int32_t ShowWorldInView(CWorld* world, int32_t view, int32_t flag)
{
    if (ViewsExist())
        return CGameInterface::ShowWorld(world, view, flag);
    const SessionTables& session = GetSessionTables();
    int32_t index = -1;
    // The test for a null world matters because an empty slot is null too and would match it.
    for (int32_t i = 0; i < 4; ++i)
        if (world && session.worlds[i] == world)
            index = i;
    if (index < 0 || !IsWorldAvailable(index))
        return 0;
    const int32_t pane = PaneOf(view);
    if (pane < 0)
        return 0;
    SetViewPaneWorldIndex(pane, index);
    // When the active pane changes world, the game view's current player moves to the same owner's
    // player in that world. It stays as it was if the owner has none there.
    if (session.gameView && pane == GetActiveViewPane())
        if (CWorldPlayer* part = session.gameView->GetCurrentPlayer(); part && part->owner)
            if (CWorldPlayer* there = part->owner->GetWorldPlayer(index))
                session.gameView->SetCurrentPlayer(there);
    return 1;
}

void SetViewLayer(int32_t surfaceFlag, int32_t view)
{
    if (GameInterfaceExists() && CGameInterface::GetView(view)) {
        CGameInterface::SetGroundView(surfaceFlag, view);
        return;
    }
    // The flag is stored inverted: surfaceFlag 1 is kept as layer 0 and surfaceFlag 0 as layer 1,
    // the values GetViewLayer answers.
    if (int32_t pane = PaneOf(view); pane >= 0)
        keptLayers[pane] = surfaceFlag ? 0 : 1;
}

// Reads the layer from the shown page's camera record when there is one, otherwise from the kept
// layers; -1 means no such pane.
int32_t GetViewLayer(int32_t view)
{
    if (GameInterfaceExists())
        if (const CInterfaceView* shown = CGameInterface::GetView(view); shown && shown->CurrentPage())
            if (const CameraState* state = GetCameraState(shown->CurrentPage()->record))
                return state->tunnelView ? 1 : 0;
    const int32_t pane = PaneOf(view);
    return pane >= 0 ? keptLayers[pane] : -1;
}

int32_t CGameInterface::PauseSinglePlayer(int32_t on)
{
    const int32_t mode = GetSessionTables().gameMode;
    // In other modes nothing is paused and the caller gets the mode number back instead of a pause
    // result.
    if (mode != kModeCampaign && mode != kModeSkirmish)
        return mode;
    // The tick's run event stops or frees the game; the view's pause line follows on both edges.
    return SetGamePaused(on);
}

void CGameInterface::NetPause(int32_t on)
{
    NetSetPause(on);
    // The text follows the pause state as it stands after the request, not the value of on.
    if (CGameView* view = GetSessionTables().gameView)
        view->UpdatePauseText(IsGamePaused() ? 1 : 0, 0);
}
