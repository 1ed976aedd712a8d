#include "scene/terrain_shading.h"

#include "foundation/vfs_file.h"
#include "scene/texture/texture.h"
#include "world/world.h"

#include <algorithm>

uint8_t TerrainShadeGrid[256 * 256];

namespace {

CTexture* terrainTextures = nullptr;

} // namespace

int32_t UpdateTerrainShading(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer)
{
    if (layer != 0)
        return 1;
    x0 = std::max(x0, world.left);
    y0 = std::max(y0, world.top);
    x1 = std::min(x1, world.right);
    y1 = std::min(y1, world.bottom);
    // Light from the north-west: a cell sloping down towards the south-east is darker.
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            int32_t slope = int32_t(HeightGrid.Get(x, y)) - int32_t(HeightGrid.Get(x + 1, y + 1));
            TerrainShadeGrid[y * 256 + x] = uint8_t(std::clamp(128 - slope / 2, 0, 255));
        }
    return 1;
}

int32_t LoadTerrainTextures(const char* textureSetName)
{
    CString fileName = MakeFileName("Terrains", "%s.tex", textureSetName ? textureSetName : "");
    CTexture* loaded = CTexture::Get(fileName.c_str());
    ReleaseTerrainTextures();
    terrainTextures = loaded;
    return terrainTextures != nullptr ? 1 : 0;
}

CTexture* GetTerrainTextures()
{
    return terrainTextures;
}

void ReleaseTerrainTextures()
{
    CTexture::ReleaseRef(terrainTextures);
    terrainTextures = nullptr;
}
