#include "gameview/game_view_services.h"

#include "dialogs/player_profile.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/interface_view.h"
#include "gameview/placement_view.h"
#include "objects/interface_services.h"
#include "scene/camera/camera_input.h"
#include "scene/camera/camera_state.h"
#include "shell/session_services.h"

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

namespace {

// The game view's answers to what the simulation asks of the interface.
class CGameViewServices final : public CInterfaceServices
{
public:
    CWorldPlayer* GetCurrentPlayer() override
    {
        const CGameView* view = GetSessionTables().gameView;
        return view ? view->GetCurrentPlayer() : GetGameViewCurrentPlayer();
    }
    void SetCurrentPlayer(CWorldPlayer* part) override
    {
        if (CGameView* view = GetSessionTables().gameView)
            view->SetCurrentPlayer(part);
    }
    int32_t GetViewLayer() override { return GetCurrentViewLayer(); }
    void GetCursorCell(int32_t& x, int32_t& y) override { GetGameViewCursorCell(x, y); }
    void ClampViewToLevel(int32_t rect[4]) override { ::ClampViewToLevel(rect); }
    CObjectArray& GetCurrentSelection() override { return ::GetCurrentSelection(); }
    bool GetInterfaceOptionBit8() override { return ::GetInterfaceOptionBit8(); }
    void ProjectSelection(const int32_t rect[4], const CPoint3& corner1, const CPoint3& corner2, int32_t angle,
                          int32_t spans[256][2]) override
    {
        ::ProjectSelection(rect, corner1, corner2, angle, spans);
    }
    void ApplyUnitDesign(const CUnitDesign& design) override
    {
        if (CGameView* view = GetSessionTables().gameView)
            view->ApplyUnitDesign(design);
    }
    CString GetProfilePlayerName() override { return ::GetProfilePlayerName(); }
};

CGameViewServices gameViewServices;
[[maybe_unused]] const bool gameViewServicesInstalled = (InstallInterfaceServices(&gameViewServices), true);

} // namespace
