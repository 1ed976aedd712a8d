// What the sample data gives the computer player: the three races' buildings under the names of its build list,
// each of the building type its build kind maps from and a type family of its own, and the skirmish level.
#include "fixtures/child_process.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_ai_test {

TEST(DatakitComputerPlayer, BuildingsOfTheFirstRaceAndTheSkirmishLevel)
{
    const std::string folder = testing::TempDir() + "vantrel_datakit_ai_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "parameters,levels", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/VANTREL.par", bytes));
    CParDatabase database;
    std::string error;
    ASSERT_TRUE(database.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
    ASSERT_TRUE(database.BuildNameIndex());
    const struct
    {
        const char* name;
        int32_t type;
    } buildings[] = {{"AURBPP", 1},  {"AURBPR", 2},  {"AURBET", 3},  {"AURBRF", 10}, {"AURBBA", 5},  {"AURBFA", 6},
                     {"AURBWB", 7},  {"AURBRC", 12}, {"AURBAB", 8},  {"AURBPB", 14}, {"AURBHQ", 13}, {"AURBFO", 0},
                     {"AURBEN1", 9}, {"KORBPP", 1},  {"KORBMI", 9},  {"KORBRE", 10}, {"KORBBC", 14}, {"KORBPB", 0},
                     {"SELBPP", 1},  {"SELBBA", 4},  {"SELBMR", 30}, {"SELBBF", 32}, {"SELBWC", 14}};
    for (const auto& building : buildings) {
        const CTypeRecord* record = database.GetRecord(database.FindId(building.name));
        ASSERT_NE(record, nullptr) << building.name;
        EXPECT_EQ(uint32_t(record->Word(0)) & 0x10101u, 0x10101u) << building.name << " is a building";
        EXPECT_EQ(record->Word(31), building.type) << building.name;
    }
    // Each race's buildings stand in sections of that race.
    for (const auto& [name, race] : {std::pair{"AURBPP", 1}, {"KORBPP", 2}, {"SELBPP", 3}}) {
        const CRecordClass* section = database.GetRecordClass(database.FindId(name));
        ASSERT_NE(section, nullptr) << name;
        EXPECT_EQ(section->side, race) << name;
    }
    // Every building is a family of the building kind of its own, in its first version: the technology tables
    // give a side such buildings from the start, and a computer side builds only what they give it.
    for (const auto& building : buildings) {
        const int32_t id = database.FindId(building.name);
        const CRecordClass* section = database.GetRecordClass(id);
        ASSERT_NE(section, nullptr) << building.name;
        EXPECT_EQ(section->category, 4) << building.name;
        EXPECT_EQ(id & 0xFFFF, 0) << building.name;
    }
    // The races' combat weapons turn toward a target, follow the ground's slope within a tolerance and reach
    // beyond their own cell with their ammunition: a weapon that cannot turn or pitch never aims, so never fires.
    for (const char* name : {"AIGun", "AIRocket", "KORGun", "KORCannon", "SELGun", "SELCannon"}) {
        const CTypeRecord* weapon = database.GetRecord(database.FindId(name));
        ASSERT_NE(weapon, nullptr) << name;
        EXPECT_GT(weapon->Word(17), 0) << name << " turns";
        EXPECT_GT(weapon->Word(20), 0) << name << " aims within a pitch tolerance";
        const CTypeRecord* ammunition = database.GetRecord(weapon->Word(25));
        ASSERT_NE(ammunition, nullptr) << name;
        EXPECT_GT(ammunition->Word(29) + weapon->Word(28), 1) << name << " reaches beyond the next cell";
    }
    // Mines dig a portion at a time: without a pause between portions one mine empties a field within moments.
    for (const char* name : {"AURBEN1", "KORBMI", "SELBMR"})
        EXPECT_GT(database.GetRecord(database.FindId(name))->Word(62), 0) << name;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Levels/Outpost.lnd", bytes));
    EXPECT_FALSE(bytes.empty());
}

} // namespace

#endif
