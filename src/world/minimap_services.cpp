/*
 * Holds the view masks and the world pointer, empty at start, and passes marker requests on to an
 * installed drawer; without one a request has no effect.
 */
#include "world/minimap_services.h"

uint16_t WorldMapPlayerMask = 0;
uint16_t WorldMapShownSides = 0;
CWorld* WorldMapWorld = nullptr;

namespace {

WorldMapObjectDrawer& Drawer()
{
    static WorldMapObjectDrawer drawer = nullptr;
    return drawer;
}

} // namespace

void SetWorldMapObjectDrawer(WorldMapObjectDrawer drawer)
{
    Drawer() = drawer;
}

void WorldMapDrawObject(int32_t markerByte, uint16_t ownerMask, int32_t colourIndex, int32_t x, int32_t y,
                        int32_t layer, int32_t present)
{
    if (Drawer())
        Drawer()(markerByte, ownerMask, colourIndex, x, y, layer, present);
}
