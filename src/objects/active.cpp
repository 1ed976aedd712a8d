#include "objects/active.h"

#include "players/world_player.h"
#include "vehicles/platoon.h"

CActive::~CActive() = default;

bool CActive::SetPlayer(CWorldPlayer* part)
{
    player = part;
    if (part)
        playerMask = uint16_t(playerMask | part->sideMask);
    return true;
}

int32_t CActive::JoinPlatoon(CPlatoon* newPlatoon, int32_t leaveOld)
{
    if (!newPlatoon || newPlatoon == this)
        return 0;
    if (platoon && leaveOld)
        platoon->RemoveMember(this);
    if (platoon)
        return 0;
    newPlatoon->AddMember(this);
    return 1;
}

// Units move with their counters: they leave the old part as removed for another reason (1) and join the new
// one as received (3), so the units limit follows them.
void CActive::ChangePlayer(CWorldPlayer* newPlayer, int32_t)
{
    if (!newPlayer || newPlayer == player)
        return;
    AddRef();
    if (platoon)
        platoon->RemoveMember(this);
    bool vehicle = (GetClassId() & 0xC00101) == 0xC00101;
    if (player && vehicle)
        player->RemoveObject(this, 1);
    playerMask = 0;
    SetPlayer(newPlayer);
    if (vehicle)
        newPlayer->InsertObject(this, 3, 0);
    Release();
}
