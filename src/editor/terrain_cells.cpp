#include "editor/terrain_cells.h"

#include "editor/classic_random.h"
#include "editor/retile.h"
#include "world/terrain_derivation.h"
#include "world/world.h"

#include <vector>

namespace {
// The world derives its cells through this from the start.
[[maybe_unused]] const bool terrainDerivationInstalled = (InstallTerrainDerivation(&ComputeTerrainCells), true);
} // namespace

int ComputeTerrainCells(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer)
{
    if (layer != 0 && layer != 1)
        return 0;
    if (!ClampToDerivedArea(world, x0, y0, x1, y1))
        return 0;
    if (x0 == world.left && y0 == world.top && x1 == world.right - 1 && y1 == world.bottom - 1)
        TerrainRandom().state = 1;

    // What movement reads of the layer: the kinds and the layer's open edges, over every cell the derivation
    // may write (the rectangle and one cell around it).
    const uint32_t mask = layer == 0 ? 0xFFu : 0xF00u;
    const int32_t sx0 = x0 > 0 ? x0 - 1 : 0, sy0 = y0 > 0 ? y0 - 1 : 0;
    const int32_t sx1 = x1 < kMapSize ? x1 + 1 : kMapSize, sy1 = y1 < kMapSize ? y1 + 1 : kMapSize;
    std::vector<uint32_t> before;
    before.reserve(size_t((sx1 - sx0) * (sy1 - sy0)));
    for (int32_t y = sy0; y < sy1; ++y)
        for (int32_t x = sx0; x < sx1; ++x)
            before.push_back(CellGrid.Get(x, y) & mask);

    EditorRetileRect(world, x0, y0, x1, y1, layer == 1 ? 1 : 0);

    size_t i = 0;
    for (int32_t y = sy0; y < sy1; ++y)
        for (int32_t x = sx0; x < sx1; ++x)
            if ((CellGrid.Get(x, y) & mask) != before[i++])
                return 1;
    return 0;
}
