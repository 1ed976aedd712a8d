// The sample construction vehicles datakit writes: one names a wall kind of six shapes and a bridge kind of
// seven, each a section of its own; the other a wall building that rises through its site.
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "foundation/vfs_file.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "platform/file.h"
#include "world/level_file.h"

#include <memory>

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_builder_test {

// Runs datakit as a child process, loads the parameter file it wrote and follows ids from one
// record to the next, so both the records and the links between them are checked.
TEST(DatakitBuilder, TheDozerNamesWallAndBridgeKindsOfEveryShape)
{
    // The process id keeps test runs that overlap from writing into the same folder.
    const std::string folder = testing::TempDir() + "vantrel_datakit_builder_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "parameters", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    std::vector<uint8_t> par;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/VANTREL.par", par));
    CParDatabase database;
    std::string error;
    ASSERT_TRUE(database.LoadBytes(par.data(), par.size(), &error)) << error;
    // FindId searches by name, so the index is built before the first lookup.
    ASSERT_TRUE(database.BuildNameIndex());
    const CTypeRecord* dozer = database.GetRecord(database.FindId("Dozer"));
    ASSERT_NE(dozer, nullptr);
    EXPECT_EQ(uint32_t(dozer->Word(0)), 0x2C00101u);
    struct Kind
    {
        // A byte offset into the record. Word counts in units of four bytes, so 200 is word 50 and
        // 208 is word 52.
        int field;
        const char* name;
        int shapes;
        int kindBits;
    };
    for (const Kind& kind : {Kind{200, "DozerWall", 6, 0x02}, Kind{208, "DozerBridge", 7, 0x100}}) {
        const int32_t first = dozer->Word(kind.field / 4);
        EXPECT_EQ(first, database.FindId((std::string(kind.name) + "0").c_str())) << kind.name;
        for (int shape = 0; shape < kind.shapes; ++shape) {
            const int32_t id = database.FindId((kind.name + std::to_string(shape)).c_str());
            // The shapes of a kind share the upper 16 bits of the id and carry the shape number in
            // the lower 16. If shape 0 were 0x00120000, shape 3 would be 0x00120003. The dozer can
            // therefore name a whole kind by its first id.
            EXPECT_EQ(id, int32_t((uint32_t(first) & 0xFFFF0000u) | uint32_t(shape))) << kind.name << shape;
            const CTypeRecord* piece = database.GetRecord(id);
            ASSERT_NE(piece, nullptr);
            // The mask leaves bit 15 and everything above it out of the comparison.
            EXPECT_EQ(piece->Word(21) & 0x7FFF, kind.kindBits) << kind.name << shape;
        }
    }
    EXPECT_EQ(dozer->Word(320 / 4), database.FindId("Smoke")) << "its work effect";

    // Walls of buildings: a laser wall post that rises through its construction site.
    const CTypeRecord* postDozer = database.GetRecord(database.FindId("PostDozer"));
    ASSERT_NE(postDozer, nullptr);
    EXPECT_EQ(uint32_t(postDozer->Word(0)), 0x2C00101u);
    // Read from word 50 again, the same field that names the first wall shape in the other dozer;
    // here it leads to a single building.
    const CTypeRecord* post = database.GetRecord(postDozer->Word(200 / 4));
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(postDozer->Word(200 / 4), database.FindId("DozerPost"));
    // All three bits must be set, whatever the others are. The dozer's own class 0x2C00101 would
    // fail, since masking it gives 0x101.
    EXPECT_EQ(uint32_t(post->Word(0)) & 0x10101u, 0x10101u) << "a building class";
    EXPECT_EQ(post->Word(124 / 4), 27);
    EXPECT_EQ(post->Word(172 / 4), database.FindId("DozerPostSite"));
    const CTypeRecord* site = database.GetRecord(database.FindId("DozerPostSite"));
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->Word(124 / 4), 26);
    // Strictly less, so two equal values, an empty range, would not pass.
    EXPECT_LT(postDozer->Word(244 / 4), postDozer->Word(248 / 4)) << "a start animation";
}

// The level for the construction vehicle: a river to bridge, a hill to level, a dug tunnel of the second look
// group and a wall of rock.
TEST(DatakitBuilder, TheCrossingLevelHoldsARiverAHillATunnelAndRock)
{
    const std::string folder = testing::TempDir() + "vantrel_datakit_crossing_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "levels", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Levels/Crossing.lnd", bytes));
    // Mounted under the game's own path with a backslash, so the level is opened through the
    // virtual file system by name.
    MountTestFile("Levels\\Crossing.lnd", bytes);
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByName("Levels\\Crossing.lnd", kStreamRead));
    ASSERT_NE(file, nullptr);
    LevelFileData level;
    ASSERT_TRUE(ReadLevelBody(*file, kLevelChunk, level));
    ASSERT_EQ(level.width, 64u);
    // Cells are stored row by row, so (28, 20) is 20 * 64 + 28 = 1308. The width of 64 is asserted
    // first because this index depends on it.
    auto at = [](uint32_t x, uint32_t y) { return y * 64 + x; };
    EXPECT_EQ(level.heights[at(28, 20)], 1800);
    // Only the low 13 bits are compared. A surface at 1950 over a bed at 1800 makes the river 150
    // deep, and it lies 98 below the flat ground at 2048.
    EXPECT_EQ(level.liquid[at(28, 20)] & 0x1FFF, 1950) << "the river holds water";
    EXPECT_EQ(level.liquid[at(20, 20)], 0);
    EXPECT_EQ(level.heights[at(20, 20)], 2048);
    EXPECT_GT(level.heights[at(44, 24)], 2048 + 400) << "the hill";
    // The six cells are joined into one string, so a failure prints the whole row; the loop leaves
    // the trailing space in the expected text.
    std::string corridor;
    for (uint32_t x = 37; x <= 42; ++x)
        corridor += std::to_string(level.tunnels[at(x, 40)]) + " ";
    EXPECT_EQ(corridor, "64 16 17 18 16 64 ");
    EXPECT_EQ(level.tunnels[at(50, 40)], 65);
}

} // namespace

#endif
