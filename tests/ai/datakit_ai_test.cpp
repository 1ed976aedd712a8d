// What the sample data gives the computer player: the three races' buildings under the names of its build list,
// each of the building type its build kind maps from and a type family of its own, prices on what it builds, the
// parts of the second race's container trade, the third race's start gun, and the skirmish level.
#include "fixtures/child_process.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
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
                     {"AURBWB", 7},  {"AURBRC", 12}, {"AURBAB", 8},  {"AURBPB", 15}, {"AURBHQ", 13}, {"AURBFO", 0},
                     {"AURBEN1", 9}, {"KORBPP", 1},  {"KORBMI", 9},  {"KORBRE", 10}, {"KORBBC", 15}, {"KORBPB", 0},
                     {"SELBPP", 1},  {"SELBBA", 4},  {"SELBMR", 30}, {"SELBBF", 32}, {"SELBWC", 24}};
    for (const auto& building : buildings) {
        const CTypeRecord* record = database.GetRecord(database.FindId(building.name));
        ASSERT_NE(record, nullptr) << building.name;
        EXPECT_EQ(uint32_t(record->Word(0)) & 0x10101u, 0x10101u) << building.name << " is a building";
        EXPECT_EQ(record->Word(31), building.type) << building.name;
    }
    // The first two races' long-range weapon buildings fire through add-ons of four at the most: plasma cannons
    // that charge by themselves and missile silos, each with its missile and a range to reach across a map.
    for (const auto& [control, addOn, type, missile] : {std::tuple{"AURBPB", "AURBPL", 21, "PlasmaBolt"},
                                                        {"AURBPC", "AURBMS", 20, "Ballistic"},
                                                        {"KORBBC", "KORBPL", 21, "PlasmaBolt"},
                                                        {"KORBSI", "KORBMS", 20, "Ballistic"}}) {
        const CTypeRecord* record = database.GetRecord(database.FindId(control));
        ASSERT_NE(record, nullptr) << control;
        EXPECT_EQ(record->Word(55), database.FindId(addOn)) << control;
        EXPECT_EQ(record->Word(56), 4) << control;
        const CTypeRecord* added = database.GetRecord(database.FindId(addOn));
        ASSERT_NE(added, nullptr) << addOn;
        EXPECT_EQ(added->Word(31), type) << addOn;
        EXPECT_EQ(added->Word(70), database.FindId(missile)) << addOn;
        EXPECT_GE(added->Word(71), 30) << addOn;
        EXPECT_EQ(database.GetRecordClass(database.FindId(addOn))->side,
                  database.GetRecordClass(database.FindId(control))->side)
            << addOn << " is of its control's race";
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
    for (const char* name : {"AIGun", "AIRocket", "KORGun", "KORCannon", "SELGun", "SELCannon", "SELSOB1"}) {
        const CTypeRecord* weapon = database.GetRecord(database.FindId(name));
        ASSERT_NE(weapon, nullptr) << name;
        EXPECT_GT(weapon->Word(17), 0) << name << " turns";
        EXPECT_GT(weapon->Word(20), 0) << name << " aims within a pitch tolerance";
        const CTypeRecord* ammunition = database.GetRecord(weapon->Word(25));
        ASSERT_NE(ammunition, nullptr) << name;
        EXPECT_GT(ammunition->Word(29) + weapon->Word(28), 1) << name << " reaches beyond the next cell";
    }
    // The third race's start units carry a gun of that race, with ammunition to fire.
    EXPECT_EQ(database.GetRecordClass(database.FindId("SELSOB1"))->side, 3);
    EXPECT_GT(database.GetRecord(database.FindId("SELSOB1"))->Word(34), 0) << "rounds it holds";
    // The second race's mines fill containers (bits 0x11 of word 61, and a container type) and its refineries
    // take them: its carriers trade between the two, with a hold of that race on a chassis that takes it.
    for (const char* name : {"KORBMI", "KORBRE"}) {
        const CTypeRecord* record = database.GetRecord(database.FindId(name));
        EXPECT_NE(record->Word(61) & 0x11, 0) << name;
        EXPECT_NE(record->Word(61) & 0x20, 0) << name << " keeps its dock";
    }
    EXPECT_EQ(database.GetRecord(database.FindId("KORBMI"))->Word(64), database.FindId("Container"));
    const int32_t hold = database.FindId("KORGrab");
    ASSERT_NE(database.GetRecord(hold), nullptr);
    EXPECT_EQ(uint32_t(database.GetRecord(hold)->Word(0)), 0x402u);
    EXPECT_EQ(database.GetRecordClass(hold)->side, 2);
    EXPECT_NE(database.GetRecord(database.FindId("KORRaider"))->Word(27) & database.GetRecord(hold)->Word(15), 0);
    // Prices: a building a vehicle raises is paid through its site, and every part of a unit costs money and time.
    const int32_t site = database.FindId("BuildingSite");
    ASSERT_NE(database.GetRecord(site), nullptr);
    EXPECT_EQ(database.GetRecord(site)->Word(31), 26);
    for (const auto& building : buildings) {
        const CTypeRecord* record = database.GetRecord(database.FindId(building.name));
        EXPECT_GT(record->Word(4), 0) << building.name;
        EXPECT_GT(record->Word(5), 0) << building.name;
        if (database.GetRecordClass(database.FindId(building.name))->side != 3) {
            EXPECT_EQ(record->Word(43), site) << building.name;
        }
    }
    for (const char* name : {"AIHarvester", "AIScout", "AIBuilder", "AISupply", "AIRaider", "AIGun", "AICrane",
                             "KORBuilder", "KORHarvester", "KORRaider", "KORGun", "KORGrab", "SELRaider", "SELGun"}) {
        const CTypeRecord* record = database.GetRecord(database.FindId(name));
        ASSERT_NE(record, nullptr) << name;
        EXPECT_GT(record->Word(4), 0) << name << " costs";
        EXPECT_GT(record->Word(5), 0) << name << " takes time";
    }
    // The races' vehicles see beyond their own sector (a harvester looks for fields only in explored ones), the
    // first race's scout furthest.
    const auto sight = [&](const char* name) { return database.GetRecord(database.FindId(name))->Word(21); };
    for (const char* name : {"AIHarvester", "AIBuilder", "AISupply", "AIRaider", "KORBuilder", "KORHarvester"})
        EXPECT_GE(sight(name), 6) << name;
    EXPECT_GT(sight("AIScout"), sight("AIRaider"));
    EXPECT_LE(sight("AIScout"), 31) << "within the sight circles";
    // Mines dig a portion at a time: without a pause between portions one mine empties a field within moments.
    for (const char* name : {"AURBEN1", "KORBMI", "SELBMR"})
        EXPECT_GT(database.GetRecord(database.FindId(name))->Word(62), 0) << name;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Levels/Outpost.lnd", bytes));
    EXPECT_FALSE(bytes.empty());
}

} // namespace datakit_ai_test

#endif
