// Pause and game speed: at once in a single-player game; in a network game as orders, so that every machine
// changes its clock at the same turn. Also the network control orders of the options dialog and the host.
#include "foundation/translation.h"
#include "gameview/game_speed.h"
#include "gameview/game_view.h"
#include "gameview/interface_calls.h"
#include "net/net_services.h"
#include "shell/game_mode_link.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"
#include "vehicles/order.h"

namespace {

constexpr int32_t kPauseLimit = 5;

void Post(CGameView& view, int32_t code, int32_t value = 0, uint8_t byte0 = 0)
{
    COrder* order = COrder::COrderWithCode(uint16_t(code));
    order->value = value;
    order->args[0] = byte0;
    view.PostOrder(order, nullptr);
    order->Release();
}

void SpeedMessage(const char* key)
{
    if (ShowSetSpeedTextInSingle)
        InterfacePrintMessage(Translate(key));
}

bool IsClient()
{
    return (NetSessionFlags.load() & kNetClient) != 0;
}

} // namespace

void CGameView::TogglePause()
{
    if (!IsNetworkGame()) {
        InterfacePauseSinglePlayer(IsGamePaused() ? 0 : 1);
        if (!IsGamePaused())
            pauseAfterTick = -1;
        return;
    }
    if (IsGamePaused()) {
        // A client that did not ask for the pause cannot end it; the host can.
        if (pauseRequested || (CurrentGameMode() == kGameModeNetwork && !IsClient()))
            NetSetPause(0);
        return;
    }
    if (pauseRequested)
        return;
    if (pausesUsed >= kPauseLimit) {
        InterfacePrintMessage(Translate("translateNetMessagePauseLimitExeeded"));
        return;
    }
    Post(*this, 154, 0, 1);
    pauseRequested = 1;
    ++pausesUsed;
}

void CGameView::CancelMode(int32_t closeDialog)
{
    CancelTargetMode();
    if (mode >= 1 && mode <= 4) {
        mode = 0;
        pendingOrder = 2;
        placingType = -1;
    }
    RefreshModeTable();
    if (closeDialog)
        EndActiveDialog();
}

void CGameView::IncreaseSpeed()
{
    if (GameRate.load() >= 50)
        return;
    if (IsNetworkGame()) {
        Post(*this, 155);
        return;
    }
    IncreaseGameSpeed();
    SpeedMessage("translateMessageSpeedUp");
}

void CGameView::DecreaseSpeed()
{
    if (GameRate.load() <= 5)
        return;
    if (IsNetworkGame()) {
        Post(*this, 156);
        return;
    }
    DecreaseGameSpeed();
    SpeedMessage("translateMessageSpeedDown");
}

void CGameView::DefaultSpeed()
{
    if (GameRate.load() == 20)
        return;
    if (IsNetworkGame()) {
        Post(*this, 157);
        return;
    }
    ResetGameSpeed();
    SpeedMessage("translateMessageSpeedDefault");
}

void CGameView::PostTurnLengthOrder(int32_t value)
{
    if (IsNetworkGame() && !IsClient())
        Post(*this, 158, value);
}

void CGameView::PostWaitSettingOrder(int32_t value)
{
    if (IsNetworkGame() && !IsClient())
        Post(*this, 159, value);
}

void CGameView::PostPlayerLeftOrder(int32_t slot)
{
    if (IsNetworkGame())
        Post(*this, 160, 0, uint8_t(slot));
}
