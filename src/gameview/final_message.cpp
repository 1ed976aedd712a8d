#include "gameview/game_view.h"

#include "gameview/game_interface_state.h"
#include "shell/session_services.h"
#include "ui/interface_tables.h"
#include "ui/message_box.h"

// The final box answers where the end-mission question of the game menu does: the interface's timer acts on both
// alike (OK or a bare end leaves the game for the results).
int32_t& InterfaceMessageBoxMode()
{
    return InterfaceData().endMissionAnswer;
}

bool IsFinalMessageShown()
{
    const CGameView* view = GetSessionTables().gameView;
    return view != nullptr && view->finalMessageShown != 0;
}

void ShowFinalMessage(const char* text)
{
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
