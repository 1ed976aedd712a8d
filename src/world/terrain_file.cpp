/*
 * Reads and writes terrain sets and keeps the loaded one, with its GUID, in two file-level
 * variables behind the accessor functions. On reading, a tile code is reduced to a canonical form,
 * and its index is filed under that form with the rotation and mirroring that led there.
 * FindTilePattern reduces the requested corners the same way, so one lookup finds the patterns
 * that fit in some orientation, and then combines the two orientations. The climate functions work
 * from a fixed table.
 */
#include "world/terrain_file.h"

#include "foundation/file_system.h"
#include "foundation/stream.h"
#include "foundation/vfs_file.h"
#include "scene/level_lighting.h"
#include "scene/terrain_shading.h"
#include "shell/loading_progress.h"
#include "shell/session_tables.h"

#include <memory>
#include <utility>

namespace {

plat::Guid loadedGuid;
TerrainSet loaded;

const int32_t kClimateRange[8][2] = {{-45, -27}, {-5, 5}, {5, 12}, {15, 30}, {30, 55}, {55, 75}, {60, 100}, {-45, 0}};

} // namespace

// Empties the buckets but keeps all 113, since Add and Find index the vector without a size check.
void TilePatternMap::Clear()
{
    for (auto& bucket : buckets_)
        bucket.clear();
}

// Returns the code's list, adding an empty one if there is none. The reference points into a
// bucket's vector, so a later Add to the same bucket may invalidate it.
TilePatternList& TilePatternMap::Add(uint16_t canonicalCode)
{
    auto& bucket = buckets_[size_t(BucketOf(canonicalCode))];
    for (Node& node : bucket)
        if (node.code == canonicalCode)
            return node.list;
    bucket.push_back(Node{canonicalCode, {}});
    return bucket.back().list;
}

const TilePatternList* TilePatternMap::Find(uint16_t canonicalCode) const
{
    // Codes that differ only in their low four bits share a bucket, so the full code is compared.
    for (const Node& node : buckets_[size_t(BucketOf(canonicalCode))])
        if (node.code == canonicalCode)
            return &node.list;
    return nullptr;
}

uint16_t RotateTileCode(uint16_t code, int32_t r)
{
    // Multiplying by 4097 puts a second copy of the 12 bits above the first, so the shift rotates:
    // corners 1, 2, 3, 4 become 4, 1, 2, 3 for r = 1.
    return uint16_t(((uint32_t(code & 0xFFF) * 4097u) >> (3 * (r & 3))) & 0xFFF);
}

uint16_t MirrorTileCode(uint16_t code)
{
    uint16_t c = code & 0xFFF;
    return uint16_t((c & 7) << 9 | (c >> 3 & 7) << 6 | (c >> 6 & 7) << 3 | (c >> 9 & 7));
}

int32_t CanonicalTileCode(uint16_t& code)
{
    uint16_t least = RotateTileCode(code, 0);
    int32_t result = 0;
    for (int32_t r = 1; r < 4; ++r) {
        uint16_t v = RotateTileCode(code, r);
        // The strict comparison lets the smaller rotation, and the unmirrored form, win a tie.
        if (v < least) {
            least = v;
            result = r;
        }
    }
    uint16_t mirrored = MirrorTileCode(code);
    for (int32_t r = 0; r < 4; ++r) {
        uint16_t v = RotateTileCode(mirrored, r);
        if (v < least) {
            least = v;
            result = r | 4;
        }
    }
    // The variant bit takes no part in the comparison but stays in the key, so variants get lists
    // of their own.
    code = uint16_t((code & 0xF000) | least);
    return result;
}

bool ReadTerrainBody(CStream& stream, uint32_t tag, const char* virtualName, TerrainSet& out)
{
    if (tag == kTerrainChunk) {
        out.name = CString(virtualName != nullptr ? virtualName : "");
    } else {
        uint32_t chunk = 0;
        stream.ReadU32(chunk);
        if (!stream.IsUsable() || chunk != kTerrainChunkV4)
            return false;
        ReadString(stream, out.name);
    }
    stream.ReadU8(out.climate);
    // The climate indexes the temperature table.
    if (!stream.IsUsable() || out.climate > 7)
        return false;
    out.patterns.Clear();
    out.codes.clear();
    // Codes past the 512th are read to the list's end but not taken, so the fields after the list stay in step.
    for (;;) {
        uint16_t code = 0;
        stream.ReadU16(code);
        if (!stream.IsUsable())
            return false;
        if (code == kTileCodeEnd)
            break;
        if (int32_t(out.codes.size()) >= kMaxTilePatterns)
            continue;
        uint16_t canonical = code;
        int32_t r = CanonicalTileCode(canonical);
        // The index is below 512 and fits nine bits; the shift puts the rotation in bits 9-10 and
        // the mirror flag, 4 in r, in bit 11.
        out.patterns.Add(canonical).push_back(uint16_t(out.codes.size() | size_t(r) << 9));
        out.codes.push_back(code);
    }
    ReadString(stream, out.textureSet);
    for (uint32_t& colour : out.colours)
        stream.ReadU32(colour);
    return stream.IsUsable();
}

CStream& WriteTerrainBody(CStream& stream, const TerrainSet& set)
{
    stream.WriteU8(set.climate);
    size_t n = 0;
    for (uint16_t code : set.codes) {
        // Written as an entry, a code equal to the end mark would make the reader leave the list
        // there and take the following codes for the texture set name.
        if (n++ == size_t(kMaxTilePatterns) || code == kTileCodeEnd)
            break;
        stream.WriteU16(code);
    }
    stream.WriteU16(kTileCodeEnd);
    WriteString(stream, set.textureSet);
    for (uint32_t colour : set.colours)
        stream.WriteU32(colour);
    return stream;
}

const plat::Guid& LoadedTerrainGuid()
{
    return loadedGuid;
}
const TerrainSet& LoadedTerrain()
{
    return loaded;
}
uint8_t TerrainClimate()
{
    return loaded.climate;
}
const std::array<uint32_t, 8>& TerrainColours()
{
    return loaded.colours;
}

void InstallTerrain(const plat::Guid& guid, TerrainSet&& set)
{
    loaded = std::move(set);
    loadedGuid = guid;
}

void ForgetTerrain()
{
    // Only the GUID is reset: the set stays readable, and the next ReadTerrainData goes to the
    // file even for the same terrain.
    loadedGuid = plat::Guid{};
}

int32_t ReadTerrainData(const plat::Guid& guid)
{
    if (!guid.IsZero() && guid == loadedGuid)
        return 1;
    CFileSystem& fs = CFileSystem::Global();
    std::string name = fs.GetNameByGuid(guid);
    CFileEntry entry;
    if (name.empty() || fs.FindFile(name, entry) == nullptr)
        return 0;
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByGuid(guid, kStreamRead));
    if (!file)
        return 0;
    // Read aside, so a bad file leaves the loaded terrain in place.
    TerrainSet set;
    if (!ReadTerrainBody(*file, entry.tag, name.c_str(), set))
        return 0;
    InstallTerrain(guid, std::move(set));
    // The worlds on the map recompute their cells with the new patterns.
    ForEachWorld(nullptr, 0);
    // The local set has been moved from, so the name comes from the loaded one.
    int32_t result = LoadLevelLighting(MakeFileName("Terrains", "%s.tex", loaded.textureSet.c_str()).c_str());
    AdvanceProgress(1);
    return result;
}

int32_t FindTilePattern(int32_t c1, int32_t c2, int32_t c3, int32_t c4, bool variant, std::vector<uint16_t>& out,
                        int32_t fixedOrientation)
{
    out.clear();
    uint16_t code = uint16_t((c1 & 7) << 9 | (c2 & 7) << 6 | (c3 & 7) << 3 | (c4 & 7) | (variant ? 0x1000 : 0));
    bool allEqual = (c1 & 7) == (c2 & 7) && (c2 & 7) == (c3 & 7) && (c3 & 7) == (c4 & 7);
    int32_t r = CanonicalTileCode(code);
    int32_t rot = r & 3;
    bool mir = (r & 4) != 0;
    const TilePatternList* list = loaded.patterns.Find(code);
    if (list == nullptr)
        return 0;
    for (uint16_t e : *list) {
        if (allEqual) {
            out.push_back(uint16_t((e & 0x1FF) | (fixedOrientation & 3) << 9));
            continue;
        }
        // The entry's rotation less the request's, modulo 4: 0 and 1 give 3. Mirroring reverses
        // the sense of a rotation, so for a mirrored entry 3 becomes 1.
        int32_t g = ((e >> 9 & 3) - rot + 4) % 4;
        bool entryMirrored = (e & 0x800) != 0;
        if (entryMirrored)
            g = (4 - g) % 4;
        // Two mirrorings cancel out, so the flag is set only when exactly one side is mirrored.
        uint16_t mirrorBit = (entryMirrored != mir) ? 0x800 : 0;
        out.push_back(uint16_t(mirrorBit | (e & 0x1FF) | g << 9));
    }
    return int32_t(out.size());
}

void ClimateTemperatures(int32_t climate, int32_t& minimum, int32_t& maximum)
{
    if (climate < 0 || climate > 7)
        climate = 0;
    minimum = kClimateRange[climate][0];
    maximum = kClimateRange[climate][1];
}

int32_t ClimateTemperature(int32_t climate, uint32_t tickCounter)
{
    int32_t lo, hi;
    ClimateTemperatures(climate, lo, hi);
    // The step changes every 64 ticks and the cycle repeats after 16,384. In climate 0, step 80
    // gives -45 + 18 * 10 / 25 = -38.
    int32_t t = int32_t((tickCounter >> 6) & 255);
    if (t >= 71 && t <= 95)
        return lo + (hi - lo) * (t - 70) / 25;
    if (t >= 96 && t <= 180)
        return hi;
    if (t >= 181 && t <= 210)
        return lo + (hi - lo) * (210 - t) / 30;
    return lo;
}
