#include "panels/panel_view.h"

#include "gameview/game_view.h"
#include "shell/session_services.h"

namespace {

CGameView* View()
{
    return GetSessionTables().gameView;
}

CWorldPlayer* CurrentPlayer()
{
    CGameView* view = View();
    return view != nullptr ? view->currentPlayer : nullptr;
}

void BeginBuildingPlacement(int32_t typeId)
{
    if (CGameView* view = View())
        view->StartBuildingPlacement(typeId);
}

void CancelPlannedBuilding(int32_t typeId)
{
    if (CGameView* view = View())
        view->PostOrder294(typeId);
}

constexpr PanelViewCalls kSessionView{&CurrentPlayer, &BeginBuildingPlacement, &CancelPlannedBuilding};

} // namespace

PanelViewCalls PanelView = kSessionView;

void ResetPanelView()
{
    PanelView = kSessionView;
}
