/*
 * Reduces the running session to one 64-bit FNV-1a hash, so that two states can be compared by a
 * single number. The tick counter goes in first, then each player's part on each world with its
 * AI, then the map objects of the sector grid. The hash depends on order, so the same values met
 * in another order give another result. Of lists and designs only the counts go in, not the
 * contents.
 */
#include "ai/ai_player.h"
#include "objects/game_object.h"
#include "players/player.h"
#include "players/player_counters.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "world/world_grids.h"

namespace {

struct PlayHash
{
    uint64_t value = 0xCBF29CE484222325ull;
    // Takes the word byte by byte from the lowest, so the result does not depend on the machine's
    // byte order. All eight bytes count, so even a zero word moves the hash on.
    void Add(uint64_t word)
    {
        for (int i = 0; i < 8; ++i) {
            value = (value ^ (word & 0xFF)) * 0x100000001B3ull;
            word >>= 8;
        }
    }
};

// A missing list and an empty one both count as 0 and hash alike.
int32_t Count(CObjectArray** list)
{
    return list && *list ? (*list)->GetSize() : 0;
}

int32_t DesignCount(const CPlayer& player)
{
    const CPlayerTechnology* technology = player.GetTechnology();
    if (!technology)
        return 0;
    int32_t count = 0;
    for (int list = CPlayerTechnology::kMilitaryDesigns; list <= CPlayerTechnology::kWaterDesigns; ++list)
        count += int32_t(technology->designLists[list].designs.size());
    return count;
}

} // namespace

uint64_t HashPlayState()
{
    PlayHash hash;
    hash.Add(GetSessionTables().tickCounter);
    for (CPlayer* player : GetSessionTables().players)
        for (int32_t world = 0; player && world < 4; ++world) {
            CWorldPlayer* part = player->GetWorldPlayer(world);
            if (!part)
                continue;
            // Marks whose values follow: player 3 on world 2 gives 0x302.
            hash.Add(uint64_t(player->index) << 8 | uint64_t(world));
            hash.Add(uint32_t(part->GetMoney()));
            for (int32_t word : part->counters.words)
                hash.Add(uint32_t(word));
            hash.Add(uint32_t(Count(part->GetBuildingList())));
            hash.Add(uint32_t(Count(part->GetUnitList())));
            hash.Add(uint32_t(Count(part->GetPlatoonList())));
            // Research and designs belong to the player, not the part, so they go in again for
            // each world where the player has one.
            hash.Add(uint32_t(player->currentResearch));
            hash.Add(uint32_t(player->researchCountdown));
            hash.Add(uint32_t(DesignCount(*player)));
            if (const CAIPlayer* ai = part->GetController()) {
                hash.Add(uint64_t(ai->features) << 32 | ai->status);
                hash.Add(uint64_t(uint32_t(ai->enemy)) << 32 | uint32_t(ai->attackPeriod));
                hash.Add(uint32_t(ai->buildList.GetSize()));
                hash.Add(uint32_t(ai->productionRequests.GetSize()));
                hash.Add(uint32_t(ai->deferredOrders.GetSize()));
            }
        }
    // Sector by sector in list order: the order the game keeps its map objects in.
    for (int sy = 0; sy < kSectorGridSize; ++sy)
        for (int sx = 0; sx < kSectorGridSize; ++sx)
            if (CObjectArray* list = SectorGrid.Get(sx, sy))
                for (int32_t i = 0; i < list->GetSize(); ++i)
                    if (auto* object = dynamic_cast<CGameObject*>((*list)[i])) {
                        hash.Add(object->GetClassId());
                        hash.Add(uint32_t(object->typeId));
                        // The inner cast to 32 bits keeps a negative y out of the upper half: y =
                        // -1 widened with its sign would set all the upper bits and hide x.
                        hash.Add(uint64_t(uint32_t(object->position.x)) << 32 | uint32_t(object->position.y));
                        hash.Add(uint32_t(object->position.z));
                        hash.Add(uint32_t(object->orientation[0]) << 16 | uint32_t(object->orientation[1]) << 8 |
                                 object->orientation[2]);
                        // Two 16-bit halves: 100 hit points and a shield of 50 give 0x00640032.
                        hash.Add(uint32_t(uint16_t(object->GetHP())) << 16 | uint16_t(object->GetShield()));
                        hash.Add(uint32_t(uint16_t(object->GetAmmo())));
                    }
    return hash.value;
}
