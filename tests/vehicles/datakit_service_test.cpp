// The sample service vehicles datakit writes: the supply transporter's and the building carrier's records, the
// carrier's link and building, and the hook points (mesh point 45) of the carrier and the building.
#include "fixtures/child_process.h"
#include "foundation/byte_reader.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "platform/file.h"
#include "scene/mesh/mesh_object.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_service_test {

// Runs one datakit step in a child process and hands back its output folder. The step name and the
// process id are in the folder's name, so test processes running at the same time don't share
// output.
std::string RunDatakit(const char* step)
{
    const std::string folder =
        testing::TempDir() + "vantrel_datakit_service_" + step + "_" + std::to_string(::getpid());
    ChildProcess datakit;
    // EXPECT rather than ASSERT, because an ASSERT can only leave a function that returns void.
    // After a failed run the folder is still returned, and the caller's assertion on reading a
    // file from it ends the test.
    EXPECT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", step, folder}, {}, folder + ".log"));
    EXPECT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    return folder;
}

// Follows names through the written database: the link type and the builder are stored as record
// ids, so they are compared with what FindId gives for the name and the test doesn't depend on the
// order of the records.
TEST(DatakitService, TheSupplierAndTheCraneWithItsRopeAndHall)
{
    const std::string folder = RunDatakit("parameters");
    std::vector<uint8_t> par;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/VANTREL.par", par));
    CParDatabase database;
    std::string error;
    ASSERT_TRUE(database.LoadBytes(par.data(), par.size(), &error)) << error;
    ASSERT_TRUE(database.BuildNameIndex());
    const CTypeRecord* supplier = database.GetRecord(database.FindId("Supplier"));
    const CTypeRecord* crane = database.GetRecord(database.FindId("Crane"));
    const CTypeRecord* hall = database.GetRecord(database.FindId("Hall"));
    // These must be assertions, since the pointers are dereferenced below.
    ASSERT_NE(supplier, nullptr);
    ASSERT_NE(crane, nullptr);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(uint32_t(supplier->Word(0)), 0x1C00101u);
    EXPECT_EQ(supplier->Word(49), 40) << "capacity";
    EXPECT_EQ(uint32_t(crane->Word(0)), 0x1040101u);
    EXPECT_EQ(crane->Word(31), 48) << "climb step";
    EXPECT_EQ(crane->Word(34), database.FindId("Rope")) << "the link type, resolved from its name";
    EXPECT_EQ(hall->Word(50), database.FindId("Crane")) << "the hall's flying builder";
}

TEST(DatakitService, TheCraneAndTheHallHaveHookPoints)
{
    const std::string folder = RunDatakit("meshes");
    for (const char* name : {"Crane", "Hall"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Meshes/" + name + ".msh", bytes)) << name;
        CByteReader in(bytes.data(), bytes.size());
        auto* mesh = new CMeshObject(name);
        ASSERT_TRUE(mesh->Load(in)) << name;
        // An x of -32768 is taken as a slot with no point, so any other value passes and the exact
        // place of the hook is left open.
        EXPECT_NE(mesh->block.slots[45].x, -32768) << name;
        mesh->Release();
    }
}

} // namespace

#endif
