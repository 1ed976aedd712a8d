// A 256 by 256 ground layer open in every direction, with its path regions, for the placement benchmarks.
#pragma once
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <cstdint>

inline void OpenMap()
{
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x) {
            uint32_t word = 0;
            if (y > 0)
                word |= CellEdgeBit(0, kEdgeNorth);
            if (x > 0)
                word |= CellEdgeBit(0, kEdgeWest);
            if (x > 0 && y > 0)
                word |= CellEdgeBit(0, kEdgeNorthWest);
            if (x + 1 < kMapSize && y > 0)
                word |= CellEdgeBit(0, kEdgeNorthEast);
            CellGrid.At(x, y) = word;
        }
    UpdateRegionsInWorld(0, 0, kMapSize, kMapSize, 0, 0, kMapSize, kMapSize, 0);
}
