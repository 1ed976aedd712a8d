#include "ai/ai_player.h"

#include "foundation/class_registry.h"
#include "foundation/stream.h"
#include "players/player.h"
#include "shell/session_services.h"

REGISTER_CLASS(CAIPlayer, CAIPlayer::kClassId);
REGISTER_CLASS(CAIAnalysis, CAIAnalysis::kClassId);

bool CAIPlayer::Load(CStream& stream)
{
    if (!CRefPersistentObject::Load(stream))
        return false;
    stream.ReadU32(features);
    return true;
}

bool CAIPlayer::Save(CStream& stream)
{
    if (!CRefPersistentObject::Save(stream))
        return false;
    stream.WriteU32(features);
    return true;
}

void CAIPlayer::BindStartValue(int32_t* cell)
{
    startCell = cell;
    if (cell)
        *cell = startValue;
}

int32_t CAIAnalysis::AcceptsAlliance(int32_t offeringIndex)
{
    if (offeringIndex < 0 || offeringIndex >= 16)
        return 0;
    CPlayer* offering = GetSessionTables().players[offeringIndex];
    if (offering && offering->kind == 2)
        return 1;
    if (!player)
        return 0;
    for (int w = 0; w < 4; ++w)
        if (CWorldPlayer* part = player->GetWorldPlayer(w);
            part && part->controller && (part->controller->features & CAIPlayer::kFeatureOn))
            return 1;
    return 0;
}
