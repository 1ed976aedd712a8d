// The message-window lines that tell the local player of a diplomatic change that concerns him.
#include "ai/ai_player.h"
#include "dialogs/player_colours.h"
#include "dialogs/player_names.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/interface_calls.h"
#include "gameview/view_text.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/dialog.h"

namespace diplomacy_messages {

// Null for a slot outside 0 to 15, so callers need only one test for a bad number and an empty
// slot.
CPlayer* SlotPlayer(int32_t slot)
{
    return slot >= 0 && slot < 16 ? GetSessionTables().players[slot] : nullptr;
}

// A side whose computer controller is switched off takes no part in diplomacy talk.
bool HasIdleController(const CPlayer* player)
{
    // Only the part in world 0 is looked at. A player without that part or without a controller
    // does not count as idle.
    const CWorldPlayer* part = player->GetWorldPlayer(0);
    const CAIPlayer* controller = part ? part->GetController() : nullptr;
    return controller && (controller->features & CAIPlayer::kFeatureOn) == 0;
}

std::string ColouredName(const CPlayer* player)
{
    return ColouredPlayerName(*player).c_str();
}

} // namespace diplomacy_messages

// Only a player who is one of the two sides gets a line, and it names the other side. An unknown
// kind stays silent.
void CGameView::ShowAllianceMessage(int32_t first, int32_t second, int32_t kind)
{
    using namespace diplomacy_messages;
    const SessionTables& session = GetSessionTables();
    CPlayer* a = SlotPlayer(first);
    CPlayer* b = SlotPlayer(second);
    if (!a || !b || !currentPlayer || !currentPlayer->GetOwner())
        return;
    // A world in any of the slots 1 to 3 suppresses these messages altogether.
    for (int32_t w = 1; w < 4; ++w)
        if (session.worlds[w])
            return;
    // Silent when both sides are of kind 2; one such side is not enough.
    if (a->kind == 2 && b->kind == 2)
        return;
    if (HasIdleController(a) || HasIdleController(b))
        return;
    const int32_t local = currentPlayer->GetOwner()->index;
    if (local != first && local != second)
        return;
    // With first 3 and second 5, player 3 is the acting side and player 5 the one affected.
    const bool localFirst = local == first;
    const char* key = nullptr;
    switch (kind) {
    case 0:
        // The alliance dialog already shows the change to whoever made it there.
        if (!localFirst || !(activeDialog && activeDialog->IsOpen() && activeDialog->GetKind() == 16))
            key = "translateDialogPlayerBecomeAlly";
        break;
    case 1:
        // Kinds 1 to 3 are told to the second player only, as the first one caused the change.
        key = localFirst ? nullptr : "translateDialogPlayerBecomeNeutral";
        break;
    case 2:
        key = localFirst ? nullptr : "translateDialogPlayerBecomeEnemy";
        break;
    case 3:
        key = localFirst ? nullptr : "translateDialogAllianceRequest";
        break;
    case 4:
        // A rejection runs the other way: the first player reads it, with the second player's
        // name.
        key = localFirst ? "translateDialogAllianceRejected" : nullptr;
        break;
    default:
        break;
    }
    if (!key)
        return;
    // The local player is never the one named: if he is the first, the name is that of b,
    // otherwise that of a.
    const std::string text = FormatViewText(Translate(key), ColouredName(localFirst ? b : a).c_str());
    InterfacePrintMessage(text.c_str());
}
