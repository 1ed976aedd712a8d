// The sample shuttle vehicles datakit writes: a harvester with its dig effect resolved, and a chassis and hold
// equipment that make a container carrier in a design.
#include "fixtures/child_process.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_shuttles_test {

// Reads one generated database and checks two kinds of value in it: exact words where the
// vehicle's type or behaviour is fixed, and loose conditions where only the presence of a value
// matters.
TEST(DatakitShuttles, TheHarvesterAndTheCarriersPartsAreInTheDatabase)
{
    const std::string folder = testing::TempDir() + "vantrel_datakit_shuttles_" + std::to_string(::getpid());
    ChildProcess datakit;
    // The test body returns void, so a failed start or exit code can end the test here, before a
    // missing file is read.
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "parameters", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    std::vector<uint8_t> par;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/VANTREL.par", par));
    CParDatabase database;
    std::string error;
    ASSERT_TRUE(database.LoadBytes(par.data(), par.size(), &error)) << error;
    ASSERT_TRUE(database.BuildNameIndex());

    const CTypeRecord* digger = database.GetRecord(database.FindId("Digger"));
    ASSERT_NE(digger, nullptr);
    EXPECT_EQ(uint32_t(digger->Word(0)), 0x4C00101u);
    EXPECT_EQ(digger->Word(49), 4) << "capacity";
    EXPECT_EQ(digger->Word(50), 30) << "ticks between digs";
    // The effect is stored as a record id, so it is compared with the id found by name.
    EXPECT_EQ(digger->Word(59), database.FindId("Smoke")) << "its dig effect";
    EXPECT_NE(digger->Word(31), 0) << "it drives";

    const CTypeRecord* lorry = database.GetRecord(database.FindId("Lorry"));
    ASSERT_NE(lorry, nullptr);
    EXPECT_EQ(uint32_t(lorry->Word(0)), 0xC00101u);
    const CTypeRecord* grab = database.GetRecord(database.FindId("Grab"));
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(uint32_t(grab->Word(0)), 0x402u);
    // Strictly less: with equal words the reach would have no distance to move through.
    EXPECT_LT(grab->Word(19), grab->Word(20)) << "a reach to animate";
    const CTypeRecord* container = database.GetRecord(database.FindId("Container"));
    ASSERT_NE(container, nullptr);
    // Only bit 0x20 is looked at, so the other bits of the word may change without failing this
    // test.
    EXPECT_NE(container->Word(21) & 0x20, 0) << "carriers take it";
}

} // namespace

#endif
