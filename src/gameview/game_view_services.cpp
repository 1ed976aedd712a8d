#include "gameview/game_view_services.h"

namespace {

CWorldPlayer* currentPlayer = nullptr;
int currentViewLayer = -1;

} // namespace

CWorldPlayer* GetGameViewCurrentPlayer()
{
    return currentPlayer;
}

void SetGameViewCurrentPlayer(CWorldPlayer* player)
{
    currentPlayer = player;
}

int GetCurrentViewLayer()
{
    return currentViewLayer;
}

void SetCurrentViewLayer(int layer)
{
    currentViewLayer = layer == 0 || layer == 1 ? layer : -1;
}
