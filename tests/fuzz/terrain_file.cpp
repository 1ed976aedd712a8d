// Terrain files come from the data folders and from map downloads.
#include "world/terrain_file.h"
#include "foundation/vector_stream.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the header form: with the kind tag, or the older word and name after the header.
    uint32_t tag = (data[0] & 1) ? kTerrainChunk : 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    TerrainSet set;
    bool ok;
    {
        CVectorStream in(bytes, kStreamRead);
        ok = ReadTerrainBody(in, tag, "Terrains\\FUZZ.dat", set);
    }
    if (!ok)
        return 0;
    if (set.codes.size() > size_t(kMaxTilePatterns) || set.climate > 7)
        std::abort();
    // What was read writes again to a file that reads the same.
    std::vector<uint8_t> again;
    {
        CVectorStream out(again, kStreamWrite);
        WriteTerrainBody(out, set);
    }
    TerrainSet back;
    {
        CVectorStream in(again, kStreamRead);
        if (!ReadTerrainBody(in, kTerrainChunk, "x", back) || back.codes != set.codes)
            std::abort();
    }
    InstallTerrain(plat::Guid{}, std::move(set));
    std::vector<uint16_t> out;
    for (int c = 0; c < 8; ++c)
        if (FindTilePattern(c, (c + 1) & 7, c, 0, c & 1, out, 1) < 0)
            std::abort();
    return 0;
}
