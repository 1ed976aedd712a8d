// The least of the game view's design hand-over: a design reaches the current side through its order queue.
// Network games send it as a command once the network layer offers one.
#include "gameview/game_view.h"
#include "objects/unit_design.h"
#include "players/world_player.h"

void CGameView::ApplyUnitDesign(const CUnitDesign& design)
{
    if (currentPlayer)
        currentPlayer->QueueDesignAdded(design);
}
