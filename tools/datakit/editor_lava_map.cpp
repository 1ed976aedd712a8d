// The map editor's sample maps. The lava map: "Levels\Lava.lnd", a 64 by 64 plateau around a sunken basin filled
// with lava, and "Levels\Lava.mis", which gives the map its land kind (2, lava) and one side in a corner; opened in
// the editor it shows the lava captions and the lava tools. Then one small map on each of the eight surface types
// ("Levels\Surface1" to "Surface8"), a single-player map whose name begins with "!" (listed by the open dialog
// only while Editor.Singleplayer is set), a mission file cut short that the open dialog leaves out, and a map
// made by the editor's generators ("Levels\Generated").
#include "datakit.h"
#include "editor/editor.h"
#include "foundation/data_file_header.h"
#include "foundation/memory_stream.h"
#include "foundation/string.h"
#include "foundation/vfs_file.h"
#include "world/level_file.h"
#include "world/level_info.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kEditorLavaMapSize = 64;
constexpr uint32_t kBorder = 8;
constexpr int32_t kPlateau = 2300;
constexpr int32_t kBasinFloor = 1700;
constexpr int32_t kLavaSurface = 1950;

LevelFileData LavaLevel()
{
    LevelFileData level;
    level.width = level.height = kEditorLavaMapSize;
    level.border = kBorder;
    level.title = "Lava";
    level.terrainGuid = datakit::SampleGuid('T', 1);
    level.waterLevel = uint32_t(kLavaSurface);
    for (uint32_t y = 0; y < kEditorLavaMapSize; ++y)
        for (uint32_t x = 0; x < kEditorLavaMapSize; ++x) {
            // A round basin whose walls fall from the plateau over eight cells.
            const double d = std::hypot(double(x) - 32.0, double(y) - 30.0);
            const double t = std::clamp((d - 8.0) / 8.0, 0.0, 1.0);
            const int32_t h = int32_t(std::lround(kBasinFloor + (kPlateau - kBasinFloor) * t));
            level.heights.push_back(uint16_t(h));
            level.tunnels.push_back(64);
            level.terrain.push_back(h < kLavaSurface + 16 ? 0 : h < kPlateau ? 3 : 4);
            level.resources.push_back(0);
            level.liquid.push_back(h < kLavaSurface ? uint16_t(kLavaSurface) : 0);
        }
    return level;
}

template <class Body>
bool WriteFile(const datakit::Context& ctx, const std::string& name, const char* title, uint32_t tag,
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
        error = "could not write " + name;
    std::free(block);
    return ok;
}

bool WriteLavaMap(const datakit::Context& ctx, std::string& error)
{
    const plat::Guid levelGuid = datakit::SampleGuid('V', 1);
    const LevelFileData level = LavaLevel();
    if (!WriteFile(
            ctx, "Levels\\Lava.lnd", "Lava", kLevelChunk, levelGuid, true,
            [&](CStream& out) { WriteLevelBody(out, level); }, error))
        return false;

    CLevelInfo descriptor;
    descriptor.name = "Lava";
    descriptor.levelGuid = levelGuid;
    descriptor.liquidKind = 2;
    descriptor.width = descriptor.height = uint16_t(kEditorLavaMapSize);
    descriptor.flags = 1;
    // Slot word: bit 0 the side takes part, bits 2 and 3 its race.
    descriptor.slots[0] = LevelSlot{1u | 1u << 2, 14, 14};
    return WriteFile(
        ctx, "Levels\\Lava.mis", "Lava", kTagMission, datakit::SampleGuid('V', 2), false,
        [&](CStream& out) {
            descriptor.Write(out);
            out.WriteU16(0); // the world is the level as it stands
            out.WriteU16(0); // no named points
            WriteString(out, CString());
        },
        error);
}

// The level file and its mission, with one side in the north-west; the number keeps the map's identities apart.
bool WriteSampleLevelAndMission(const datakit::Context& ctx, const std::string& name, const char* title,
                                const LevelFileData& level, uint8_t number, std::string& error)
{
    const plat::Guid levelGuid = datakit::SampleGuid('E', uint8_t(2 * number));
    if (!WriteFile(
            ctx, "Levels\\" + name + ".lnd", title, kLevelChunk, levelGuid, true,
            [&](CStream& out) { WriteLevelBody(out, level); }, error))
        return false;
    CLevelInfo descriptor;
    descriptor.name = title;
    descriptor.levelGuid = levelGuid;
    descriptor.liquidKind = 1;
    descriptor.width = descriptor.height = uint16_t(kEditorLavaMapSize);
    descriptor.flags = 1;
    descriptor.slots[0] = LevelSlot{1u | 1u << 2, 16, 16};
    return WriteFile(
        ctx, "Levels\\" + name + ".mis", title, kTagMission, datakit::SampleGuid('E', uint8_t(2 * number + 1)), false,
        [&](CStream& out) {
            descriptor.Write(out);
            out.WriteU16(0);
            out.WriteU16(0);
            WriteString(out, CString());
        },
        error);
}

// Rolling ground on the surface type's terrain, one side in the north-west.
bool WriteSurfaceMap(const datakit::Context& ctx, const std::string& name, const char* title, uint8_t terrain,
                     uint8_t number, std::string& error)
{
    LevelFileData level;
    level.width = level.height = kEditorLavaMapSize;
    level.border = kBorder;
    level.title = title;
    level.terrainGuid = datakit::SampleGuid('T', terrain);
    level.waterLevel = 0;
    for (uint32_t y = 0; y < kEditorLavaMapSize; ++y)
        for (uint32_t x = 0; x < kEditorLavaMapSize; ++x) {
            const double h = 2300 + 180 * std::sin(x * 0.21 + number) * std::cos(y * 0.17);
            level.heights.push_back(uint16_t(std::lround(h)));
            level.tunnels.push_back(64);
            level.terrain.push_back(3);
            level.resources.push_back((x + y + number) % 23 == 0 ? 6 : 0);
            level.liquid.push_back(0);
        }
    return WriteSampleLevelAndMission(ctx, name, title, level, number, error);
}

bool WriteEditorSampleMaps(const datakit::Context& ctx, std::string& error)
{
    static const char* const kSurfaceTitles[8] = {"Winter", "Early spring", "Spring",    "Summer",
                                                  "Desert", "Volcanic",     "Lava pits", "Moon"};
    for (uint8_t n = 1; n <= 8; ++n)
        if (!WriteSurfaceMap(ctx, "Surface" + std::to_string(n), kSurfaceTitles[n - 1], uint8_t(1 + n), n, error))
            return false;
    if (!WriteSurfaceMap(ctx, "!Outpost", "Outpost", 2, 9, error))
        return false;
    // A mission whose descriptor stops after its name.
    return WriteFile(
        ctx, "Levels\\Broken.mis", "Broken", kTagMission, datakit::SampleGuid('E', 99), false,
        [&](CStream& out) {
            WriteString(out, CString("Broken"));
            out.WriteU8(7);
        },
        error);
}

// "Levels\Generated": the editor's own generators on a 64 by 64 summer map: noise relief, margins blended with
// spectral noise, textures by altitude.
bool WriteGeneratedMap(const datakit::Context& ctx, std::string& error)
{
    CWorld world;
    world.left = world.top = 0;
    world.right = world.bottom = int32_t(kEditorLavaMapSize);
    world.border = int32_t(kBorder);
    for (int32_t y = 0; y < int32_t(kEditorLavaMapSize); ++y)
        for (int32_t x = 0; x < int32_t(kEditorLavaMapSize); ++x) {
            HeightGrid.At(x, y) = FloorGrid.At(0, x, y) = 2048;
            TerrainGrid.At(x, y) = 3;
            LiquidGrid.At(x, y) = 0;
        }
    EditorRandom().state = 2026;
    EditorNoiseTerrain(world, 8, 700.0f, 0.22f + 0.027f * 5, 1);
    EditorCreateMargins(world, "4,0.8,300");
    EditorAddTexturesByAltitude(world);
    LevelFileData level;
    level.width = level.height = kEditorLavaMapSize;
    level.border = kBorder;
    level.title = "Generated";
    level.terrainGuid = datakit::SampleGuid('T', 5);
    level.waterLevel = 0;
    for (int32_t y = 0; y < int32_t(kEditorLavaMapSize); ++y)
        for (int32_t x = 0; x < int32_t(kEditorLavaMapSize); ++x) {
            level.heights.push_back(HeightGrid.Get(x, y));
            level.tunnels.push_back(64);
            level.terrain.push_back(TerrainGrid.Get(x, y));
            level.resources.push_back(0);
            level.liquid.push_back(0);
        }
    return WriteSampleLevelAndMission(ctx, "Generated", "Generated", level, 10, error);
}

} // namespace

DATAKIT_STEP("lava map", 27, WriteLavaMap);
DATAKIT_STEP("editor sample maps", 27, WriteEditorSampleMaps);
DATAKIT_STEP("editor generated map", 27, WriteGeneratedMap);
