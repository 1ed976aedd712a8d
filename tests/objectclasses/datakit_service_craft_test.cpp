// The service aircraft datakit writes: their records read as the classes read them, and their models' channels,
// exit and hook point.
#include "fixtures/child_process.h"
#include "foundation/byte_reader.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "platform/file.h"
#include "scene/mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_service_craft_test {

TEST(DatakitServiceCraft, RecordsAndModelsOfTheTransporterAndTheCarriers)
{
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // output. Both steps write into this one folder, and the log sits beside it under the same
    // name with .log added.
    const std::string folder = testing::TempDir() + "vantrel_datakit_craft_" + std::to_string(::getpid());
    for (const char* step : {"parameters", "fliers"}) {
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", step, folder}, {}, folder + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    }
    std::vector<uint8_t> par;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/VANTREL.par", par));
    CParDatabase database;
    std::string error;
    ASSERT_TRUE(database.LoadBytes(par.data(), par.size(), &error)) << error;
    // Records are fetched by name below, so the index is built once the bytes are loaded.
    ASSERT_TRUE(database.BuildNameIndex());

    // Record byte offsets: class word 0, climb step 124, flight flags 128, transporter capacity 132, landing
    // height 136, doors 140-168; carrier kind 132, departure end 136, trail type 36.
    const CTypeRecord* ferry = database.GetRecord(database.FindId("Ferry"));
    ASSERT_NE(ferry, nullptr);
    // Word takes an index of four-byte words, so a byte offset is divided by four: climb step 124
    // is word 31 and landing height 136 is word 34. The cast lets the class word be compared as an
    // unsigned hex value.
    EXPECT_EQ(uint32_t(ferry->Word(0)), 0x4040101u);
    EXPECT_EQ(ferry->Word(31), 32);
    // The mask limits the check to the low byte, where 0x05 is bits 0 and 2; higher flag bits may
    // differ without failing the test.
    EXPECT_EQ(ferry->Word(32) & 0xFF, 0x05) << "rotor and hatch";
    EXPECT_EQ(ferry->Word(33), 4);
    EXPECT_EQ(ferry->Word(34), 256);
    EXPECT_EQ(ferry->Word(36), 5) << "the door opens for a vehicle driving in";
    const struct
    {
        const char* name;
        int32_t kind;
        bool trail;
    } carriers[] = {{"Hauler", 1, true}, {"Lifter", 3, false}, {"Lofter", 4, false}};
    for (const auto& carrier : carriers) {
        const CTypeRecord* record = database.GetRecord(database.FindId(carrier.name));
        ASSERT_NE(record, nullptr) << carrier.name;
        EXPECT_EQ(uint32_t(record->Word(0)), 0x2040101u) << carrier.name;
        EXPECT_EQ(record->Word(33), carrier.kind) << carrier.name;
        // Word 9 is the trail type at byte 36, and -1 there means no trail, so the test asks for
        // presence and not for a particular type.
        EXPECT_EQ(record->Word(9) != -1, carrier.trail) << carrier.name;
    }

    // Channel frame counts (0 top byte ... 3 low byte) and the exit (48) and hook (45) points.
    const struct
    {
        const char* name;
        // Four counts of one byte are packed here: 0x00200806 for the Ferry reads as 0, 32, 8 and
        // 6 frames for channels 0 to 3.
        uint32_t frames;
    } models[] = {{"Ferry", 0x00200806u}, {"Hauler", 0x00200000u}, {"Lifter", 0x00000600u}, {"Lofter", 0x00000A00u}};
    for (const auto& model : models) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Meshes/" + model.name + ".msh", bytes)) << model.name;
        CMesh* mesh = new CMesh(model.name);
        CByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(mesh->Load(in)) << model.name;
        EXPECT_EQ(mesh->block.frameCounts, model.frames) << model.name;
        EXPECT_EQ(mesh->block.slots[45].z, -12) << model.name << ": the hook point under the belly";
        EXPECT_EQ(mesh->block.slots[48].x, -153) << model.name << ": the exit behind";
        EXPECT_EQ(mesh->block.slots[48].direction, 128) << model.name << ": vehicles drive out backwards";
        mesh->Release();
    }
}

} // namespace

#endif
