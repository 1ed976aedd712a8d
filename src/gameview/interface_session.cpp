// What the session, the scripts and the saved games reach of the interface's views: its reset at a mode change,
// worlds entering and leaving, and the view panes. Without the interface object (tools and tests that run a
// session alone) the panes are only remembered.
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "net/net_services.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"

namespace {

int32_t keptActive = -1;
int32_t keptWorlds[3] = {-1, -1, -1};

bool ViewsExist()
{
    return GameInterfaceExists() && CGameInterface::GetView(0) != nullptr;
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
    if (!view || worldIndex < 0 || worldIndex > 3 || !view->pages[worldIndex])
        return;
    view->SetPage(view->pages[worldIndex], 1, worldIndex);
}

int32_t CGameInterface::PauseSinglePlayer(int32_t on)
{
    const int32_t mode = GetSessionTables().gameMode;
    if (mode != kModeCampaign && mode != kModeSkirmish)
        return mode;
    // The tick's run event stops or frees the game; the view's pause line follows on both edges.
    return SetGamePaused(on);
}

void CGameInterface::NetPause(int32_t on)
{
    NetSetPause(on);
    if (CGameView* view = GetSessionTables().gameView)
        view->UpdatePauseText(IsGamePaused() ? 1 : 0, 0);
}
