// What the panels ask of the game view: the current world player and the orders and view changes their clicks
// make. The program's calls reach the session's game view; tests put recorders in their place.
#pragma once
#include <cstdint>

class CWorldPlayer;

struct PanelViewCalls
{
    // The current world player, or none without a game view.
    CWorldPlayer* (*currentPlayer)();
    // CGameView::BeginBuildingPlacement: ends any mouse mode and starts placing a building of the type.
    void (*beginBuildingPlacement)(int32_t typeId);
    // CGameView::CancelPlannedBuilding: order 294 with the current world and the type, through the order path.
    void (*cancelPlannedBuilding)(int32_t typeId);
};

extern PanelViewCalls PanelView;
// Puts the calls to the session's game view back.
void ResetPanelView();
