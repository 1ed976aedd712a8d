/*
 * Plays one scripted battle twice from the same seed and compares a hash of the state after each
 * of 1000 ticks. Run resets what carries over between runs, builds the units, drives ticks,
 * orders, sight and hits, and clears the map again. Only the two runs are compared with each
 * other, not with stored values, so changing the scenario needs no new expected numbers.
 */
#include "fixtures/active_fixture.h"
#include "objectclasses/missile.h"
#include "players/active_player_services.h"
#include "players/player.h"
#include "script/runtime_natives.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace active_determinism_test {

class ActiveDeterminism : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return DamageMissileTypes(); }

    // A fixed scenario: 48 units of two sides on a hilly strip, shields, recorded patrols, hits of every damage
    // type drawn from the game's generator, sight every 19th tick and a period end every 21st, through dawn.
    std::vector<uint64_t> Run()
    {
        // The seed, the fog and the heights are set anew because the first run changes the
        // generator and uncovers sectors; a second run without this would start from another
        // state.
        GameRandomSeed() = 1;
        first->CoverWorld(world);
        second->CoverWorld(world);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                HeightGrid.Set(x, y, uint16_t(2048 + ((x * 7 + y * 13) % 5 == 0 ? 300 : 0)));
        std::vector<CTestActive*> units;
        for (int i = 0; i < 48; ++i) {
            CWorldPlayer* owner = i % 2 ? secondPart : firstPart;
            CTestActive* unit = Place(i % 3 ? "Scout" : "Runner", owner, 4 + (i % 8) * 7, 4 + (i / 8) * 9);
            // Spreads shield entries 0 to 3 and, below, the three light modes over the units, so
            // that different paths are hit in one run.
            unit->SetShieldGenerator(i % 4);
            unit->lightMode = uint8_t(i % 3);
            if (i % 5 == 0) {
                // Every fifth unit records 7, 8 and 9 between 242 and 244, with 247 making the
                // patrol repeat, so it has orders for the whole run.
                for (uint16_t code : {242, 7, 8, 9, 247, 244}) {
                    COrder* order = COrder::COrderWithCode(code);
                    unit->AcceptOrder(order);
                    order->Release();
                }
            }
            units.push_back(unit);
        }
        // Starts at 4116. At 64 counts per unit of time the run goes from about 64 to 80 and
        // reaches 69 after 300 ticks.
        GetSessionTables().tickCounter = 69 * 64 - 300;
        std::vector<uint64_t> hashes;
        for (int tick = 0; tick < 1000; ++tick) {
            SessionTables& session = GetSessionTables();
            ++session.tickCounter;
            const int32_t flags = tick % 19 == 0 ? 1 : 0;
            for (CTestActive* unit : units) {
                if (!(unit->flags & kGameObjectInPlay))
                    continue;
                unit->Tick(flags);
                // Ends an order that was handed over with a chance of one in seven. The random
                // draw comes last, so it happens only when the other conditions hold; a difference
                // in state therefore shifts all later draws and soon shows in the hashes.
                if (unit->GetNextOrder() == nullptr && unit->queueIndex >= 0 &&
                    unit->queueIndex < unit->orderQueue.GetSize() && GameRandom() % 7 == 0)
                    unit->OnOrderDone(static_cast<COrder*>(unit->orderQueue[unit->queueIndex]), 1);
            }
            if (tick % 21 == 0)
                for (CTestActive* unit : units)
                    unit->UpdateVisibility(0);
            // Two hits a tick on units drawn from the generator.
            for (int hit = 0; hit < 2; ++hit) {
                // Destroyed units stay in the list and can be drawn; such a draw is used up
                // without a hit.
                CTestActive* target = units[size_t(GameRandom() % int32_t(units.size()))];
                if (!(target->flags & kGameObjectInPlay))
                    continue;
                const char* const types[] = {"Plain", "Laser", "Ion", "Pulse"};
                CMissile* missile = MakeDamageMissile(types[GameRandom() % 4]);
                int32_t out = 0;
                // Damage is 1 to 6 and the flags are 4 or 5, so the shield takes part in each hit.
                target->Hit(missile, target->position, 0, 1 + GameRandom() % 6, 4 | (GameRandom() & 1), &out, 1);
                missile->Release();
            }
            uint64_t fog = 0;
            // Walks both layers of 64 by 64 sectors: i = 4300 gives layer 1 and the indexes 3 and
            // 12. Multiplying by 31 makes the place of a mask count, not just its value.
            for (int i = 0; i < 2 * 64 * 64; ++i)
                fog = fog * 31 + SectorFogMask(i / 4096, i / 64 % 64, i % 64);
            hashes.push_back(HashActives(units) ^ fog);
        }
        // The next run needs an empty map, so units still on it are taken off before they are
        // released, and made is emptied afterwards.
        for (CTestActive* unit : units) {
            if (unit->flags & kGameObjectOnMap)
                unit->RemoveFromMap(1);
            unit->Release();
        }
        made.clear();
        return hashes;
    }
};

TEST_F(ActiveDeterminism, AThousandTicksTwiceGiveTheSameStatePerTick)
{
    const std::vector<uint64_t> once = Run();
    const std::vector<uint64_t> twice = Run();
    ASSERT_EQ(once.size(), 1000u);
    // Stops at the first unequal tick, which is the one where the runs parted.
    for (size_t i = 0; i < once.size(); ++i)
        ASSERT_EQ(once[i], twice[i]) << "tick " << i;
    // Guards against a hash that never changes, which would make the comparison above pass without
    // proving anything.
    EXPECT_NE(once.front(), once.back()) << "the scenario changes state";
}

} // namespace
