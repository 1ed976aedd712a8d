/*
 * Holds the one terrain light grid that all samplers read.
 */
#include "render/transform/terrain_light_grid.h"

TerrainLightGridState TerrainLightGrid;
