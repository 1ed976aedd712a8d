// The enemy a computer side fights: one side played by people, chosen by lot among them, while the other
// computer sides are kept neutral. Draws come only from the game's lockstep generator.
#include "ai/ai_player.h"

#include "objects/active.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/script_error.h"
#include "script/script_handles.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <cstdint>

namespace {

// The side's part on the world, or none.
CWorldPlayer* PartOnWorld(CPlayer* player, CWorld* world, int32_t worldIndex)
{
    CWorldPlayer* part = player ? player->GetWorldPlayer(worldIndex) : nullptr;
    return part && part->GetWorld() == world ? part : nullptr;
}

// The owner's command between two sides (285 enemy, 286 neutral).
void IssueSideCommand(CWorldPlayer& owner, uint16_t code, int32_t own, int32_t other)
{
    COrder* order = COrder::COrderWithCode(code);
    order->args[0] = uint8_t(own);
    order->args[1] = uint8_t(other);
    owner.ExecuteCommand(order);
    order->Release();
}

} // namespace

CWorldPlayer* CAIPlayer::FindEnemyPart() const
{
    CWorld* world = GetWorld();
    if (enemy < 0 || !world || !worldPlayer)
        return nullptr;
    return PartOnWorld(FindPlayer(enemy), world, worldPlayer->GetWorldIndex());
}

void CAIPlayer::ChooseEnemy()
{
    CWorld* world = GetWorld();
    CPlayer* self = GetOwnerPlayer();
    if (!world || !worldPlayer || !self)
        return;
    if (enemy >= 0) {
        CWorldPlayer* part = FindEnemyPart();
        CAIPlayer* controller = part ? part->GetController() : nullptr;
        if (!controller || (controller->features & kAIRuns) == 0)
            enemy = -1;
    }
    if ((controls & kAIChooseEnemy) == 0 || enemy >= 0)
        return;
    int32_t candidate = -1;
    for (int32_t slot = 0; slot < 16; ++slot) {
        CPlayer* player = FindPlayer(slot);
        CWorldPlayer* part = PartOnWorld(player, world, worldPlayer->GetWorldIndex());
        if (!part || part == worldPlayer)
            continue;
        if (player->kind != 2) {
            // Later sides replace the candidate by lot, so any side played by people may be picked.
            if (candidate < 0 || (GameRandom() & 1) != 0)
                candidate = player->index;
        } else if (controls & kAIPeaceWithComputers) {
            IssueSideCommand(*worldPlayer, 286, self->index, player->index);
        }
    }
    if (candidate < 0) {
        ScriptErrorP("SetEnemy", ScriptHandles().FromObject(worldPlayer), 0);
        return;
    }
    enemy = candidate;
    IssueSideCommand(*worldPlayer, 285, self->index, enemy);
}

CWorldPlayer* CAIPlayer::GetEnemyWorldPlayer() const
{
    return (features & kAICountEnemyBuildings) ? FindEnemyPart() : nullptr;
}
