// The world's level files: loading a level body into the grids, a new empty level, writing the level file, and
// the grids of a saved world as changes against its level file.
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "platform/file.h"
#include "shell/loading_progress.h"
#include "world/level_file.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

namespace {

CString LevelPath(const char* levelName)
{
    return MakeFileName("Levels", "%s.lnd", levelName ? levelName : "");
}

plat::Guid GuidOfFile(const char* name)
{
    CFileEntry entry;
    if (CFileSystem::Global().FindFile(name, entry) != nullptr && entry.guid)
        return *entry.guid;
    return plat::Guid{};
}

// Reads a whole level file aside: its chunk word (the header's kind tag, or the older word after the header)
// must be a level's.
bool ReadLevelFile(CStream& stream, uint32_t tag, LevelFileData& out)
{
    if (tag != kLevelChunk && tag != 0)
        return false;
    return ReadLevelBody(stream, tag, out);
}

bool ReadLevelByName(const char* levelName, LevelFileData& out);

// The level a saved world's grids are kept against. A world that never had a level file (a new map not yet
// saved as a level) is kept against an empty level, so its grids are saved as they stand.
// The last level read for a save: every autosave of a game compares its world with the same level, and reading
// and expanding the file again each time cost the tick that saves.
struct SavedLevelCache
{
    std::string key;
    LevelFileData data;
};

SavedLevelCache& LevelCache()
{
    static SavedLevelCache cache;
    return cache;
}

// What tells one level file from another: its name and a hash of its stored bytes, which are read far faster
// than they are expanded and parsed, and which change with anything written over it.
std::string LevelCacheKey(const char* levelName)
{
    CString path = LevelPath(levelName);
    CFileEntry entry;
    const char* real = CFileSystem::Global().FindFile(path.c_str(), entry);
    std::string disk;
    plat::File file;
    if (real == nullptr || !plat::MapPath(real, disk) || !file.Open(disk, plat::OpenMode::Read) ||
        file.Seek(entry.offset, plat::SeekFrom::Begin) < 0)
        return {};
    uint64_t hash = 0xCBF29CE484222325ull;
    int64_t left = entry.length < 0 ? INT64_MAX : entry.length;
    uint8_t chunk[65536];
    while (left > 0) {
        const int64_t n = file.Read(chunk, size_t(std::min<int64_t>(left, sizeof chunk)));
        if (n < 0)
            return {};
        if (n == 0)
            break;
        for (int64_t i = 0; i < n; ++i)
            hash = (hash ^ chunk[i]) * 0x100000001B3ull;
        left -= n;
    }
    return std::string(real) + '|' + std::to_string(entry.offset) + '|' + std::to_string(hash);
}

// The saved level of a named level, read into the cache when it is not the one there; none when it cannot be
// read or has another size than the world's.
const LevelFileData* CachedSavedLevel(const char* levelName, int32_t width, int32_t height)
{
    SavedLevelCache& cache = LevelCache();
    const std::string key = LevelCacheKey(levelName);
    if (key.empty() || key != cache.key) {
        cache.key.clear();
        if (!ReadLevelByName(levelName, cache.data))
            return nullptr;
        cache.key = key;
    }
    const LevelFileData& data = cache.data;
    return int32_t(data.width) == width && int32_t(data.height) == height ? &data : nullptr;
}

bool ReadSavedLevel(const char* levelName, int32_t width, int32_t height, LevelFileData& out)
{
    if (levelName != nullptr && *levelName != '\0') {
        const LevelFileData* cached = CachedSavedLevel(levelName, width, height);
        if (cached)
            out = *cached;
        else if (!LevelCache().key.empty())
            out = LevelCache().data; // read, but of another size: the caller sees what it got
        return cached != nullptr;
    }
    const size_t n = size_t(width) * size_t(height);
    out.width = uint32_t(width);
    out.height = uint32_t(height);
    out.heights.assign(n, 0);
    out.tunnels.assign(n, 0);
    out.terrain.assign(n, 0);
    out.resources.assign(n, 0);
    out.liquid.assign(n, 0);
    return true;
}

bool ReadLevelByName(const char* levelName, LevelFileData& out)
{
    CString path = LevelPath(levelName);
    CFileEntry entry;
    if (CFileSystem::Global().FindFile(path.c_str(), entry) == nullptr)
        return false;
    CVfsFile file;
    return file.Open(path.c_str(), kStreamRead) && ReadLevelFile(file, entry.tag, out);
}

// Copies the level's grids into the rectangle (whose size is the level's).
void ApplyLevelGrids(const LevelFileData& data, int32_t left, int32_t top)
{
    size_t i = 0;
    for (uint32_t row = 0; row < data.height; ++row)
        for (uint32_t col = 0; col < data.width; ++col, ++i) {
            const int32_t x = left + int32_t(col), y = top + int32_t(row);
            HeightGrid.At(x, y) = data.heights[i];
            FloorGrid.At(0, x, y) = data.heights[i];
            TunnelGrid.At(x, y) = data.tunnels[i];
            FloorGrid.At(1, x, y) = kNoTunnelFloor;
            TerrainGrid.At(x, y) = data.terrain[i];
            DetailGrid.At(x, y) = data.resources[i];
            LiquidGrid.At(x, y) = data.liquid[i];
        }
}

} // namespace

plat::Guid ResolveLevelTerrain(bool version3, const CString& terrainName, const plat::Guid& terrainGuid)
{
    if (version3) {
        CString path = MakeFileName("Terrains", "%s.dat", terrainName.c_str());
        return GuidOfFile(path.c_str());
    }
    if (!terrainGuid.IsZero() && !CFileSystem::Global().GetNameByGuid(terrainGuid).empty())
        return terrainGuid;
    return GuidOfFile("Terrains\\Zezoz1.dat");
}

int32_t CWorld::LoadLevel(CStream& stream, const plat::Guid& levelGuid, int32_t width, int32_t height,
                          uint32_t versionWord, int32_t x, int32_t y, int32_t worldIndex)
{
    // The sizes drive every loop below: checked before anything is read.
    if (!IsValidWorldRect(x, y, x + width, y + height))
        return 0;
    LevelFileData data;
    const bool version3 = (versionWord >> 16) != 0x0400;
    if (!ReadLevelBodyAfterSize(stream, version3, uint32_t(width), uint32_t(height), data))
        return 0;
    // The loading window names the level that is read (a campaign's window keeps the campaign's name).
    if (worldIndex == 0 || worldIndex == 1) {
        CString shown;
        if (!TryTranslate(shown, data.title.c_str()))
            shown = data.title;
        AdvanceProgressText(shown.c_str());
    }
    if ((descriptor.flags & 1) &&
        (descriptor.width != width || descriptor.height != height || !(descriptor.levelGuid == levelGuid)))
        return 0;
    if (!ReadTerrainData(ResolveLevelTerrain(version3, data.terrainName, data.terrainGuid)))
        return 0;
    border = int32_t(data.border);
    name = data.title;
    descriptor.width = uint16_t(width);
    descriptor.height = uint16_t(height);
    descriptor.flags |= 1;
    // A level loaded without a mission's descriptor still knows its file, so the world can be saved.
    if (descriptor.levelGuid.IsZero())
        descriptor.levelGuid = levelGuid;
    temperature = ClimateTemperature();
    left = x;
    top = y;
    right = x + width;
    bottom = y + height;
    ApplyLevelGrids(data, left, top);
    waterLevel = int32_t(data.waterLevel);
    AdvanceProgress(2);
    modified = 0;
    return 1;
}

int32_t CWorld::InitEmpty(int32_t width, int32_t height, int32_t x, int32_t y)
{
    if (!IsValidWorldRect(x, y, x + width, y + height))
        return 0;
    if (LoadedTerrainGuid().IsZero() && !ReadTerrainData(GuidOfFile("Terrains\\ZEZOZ1.dat")))
        return 0;
    left = x;
    top = y;
    right = x + width;
    bottom = y + height;
    descriptor.width = uint16_t(width);
    descriptor.height = uint16_t(height);
    descriptor.flags |= 1;
    temperature = ClimateTemperature();
    LiquidGrid.FillRect(left, top, right, bottom, 0);
    TunnelGrid.FillRect(left, top, right, bottom, 64);
    HeightGrid.FillRect(left, top, right, bottom, kGroundLevel);
    FloorGrid[0].FillRect(left, top, right, bottom, kGroundLevel);
    FloorGrid[1].FillRect(left, top, right, bottom, kNoTunnelFloor);
    TerrainGrid.FillRect(left, top, right, bottom, 3);
    DetailGrid.FillRect(left, top, right, bottom, 0);
    modified = 1;
    return 1;
}

int32_t CWorld::SaveLevel(const char* levelName, const plat::Guid& levelGuid, uint32_t versionWord)
{
    if (!IsValidWorldRect(left, top, right, bottom) || levelName == nullptr)
        return 0;
    CString path = LevelPath(levelName);
    CVfsFile file;
    if (!file.Open(path.c_str(), 0x6000 | kStreamWrite))
        return 0;
    plat::Guid guid = levelGuid;
    if (guid.IsZero() && !plat::NewGuid(guid))
        file.SetState(kStreamError);
    const uint32_t chunk = (versionWord >> 16) != 0 ? (versionWord & 0xFFFF0000u) | 0x444C : kLevelChunk;
    WriteFileHeader(file, &guid, levelName, chunk, true);

    LevelFileData data;
    data.width = uint32_t(Width());
    data.height = uint32_t(Height());
    data.border = uint32_t(border);
    data.title = name;
    data.terrainGuid = LoadedTerrainGuid();
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            data.heights.push_back(HeightGrid.Get(x, y));
            data.tunnels.push_back(TunnelGrid.Get(x, y));
            data.terrain.push_back(TerrainGrid.Get(x, y));
            data.resources.push_back(DetailGrid.Get(x, y));
            data.liquid.push_back(LiquidGrid.Get(x, y));
        }
    data.waterLevel = uint32_t(waterLevel);
    if (file.GetState() == kStreamOk)
        WriteLevelBody(file, data);
    if (file.GetState() != kStreamOk || !file.Close())
        return 0;
    descriptor.levelGuid = GuidOfFile(path.c_str());
    modified = 0;
    return 1;
}

int32_t CWorld::LoadLevelGrids(const char* levelName)
{
    LevelFileData data;
    if (!ReadLevelByName(levelName, data) || int32_t(data.width) != Width() || int32_t(data.height) != Height())
        return 0;
    ApplyLevelGrids(data, left, top);
    return 1;
}

// The saved form: heights and liquid as s16 differences, tunnel and terrain type bytes as 8-bit differences
// against the level, then the resource rows as they are.
int32_t CWorld::LoadGridChanges(CStream& stream, const char* levelName)
{
    LevelFileData data;
    // The level must have the world's size, or the differences would land on the wrong cells.
    if (!ReadSavedLevel(levelName, Width(), Height(), data))
        return 0;
    AdvanceProgress(2);
    const size_t n = size_t(Width()) * size_t(Height());
    std::vector<uint16_t> heights, liquid;
    std::vector<uint8_t> tunnels, terrain, resources;
    ReadCells(stream, heights, n);
    ReadCells(stream, tunnels, n);
    ReadCells(stream, terrain, n);
    ReadCells(stream, liquid, n);
    ReadCells(stream, resources, n);
    if (stream.GetState() != kStreamOk)
        return 0;
    for (size_t i = 0; i < n; ++i) {
        data.heights[i] = uint16_t(data.heights[i] + heights[i]);
        data.tunnels[i] = uint8_t(data.tunnels[i] + tunnels[i]);
        data.terrain[i] = uint8_t(data.terrain[i] + terrain[i]);
        data.liquid[i] = uint16_t(data.liquid[i] + liquid[i]);
        data.resources[i] = resources[i];
    }
    ApplyLevelGrids(data, left, top);
    AdvanceProgress(3);
    return 1;
}

int32_t CWorld::SaveGridChanges(CStream& stream, const char* levelName)
{
    // A named level is read where the cache keeps it: copying its grids gave every autosave tick fresh memory
    // to touch.
    LevelFileData unnamed;
    const LevelFileData* level = nullptr;
    if (levelName != nullptr && *levelName != '\0')
        level = CachedSavedLevel(levelName, Width(), Height());
    else if (ReadSavedLevel(levelName, Width(), Height(), unnamed))
        level = &unnamed;
    if (!level) {
        stream.SetState(kStreamMisuse);
        return 0;
    }
    const LevelFileData& data = *level;
    // Each plane is gathered little-endian and written at once: a write a cell made this the dearest part of a save.
    std::vector<uint8_t> plane;
    auto each = [&](int32_t bytesPerCell, auto value) {
        plane.clear();
        plane.reserve(data.heights.size() * size_t(bytesPerCell));
        size_t i = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x, ++i) {
                const uint16_t v = value(x, y, i);
                plane.push_back(uint8_t(v));
                if (bytesPerCell == 2)
                    plane.push_back(uint8_t(v >> 8));
            }
        if (!plane.empty())
            stream.Write(plane.data(), int32_t(plane.size()));
    };
    each(2, [&](int32_t x, int32_t y, size_t i) { return uint16_t(HeightGrid.Get(x, y) - data.heights[i]); });
    each(1, [&](int32_t x, int32_t y, size_t i) { return uint8_t(TunnelGrid.Get(x, y) - data.tunnels[i]); });
    each(1, [&](int32_t x, int32_t y, size_t i) { return uint8_t(TerrainGrid.Get(x, y) - data.terrain[i]); });
    each(2, [&](int32_t x, int32_t y, size_t i) { return uint16_t(LiquidGrid.Get(x, y) - data.liquid[i]); });
    each(1, [&](int32_t x, int32_t y, size_t) { return uint16_t(DetailGrid.Get(x, y)); });
    return stream.GetState() == kStreamOk ? 1 : 0;
}
