#include "gameview/game_view_services.h"

#include "gameview/game_interface.h"
#include "gameview/interface_view.h"
#include "scene/camera/camera_input.h"
#include "scene/camera/camera_state.h"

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
    // Asked of the interface each time, so that a view or tunnel switch needs no copy kept in step; the set
    // value stands only without the interface (the tools, some tests).
    if (!GameInterfaceExists())
        return currentViewLayer;
    const CInterfaceView* view = CGameInterface::GetView(-1);
    const CViewPage* page = view ? view->CurrentPage() : nullptr;
    const CameraState* state = page ? GetCameraState(page->record) : nullptr;
    if (!state)
        return -1;
    return state->tunnelView ? 1 : 0;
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
    // The current view's camera moves to the middle of the cell; zoom, heading and tilt stay.
    SetCameraPosition(float(x) + 0.5f, float(y) + 0.5f, -1, -1, -1, -1);
}

void GetLookAtCell(int32_t& x, int32_t& y, int32_t& layer)
{
    x = lookAt[0], y = lookAt[1], layer = lookAt[2];
}
