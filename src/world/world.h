// The world subsystem: the global grids of the map space (world/world_grids.h), the terrain footprint helpers
// (world/terrain_footprint.h), and the worlds that share the map space, each owning a rectangle of it.
#pragma once
#include "foundation/object_base.h"
#include "world/minimap_services.h"
#include "world/point3.h"
#include "world/terrain_footprint.h"
#include "world/world_grids.h"

#include <cstdint>

// A world on the shared map space, as far as the object code reads it so far: its rectangle of cells. The
// world code completes the class.
class CWorld : public CPersistentObject
{
public:
    uint32_t GetClassId() const override { return 0x4004; }

    // The world's rectangle on the map, in cells (right and bottom exclusive); left and top are its origin.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
