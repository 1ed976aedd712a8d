#include "editor/terrain_cells.h"

// Least form until the terrain derivation lands: no cell changes.
int ComputeTerrainCells(CWorld&, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}
