#include "fixtures/mounted_file.h"
#include "foundation/file_system.h"
#include "scene/mesh.h"

#include <gtest/gtest.h>

namespace {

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
        MeshCacheKeep = 1;
        CMesh::ClearMeshCache();
        CFileSystem::Global().RemoveEntry("Meshes\\Tank.msh");
        CFileSystem::Global().RemoveEntry("Meshes\\XXDEFAULT.msh");
    }
};

} // namespace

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

    a->Release();
    b->Release();
    EXPECT_EQ(CMesh::CachedCount(), 1u) << "kept meshes stay found by name";
    EXPECT_EQ(CMesh::Get("Tank"), a);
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

    CFileSystem::Global().RemoveEntry("Meshes\\XXDEFAULT.msh");
    EXPECT_EQ(CMesh::Get("Other"), nullptr);
    EXPECT_EQ(CMesh::CachedCount(), 1u) << "a failed load caches nothing";
}

TEST_F(MeshCache, RenamedMeshLeavesNoEntryBehind)
{
    MeshCacheKeep = 0;
    CMesh* a = CMesh::Get("Tank");
    ASSERT_NE(a, nullptr);
    a->SetName("TankRoot");
    a->Release();
    EXPECT_EQ(CMesh::CachedCount(), 0u);
}
