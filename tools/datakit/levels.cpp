// Terrains and levels: the default terrain set (its tile patterns, climate, minimap colours and texture set) and
// levels made from height maps. A height map gives every corner point a height; the level's terrain types,
// water and resources follow from it, so a new map is one height function.
#include "datakit.h"
#include "foundation/memory_stream.h"
#include "foundation/vfs_file.h"
#include "scene/texture/texture_file_writer.h"
#include "world/level_file.h"
#include "world/terrain_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

plat::Guid datakit::SampleGuid(uint8_t kind, uint8_t number)
{
    uint8_t bytes[16] = {0x5A, 0x7E, 0x44, 0x4B, kind, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, number};
    return plat::Guid::FromBytes(bytes);
}

namespace {

const plat::Guid kTerrainGuid = datakit::SampleGuid('T', 1);

// A data file: header (title, kind tag, GUID) and the body a writer puts after it, compressed when asked.
template <class Body>
bool WriteWithHeader(const datakit::Context& ctx, const char* name, const char* title, uint32_t tag,
                     const plat::Guid& guid, bool compressed, Body&& body, std::string& error)
{
    void* block = nullptr;
    int32_t size = 0;
    bool ok;
    {
        CMemoryStream out(&block, &size, kStreamWrite | (compressed ? 0x6000u : 0u));
        WriteFileHeader(out, &guid, title, tag, compressed);
        body(out);
        ok = out.GetState() == kStreamOk && out.Close();
    }
    if (ok)
        ok = datakit::WriteDataFile(ctx, name, block, size_t(size), error);
    else
        error = std::string("could not write ") + name;
    std::free(block);
    return ok;
}

// Every corner combination of the eight terrain types is one pattern: a texture set of 8 x 8 x 8 x 8 would be
// large, so the patterns cover the combinations of two types. Those of types up to two apart (which a height map
// makes) and the flat ones come first, as the sample maps were made with them; the editor's brush lets any two
// types meet, so the other pairs follow.
TerrainSet DefaultTerrain()
{
    TerrainSet set;
    set.climate = 3;
    for (int a = 0; a < 8; ++a)
        for (int b = a; b < 8 && b <= a + 2; ++b)
            for (int mask = 0; mask < 16; ++mask) {
                int c[4];
                for (int i = 0; i < 4; ++i)
                    c[i] = (mask >> i & 1) ? b : a;
                uint16_t code = uint16_t(c[0] << 9 | c[1] << 6 | c[2] << 3 | c[3]);
                uint16_t canonical = code;
                CanonicalTileCode(canonical);
                bool seen = false;
                for (uint16_t known : set.codes) {
                    uint16_t k = known;
                    CanonicalTileCode(k);
                    seen = seen || k == canonical;
                }
                if (!seen && (a != b || mask == 0))
                    set.codes.push_back(code);
            }
    datakit::AddEveryPairOfTypes(set);
    set.textureSet = "Zezoz1";
    // Minimap colours per terrain type: sand, rock, grass, dark grass, earth, high rock, snow, ice.
    set.colours = {0xFFC8B478, 0xFF808080, 0xFF50A040, 0xFF3C7830, 0xFF7C6444, 0xFF646464, 0xFFF0F0F0, 0xFFC0E0F0};
    return set;
}

// Soft patches that repeat seamlessly every 64 texels: a coarse grid of speckles, wrapped and blended.
float Patches(uint32_t x, uint32_t y, uint32_t seed)
{
    constexpr uint32_t kStep = 8, kCells = 64 / kStep;
    const uint32_t cx = x / kStep, cy = y / kStep;
    const float fx = float(x % kStep) / kStep, fy = float(y % kStep) / kStep;
    auto at = [&](uint32_t i, uint32_t j) { return datakit::Grain(int(i % kCells), int(j % kCells), seed); };
    const float top = at(cx, cy) * (1 - fx) + at(cx + 1, cy) * fx;
    const float bottom = at(cx, cy + 1) * (1 - fx) + at(cx + 1, cy + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// The terrain set's tile textures: a 64 by 64 ground per terrain type in its minimap colour, patched and
// speckled like ground, and seamless, since a flat area repeats it; one image per pattern, in which the grounds
// of its corners meet.
std::vector<uint8_t> TerrainTextures(const TerrainSet& set)
{
    constexpr int kSize = 64;
    std::array<std::vector<uint32_t>, 8> grounds;
    uint32_t seed = 11;
    for (size_t type = 0; type < 8; ++type) {
        const uint32_t colour = set.colours[type];
        ++seed;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const float k = 0.86f + 0.12f * Patches(x, y, seed) + 0.07f * datakit::Grain(int(x), int(y), seed);
                uint32_t texel = 0;
                for (int shift : {16, 8, 0})
                    texel |= uint32_t(std::clamp(float(colour >> shift & 0xFF) * k, 0.0f, 255.0f)) << shift;
                grounds[type].push_back(texel);
            }
    }
    return datakit::PatternTextures(set, grounds, kSize, 7);
}

// A level from a height map over its corner points. Terrain types follow the height; corners below the water
// surface are sand under water; resources lie on the middle slopes. Type 1 is rock that no vehicle enters, so
// the ground the units drive on takes the other types.
LevelFileData LevelFromHeightMap(uint32_t width, uint32_t height, uint32_t border, const char* title,
                                 const std::function<int32_t(uint32_t, uint32_t)>& heightAt, int32_t waterSurface)
{
    LevelFileData level;
    level.width = width;
    level.height = height;
    level.border = border;
    level.title = title;
    level.terrainGuid = kTerrainGuid;
    level.waterLevel = uint32_t(waterSurface);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const int32_t h = std::clamp(heightAt(x, y), 0, 8191);
            const bool inBorder = x < border || y < border || x >= width - border || y >= height - border;
            const uint8_t type = h < waterSurface + 16 ? 0 : h < 2400 ? 2 : h < 2600 ? 3 : 4;
            const bool slope = h >= 2200 && h < 2400;
            level.heights.push_back(uint16_t(h));
            level.tunnels.push_back(64);
            level.terrain.push_back(type);
            level.resources.push_back(!inBorder && slope && (x * 7 + y * 13) % 5 == 0 ? 12 : 0);
            level.liquid.push_back(h < waterSurface ? uint16_t(waterSurface) : 0);
        }
    return level;
}

// A small map for the construction vehicle: a river along y to bridge (its bed at 1800 under water at 1950,
// banks at 2048), a hill east of it to level or dig a trench into, and south of the hill a short dug tunnel with
// looks of the second group of 16 (16 at its ends, 17 and 18 between) and a wall of rock (65) beyond it.
LevelFileData CrossingLevel()
{
    auto heights = [](uint32_t x, uint32_t y) {
        if (x >= 26 && x <= 30)
            return 1800;
        const double dx = double(x) - 44.0, dy = double(y) - 24.0;
        return int32_t(std::lround(2048 + 450 * std::exp(-(dx * dx + dy * dy) / 60.0)));
    };
    LevelFileData level = LevelFromHeightMap(64, 64, 8, "translateLevelCrossing", heights, 1950);
    const uint8_t corridor[4] = {16, 17, 18, 16};
    for (uint32_t i = 0; i < 4; ++i)
        level.tunnels[40 * 64 + 38 + i] = corridor[i];
    for (uint32_t y = 34; y < 47; ++y)
        level.tunnels[y * 64 + 50] = 65;
    return level;
}

// Hills for the cameras to float over, and an escarpment: beyond row 36 the ground climbs 4000 (over 15 cells
// of height) within six rows, so a camera looking from the plain at the foot of it must lower its tilt.
LevelFileData SlopesLevel()
{
    auto heights = [](uint32_t x, uint32_t y) {
        const double hills = 2100 + 150 * std::sin(double(x) * 0.35) * std::cos(double(y) * 0.3);
        const double rise = std::clamp((double(y) - 36.0) / 6.0, 0.0, 1.0);
        return int32_t(std::lround(hills + rise * 4000));
    };
    return LevelFromHeightMap(64, 64, 8, "translateLevelSlopes", heights, 1900);
}

// A field of four bases for the skirmish of computer sides: 128 by 128, gently rolling open ground, a resource
// field beside each base (near cells 24,24 / 103,103 / 103,24 / 24,103) and two more between them to contest.
// Each cell holds enough for a long game: with a few loads a cell the mines of one side emptied every field
// within the first two thousand ticks, and the economies of the others stopped.
LevelFileData FrontierLevel()
{
    constexpr uint8_t kFrontierResources = 200;
    auto heights = [](uint32_t x, uint32_t y) {
        return int32_t(std::lround(2048 + 60 * std::sin(double(x) * 0.11) * std::cos(double(y) * 0.13)));
    };
    LevelFileData level = LevelFromHeightMap(128, 128, 8, "translateLevelFrontier", heights, 1700);
    const std::pair<int, int> fields[] = {{30, 18}, {94, 104}, {104, 30}, {18, 94}, {50, 60}, {74, 64}};
    for (const auto& [left, top] : fields)
        for (int y = top; y < top + 6; ++y)
            for (int x = left; x < left + 6; ++x)
                level.resources[size_t(y * 128 + x)] = kFrontierResources;
    return level;
}

// A battlefield for the pictures and the frame benchmark: 64 by 64, hills around a wide valley with a pond at
// its low end, resources on the hills' middle slopes (the common rule) and a field of them in the valley.
LevelFileData BattlefieldLevel()
{
    auto heights = [](uint32_t x, uint32_t y) {
        const double fx = double(x) / 64.0, fy = double(y) / 64.0;
        const double valley = 1.0 - std::exp(-(fx - 0.5) * (fx - 0.5) * 18.0);
        double h = 2080 + 520 * valley + 90 * std::sin(fy * 12.566) * std::cos(fx * 9.42);
        const double dx = fx - 0.5, dy = fy - 0.82;
        h -= 420 * std::exp(-(dx * dx + dy * dy) * 90);
        return int32_t(std::lround(h));
    };
    LevelFileData level = LevelFromHeightMap(64, 64, 8, "translateLevelBattlefield", heights, 1900);
    for (uint32_t y = 24; y < 29; ++y)
        for (uint32_t x = 26; x < 31; ++x)
            level.resources[size_t(y * 64 + x)] = 40;
    return level;
}

bool WriteLevel(const datakit::Context& ctx, const char* name, const LevelFileData& level, uint8_t number,
                std::string& error)
{
    const std::string path = std::string("Levels\\") + name + ".lnd";
    return WriteWithHeader(
        ctx, path.c_str(), name, kLevelChunk, datakit::SampleGuid('L', number), true,
        [&](CStream& out) { WriteLevelBody(out, level); }, error);
}

bool WriteTerrainsAndLevels(const datakit::Context& ctx, std::string& error)
{
    const TerrainSet terrain = DefaultTerrain();
    if (!WriteWithHeader(
            ctx, "Terrains\\Zezoz1.dat", nullptr, kTerrainChunk, kTerrainGuid, false,
            [&](CStream& out) { WriteTerrainBody(out, terrain); }, error) ||
        !datakit::WriteDataFile(ctx, "Terrains\\Zezoz1.tex", TerrainTextures(terrain), error))
        return false;
    // The editor's eight surface types "teren1" to "teren8": the same tiles, each with its own ground.
    for (uint8_t n = 1; n <= 8; ++n) {
        const std::string name = "Terrains\\teren" + std::to_string(n);
        const TerrainSet surface = datakit::SurfaceTerrain(n, terrain);
        if (!WriteWithHeader(
                ctx, (name + ".dat").c_str(), nullptr, kTerrainChunk, datakit::SampleGuid('T', uint8_t(1 + n)), false,
                [&](CStream& out) { WriteTerrainBody(out, surface); }, error) ||
            !datakit::WriteDataFile(ctx, name + ".tex", datakit::SurfaceTextures(n, surface), error))
            return false;
    }

    // Two valleys between a ridge, with a lake in the lower one.
    auto valleys = [](uint32_t x, uint32_t y) {
        const double fx = double(x) / 128.0, fy = double(y) / 128.0;
        double h = 2150 + 350 * std::sin(fx * 6.2832) * std::cos(fy * 3.1416) + 120 * std::sin((fx + fy) * 12.566);
        const double dx = fx - 0.7, dy = fy - 0.6;
        h -= 500 * std::exp(-(dx * dx + dy * dy) * 40);
        return int32_t(std::lround(h));
    };
    if (!WriteLevel(ctx, "Valleys", LevelFromHeightMap(128, 128, 16, "translateLevelValleys", valleys, 1900), 1, error))
        return false;
    // A small flat field for quick games and tests.
    auto flat = [](uint32_t, uint32_t) { return 2048; };
    if (!WriteLevel(ctx, "Field", LevelFromHeightMap(64, 64, 8, "translateLevelField", flat, 1900), 2, error))
        return false;
    // Open ground for an outpost in the middle and three corner bases (near cells 49,49, 49,14 and 14,49), each
    // with a resource field of its own on the side towards the middle, and a pond north-east of the middle. A
    // computer side looks for resources outward from its base: a corner without a field took the outpost's.
    // The pond's bed lies 100 under the surface and its banks rise in a smooth curve from two cells out to five,
    // no cell too steep to drive, so that a hovering unit gets onto the water and a tracked one round it; a slight
    // stretch along one diagonal keeps it from looking drawn with a compass.
    auto pond = [](uint32_t x, uint32_t y) {
        const double dx = double(x) - 39.0, dy = double(y) - 25.0;
        const double r = std::hypot(dx, dy) * (1.0 + 0.15 * std::sin(2.0 * std::atan2(dy, dx) + 0.8));
        const double t = std::clamp((r - 1.8) / 3.4, 0.0, 1.0);
        return int32_t(std::lround(1800 + 248 * t * t * (3.0 - 2.0 * t)));
    };
    LevelFileData outpost = LevelFromHeightMap(64, 64, 8, "translateLevelOutpost", pond, 1900);
    for (const auto& field : {std::pair{30, 30}, std::pair{39, 47}, std::pair{39, 12}, std::pair{20, 47}})
        for (int y = field.second; y < field.second + 5; ++y)
            for (int x = field.first; x < field.first + 5; ++x)
                outpost.resources[size_t(y * 64 + x)] = 12;
    if (!WriteLevel(ctx, "Outpost", outpost, 3, error))
        return false;
    if (!WriteLevel(ctx, "Crossing", CrossingLevel(), 4, error))
        return false;
    if (!WriteLevel(ctx, "Slopes", SlopesLevel(), 5, error))
        return false;
    return WriteLevel(ctx, "Frontier", FrontierLevel(), 6, error) &&
           WriteLevel(ctx, "Battlefield", BattlefieldLevel(), 7, error);
}

} // namespace

DATAKIT_STEP("levels", 25, WriteTerrainsAndLevels);
