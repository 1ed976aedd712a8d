/*
 * Answers where a player's transporter is from the transport centre its world part currently
 * names, so no journey is tracked and arrival takes 0 ticks.
 */
#include "buildings/transporter_queries_stand_in.h"

#include "objects/active.h"
#include "players/player.h"
#include "players/world_player.h"

bool IsTransporterAt(CPlayer& player, CGameObject* centre)
{
    auto* transporter = dynamic_cast<CActive*>(player.transporter);
    return transporter && centre && transporter->player && transporter->player->transportCenter == centre;
}

int32_t GetTransporterArrivalTime(CPlayer&, CGameObject*)
{
    return 0;
}
