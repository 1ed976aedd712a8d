#include "gameview/game_view_services.h"

#include "scene/camera_look_at.h"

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

namespace {
int32_t lookAt[3] = {-1, -1, -1};
} // namespace

void LookAtCell(int32_t x, int32_t y, int32_t layer)
{
    lookAt[0] = x, lookAt[1] = y, lookAt[2] = layer;
    SetCurrentCameraLookAt(CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), uint16_t(layer << 13)});
}

void GetLookAtCell(int32_t& x, int32_t& y, int32_t& layer)
{
    x = lookAt[0], y = lookAt[1], layer = lookAt[2];
}
