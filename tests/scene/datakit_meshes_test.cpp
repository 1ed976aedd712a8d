// The sample models datakit writes: both forms read, agree with each other and give the game what it asks.
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "foundation/byte_reader.h"
#include "foundation/file_system.h"
#include "foundation/memory_stream.h"
#include "objectclasses/passive.h"
#include "platform/file.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#ifdef VANTREL_DATAKIT

namespace datakit_meshes_test {

// Writes the sample models once for the whole suite and keeps the bytes of both forms in memory,
// keyed by file name. The tests parse those bytes directly to compare the two forms and to check
// parts, faces, slots and flags. The last test instead mounts the same bytes and goes through the
// mesh cache by name, as the game does. Every name here needs both an .aod and an .msh file, or
// the suite's setup fails.
const char* const kModels[] = {"Box",       "Wedge",     "Turret", "Tree",    "Depot",  "XXDEFAULT", "Noise",
                               "Scream",    "Disable",   "WallPiece", "DeckPiece", "Ruin", "Gunship", "Dense"};

class DatakitMeshes : public ::testing::Test
{
protected:
    // Runs once before the first test, since starting the writer for each test would repeat the
    // same work. The results have to be static for that reason. Each test reads the shared bytes
    // and leaves them as they are.
    static void SetUpTestSuite()
    {
        folder_ = testing::TempDir() + "vantrel_datakit_meshes_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "meshes", folder_}, {}, folder_ + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        for (const char* name : kModels)
            for (const char* form : {".aod", ".msh"}) {
                // Indexing the map creates the entry, and the reference lets the file be read
                // straight into it.
                std::vector<uint8_t>& bytes = files_[std::string(name) + form];
                ASSERT_TRUE(plat::ReadWholeFile(folder_ + "/Meshes/" + name + form, bytes)) << name << form;
            }
    }

    // Gives back the mesh's reference when a test ends, also when a failed assertion returns
    // early. It is filled through a reference parameter, because a copy would release the same
    // mesh a second time.
    struct Holder
    {
        CMeshObject* mesh = nullptr;
        ~Holder()
        {
            if (mesh)
                mesh->Release();
        }
        CMeshObject* operator->() const { return mesh; }
    };

    // Parses the text form from memory. The stream is given the addresses of the block pointer and
    // the size, so both are locals that outlive it, and the first line is read off before the mesh
    // reader takes over. A null result is left for the caller to check.
    static void ReadText(const char* name, Holder& out)
    {
        std::vector<uint8_t>& bytes = files_[std::string(name) + ".aod"];
        void* block = bytes.data();
        int32_t size = int32_t(bytes.size());
        CMemoryStream stream(&block, &size, kStreamRead);
        ReadMeshLine(stream);
        out.mesh = ReadTextMesh(stream, name);
    }

    static void ReadBinary(const char* name, Holder& out)
    {
        const std::vector<uint8_t>& bytes = files_[std::string(name) + ".msh"];
        CByteReader in(bytes.data(), bytes.size());
        out.mesh = new CMeshObject(name);
        // A failed load releases the half-read mesh and clears the pointer, so callers see null as
        // they do from the text reader and the holder has nothing left to release.
        if (!out.mesh->Load(in)) {
            out.mesh->Release();
            out.mesh = nullptr;
        }
    }

    // Counts the faces flagged as facing up; a flat square top made of two triangles gives 2.
    static int UpFaces(const CMeshPart& part)
    {
        int up = 0;
        for (const MeshFace& face : part.faces)
            up += (face.flags & kFaceUp) ? 1 : 0;
        return up;
    }

    static std::string folder_;
    static std::map<std::string, std::vector<uint8_t>> files_;
};

std::string DatakitMeshes::folder_;
std::map<std::string, std::vector<uint8_t>> DatakitMeshes::files_;

TEST_F(DatakitMeshes, BothFormsReadAndAgree)
{
    for (const char* name : kModels) {
        Holder text, binary;
        ReadText(name, text);
        ReadBinary(name, binary);
        ASSERT_NE(text.mesh, nullptr) << name;
        ASSERT_NE(binary.mesh, nullptr) << name;
        CByteWriter saved;
        text->Save(saved);
        // Saving the parsed text must give the .msh file byte for byte, so any change to the text
        // reader, the saver or the writer that touches only one side shows up here.
        EXPECT_EQ(saved.bytes(), files_[std::string(name) + ".msh"]) << name << ": the binary form is the text read";
        // Saving what was read from the binary form catches a field that Load and Save treat
        // differently.
        CByteWriter again;
        binary->Save(again);
        EXPECT_EQ(again.bytes(), saved.bytes()) << name << ": the binary form round-trips";
        for (const CMeshPart& part : binary->parts) {
            // A part may exist without faces, and only one that has faces needs a texture.
            if (part.faces.GetSize() > 0) {
                EXPECT_NE(part.texture, nullptr) << name;
            }
        }
    }
}

TEST_F(DatakitMeshes, SolidsHaveTheExpectedPartsFacesAndSlots)
{
    Holder box, wedge, tank, tree, depot, noise, disable;
    ReadText("Box", box);
    ReadText("Wedge", wedge);
    ReadText("Turret", tank);
    ReadText("Tree", tree);
    ReadText("Depot", depot);
    ReadText("Noise", noise);
    ReadText("Disable", disable);

    ASSERT_EQ(box->parts.size(), 1u);
    // Six sides of two triangles each make 12.
    EXPECT_EQ(box->parts[0].faces.GetSize(), 12);
    EXPECT_EQ(UpFaces(box->parts[0]), 2) << "the top";
    EXPECT_EQ(box->block.rotatedFootprint[1], 0x8000u);
    EXPECT_EQ(box->block.cellHeights[0], 256);
    for (uint16_t extent : box->block.shadowExtents)
        EXPECT_EQ(extent, 128) << "recentred on its cell";
    // Its equipment mounts stand on its top and turn all round, so that the sample units' weapons can aim at
    // what is beside or behind them and fire over the rolling ground.
    for (int32_t mount = 0; mount < 4; ++mount) {
        const MeshSlot& slot = box->block.slots[size_t(mount)];
        // The value -32768 in x stands for a slot the model does not set, so the slot checks
        // compare against it.
        EXPECT_NE(slot.x, -32768) << "mount " << mount;
        EXPECT_EQ(slot.z, 256) << "mount " << mount;
        EXPECT_EQ(slot.extra, 128) << "mount " << mount << " turns all round";
    }

    ASSERT_EQ(wedge->parts.size(), 1u);
    // Three four-sided faces of two triangles each and two triangular ends make 6 + 2 = 8.
    EXPECT_EQ(wedge->parts[0].faces.GetSize(), 8);
    EXPECT_EQ(UpFaces(wedge->parts[0]), 2) << "the slope";
    EXPECT_EQ(wedge->block.cellHeights[0], 128) << "computed: half a cell high";

    // Hull, turret, barrel, then the hull's deck material after both levels closed.
    EXPECT_EQ(tank->Name(), "Tank");
    ASSERT_EQ(tank->parts.size(), 4u);
    // Flags are compared whole here, so an extra bit fails the test as surely as a missing one.
    EXPECT_EQ(tank->parts[1].flags, kPartOwnTransform | kPartMountFlag);
    EXPECT_EQ(tank->parts[2].flags, kPartOwnTransform | kPartBarrel);
    EXPECT_EQ(tank->parts[3].flags, 2u);
    EXPECT_EQ(tank->parts[3].textureName, "Textures\\logo1.tex");
    EXPECT_EQ(tank->pendingPops, 1u);
    EXPECT_EQ(tank->GetPartByte(), 4);
    int16_t point[3];
    ASSERT_TRUE(tank->GetMeshPoint(point, 0, 64));
    EXPECT_EQ(point[2], 64 + 128) << "the mount on the turret, lifted by the turret's pivot";
    EXPECT_NE(tank->block.slots[45].x, -32768);
    // A cell is 256 units wide, so 0.7 * 256 = 179.2, cut to 179 and negative because it lies
    // behind.
    EXPECT_EQ(tank->block.slots[48].x, -179) << "the exit, 0.7 cell behind";
    EXPECT_EQ(tank->block.mountPoints[2], 0.5f);

    ASSERT_EQ(tree->parts.size(), 2u);
    // Animation lengths are packed a byte apiece: the top byte matches the tree's 8 translation
    // keys, and the byte below it matches the depot's 16 rotation keys further down.
    EXPECT_EQ(tree->block.frameCounts >> 24, 8u);
    EXPECT_EQ(tree->parts[1].translationKeys.size(), 8u);

    // 0xCC00 has four bits set, two in each of its top two hex digits, for a model that stands on
    // two by two cells.
    EXPECT_EQ(depot->block.footprint, 0xCC00u);
    EXPECT_EQ(depot->block.rotatedFootprint[1], 0xCC00u);
    EXPECT_EQ(depot->block.cellFlags[0], 9);
    EXPECT_EQ(depot->block.cellFlags[5], 6);
    for (int slot : {12, 16, 20, 21, 48})
        EXPECT_NE(depot->block.slots[size_t(slot)].x, -32768) << slot;
    ASSERT_EQ(depot->parts.size(), 2u);
    EXPECT_EQ(depot->parts[1].flags & kPartRotor, kPartRotor);
    EXPECT_EQ(depot->parts[1].rotationKeys.size(), 16u);
    EXPECT_EQ((depot->block.frameCounts >> 16) & 0xff, 16u);

    EXPECT_EQ(noise->parts[0].flags & kPartViewerFaced, kPartViewerFaced);
    EXPECT_EQ(disable->parts[0].faces.GetSize(), 24);
}

TEST_F(DatakitMeshes, TheGunshipHasEveryKindOfPartAndTheSphereTenThousandVertices)
{
    Holder gunship, dense;
    ReadText("Gunship", gunship);
    ReadText("Dense", dense);
    // Hull, rotor, cannon, beacon, then the hull's deck material after the three children closed.
    ASSERT_EQ(gunship->parts.size(), 5u);
    EXPECT_EQ(gunship->parts[0].flags, kPartMountFlag);
    EXPECT_EQ(gunship->parts[1].flags, kPartOwnTransform | kPartRotor);
    EXPECT_EQ(gunship->parts[1].channel, 1);
    // The barrel and the beacon carry a low bit besides their kind flags, so the expected value
    // must include it for the whole comparison to hold.
    EXPECT_EQ(gunship->parts[2].flags, kPartOwnTransform | kPartBarrel | 1u);
    EXPECT_EQ(gunship->parts[2].translationKeys.size(), 8u);
    EXPECT_EQ(gunship->parts[3].flags, kPartOwnTransform | kPartViewerFaced | 1u);
    EXPECT_EQ(gunship->parts[4].flags, 1u);
    EXPECT_EQ(gunship->parts[4].textureName, "Textures\\logo1.tex");
    EXPECT_NE(gunship->block.slots[4].x, -32768) << "\"MI\" 1";
    ASSERT_EQ(dense->parts.size(), 1u);
    // The upper bound keeps the model near the intended size, so it cannot grow unnoticed while
    // still passing the lower one.
    EXPECT_GE(dense->parts[0].vertexCount, 10000u);
    EXPECT_LE(dense->parts[0].vertexCount, 10100u);
}

TEST_F(DatakitMeshes, TheGameGetsThemByName)
{
    // The map keys already carry the extension, so adding the folder gives the full mounted name,
    // such as Meshes\Box.aod. Both forms are mounted.
    for (const auto& [file, bytes] : files_)
        MountTestFile("Meshes\\" + file, bytes);
    MeshCacheKeep = 0;
    CMesh* depot = CMesh::Get("Depot");
    ASSERT_NE(depot, nullptr);
    EXPECT_EQ(depot->footprint[1] & 0xffff, 0xCC00u);
    CPoint3 entry;
    EXPECT_TRUE(depot->GetSlot(20, entry));
    CMesh* tree = CMesh::Get("Tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->IdleFrameCount(), 8);
    // An unknown name still yields a mesh, which answers to the name that was asked for. It holds
    // a reference like the others and is released below.
    CMesh* missing = CMesh::Get("NoSuchModel");
    ASSERT_NE(missing, nullptr) << "the fallback model";
    EXPECT_EQ(missing->Name(), "NoSuchModel");
    for (const char* status : {"Noise", "Scream", "Disable"}) {
        CMesh* mesh = CMesh::Get(status);
        ASSERT_NE(mesh, nullptr) << status;
        mesh->Release();
    }
    // Passive pieces: the wall piece stands on one cell, the ruin's four cells each have a height of their own.
    CMesh* wall = CMesh::Get("WallPiece");
    ASSERT_NE(wall, nullptr);
    // One set bit in the low 16 means one cell is covered.
    EXPECT_EQ(std::popcount(wall->footprint[0] & 0xffff), 1);
    ASSERT_FALSE(wall->heightProfile.empty());
    EXPECT_GT(wall->heightProfile[0], 0);
    CMesh* ruin = CMesh::Get("Ruin");
    ASSERT_NE(ruin, nullptr);
    EXPECT_EQ(ruin->footprint[0] & 0xffff, 0xCC00u);
    // A set drops duplicates, so four entries after four insertions prove that no two cells share
    // a height. The count of zero then rules out a cell with no height at all.
    std::set<int32_t> heights;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            heights.insert(MeshCellHeight(ruin, i, j, 0));
    EXPECT_EQ(heights.size(), 4u);
    EXPECT_EQ(heights.count(0), 0u);
    wall->Release();
    ruin->Release();
    depot->Release();
    tree->Release();
    missing->Release();
    MeshCacheKeep = 1;
    // Removes the names mounted at the start of the test, so later tests in the same process do
    // not find these models.
    for (const auto& [file, bytes] : files_)
        CFileSystem::Global().RemoveEntry(("Meshes\\" + file).c_str());
}

} // namespace datakit_meshes_test

#endif
