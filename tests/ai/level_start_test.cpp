// Every sample level the set-up screen lists, under every sample game type against the computer: each side must
// start with units, of its own race where the level gives it none. The levels for two, four and eight sides carry
// no start objects, and under the game types whose races are the level's their sides had nothing at all (the
// person's first view was black fog). A side that chose another race than its slot's keeps the level's objects of
// the slot's race where the level has them.
#include "ai/ai_player.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace level_start_test {

class LevelStart : public SampleWorldTest
{
protected:
    std::string SampleSteps() const override
    {
        return "parameters,levels,skirmish mission,game setup,marks,game types,unit scripts,computer-player "
               "scripts,meshes,race models,fliers";
    }
    std::vector<std::string> SampleFiles(const std::string& data) const override
    {
        std::vector<std::string> names;
        for (const char* folder : {"Terrains", "Levels", "Scripts/GameTypes/Single"})
            for (const std::string& name : SampleFolderFiles(data, folder))
                names.push_back(name);
        AddScriptAndMeshFiles(data, names);
        return names;
    }

    // The sides of the mission as the set-up screen fills them: the person in the first slot, the computer in the
    // others; each of the slot's race or, with `otherRace`, the next one.
    static std::vector<Side> MissionSides(uint8_t missionNumber, bool otherRace)
    {
        const uint8_t bytes[16] = {0x5A, 0x7E, 0x44, 0x4B, 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, missionNumber};
        MissionInfo info;
        std::vector<Side> sides;
        if (!ReadMissionInfo(plat::Guid::FromBytes(bytes), info, 0))
            return sides;
        for (int32_t slot = 0; slot < 15; ++slot) {
            const uint32_t word = info.descriptor.slots[size_t(slot)].word;
            if (!(word & 1))
                continue;
            const int32_t race = int32_t(word >> 2 & 3);
            sides.push_back(Side{slot, !sides.empty(), otherRace ? race % 3 + 1 : race});
        }
        return sides;
    }
};

struct Level
{
    const char* name;
    uint8_t mission; // the number the mission's GUID ends in
};
// Every mission of two sides or more in the data set: the ones the set-up screen lists.
const Level kLevels[] = {{"Outpost", 1}, {"Frontier", 2},  {"Parade", 3},  {"Duel", 11},
                         {"Eight", 12},  {"Showdown", 13}, {"Square", 14}, {"Walkover", 15}};

struct GameType
{
    const char* name;
    bool otherRaces; // the sides take other races than the level's slots (where races may be chosen)
};
const GameType kGameTypes[] = {{"Outposts", false}, {"Skirmish", false}, {"Destruction", false}, {"Destruction", true}};

class EveryLevelStart : public LevelStart, public testing::WithParamInterface<std::tuple<Level, GameType>>
{
};

TEST_P(EveryLevelStart, EverySideStartsWithUnitsOfItsRace)
{
    const auto& [level, gameType] = GetParam();
    const std::vector<Side> sides = MissionSides(level.mission, gameType.otherRaces);
    ASSERT_GE(sides.size(), 2u) << "the mission's sides";
    ASSERT_NO_FATAL_FAILURE(StartSkirmish(level.mission, sides, -1, gameType.name));
    // The game type gives what it gives in its first state step; its first end check follows.
    Step(3);
    for (const Side& side : sides) {
        SCOPED_TRACE("slot " + std::to_string(side.slot) + ", race " + std::to_string(side.race));
        CWorldPlayer* part = GetSessionTables().players[side.slot]->GetWorldPlayer(0);
        ASSERT_NE(part, nullptr);
        const std::vector<CGameObject*> units = Live(part->GetUnitList());
        ASSERT_FALSE(units.empty()) << "no units";
        const int32_t slotRace = gameType.otherRaces ? (side.race + 1) % 3 + 1 : side.race;
        const int32_t race = SampleTypeRace(units[0]);
        EXPECT_TRUE(race == side.race || race == slotRace) << SampleTypeName(units[0]);
        for (CGameObject* unit : units)
            EXPECT_EQ(SampleTypeRace(unit), race) << SampleTypeName(unit) << ": one side's units are of one race";
        EXPECT_GT(part->GetMoney(), 0) << "the start money";
        EXPECT_TRUE(part->GetController()->features & CAIPlayer::kFeatureOn) << "beaten at the start";
    }
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Level, GameType>>& info)
{
    const Level& level = std::get<0>(info.param);
    const GameType& gameType = std::get<1>(info.param);
    return std::string(level.name) + "_" + gameType.name + (gameType.otherRaces ? "_OtherRaces" : "");
}

INSTANTIATE_TEST_SUITE_P(SampleLevels, EveryLevelStart,
                         testing::Combine(testing::ValuesIn(kLevels), testing::ValuesIn(kGameTypes)), CaseName);

} // namespace level_start_test

#endif
