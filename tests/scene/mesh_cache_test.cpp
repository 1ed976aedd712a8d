/*
 * Checks how CMesh::Get finds, shares and loads meshes by name, and when a cached mesh goes away.
 * Small mesh files built in memory are mounted for each test, and the idle frame count stored in
 * them tells which file a mesh came from. The tests then follow the reference count: Get adds one
 * for the caller, and with MeshCacheKeep at 1 the keep list holds another, so a mesh outlives its
 * users until ClearMeshCache. The cache, the setting and the mounted files are global, so the
 * fixture puts them back after each test.
 */
#include "fixtures/mounted_file.h"
#include "foundation/file_system.h"
#include "platform/log.h"
#include "scene/effects/effect_object.h"
#include "scene/mesh.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The idle frame count is the top byte of frameCounts: 0x03000000 reads back as 3 and 0x07000000
// as 7. Slot 2 is the one slot given a point, so GetSlot must refuse slot 0.
std::vector<uint8_t> MeshBytes(uint32_t frameCounts)
{
    MeshFileData data;
    data.block.frameCounts = frameCounts;
    data.block.slots[2] = {256, 0, 512, 0, 128};
    data.parts.emplace_back();
    CByteWriter out;
    WriteMeshFile(out, data);
    return out.bytes();
}

class MeshCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CMesh::SetLoader(&CMesh::LoadMeshFile);
        MountTestFile("Meshes\\Tank.msh", MeshBytes(0x03000000));
        MountTestFile("Meshes\\XXDEFAULT.msh", MeshBytes(0x07000000));
    }
    void TearDown() override
    {
        // A test that switched keeping off would otherwise lower by one the counts that the next
        // test expects.
        MeshCacheKeep = 1;
        CMesh::ClearMeshCache();
        CFileSystem::Global().RemoveEntry("Meshes\\Tank.msh");
        CFileSystem::Global().RemoveEntry("Meshes\\XXDEFAULT.msh");
    }
};

TEST_F(MeshCache, GetSharesByNameAndTheKeepListHoldsOneReference)
{
    CMesh* a = CMesh::Get("Tank");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->RefCount(), 2) << "the user and the keep list";
    CMesh* b = CMesh::Get("tank");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->RefCount(), 3);
    EXPECT_EQ(a->IdleFrameCount(), 3);
    CPoint3 slot;
    ASSERT_TRUE(a->GetSlot(2, slot));
    EXPECT_EQ(slot.z, 512);
    EXPECT_FALSE(a->GetSlot(0, slot));

    // Three references less these two leave the keep list's own, which is enough for the next Get
    // to return the same object.
    a->Release();
    b->Release();
    EXPECT_EQ(CMesh::CachedCount(), 1u) << "kept meshes stay found by name";
    EXPECT_EQ(CMesh::Get("Tank"), a);
    // Gives back the reference taken by the Get inside the check above, so that the clear drops
    // the last one.
    a->Release();
    CMesh::ClearMeshCache();
    EXPECT_EQ(CMesh::KeptCount(), 0u);
    EXPECT_EQ(CMesh::CachedCount(), 0u);
}

TEST_F(MeshCache, WithoutKeepingTheLastReleaseDestroys)
{
    MeshCacheKeep = 0;
    CMesh* a = CMesh::Get("Tank");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(CMesh::CachedCount(), 0u);
}

TEST_F(MeshCache, MissingNamesFallBackToTheDefaultModel)
{
    CMesh* a = CMesh::Get("NoSuchModel");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->IdleFrameCount(), 7);
    EXPECT_EQ(a->Name(), "NoSuchModel");
    a->Release();

    // With the default model gone as well, a missing name has nothing to fall back on. The one
    // mesh still counted below is "NoSuchModel", which the keep list holds.
    CFileSystem::Global().RemoveEntry("Meshes\\XXDEFAULT.msh");
    EXPECT_EQ(CMesh::Get("Other"), nullptr);
    EXPECT_EQ(CMesh::CachedCount(), 1u) << "a failed load caches nothing";
}

TEST_F(MeshCache, RenamedMeshLeavesNoEntryBehind)
{
    MeshCacheKeep = 0;
    CMesh* a = CMesh::Get("Tank");
    ASSERT_NE(a, nullptr);
    // The entry was made under "Tank". Removal by the current name would miss it and leave the
    // cache pointing at a destroyed mesh.
    a->SetName("TankRoot");
    a->Release();
    EXPECT_EQ(CMesh::CachedCount(), 0u);
}

std::vector<uint8_t> TextBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

const char* kTextModel =
    "Materials 1\r\n{\r\n  Texture Default.tex\r\n}\r\nObject Hull\r\n{\r\n"
    "  VertexList 3\r\n  {\r\n    Vertex 0,0,0\r\n    Vertex 1,0,0\r\n    Vertex 0,-1,0.5\r\n  }\r\n"
    "  NormalList 1\r\n  {\r\n    Normal 0,0,1\r\n  }\r\n"
    "  FaceList 1\r\n  {\r\n    Face 0,1,2,0,0,0,0\r\n  }\r\n}\r\n";

TEST_F(MeshCache, TextModelsAreReadWhenNoBinaryFormExists)
{
    MountTestFile("Meshes\\Hull.aod", TextBytes(kTextModel));
    MountTestFile("Meshes\\Puff.aod", TextBytes("  Dynamic\r\n{\r\n}\r\n"));
    MeshCacheKeep = 0;
    CMesh* hull = CMesh::Get("Hull");
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->Name(), "Hull") << "the root object's name";
    EXPECT_EQ(hull->footprint[1] & 0xffff, 0x8000u) << "no boxes: one cell";
    EXPECT_EQ(hull->height, 128) << "the highest vertex, 0.5 cell";
    EXPECT_EQ(CMesh::Get("hull"), hull);
    // "Hull" and "hull" each took a reference to the same mesh, so it takes two releases to reach
    // 0.
    hull->Release();
    EXPECT_EQ(hull->Release(), 0);
    EXPECT_EQ(CMesh::CachedCount(), 0u);

    // An effect description without an "Object" block is an effect that draws nothing.
    CMesh* puff = CMesh::Get("Puff");
    ASSERT_NE(dynamic_cast<CEffectObject*>(puff), nullptr);
    EXPECT_EQ(static_cast<CEffectObject*>(puff)->kind, 0);
    EXPECT_EQ(puff->block.zero, 1) << "the type word of an effect";
    EXPECT_EQ(puff->Release(), 0);
    EXPECT_EQ(CMesh::CachedCount(), 0u);

    // A text model renamed by its reader still leaves the cache when it goes.
    MountTestFile("Meshes\\Renamed.aod", TextBytes(kTextModel));
    CMesh* renamed = CMesh::Get("Renamed");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->Name(), "Hull");
    EXPECT_EQ(CMesh::CachedCount(), 1u) << "under the requested name";
    EXPECT_EQ(renamed->Release(), 0);
    EXPECT_EQ(CMesh::CachedCount(), 0u);

    // TearDown removes just the two files that SetUp mounts.
    for (const char* name : {"Meshes\\Hull.aod", "Meshes\\Puff.aod", "Meshes\\Renamed.aod"})
        CFileSystem::Global().RemoveEntry(name);
}

TEST_F(MeshCache, AFileLongerThanAMeshCanBeIsRefusedBeforeItIsRead)
{
    std::vector<uint8_t> bytes = MeshBytes(0x03000000);
    bytes.resize(CMesh::kMaxFileBytes + 1);
    MountTestFile("Meshes\\Huge.msh", bytes);
    // Static, because the sink lambda captures nothing and can reach no ordinary local. It is
    // cleared because it would keep its text if the test ran again in the same process.
    static std::string logged;
    logged.clear();
    plat::SetLogSink([](const char* line) { logged += line; });
    CMesh* mesh = CMesh::Get("Huge");
    plat::SetLogSink(nullptr);
    CFileSystem::Global().RemoveEntry("Meshes\\Huge.msh");
    // The default model is mounted here, so null shows that an oversized file is refused outright
    // and not replaced as a missing one is.
    EXPECT_EQ(mesh, nullptr);
    EXPECT_NE(logged.find("Huge"), std::string::npos) << logged;
    // Up to the limit the same bytes are a mesh (the loader ignores what follows the last part).
    bytes.resize(CMesh::kMaxFileBytes);
    MountTestFile("Meshes\\Huge.msh", bytes);
    mesh = CMesh::Get("Huge");
    CFileSystem::Global().RemoveEntry("Meshes\\Huge.msh");
    ASSERT_NE(mesh, nullptr);
    mesh->Release();
}

} // namespace
