// The side panel's list pages follow the current player's objects: units joining and leaving it (Selection tab),
// its buildings and platoons (Buildings and Platoons tabs). The list window's pages follow its buildings (a
// selected factory just built), its designs and its technology.
#include "gameview/designer_notices.h"
#include "gameview/game_view.h"
#include "gameview/research_view.h"
#include "objects/game_object.h"
#include "panels/list_window.h"
#include "panels/side_panel.h"

void CGameView::OnUnitChanged(CGameObject* unit, int32_t change, int32_t, CGameObject* building)
{
    if (unit && currentPlayer && unit->GetPlayer() == currentPlayer)
        SidePanelObjectAdded(unit);
    // A unit that came out of a factory joins the numbered group set on its production item.
    if (unit && change == 1 && building)
        OnUnitProduced(unit, building);
}

void CGameView::OnUnitRemoved(CGameObject* unit)
{
    // A unit handed over may already name its new owner: the page looks it up in its lists either way.
    if (unit)
        SidePanelObjectRemoved(unit);
}

void CGameView::OnBuildingAdded(CGameObject* building)
{
    SidePanelBuildingsChanged();
    ListWindowBuildingsChanged();
    DesignerBuildingsChanged(activeDialog, building, 1);
}

void CGameView::OnBuildingRemoved(CGameObject* building)
{
    SidePanelBuildingsChanged();
    ListWindowBuildingsChanged();
    DesignerBuildingsChanged(activeDialog, building, 0);
}

void CGameView::OnPlatoonAdded(CGameObject*)
{
    SidePanelPlatoonsChanged();
}

void CGameView::OnPlatoonRemoved(CGameObject*)
{
    SidePanelPlatoonsChanged();
}

void CGameView::OnResearchDone(int32_t research, int32_t silent)
{
    ListWindowRefill(false);
    if (!silent)
        PlayResearchVideo(research);
    production.OnResearchCompleted(research);
    ResearchViewCompleted(*this, research);
}

int32_t CGameView::OnResearchCentresChanged(int32_t x)
{
    ResearchViewCentresChanged(*this);
    return x;
}

void CGameView::OnTechnologyChanged(int32_t id, int32_t a, int32_t state)
{
    ListWindowRefill(true);
    DesignerTechnologyChanged(activeDialog, id, a, state);
}

void CGameView::OnDesignAdded(int32_t number)
{
    ListWindowRefill(true);
    DesignerDesignAdded(activeDialog, number);
}

void CGameView::OnBuildingEnabled(int32_t, int32_t)
{
    ListWindowRefill(false);
}
