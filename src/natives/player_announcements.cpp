/*
 * Tests and clears the controller's on bit before it asks whether messages are held back, so a
 * held message is not made up for by a later call, which finds the bit clear and returns at once.
 */
#include "natives/player_announcements.h"

#include "ai/ai_player.h"
#include "foundation/console.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"

void AnnouncePlayerEliminated(CAIPlayer* controller)
{
    if (!controller || !(controller->features & CAIPlayer::kFeatureOn))
        return;
    controller->features &= ~uint32_t(CAIPlayer::kFeatureOn);
    CGameView* view = GetSessionTables().gameView;
    if (view && view->SuppressesMessages())
        return;
    // A controller without a world player or owner still gets its message, with an empty name.
    CPlayer* owner = controller->worldPlayer ? controller->worldPlayer->GetOwner() : nullptr;
    CString text;
    FormatTranslated(text, "translateEliminatedMessage", owner ? owner->GetNameText() : "", nullptr);
    TheConsole().Print("%s\n", text.c_str());
}
