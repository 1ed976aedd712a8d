// The pause line that stands in the message window's status item while the game is paused, and the question
// that ends a mission.
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/message_window.h"
#include "gameview/research_view.h"
#include "gameview/view_text.h"
#include "net/net_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"

void CGameView::UpdatePauseText(int32_t paused, int32_t prefix)
{
    // Without a message window there is nowhere to write, and shownConsoleText stays as it was.
    if (!HasInterfaceMessageWindow())
        return;
    if (!paused) {
        // Leaving the pause puts back the console text kept for the world of the current player.
        // The index is -1 without a player, and the line then becomes empty.
        const int32_t index = currentPlayer ? SessionWorldIndex(currentPlayer->GetWorld()) : -1;
        shownConsoleText = index >= 0 ? consoleTexts[index] : EmptyString;
        InterfaceSetMessageText(shownConsoleText.c_str(), 1);
        return;
    }
    std::string text = Translate("translatePauseMode");
    const bool host = (NetSessionFlags.load() & kNetClient) == 0;
    // The host's line carries the prefix in every network game, a client's only while networkPause
    // is set or the caller asks for it. A single-player game never shows it.
    if (IsNetworkGame() && (host || networkPause || prefix))
        text = "<l4>" + text;
    InterfaceSetMessageText(text.c_str(), 1);
}

void CGameView::RefreshPauseText(int32_t prefix)
{
    if (IsGamePaused())
        UpdatePauseText(1, prefix);
}

void CGameView::RefreshPauseDisplay(int32_t clear)
{
    // The argument decides only whether the line is restored. The research view below is told what
    // IsGamePaused reports, so the two can differ.
    if (clear) {
        networkPause = 0;
        UpdatePauseText(0, 0);
    }
    ResearchViewPauseChanged(*this, IsGamePaused() ? 1 : 0);
}

void CGameView::ResetHudCache()
{
    shownTemperature = int32_t(kNoValue);
    shownWind[0] = shownWind[1] = int32_t(kNoValue);
    // 255 is neither an hour nor a minute, so the stored time cannot match a real one when
    // UpdateHudValues runs.
    shownHours = shownMinutes = 255;
    shownConsoleText = EmptyString;
    UpdateHudValues();
    // Written after the HUD update, so that the pause line is what stands there in the end.
    if (IsGamePaused())
        UpdatePauseText(1, 0);
}

void CGameView::FormatEndMissionQuestion(CString& out) const
{
    CPlayer* side = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    CWorldPlayer* part = side ? side->GetWorldPlayer(0) : nullptr;
    int32_t amount = 0;
    // The amount is quoted only when the side has a part in world 0 and that part reports a
    // potential; otherwise the plain question is used.
    if (part && part->GetIncomePotential(amount)) {
        const char* key = part->AreOpponentsGone() ? "translateEndMissionQuestionGoodResources"
                                                   : "translateEndMissionQuestionResourcesNotSecure";
        out = FormatViewText(Translate(key), amount).c_str();
        return;
    }
    out = Translate("translateEndMissionQuestion");
}
