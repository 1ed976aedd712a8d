// What the sample data gives the player natives: the three closing texts, and the default units of the three
// races in the parameter database, each a vehicle whose slots the race's own equipment fits.
#include "fixtures/child_process.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "platform/file.h"
#include "players/player_technology.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace player_natives_datakit_test {

TEST(DatakitPlayerNatives, ClosingTextsAndDefaultUnits)
{
    // The process id keeps test programs running at the same time from writing into each other's
    // folder.
    const std::string folder = testing::TempDir() + "vantrel_datakit_players_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "language,parameters", folder}, {}, folder + ".log"));
    // The tool must have ended with exit code 0 before its files are read, or they could be
    // missing or half written.
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Language/English.lan", bytes));
    const std::string language(bytes.begin(), bytes.end());
    for (const char* key : {"translateVictoryMessage", "translateDefeatMessage", "translateEliminatedMessage"})
        EXPECT_NE(language.find(key), std::string::npos) << key;
    EXPECT_NE(language.find("<%0> has been eliminated"), std::string::npos) << "the side's name is placeholder 0";

    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/VANTREL.par", bytes));
    CParDatabase database;
    std::string error;
    ASSERT_TRUE(database.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
    ASSERT_TRUE(database.BuildNameIndex());
    for (const char* chassis : {"AURUBU1", "KORUBU1", "SELUOB1"}) {
        // An unknown name ends in a null record, which the next line catches before any word is
        // read.
        const CTypeRecord* record = database.GetRecord(database.FindId(chassis));
        ASSERT_NE(record, nullptr) << chassis;
        // All four bits of 0xC00101 must be set, while further class bits are allowed: 0x8C00101
        // would pass, 0x10101 would not.
        EXPECT_EQ(uint32_t(record->Word(0)) & 0xC00101u, 0xC00101u) << chassis << " is a vehicle";
        EXPECT_EQ(record->Word(28), 0) << chassis << " has no second slot";
    }
    // A slot mask of 0 means no slot, so these two chassis need no gun. The third has one, and the
    // gun below is checked against it.
    EXPECT_EQ(database.GetRecord(database.FindId("AURUBU1"))->Word(27), 0);
    EXPECT_EQ(database.GetRecord(database.FindId("KORUBU1"))->Word(27), 0);
    const CTypeRecord* gun = database.GetRecord(database.FindId("SELSOB1"));
    ASSERT_NE(gun, nullptr);
    // The gun's mount mask in word 15 has to fit the chassis's slot mask in word 27, or the
    // default unit could not carry it.
    EXPECT_TRUE(IsMountCompatible(gun->Word(15), database.GetRecord(database.FindId("SELUOB1"))->Word(27)));
    EXPECT_EQ(gun->Word(16), 0) << "it carries nothing, so the default unit names no sub-equipment";
}

} // namespace

#endif
