#include "gameview/game_view.h"

#include "foundation/class_registry.h"
#include "gameview/placement_view.h"
#include "objects/active.h"

REGISTER_CLASS(CGameView, CGameView::kClassId);

namespace {

int32_t activePane = -1;
int32_t paneWorlds[3] = {-1, -1, -1};

} // namespace

void ResetGameInterface(int32_t, int32_t) {}
void InterfaceEnterWorld(CWorld*) {}
void InterfaceLeaveWorld(CWorld*) {}

int32_t GetActiveViewPane()
{
    return activePane;
}

void SetActiveViewPane(int32_t pane)
{
    activePane = pane;
}

bool GetViewPaneWorldIndex(int32_t pane, int32_t& worldIndex)
{
    if (pane < 0 || pane > 2 || paneWorlds[pane] < 0)
        return false;
    worldIndex = paneWorlds[pane];
    return true;
}

void SetViewPaneWorldIndex(int32_t pane, int32_t worldIndex)
{
    if (pane >= 0 && pane <= 2)
        paneWorlds[pane] = worldIndex;
}

void CGameView::Tick(uint32_t)
{
    ++tickCount;
    TickGameViewPlacement();
    // The 16-tick work: a console text set while it could not be shown comes up now.
    if (--consoleCountdown < 0) {
        consoleCountdown = 15;
        RefreshConsoleText();
    }
}

void CGameView::OnPlatoonMemberJoined(CGameObject* vehicle)
{
    auto* unit = dynamic_cast<CActive*>(vehicle);
    if (unit && !unit->IsMarked80())
        unit->SetSelected(1, 0);
    // A vehicle already selected on its own stays marked; the selection list that would drop it belongs to
    // the view's lists.
}
