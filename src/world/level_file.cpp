/*
 * Moves a level's body between a stream and LevelFileData, one field after another in a fixed
 * order. ReadLevelBody settles which of two forms the stream holds and reads the size, then
 * ReadLevelBodyAfterSize checks that size and fills the planes. WriteLevelBody mirrors that order,
 * so a field added to one side must be added at the same place on the other. The header before the
 * body is the caller's work.
 */
#include "world/level_file.h"

#include "foundation/stream.h"

namespace {

template <typename T> void ReadPlane(CStream& stream, std::vector<T>& cells, size_t n)
{
    cells.assign(n, 0);
    for (T& v : cells) {
        if constexpr (sizeof(T) == 2)
            stream.ReadU16(v);
        else
            stream.ReadU8(v);
    }
}

template <typename T> void WritePlane(CStream& stream, const std::vector<T>& cells, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // A plane takes exactly n cells in the stream whatever the vector holds: missing cells
        // become zeros and surplus ones are dropped, so the fields after it stay aligned.
        T v = i < cells.size() ? cells[i] : T(0);
        if constexpr (sizeof(T) == 2)
            stream.WriteU16(v);
        else
            stream.WriteU8(v);
    }
}

} // namespace

void ReadCells(CStream& stream, std::vector<uint8_t>& cells, size_t n)
{
    ReadPlane(stream, cells, n);
}

void ReadCells(CStream& stream, std::vector<uint16_t>& cells, size_t n)
{
    ReadPlane(stream, cells, n);
}

void WriteCells(CStream& stream, const std::vector<uint8_t>& cells, size_t n)
{
    WritePlane(stream, cells, n);
}

void WriteCells(CStream& stream, const std::vector<uint16_t>& cells, size_t n)
{
    WritePlane(stream, cells, n);
}

bool IsValidLevelSize(uint32_t width, uint32_t height, uint32_t border)
{
    // The border limit leaves at least two inner cells a side: width 16 allows border 7 (16 - 14 =
    // 2) but not 8.
    return width > 0 && height > 0 && width <= 256 && height <= 256 && width % 16 == 0 && height % 16 == 0 &&
           border < width / 2 && border < height / 2;
}

bool ReadLevelBody(CStream& stream, uint32_t tag, LevelFileData& out)
{
    // Any tag but kLevelChunk is taken for the older form, which the next word must then confirm.
    bool version3 = tag != kLevelChunk;
    if (version3) {
        uint32_t chunk = 0;
        stream.ReadU32(chunk);
        if (!stream.IsUsable() || chunk != kLevelChunkV3)
            return false;
    }
    uint32_t width = 0, height = 0;
    stream.ReadU32(width);
    stream.ReadU32(height);
    return stream.IsUsable() && ReadLevelBodyAfterSize(stream, version3, width, height, out);
}

// After false, out may be partly filled, with the size and title already replaced, so the caller
// must discard it.
bool ReadLevelBodyAfterSize(CStream& stream, bool version3, uint32_t width, uint32_t height, LevelFileData& out)
{
    out.version3 = version3;
    out.width = width;
    out.height = height;
    stream.ReadU32(out.border);
    // The sizes drive the grid loops: checked before anything is allocated.
    if (!stream.IsUsable() || !IsValidLevelSize(out.width, out.height, out.border))
        return false;
    ReadString(stream, out.title);
    if (out.version3) {
        ReadString(stream, out.terrainName);
    } else {
        uint8_t bytes[16] = {};
        stream.Read(bytes, 16);
        out.terrainGuid = plat::Guid::FromBytes(bytes);
    }
    if (!stream.IsUsable())
        return false;
    // The planes and the water level take 7n + 4 bytes: for 64 by 64 cells n is 4096, which makes
    // 28676.
    size_t n = size_t(out.width) * out.height;
    ReadCells(stream, out.heights, n);
    ReadCells(stream, out.tunnels, n);
    ReadCells(stream, out.terrain, n);
    ReadCells(stream, out.resources, n);
    stream.ReadU32(out.waterLevel);
    ReadCells(stream, out.liquid, n);
    return stream.IsUsable();
}

CStream& WriteLevelBody(CStream& stream, const LevelFileData& data)
{
    if (data.version3)
        stream.WriteU32(kLevelChunkV3);
    stream.WriteU32(data.width);
    stream.WriteU32(data.height);
    stream.WriteU32(data.border);
    WriteString(stream, data.title);
    if (data.version3) {
        WriteString(stream, data.terrainName);
    } else {
        uint8_t bytes[16];
        data.terrainGuid.ToBytes(bytes);
        stream.Write(bytes, 16);
    }
    size_t n = size_t(data.width) * data.height;
    WriteCells(stream, data.heights, n);
    WriteCells(stream, data.tunnels, n);
    WriteCells(stream, data.terrain, n);
    WriteCells(stream, data.resources, n);
    stream.WriteU32(data.waterLevel);
    WriteCells(stream, data.liquid, n);
    return stream;
}
