// The sample fliers datakit writes: their records in the parameter database (movement kinds 3, 4 and 5) and
// their models, each with a rotor part, in both forms.
#include "fixtures/child_process.h"
#include "foundation/memory_stream.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "platform/file.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_part.h"
#include "scene/mesh/mesh_text.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_fliers_test {

// Has the sample-data writer produce the parameter database and the flier models, then reads both
// straight from disk without mounting anything. Each table row names a flier with the movement and
// animation kinds its record must hold, and the same name leads to its model files. The text model
// is parsed and searched for a rotor part, while the binary one only has to exist and hold some
// bytes.
TEST(DatakitFliers, ThreeFlierKindsWithRotorModels)
{
    const std::string folder = testing::TempDir() + "vantrel_datakit_fliers_" + std::to_string(::getpid());
    // Each run writes one step into the same folder, so the records and the models end up side by
    // side.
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
    ASSERT_TRUE(database.BuildNameIndex());
    const struct
    {
        const char* name;
        int movementKind;
        int animationKind;
    } fliers[] = {{"Copter", 3, 2}, {"Gyro", 4, 3}, {"Drifter", 5, 0}};
    for (const auto& flier : fliers) {
        const CTypeRecord* record = database.GetRecord(database.FindId(flier.name));
        ASSERT_NE(record, nullptr) << flier.name;
        // Word takes an index, so byte offset 152 becomes word 38. The animation kind sits in bits
        // 0 to 2 and the movement kind in bits 3 to 5: the Copter's 3 and 2 make 3 * 8 + 2 = 26 in
        // the low six bits.
        const int32_t movement = record->Word(152 / 4);
        EXPECT_EQ((movement >> 3) & 7, flier.movementKind) << flier.name;
        EXPECT_EQ(movement & 7, flier.animationKind) << flier.name;
        EXPECT_NE(record->Word(124 / 4 + 6), 0) << flier.name << " has a flying time";

        std::vector<uint8_t> text;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Meshes/" + flier.name + ".aod", text)) << flier.name;
        void* block = text.data();
        int32_t size = int32_t(text.size());
        CMemoryStream stream(&block, &size, kStreamRead);
        // The first line is consumed here because the text reader is called with the stream
        // already past it.
        ReadMeshLine(stream);
        CMeshObject* mesh = ReadTextMesh(stream, flier.name);
        ASSERT_NE(mesh, nullptr) << flier.name;
        bool rotor = false;
        for (const auto& part : mesh->parts)
            rotor = rotor || (part.flags & kPartRotor) != 0;
        EXPECT_TRUE(rotor) << flier.name;
        mesh->Release();
        std::vector<uint8_t> binary;
        EXPECT_TRUE(plat::ReadWholeFile(folder + "/Meshes/" + flier.name + ".msh", binary)) << flier.name;
        EXPECT_FALSE(binary.empty());
    }
}

} // namespace

#endif
