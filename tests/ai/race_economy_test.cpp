// The computer side of each race on Outpost, in the slot the map gives that race, under the sample attacking
// script, against a person who does nothing: every race builds combat units, spends its money at a comparable pace
// and sets out on its first attack in the same window. The third race raises its base by air, two buildings at a
// time with no vehicles to buy, and its first attack once came at tick 1851 (the others' at 4851 and 5451, or
// later); held back to the others' time, it came with three times their army.
#include "ai/ai_player.h"
#include "objectclasses/weapon.h"
#include "objects/game_object.h"
#include "players/player.h"
#include "players/player_counters.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "script/runtime_natives.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/game_start.h"
#include "shell/session_tables.h"
#include "vehicles/platoon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#ifdef VANTREL_DATAKIT

namespace race_economy_test {

struct RaceRun
{
    int32_t race = 0;
    int32_t attackTick = -1, attackSize = 0;
    int32_t armed = 0, spent = 0, income = 0; // at kLookTick
};

constexpr int32_t kLookTick = 5000;
constexpr int32_t kLastTick = 5600;

class RaceEconomy : public FullSampleWorldTest
{
protected:
    // Outpost as the set-up screen starts it: a person of the first race who does nothing in the first slot and a
    // computer side with the attacking script in the slot of its race (the second race's base in the north-east,
    // the third's in the south-west), with the start units the map gives.
    static CWorldPlayer* Start(int32_t race, uint32_t seed)
    {
        StartSkirmish(1, {{0, false, 1}, {race, true, race}});
        if (testing::Test::HasFatalFailure())
            return nullptr;
        CWorldPlayer* part = GetSessionTables().players[race]->GetWorldPlayer(0);
        CAIPlayer* ai = part ? part->GetController() : nullptr;
        CScriptModule* module = CScriptModule::Load("Scripts\\AIPlayers\\Raider.eco");
        if (!ai || !module)
            return nullptr;
        CScriptObject* instance = CScriptObject::Create(module, nullptr);
        module->Release();
        if (!instance)
            return nullptr;
        ai->SetScript(instance);
        GameRandomSeed() = seed;
        return part;
    }

    static int32_t Armed(CWorldPlayer* part)
    {
        int32_t armed = 0;
        for (CGameObject* unit : Live(part->GetUnitList()))
            armed += dynamic_cast<CWeapon*>(unit->GetEquipment(0)) != nullptr;
        return armed;
    }
    // The units of the side's platoons that are out on an attack.
    static int32_t OnAttack(const CAIPlayer& ai)
    {
        int32_t units = 0;
        for (const CObjectArray& group : ai.groups)
            for (CRefPersistentObject* entry : group)
                if (auto* platoon = dynamic_cast<CPlatoon*>(entry); platoon && (platoon->platoonFlags & 0x10))
                    units += platoon->GetUnitCount();
        return units;
    }

    static RaceRun Play(int32_t race)
    {
        RaceRun run;
        run.race = race;
        CWorldPlayer* part = Start(race, 7);
        EXPECT_NE(part, nullptr) << "race " << race;
        if (!part)
            return run;
        const CAIPlayer& ai = *part->GetController();
        for (int32_t tick = 1; tick <= kLastTick; ++tick) {
            Step(1);
            if (run.attackTick < 0)
                if (const int32_t n = OnAttack(ai); n > 0) {
                    run.attackTick = tick;
                    run.attackSize = n;
                }
            if (tick == kLookTick) {
                run.armed = Armed(part);
                run.spent = part->counters.Word(CPlayerCounters::kMoneySpent);
                run.income = part->counters.Word(CPlayerCounters::kMoneyIncome);
            }
        }
        std::printf("[ race economy ] race %d: first attack at tick %d with %d units; at tick %d %d armed units, "
                    "spent %d, income %d\n",
                    race, run.attackTick, run.attackSize, kLookTick, run.armed, run.spent, run.income);
        return run;
    }
};

TEST_F(RaceEconomy, EveryRaceBuildsAnArmyAndAttacksInTheSameWindow)
{
    std::vector<RaceRun> runs;
    for (int32_t race = 1; race <= 3; ++race) {
        SCOPED_TRACE("race " + std::to_string(race));
        if (race > 1) {
            // Each race plays a game of its own on a fresh session.
            TearDown();
            SetUp();
        }
        runs.push_back(Play(race));
    }
    int32_t earliest = kLastTick, latest = 0, smallest = 1000, largest = 0;
    for (const RaceRun& run : runs) {
        SCOPED_TRACE("race " + std::to_string(run.race));
        // The person has about three and a half minutes before any race comes: time for a factory and a few units.
        EXPECT_GE(run.attackTick, 4000) << "first attack too early";
        EXPECT_NE(run.attackTick, -1) << "no attack by tick " << kLastTick;
        EXPECT_GE(run.attackSize, 4) << "the first attack is no platoon";
        EXPECT_GE(run.armed, 4) << "combat units by tick " << kLookTick;
        // The start money is 20,000: every race has put most of it to work, none has spent a second fortune.
        EXPECT_GE(run.spent, 15000);
        EXPECT_LE(run.spent, 27000);
        EXPECT_LE(run.income, 5000) << "income by tick " << kLookTick;
        if (run.attackTick != -1) {
            earliest = std::min(earliest, run.attackTick);
            latest = std::max(latest, run.attackTick);
            smallest = std::min(smallest, run.attackSize);
            largest = std::max(largest, run.attackSize);
        }
    }
    // The first attacks fall within about a quarter of each other (the second race comes one decision period,
    // 600 ticks, after the others).
    EXPECT_LE(latest * 10, earliest * 13) << "first attacks between ticks " << earliest << " and " << latest;
    EXPECT_LE(largest, 2 * smallest) << "first attacks of " << smallest << " to " << largest << " units";
}

} // namespace race_economy_test

#endif
