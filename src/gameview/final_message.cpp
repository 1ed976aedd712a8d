#include "gameview/game_view.h"

#include "foundation/translation.h"
#include "gameview/game_interface_state.h"
#include "gameview/view_text.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "ui/interface_tables.h"
#include "ui/message_box.h"
#include "ui/window_manager.h"

#include <vector>

// The final box answers where the end-mission question of the game menu does: the interface's timer acts on both
// alike (OK or a bare end leaves the game for the results).
int32_t& InterfaceMessageBoxMode()
{
    return InterfaceData().endMissionAnswer;
}

namespace {

// The end-mission question answers into the final box's variable: left open, it stays over the game after the end
// and its answer would stand for the final box's.
void CloseEndMissionQuestion()
{
    std::vector<CDialog*> questions;
    for (CWindow* window : TopLevelWindows())
        if (auto* box = dynamic_cast<CDialog*>(window); box && box->resultVariable == &InterfaceMessageBoxMode()) {
            box->AddRef();
            questions.push_back(box);
        }
    for (CDialog* box : questions) {
        box->resultVariable = nullptr;
        if (box->IsOpen() && (box->GetDialogState() & kDialogPausedGame))
            SetGamePaused(0);
        box->EndDialog(-1);
        box->Release();
    }
}

} // namespace

bool IsFinalMessageShown()
{
    const CGameView* view = GetSessionTables().gameView;
    return view != nullptr && view->finalMessageShown != 0;
}

void CGameView::ShowPlayerMessage(const char* text)
{
    if (!IsFinalMessageShown())
        ShowMessageBox(text, 0, nullptr, nullptr, nullptr, nullptr, 0);
}

void ShowFinalMessage(const char* text)
{
    // Once the final box is up it is the one answering into the shared variable: it stays.
    if (!IsFinalMessageShown())
        CloseEndMissionQuestion();
    if (text == nullptr) {
        InterfaceMessageBoxMode() = 6;
        return;
    }
    CGameView* view = GetSessionTables().gameView;
    if (view != nullptr) {
        if (view->finalMessageShown)
            return;
        view->finalMessageShown = 1;
    }
    // The end-of-mission box has a look of its own in the game scheme (the standard box's without it).
    ShowMessageBox(text, 0, nullptr, &InterfaceMessageBoxMode(), GetInterfaceScheme(61), nullptr, 0);
}
