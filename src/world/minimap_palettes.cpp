// What surrounds the minimap: its two palettes, loaded once at start-up from textures, dropping its tile
// texture when a game is torn down, and its block of a saved game.
#include "foundation/archive.h"
#include "objects/game_object.h"
#include "platform/resource.h"
#include "players/player.h"
#include "scene/texture/texture.h"
#include "world/minimap_state.h"
#include "world/world.h"

#include <algorithm>
#include <string>

namespace {

// The folder is the string of the id's group of 256; each text at most 255 characters.
std::string PaletteTextureName(int32_t textId)
{
    std::string folder, file;
    plat::LoadString(uint32_t(textId) & ~0xFFu, folder);
    plat::LoadString(uint32_t(textId), file);
    folder.resize(std::min<size_t>(folder.size(), 255));
    file.resize(std::min<size_t>(file.size(), 255));
    return folder + "\\" + file;
}

// Copies up to `count` pixels of the texture's first image; a shorter image leaves the rest as they were.
bool CopyFirstImage(int32_t textId, uint32_t* out, int32_t count)
{
    CTexture* texture = CTexture::Get(PaletteTextureName(textId).c_str());
    if (!texture)
        return false;
    if (!texture->images.empty() && texture->images[0]) {
        const CTextureImage& image = *texture->images[0];
        const size_t available =
            image.format == kFormatByte ? 0 : std::min(image.pixels.size(), size_t(image.width) * size_t(image.height));
        std::copy_n(image.Texels(), std::min(available, size_t(count)), out);
    }
    texture->Release();
    return true;
}

} // namespace

int32_t WorldMapLoadPalettes(int32_t legendTextId, int32_t sideTextId)
{
    if (!CopyFirstImage(legendTextId, WorldMapLegend, kLegendSize))
        return 0;
    if (!CopyFirstImage(sideTextId, WorldMapSideColours, kSideColourSize))
        return 0;
    for (uint32_t& c : WorldMapLegend)
        c = ((c >> 1) & 0x7F7F7Fu) | 0xFF000000u;
    for (uint32_t& c : WorldMapSideColours)
        c = (c & 0xF0F0F0u) | 0xF0000000u;
    return 1;
}

int32_t WorldMapClear()
{
    ReleaseMinimapTexture();
    Minimap().window = nullptr;
    return 1;
}

int32_t WorldMapSave(CStream& stream)
{
    for (int32_t v : WorldMapState.highlight)
        stream.WriteU32(uint32_t(v));
    stream.WriteU16(WorldMapShownSides).WriteU16(WorldMapPlayerMask).WriteU32(uint32_t(WorldMapState.tileCount));
    for (int32_t v : WorldMapState.scroll)
        stream.WriteU32(uint32_t(v));
    if (auto* archive = stream.AsArchive()) {
        archive->WriteObject(Minimap().player);
        archive->WriteObject(WorldMapWorld);
    } else {
        stream.SetState(2); // object references need the object archive
    }
    return 1;
}

int32_t WorldMapLoad(CStream& stream)
{
    uint32_t words[4];
    for (uint32_t& v : words)
        stream.ReadU32(v);
    uint16_t shown = 0, own = 0;
    uint32_t tiles = 0;
    stream.ReadU16(shown).ReadU16(own).ReadU32(tiles);
    uint32_t scroll[4];
    for (uint32_t& v : scroll)
        stream.ReadU32(v);
    CPlayer* player = nullptr;
    CWorld* world = nullptr;
    if (auto* archive = stream.AsArchive()) {
        archive->ReadObjectAs(player);
        archive->ReadObjectAs(world);
    } else {
        stream.SetState(2);
    }
    if (!stream.IsUsable())
        return 1;
    for (int32_t i = 0; i < 4; ++i) {
        WorldMapState.highlight[i] = int32_t(words[i]);
        WorldMapState.scroll[i] = int32_t(scroll[i]);
    }
    WorldMapShownSides = shown;
    WorldMapPlayerMask = own;
    // The tiles are made again when the window is attached; a count beyond any window is not taken.
    WorldMapState.tileCount = tiles <= 1024 ? int32_t(tiles) : 0;
    Minimap().player = player;
    WorldMapWorld = world;
    return 1;
}
