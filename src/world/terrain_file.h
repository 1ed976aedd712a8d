// Terrain sets: the climate, the tile patterns by corner code, the texture set name and the minimap colours.
// One terrain is loaded at a time and shared by every world.
#pragma once
#include "foundation/string.h"
#include "platform/guid.h"

#include <array>
#include <cstdint>
#include <vector>

class CStream;

constexpr uint32_t kTerrainChunk = 0x05004454;   // 'T', 'D', 0, 5: the header's kind tag
constexpr uint32_t kTerrainChunkV4 = 0x04004454; // older files: a word after the header, then the name
constexpr int32_t kMaxTilePatterns = 512;
constexpr int32_t kTilePatternBuckets = 113;
constexpr uint16_t kTileCodeEnd = 0xFFFF;

// Pattern entries: bits 0-8 the pattern index, bits 9-10 the rotation, bit 11 the mirror flag.
using TilePatternList = std::vector<uint16_t>;

class TilePatternMap
{
public:
    TilePatternMap() : buckets_(kTilePatternBuckets) {}
    void Clear();
    TilePatternList& Add(uint16_t canonicalCode);
    const TilePatternList* Find(uint16_t canonicalCode) const;

private:
    struct Node
    {
        uint16_t code;
        TilePatternList list;
    };
    static int32_t BucketOf(uint16_t code) { return (code >> 4) % kTilePatternBuckets; }
    std::vector<std::vector<Node>> buckets_;
};

// Everything a terrain file holds, as read or to be written.
struct TerrainSet
{
    CString name;
    uint8_t climate = 0;
    std::vector<uint16_t> codes; // one per pattern, in pattern order
    CString textureSet;
    std::array<uint32_t, 8> colours{};
    TilePatternMap patterns;
};

// Rotation r (0..3) of the 12 corner bits; the variant bit is dropped.
uint16_t RotateTileCode(uint16_t code, int32_t r);
// Corners 1, 2, 3, 4 become 4, 3, 2, 1; the variant bit is dropped.
uint16_t MirrorTileCode(uint16_t code);
// Replaces the code's corner bits by the least of its rotations and mirrored rotations; returns rotation | 4 x
// mirrored.
int32_t CanonicalTileCode(uint16_t& code);

// Reads a terrain file's data (the stream stands after the header, whose kind tag is `tag`) into `out`. Fails on
// a wrong chunk word, a climate outside 0..7 or a short stream; `out` is then left half filled.
bool ReadTerrainBody(CStream& stream, uint32_t tag, const char* virtualName, TerrainSet& out);
// Writes the data of the current form (the header carries kTerrainChunk and no name).
CStream& WriteTerrainBody(CStream& stream, const TerrainSet& set);

// The loaded terrain.
const plat::Guid& LoadedTerrainGuid();
const TerrainSet& LoadedTerrain();
uint8_t TerrainClimate();
const std::array<uint32_t, 8>& TerrainColours();

// Loads the terrain file with that GUID; 1 at once when it is the loaded one, 0 on failure. A file that fails
// leaves the loaded terrain as it was.
int32_t ReadTerrainData(const plat::Guid& guid);
// Puts a terrain read elsewhere in place (tests, tools), as ReadTerrainData does after a successful read.
void InstallTerrain(const plat::Guid& guid, TerrainSet&& set);
void ForgetTerrain();

// The patterns whose corners match, with rotations relative to the request; with four equal corners every entry
// takes the fixed orientation. Returns their number.
int32_t FindTilePattern(int32_t c1, int32_t c2, int32_t c3, int32_t c4, bool variant, std::vector<uint16_t>& out,
                        int32_t fixedOrientation);

// Minimum and maximum temperature of a climate (0..7; others read as climate 0).
void ClimateTemperatures(int32_t climate, int32_t& minimum, int32_t& maximum);
// The world's temperature at that session tick counter.
int32_t ClimateTemperature(int32_t climate, uint32_t tickCounter);
