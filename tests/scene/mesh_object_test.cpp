#include "fixtures/mounted_file.h"
#include "foundation/file_system.h"
#include "render/renderer_state.h"
#include "scene/mesh/mesh_object.h"
#include "scene/texture/texture.h"

#include <gtest/gtest.h>

namespace {

struct MeshHolder
{
    CMeshObject* mesh;
    explicit MeshHolder(const char* name = "Test") : mesh(new CMeshObject(name)) {}
    ~MeshHolder() { mesh->Release(); }
    CMeshObject* operator->() const { return mesh; }
};

// A part of the given (x, y, z) vertices, one face over the first three.
CMeshPart Part(const std::vector<std::array<float, 3>>& points, uint32_t flags = 0)
{
    CMeshPart part;
    part.flags = flags;
    part.vertexCount = uint32_t(points.size());
    part.groups.resize((points.size() + 3) / 4);
    for (uint32_t v = 0; v < part.vertexCount; ++v)
        for (int c = 0; c < 3; ++c)
            part.Component(v, c) = points[v][size_t(c)];
    if (points.size() >= 3)
        part.AddFace({0, 1, 2, 1});
    return part;
}

} // namespace

TEST(MeshObject, SlotsTurnByQuarterAndByAngle)
{
    MeshHolder mesh;
    mesh->block.slots[3] = {256, 0, 512, 0, 0};
    int16_t out[3];
    ASSERT_EQ(mesh->GetSlot(3, 0, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], -256);
    EXPECT_EQ(out[2], 512);
    mesh->GetSlot(3, 192, out);
    EXPECT_EQ(out[0], -256);
    EXPECT_EQ(out[1], 0);
    mesh->GetSlot(3, 128, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 256);
    mesh->GetSlot(3, 64, out);
    EXPECT_EQ(out[0], 256);

    mesh->block.slots[4] = {-32768, 7, 9, 0, 0};
    EXPECT_EQ(mesh->GetSlot(4, 0, out), 0);
    EXPECT_EQ(out[0], -32768);
    EXPECT_EQ(out[1], 7) << "an empty slot is copied unchanged";
    EXPECT_EQ(mesh->GetSlot(49, 0, out), 0);

    mesh->block.slots[5] = {300, -100, 5, 0, 0};
    int16_t turned[3], quarter[3];
    ASSERT_EQ(mesh->GetSlotTransformed(5, 64, turned), 1);
    EXPECT_EQ(turned[0], 300);
    EXPECT_EQ(turned[1], -100);
    mesh->GetSlotTransformed(5, 0, turned);
    mesh->GetSlot(5, 0, quarter);
    EXPECT_EQ(turned[0], quarter[0]);
    EXPECT_EQ(turned[1], quarter[1]);
    EXPECT_EQ(mesh->GetSlotTransformed(4, 10, turned), 0);
}

TEST(MeshObject, BoundsCountOnlyTopLevelParts)
{
    MeshHolder mesh;
    mesh->parts.clear();
    mesh->parts.push_back(Part({{-0.5f, -1, 0}, {2, 0.25f, 0}, {0, 0, 1}}));
    mesh->parts.push_back(Part({{50, 50, 0}, {-50, -50, 0}, {0, 0, 0}}, kPartOwnTransform)); // depth 1
    mesh->parts.push_back(Part({{0, 3, 0}, {0, 0, 0}, {0, 0, 0}}, 1));                       // back to 0
    mesh->ComputeBounds();
    EXPECT_EQ(mesh->block.shadowExtents[0], 768) << "|max y| = 3";
    EXPECT_EQ(mesh->block.shadowExtents[1], 256) << "|min y| = 1";
    EXPECT_EQ(mesh->block.shadowExtents[2], 512) << "a part reaching 2 cells gives 512";
    EXPECT_EQ(mesh->block.shadowExtents[3], 128);
}

TEST(MeshObject, FootprintTurnsWithItsEdgeSwitches)
{
    MeshHolder mesh;
    // Two cells in a row, (0, 0) and (0, 1); the first has switches 8 and 1, the second 2.
    mesh->block.footprint = 0xC000;
    mesh->block.cellFlags[0] = 8 | 1;
    mesh->block.cellFlags[1] = 2;
    mesh->ComputeFootprint();
    const auto& words = mesh->block.rotatedFootprint;
    const auto& edges = mesh->block.rotatedCellMasks;

    // Rotation 1 (direction 64) is the model as authored: anchor (0, 0), switches 8 1 2 4 -> 4 2 1 8.
    EXPECT_EQ(words[1], 0xC000u);
    EXPECT_EQ(edges[1], 0x61FFFFFFFFFFFFFFull);
    // Rotation 0 turns a quarter back: the cells stand in a column, the object's own cell at the bottom;
    // the edge bits map 8 1 2 4 -> 8 4 2 1.
    EXPECT_EQ(words[0] & 0xffff, 0x8800u);
    EXPECT_EQ(words[0] >> 28, 1u) << "anchor row 1, column 0";
    EXPECT_EQ(edges[0] >> 60, 0x2u) << "the turned second cell: switch 2 -> 2";
    EXPECT_EQ((edges[0] >> 44) & 0xf, 0xCu) << "the own cell: 8 and 1 -> 8 and 4";
    EXPECT_EQ((edges[0] >> 56) & 0xf, 0xFu) << "unoccupied cells give 15";
    // Rotation 2: a column from the own cell down; rotation 3: the row runs west of the own cell.
    EXPECT_EQ(words[2], 0x8800u);
    EXPECT_EQ(words[3], 0xC000u | (1u << 30));
    EXPECT_EQ(mesh->block.shadowExtents[0], uint16_t(10000 * 256 % 65536)) << "no vertices: the start values";
}

TEST(MeshObject, MeshPointsFollowTheirPart)
{
    MeshHolder mesh;
    mesh->parts.clear();
    mesh->parts.push_back(Part({}));
    mesh->parts.push_back(Part({}, kPartOwnTransform | (kPartMountFlag << 1)));
    mesh->parts[1].position[0] = 1.0f;
    mesh->parts[1].position[1] = 0.5f;
    mesh->parts[1].position[2] = 0.25f;
    mesh->parts.push_back(Part({}, 1 | (kPartMountFlag << 2) | kPartBarrel));
    mesh->parts[2].barrelAngle = 33;
    mesh->block.slots[5] = {100, 20, 30, 0, 0};
    mesh->block.slots[6] = {100, 20, 30, 0, 0};
    int16_t out[3];
    // Point 1 sits on a part at depth 1: turned (angle 64 leaves it) and moved by the part's position.
    ASSERT_TRUE(mesh->GetMeshPoint(out, 1, 64));
    EXPECT_EQ(out[0], 100 + 256);
    EXPECT_EQ(out[1], 20 - 128);
    EXPECT_EQ(out[2], 30 + 64);
    ASSERT_TRUE(mesh->GetMeshPoint(out, 1, 0));
    EXPECT_EQ(out[0], 20 + 256);
    EXPECT_EQ(out[1], -100 - 128);
    // Point 2 sits at depth 0: x and y swapped, y negated, unturned.
    ASSERT_TRUE(mesh->GetMeshPoint(out, 2, 17));
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[1], -100);
    EXPECT_EQ(out[2], 30);
    // Nothing carries point 0.
    EXPECT_FALSE(mesh->GetMeshPoint(out, 0, 0));
    EXPECT_EQ(out[0], -32768);
    EXPECT_EQ(out[2], -32768);
    EXPECT_EQ(mesh->GetPartByte(), 33);
    mesh->parts[2].flags &= ~kPartBarrel;
    EXPECT_EQ(mesh->GetPartByte(), 0);
}

TEST(MeshObject, BinaryFormLoadsTexturesScalesAndRoundTrips)
{
    MeshHolder source;
    source->block.footprint = 0x8000;
    source->pendingPops = 1;
    source->parts.clear();
    source->parts.push_back(Part({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 2}}));
    source->parts[0].Component(4, kMeshU) = 0.5f;
    source->parts[0].textureName = "Textures\\Missing.tex";
    source->parts.push_back(Part({}, 1));
    CByteWriter out;
    source->Save(out);

    RenderState.TextureCoordScale = 256.0f;
    MeshHolder loaded("Loaded");
    CByteReader in(out.bytes().data(), out.bytes().size());
    ASSERT_TRUE(loaded->Load(in));
    ASSERT_EQ(loaded->parts.size(), 2u);
    EXPECT_EQ(loaded->parts[0].vertexCount, 5u);
    EXPECT_EQ(loaded->parts[0].groups.size(), 2u) << "five vertices in two groups";
    EXPECT_EQ(loaded->parts[0].Component(4, kMeshU), 128.0f) << "0.5 times the renderer's scale";
    ASSERT_NE(loaded->parts[0].texture, nullptr) << "a missing texture file gives the default texture";
    EXPECT_EQ(loaded->parts[0].texture->name, kDefaultTextureName);
    EXPECT_EQ(loaded->parts[1].texture, nullptr) << "a part without a material keeps none";

    // Saved again under the same scale, the file is what it was: u and v divided back, the model's names kept.
    CByteWriter again;
    loaded->Save(again);
    RenderState.TextureCoordScale = 1.0f;
    EXPECT_EQ(again.bytes(), out.bytes());

    // A short file leaves a usable object behind for the caller to discard.
    MeshHolder cut("Cut");
    CByteReader shorter(out.bytes().data(), out.bytes().size() - 3);
    EXPECT_FALSE(cut->Load(shorter));
    EXPECT_FALSE(cut->parts.empty());
}
