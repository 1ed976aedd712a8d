// The two words of a side's controller that the analysis reads. Kept apart so that the analysis depends on
// the controller's layout in this one place.
#include "ai/ai_analysis.h"
#include "ai/ai_player.h"
#include "players/world_player.h"

uint32_t AIControlWordOf(const CWorldPlayer* part)
{
    const CAIPlayer* controller = part ? part->GetController() : nullptr;
    return controller ? controller->controls : 0;
}

bool AIAcceptsAllianceRequests(const CWorldPlayer* part)
{
    const CAIPlayer* controller = part ? part->GetController() : nullptr;
    return controller && (controller->features & CAIPlayer::kFeatureRefuseRequests) == 0;
}

bool AITakesPartInDiplomacy(const CWorldPlayer* part)
{
    const CAIPlayer* controller = part ? part->GetController() : nullptr;
    return !controller || (controller->features & CAIPlayer::kFeatureOn) != 0;
}
