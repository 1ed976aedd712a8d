// The world subsystem: the global grids of the map space (world/world_grids.h), the terrain footprint helpers
// (world/terrain_footprint.h), and the worlds that share the map space, each owning a rectangle of it.
#pragma once
#include "foundation/object_base.h"
#include "world/level_info.h"
#include "world/minimap_services.h"
#include "world/point3.h"
#include "world/terrain_footprint.h"
#include "world/world_grids.h"

#include <cstdint>

class CMissionScript;
class CPlayer;

// A world on the shared map space, as far as the object code and the session read it so far: its rectangle of
// cells, its mission object and the operations the session runs on it. The world code completes the class.
class CWorld : public CPersistentObject
{
public:
    CWorld();
    ~CWorld() override;

    uint32_t GetClassId() const override { return 0x4004; }

    // Makes the world's grids at (x, y) in cells; false when a size is not positive, not a multiple of 16,
    // or the map would leave the 256 by 256 cells.
    virtual bool CreateGrids(int32_t width, int32_t height, int32_t x, int32_t y);
    virtual bool ComputeCellFlags(int32_t flags);
    // One game tick with the update flags.
    virtual void Tick(uint32_t flags);
    virtual void AddPlayer(CPlayer* player);
    virtual void RemovePlayer(CPlayer* player);

    // The world's rectangle on the map, in cells; left and top are its origin, right and bottom exclusive.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    // Owned.
    CMissionScript* missionScript = nullptr;

    // Read by the terrain derivation (editor/terrain_cells.h).
    int32_t border = 16;    // width in cells of the impassable band along the rectangle's edges
    int32_t pocketSize = 2; // largest pocket of passable cells meant to be closed (not done by the derivation)
    CLevelInfo descriptor;  // liquidKind 2: the liquid is lava
};
