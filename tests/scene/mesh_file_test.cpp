/*
 * Checks the binary mesh format by writing a model to memory, reading it back and comparing fields
 * or bytes. A file is a block of fixed size followed by a chain of parts, and the reader
 * multiplies u and v by a scale as it loads. The refusal tests spoil one thing at a time in a
 * model that otherwise reads well, either before it is written or in the finished bytes, so each
 * failure has one cause.
 */
#include "scene/mesh/mesh_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Needs at least three vertices, because the face uses 0, 1 and 2. Vertices are stored four to a
// group, rounded up: 5 need (5 + 3) / 4 = 2 groups, 3 need one. The u and v values, 0.5 and 0.25,
// have exact binary forms, so the scaled results can be compared for equality.
CMeshPart BoxPart(uint32_t vertices)
{
    CMeshPart part;
    part.vertexCount = vertices;
    part.groups.resize((vertices + 3) / 4);
    for (uint32_t v = 0; v < vertices; ++v) {
        part.Component(v, 0) = float(v);
        part.Component(v, 6) = 0.5f;
        part.Component(v, 7) = 0.25f;
    }
    part.flags = 0x800;
    part.textureName = "Textures\\Box.tex";
    part.AddFace({0, 1, 2, 1});
    part.scaleKeys.resize(2);
    part.scaleKeys[1][2] = 7.0f;
    part.rotationKeys.resize(1);
    part.rotationKeys[0][15] = 9.0f;
    part.channel = 2;
    part.position[0] = 2.0f;
    part.barrelAngle = 5;
    part.groups[0].firstSamePosition[1] = 0;
    part.groups[0].firstSameNormal[3] = 2;
    return part;
}

MeshFileData TwoParts()
{
    MeshFileData data;
    data.block.footprint = 0x8000;
    data.block.frameCounts = 0x04000000;
    data.block.slots[3] = {256, 0, 512, 64, 128};
    data.block.shadowExtents = {1, 2, 3, 4};
    data.block.rotatedCellMasks[2] = 0x123456789abcdef0ull;
    data.pendingCloses = 1;
    data.parts.push_back(BoxPart(5));
    data.parts.push_back(BoxPart(3));
    data.parts[1].flags = 1;
    return data;
}

std::vector<uint8_t> Bytes(const MeshFileData& data)
{
    CByteWriter out;
    WriteMeshFile(out, data);
    return out.bytes();
}

bool Read(const std::vector<uint8_t>& bytes, MeshFileData& out, float uvScale = 1.0f)
{
    CByteReader in(bytes.data(), bytes.size());
    return ReadMeshFile(in, uvScale, out);
}

} // namespace

TEST(MeshFile, BlockIsExactly872BytesAndRoundTrips)
{
    MeshFileData data = TwoParts();
    CByteWriter out;
    WriteMeshBlock(out, data.block);
    ASSERT_EQ(out.bytes().size(), kMeshBlockSize);
    EXPECT_EQ(0, std::memcmp(out.bytes().data(), "MESH", 4));
    // The slots start at 472 and the shadow extents at 864.
    EXPECT_EQ(out.bytes()[472 + 3 * 8], 0x00);
    // A slot takes 8 bytes, so slot 3 starts at 472 + 24 = 496. Its x of 256 is stored low byte
    // first, as 00 01.
    EXPECT_EQ(out.bytes()[472 + 3 * 8 + 1], 0x01);
    EXPECT_EQ(out.bytes()[864], 1);

    CByteReader in(out.bytes().data(), out.bytes().size());
    MeshBlock back;
    ASSERT_TRUE(ReadMeshBlock(in, back));
    EXPECT_EQ(back.slots[3].x, 256);
    EXPECT_EQ(back.slots[3].extra, 128);
    // Slot 0 was never set; -32768 in x marks an empty slot and must survive the round trip.
    EXPECT_EQ(back.slots[0].x, -32768);
    EXPECT_EQ(back.rotatedCellMasks[2], 0x123456789abcdef0ull);
    EXPECT_EQ(back.shadowExtents[3], 4);
}

TEST(MeshFile, BlockRejectsWrongMagicOrVersion)
{
    CByteWriter out;
    WriteMeshBlock(out, MeshBlock{});
    // Byte 0 belongs to the magic and byte 4 to the version. Flipping one bit in either must be
    // enough to refuse the block.
    for (size_t at : {size_t(0), size_t(4)}) {
        std::vector<uint8_t> bytes = out.bytes();
        bytes[at] ^= 0x20;
        CByteReader in(bytes.data(), bytes.size());
        MeshBlock back;
        EXPECT_FALSE(ReadMeshBlock(in, back)) << at;
    }
}

TEST(MeshFile, PartChainRoundTripsAndScalesUV)
{
    MeshFileData back;
    ASSERT_TRUE(Read(Bytes(TwoParts()), back, 256.0f));
    ASSERT_EQ(back.parts.size(), 2u);
    EXPECT_EQ(back.pendingCloses, 1u);
    const CMeshPart& first = back.parts[0];
    EXPECT_EQ(first.vertexCount, 5u);
    ASSERT_EQ(first.groups.size(), 2u); // five vertices need two groups of four
    // Vertex 4 is the first of the second group, and its x equals its index. With the scale of
    // 256, u is 0.5 x 256 = 128 and v is 0.25 x 256 = 64.
    EXPECT_EQ(first.groups[1].c[kMeshX][0], 4.0f);
    EXPECT_EQ(first.groups[1].c[kMeshU][0], 128.0f);
    EXPECT_EQ(first.groups[1].c[kMeshV][0], 64.0f);
    EXPECT_EQ(first.groups[0].firstSamePosition[1], 0);
    EXPECT_EQ(first.groups[0].firstSamePosition[2], -1);
    EXPECT_EQ(first.groups[0].firstSameNormal[3], 2);
    EXPECT_EQ(first.textureName, "Textures\\Box.tex");
    ASSERT_EQ(first.faces.GetSize(), 1);
    EXPECT_EQ(first.faces[0].third, 2);
    EXPECT_EQ(first.scaleKeys[1][2], 7.0f);
    EXPECT_EQ(first.rotationKeys[0][15], 9.0f);
    EXPECT_EQ(first.channel, 2);
    EXPECT_EQ(first.position[0], 2.0f);
    EXPECT_EQ(first.barrelAngle, 5);
    EXPECT_EQ(back.parts[1].flags, 1u);

    // The byte comparison needs a scale of 1: the writer is given no scale, so u and v read at 256
    // would be written back enlarged.
    MeshFileData unscaled;
    ASSERT_TRUE(Read(Bytes(TwoParts()), unscaled));
    EXPECT_EQ(Bytes(unscaled), Bytes(TwoParts()));
}

TEST(MeshFile, SinglePartWhenLastFieldIsZero)
{
    MeshFileData data = TwoParts();
    data.parts.resize(1);
    MeshFileData back;
    ASSERT_TRUE(Read(Bytes(data), back));
    EXPECT_EQ(back.parts.size(), 1u);
}

TEST(MeshFile, RefusesBadPartsAndShortFiles)
{
    struct Case
    {
        const char* what;
        void (*spoil)(MeshFileData&);
    };
    // Five vertices allow indices 0 to 4, so 5 is one too many. The second part has one group,
    // which holds four vertices and not five. In the last case 12501 groups do hold 50001
    // vertices, so only the limit of the vertex buffer can refuse it.
    const Case cases[] = {
        {"face index past the vertices", [](MeshFileData& d) { d.parts[0].faces[0].third = 5; }},
        {"more vertices than groups hold", [](MeshFileData& d) { d.parts[1].vertexCount = 5; }},
        {"part over the vertex buffer",
         [](MeshFileData& d) {
             d.parts[0].vertexCount = 50001;
             d.parts[0].groups.resize(12501);
         }},
    };
    for (const Case& c : cases) {
        MeshFileData data = TwoParts();
        c.spoil(data);
        MeshFileData back;
        EXPECT_FALSE(Read(Bytes(data), back)) << c.what;
    }

    MeshFileData big = TwoParts();
    big.parts[0].vertexCount = 50000;
    big.parts[0].groups.resize(12500);
    MeshFileData back;
    EXPECT_TRUE(Read(Bytes(big), back)) << "a part of exactly 50,000 vertices fits";

    // Every cut short of the end fails, and none reads past the data.
    std::vector<uint8_t> bytes = Bytes(TwoParts());
    // Steps of 7 keep the test short, and since 7 is odd the cuts also fall inside fields and not
    // just between them.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        MeshFileData partial;
        EXPECT_FALSE(Read(shorter, partial)) << cut;
    }

    // A huge count cannot size an array beyond the file.
    bytes[kMeshBlockSize + 8] = 0xff;
    bytes[kMeshBlockSize + 9] = 0xff;
    bytes[kMeshBlockSize + 10] = 0xff;
    MeshFileData huge;
    EXPECT_FALSE(Read(bytes, huge));
}
