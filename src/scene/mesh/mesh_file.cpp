/*
 * Reads and writes the binary mesh format field by field. ReadMeshFile runs ReadMeshBlock for the
 * fixed-size block and then ReadMeshParts, which calls ReadPart until a record says that none
 * follows; the write functions emit the same fields in the same order. Each pair has to change
 * together, since nothing in the stream names a field. Counts pass through ReadCount before they
 * size a container, and a refused part reports its reason through Fail. Texture coordinates are
 * multiplied by uvScale on the way in and divided by it on the way out.
 */
#include "scene/mesh/mesh_file.h"

#include "render/render_buffers.h"
#include "scene/texture/texture.h"

#include <bit>
#include <cstring>

namespace {

// ReadPart uses the size in memory as the size of a group in the file, so the struct and the
// fields read for it have to stay in step.
constexpr size_t kMeshGroupBytes = sizeof(MeshVertexGroup);

// The 32 bits are taken over unchanged rather than converted: 0x3F800000 becomes 1.0.
float MeshFileReadF32(CByteReader& in)
{
    return std::bit_cast<float>(in.ReadU32());
}

void MeshFileWriteF32(CByteWriter& out, float value)
{
    out.WriteU32(std::bit_cast<uint32_t>(value));
}

// Before the renderer sizes its buffers (a server, a tool) the part is measured against the size it will have.
bool PartFits(uint32_t vertexCount)
{
    // This test comes first because it keeps the count small enough for the cast to int32_t and
    // for the rounding below.
    if (vertexCount > uint32_t(kTransformedVertexRecords))
        return false;
    if (TransformedVertexBuffer.GetSize() > 0)
        return PartFitsVertexBuffer(int32_t(vertexCount));
    // The count is rounded up to whole transform groups before it is compared; with groups of 4,
    // for example, 5 vertices would take 8 records.
    return (vertexCount + kTransformGroup - 1) / kTransformGroup * kTransformGroup <=
           uint32_t(kTransformedVertexRecords);
}

// Returns false so that a caller can set the text and leave in one statement; a null error means
// that the text is not wanted.
bool Fail(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

// A count of records read from the file must fit in what is left, so a bad count cannot size a huge array.
bool ReadCount(CByteReader& in, size_t recordSize, uint32_t& count)
{
    // The product is taken in 64 bits so a large count cannot wrap. With 100 bytes left and
    // 12-byte records, a count of 8 (96 bytes) passes and 9 (108 bytes) is refused.
    count = in.ReadU32();
    return in.ok() && uint64_t(count) * recordSize <= in.remaining();
}

// A key is N floats of 4 bytes, which gives ReadCount its record size. A count of zero is valid
// and leaves the list empty.
template <size_t N> bool ReadKeys(CByteReader& in, std::vector<std::array<float, N>>& list)
{
    uint32_t count = 0;
    if (!ReadCount(in, N * 4, count))
        return false;
    list.resize(count);
    for (auto& key : list)
        for (float& value : key)
            value = MeshFileReadF32(in);
    return in.ok();
}

template <size_t N> void WriteKeys(CByteWriter& out, const std::vector<std::array<float, N>>& list)
{
    out.WriteU32(uint32_t(list.size()));
    for (const auto& key : list)
        for (float value : key)
            MeshFileWriteF32(out, value);
}

// On failure the part keeps whatever was read up to that point, and more may not have been set, so
// the caller must stop at a false result.
bool ReadPart(CByteReader& in, float uvScale, CMeshPart& part, bool& more, std::string* error)
{
    part.vertexCount = in.ReadU32();
    uint32_t groupCount = 0;
    if (!ReadCount(in, kMeshGroupBytes, groupCount))
        return Fail(error, "mesh file ends inside a part");
    if (!PartFits(part.vertexCount))
        return Fail(error, "mesh part has more vertices than the vertex buffer holds");
    // A group holds four vertices, so 5 vertices need at least 2 groups. Spare groups are
    // accepted; too few would let a vertex number that passes the face check lie outside the
    // groups.
    if (uint64_t(part.vertexCount) > uint64_t(groupCount) * 4)
        return Fail(error, "mesh part has fewer vertex groups than vertices");
    part.groups.resize(groupCount);
    for (MeshVertexGroup& group : part.groups) {
        for (auto& component : group.c)
            for (float& value : component)
                value = MeshFileReadF32(in);
        for (int16_t& index : group.firstSameNormal)
            index = int16_t(in.ReadU16());
        for (int16_t& index : group.firstSamePosition)
            index = int16_t(in.ReadU16());
        // Scaling follows the read of the whole group and touches only u and v; WritePart divides
        // the same two components.
        for (int lane = 0; lane < 4; ++lane) {
            group.c[kMeshU][lane] *= uvScale;
            group.c[kMeshV][lane] *= uvScale;
        }
    }
    part.flags = in.ReadU32();
    uint32_t nameLength = 0;
    if (!ReadCount(in, 1, nameLength))
        return Fail(error, "mesh file ends inside a part");
    part.textureName.resize(nameLength);
    in.ReadBytes(part.textureName.data(), nameLength);
    uint32_t faceCount = 0;
    // A face takes 8 bytes: three vertex indices and the flag word, 16 bits each.
    if (!ReadCount(in, 8, faceCount))
        return Fail(error, "mesh file ends inside a part");
    part.faces.SetSize(int32_t(faceCount));
    for (MeshFace& face : part.faces) {
        face.first = in.ReadU16();
        face.second = in.ReadU16();
        face.third = in.ReadU16();
        face.flags = in.ReadU16();
        // Valid indices run from 0 to vertexCount - 1, so a part without vertices can have no
        // faces.
        if (face.first >= part.vertexCount || face.second >= part.vertexCount || face.third >= part.vertexCount)
            return Fail(error, "mesh face names a vertex the part does not have");
    }
    if (!ReadKeys(in, part.scaleKeys) || !ReadKeys(in, part.translationKeys) || !ReadKeys(in, part.rotationKeys))
        return Fail(error, "mesh file ends inside a part");
    part.channel = int32_t(in.ReadU32());
    for (float& value : part.position)
        value = MeshFileReadF32(in);
    part.barrelAngle = in.ReadU8();
    // Any nonzero word announces another part; WritePart writes 1 or 0.
    more = in.ReadU32() != 0;
    // The fixed fields above are read without a test of their own, so this one catches a file that
    // ends among them.
    if (!in.ok())
        return Fail(error, "mesh file ends inside a part");
    return true;
}

void WritePart(CByteWriter& out, const CMeshPart& part, float uvScale, bool more)
{
    out.WriteU32(part.vertexCount);
    out.WriteU32(uint32_t(part.groups.size()));
    for (const MeshVertexGroup& group : part.groups) {
        for (int component = 0; component < 9; ++component)
            for (int lane = 0; lane < 4; ++lane) {
                float value = group.c[component][lane];
                // At a scale of 1 the value goes out untouched. Otherwise the division undoes
                // ReadPart: at a scale of 256, a stored 0.5 is held as 128 and written as 0.5
                // again. The scale must not be zero.
                if ((component == kMeshU || component == kMeshV) && uvScale != 1.0f)
                    value /= uvScale;
                MeshFileWriteF32(out, value);
            }
        for (int16_t index : group.firstSameNormal)
            out.WriteU16(uint16_t(index));
        for (int16_t index : group.firstSamePosition)
            out.WriteU16(uint16_t(index));
    }
    out.WriteU32(part.flags);
    // The part's own textureName wins; the name of the texture object is used only when
    // textureName is empty and a texture is set.
    const std::string& name = !part.textureName.empty() || !part.texture ? part.textureName : part.texture->name;
    out.WriteU32(uint32_t(name.size()));
    out.WriteBytes(name.data(), name.size());
    out.WriteU32(uint32_t(part.faces.GetSize()));
    for (const MeshFace& face : part.faces) {
        out.WriteU16(face.first);
        out.WriteU16(face.second);
        out.WriteU16(face.third);
        out.WriteU16(face.flags);
    }
    WriteKeys(out, part.scaleKeys);
    WriteKeys(out, part.translationKeys);
    WriteKeys(out, part.rotationKeys);
    out.WriteU32(uint32_t(part.channel));
    for (float value : part.position)
        MeshFileWriteF32(out, value);
    out.WriteU8(part.barrelAngle);
    out.WriteU32(more ? 1 : 0);
}

} // namespace

// A wrong magic or a second word other than 1 is refused before out is touched; input that ends
// later leaves out partly filled.
bool ReadMeshBlock(CByteReader& in, MeshBlock& out)
{
    uint8_t magic[4] = {};
    in.ReadBytes(magic, 4);
    if (!in.ok() || std::memcmp(magic, "MESH", 4) != 0 || in.ReadU32() != 1)
        return false;
    out.zero = int32_t(in.ReadU32());
    out.footprint = in.ReadU32();
    out.frameCounts = in.ReadU32();
    out.currentFrames = in.ReadU32();
    for (float& value : out.mountPoints)
        value = MeshFileReadF32(in);
    for (auto& light : out.spotLights)
        for (uint32_t& word : light)
            word = in.ReadU32();
    for (auto& light : out.omniLights)
        for (float& value : light)
            value = MeshFileReadF32(in);
    for (int16_t& height : out.cellHeights)
        height = int16_t(in.ReadU16());
    in.ReadBytes(out.cellFlags.data(), out.cellFlags.size());
    for (uint32_t& word : out.rotatedFootprint)
        word = in.ReadU32();
    for (uint64_t& mask : out.rotatedCellMasks)
        mask = in.ReadU64();
    // Each slot is 8 bytes, three 16-bit coordinates and two single bytes, so the 49 slots take
    // 392 of the block's 872 bytes.
    for (MeshSlot& slot : out.slots) {
        slot.x = int16_t(in.ReadU16());
        slot.y = int16_t(in.ReadU16());
        slot.z = int16_t(in.ReadU16());
        slot.direction = in.ReadU8();
        slot.extra = in.ReadU8();
    }
    for (uint16_t& extent : out.shadowExtents)
        extent = in.ReadU16();
    return in.ok();
}

// The two leading words take 8 bytes, the fields up to the slots 464, the slots 392 and the shadow
// extents 8, which makes 872. A field added here changes that size and needs its counterpart in
// ReadMeshBlock.
void WriteMeshBlock(CByteWriter& out, const MeshBlock& block)
{
    out.WriteBytes("MESH", 4);
    out.WriteU32(1);
    out.WriteU32(uint32_t(block.zero));
    out.WriteU32(block.footprint);
    out.WriteU32(block.frameCounts);
    out.WriteU32(block.currentFrames);
    for (float value : block.mountPoints)
        MeshFileWriteF32(out, value);
    for (const auto& light : block.spotLights)
        for (uint32_t word : light)
            out.WriteU32(word);
    for (const auto& light : block.omniLights)
        for (float value : light)
            MeshFileWriteF32(out, value);
    for (int16_t height : block.cellHeights)
        out.WriteU16(uint16_t(height));
    out.WriteBytes(block.cellFlags.data(), block.cellFlags.size());
    for (uint32_t word : block.rotatedFootprint)
        out.WriteU32(word);
    for (uint64_t mask : block.rotatedCellMasks)
        out.WriteU64(mask);
    for (const MeshSlot& slot : block.slots) {
        out.WriteU16(uint16_t(slot.x));
        out.WriteU16(uint16_t(slot.y));
        out.WriteU16(uint16_t(slot.z));
        out.WriteU8(slot.direction);
        out.WriteU8(slot.extra);
    }
    for (uint16_t extent : block.shadowExtents)
        out.WriteU16(extent);
}

bool ReadMeshParts(CByteReader& in, float uvScale, uint32_t& pendingCloses, std::vector<CMeshPart>& parts,
                   std::string* error)
{
    pendingCloses = in.ReadU32();
    if (!in.ok())
        return Fail(error, "mesh file ends before its parts");
    parts.clear();
    bool more = true;
    // At least one part is always read. Each pass consumes input, so a chain that never clears its
    // flag still ends in a failed read. The part that failed stays as the last entry.
    while (more) {
        parts.emplace_back();
        if (!ReadPart(in, uvScale, parts.back(), more, error))
            return false;
    }
    return true;
}

void WriteMeshParts(CByteWriter& out, uint32_t pendingCloses, const std::vector<CMeshPart>& parts, float uvScale)
{
    out.WriteU32(pendingCloses);
    // Only the last part is written with a cleared flag. The list needs at least one entry,
    // because ReadMeshParts expects a part record after the count.
    for (size_t i = 0; i < parts.size(); ++i)
        WritePart(out, parts[i], uvScale, i + 1 < parts.size());
}

bool ReadMeshFile(CByteReader& in, float uvScale, MeshFileData& out, std::string* error)
{
    if (!ReadMeshBlock(in, out.block))
        return Fail(error, "mesh file has no valid MESH block");
    return ReadMeshParts(in, uvScale, out.pendingCloses, out.parts, error);
}

// The scale is left at its default of 1, so u and v go out as they are held; the file gets
// unscaled values only if the data was read with a uvScale of 1.
void WriteMeshFile(CByteWriter& out, const MeshFileData& data)
{
    WriteMeshBlock(out, data.block);
    WriteMeshParts(out, data.pendingCloses, data.parts);
}
