// What the construction vehicle's terrain work and the editor's bridge and tunnel tools write into the world's
// grids: the heights of grid points with the standing heights and minimap points that follow them, the surface
// code of worked cells, dug tunnel cells with their look, and the refresh of a changed rectangle.
//
// A grid point (x, y) is the top-left corner of cell (x, y); its surface code, liquid level and the standing
// height that follows it are those of that cell.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CBuilderVehicle;
class CWorld;

// A height changes by less than this in one write of a work tick, and of a finished bridge ramp.
constexpr int32_t kWorkHeightLimit = 64;
constexpr int32_t kRampHeightLimit = 128;
// Worked cells get this surface code; cells of code 1 are never worked.
constexpr int32_t kWorkedSurfaceCode = 3;
constexpr int32_t kUnworkableSurfaceCode = 1;

// The low 3 bits of the cell's terrain flag byte. (The liquid level of a point: LiquidLevel, world/world_grids.h.)
int32_t SurfaceCode(int32_t x, int32_t y);

// Terrain edits on one world for a worker standing on a layer. Without a world the whole map space is open and
// nothing is refreshed.
class CTerrainWork
{
public:
    CTerrainWork(CWorld* world, int32_t layer) : world_(world), layer_(layer) {}

    int32_t Layer() const { return layer_; }
    CWorld* World() const { return world_; }
    bool Contains(int32_t x, int32_t y) const;
    // The present height of a grid point; a worker in the tunnels reads every point as the tunnel floor.
    int32_t Height(int32_t x, int32_t y) const;
    // One of the point's four cells holds a building or fixed object on the worker's layer.
    bool IsPinned(int32_t x, int32_t y) const;
    // Writes h (at least 0) when the point lies in the world and h differs from the present height by less than
    // the limit (0: any); the standing height of a free cell and the minimap point follow. True when written.
    bool WriteHeight(int32_t x, int32_t y, int32_t h, int32_t limit) const;
    // The cell gets the worked surface code and the minimap hears of it.
    void MarkWorked(int32_t x, int32_t y) const;
    // Recomputes the rectangle (right and bottom exclusive) on a layer; nothing without a world.
    void Refresh(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer) const;
    // Whether the minimap shows this world.
    bool IsShown() const;

private:
    CWorld* world_;
    int32_t layer_;
};

// A cell that is not passable on the layer keeps a join to a passable neighbour: when it has none, the first
// passable neighbour (N, NE, E, SE, S, SW, W, NW) gets one, set in the cell that holds that join.
void RepairJoinsAt(int32_t x, int32_t y, int32_t layer);

// The tunnel and cell-conversion pieces of a construction vehicle (modes 7, 8 and 9), for its ground work.
int32_t StartTunnelPiece(CBuilderVehicle& vehicle);
int32_t TunnelWorkStep(CBuilderVehicle& vehicle);
int32_t StartCellConversion(CBuilderVehicle& vehicle);
int32_t CellConversionStep(CBuilderVehicle& vehicle);

// The tunnel look of entry `index` of a dug line of `count` cells: base plus the index modulo 4 in the middle of
// the line (narrow: all but the first and the last; wide: from index 2 up to the third-last), the base itself
// at the ends. The look keeps to the base's group of 16, so it names a tile of that group.
int32_t TunnelLook(int32_t base, int32_t index, int32_t count, bool wide);
// Digs a tunnel cell: a cell not yet dug gets its tunnel floor 512 lower, the cell its tunnel level and the
// look; the minimap point on layer 1 and the world around the cell (x-1..x+2, y-1..y+2, layer 1) follow.
void DigTunnelCell(const CTerrainWork& work, int32_t x, int32_t y, int32_t look);

// The two grid points of a bridge end cell's edge for a bridge that runs away from it in direction code `code`:
// the edge toward the land behind it (towardSpan false) or toward the span. False for a code outside 0..3.
bool GetBridgeEdge(int32_t x, int32_t y, int32_t code, bool towardSpan, CPoint3 out[2]);
// The direction code of the main axis of (dx, dy): along x when |dy| < |dx|.
int32_t MainDirectionCode(int32_t dx, int32_t dy);
// The direction code of a pair of side-by-side end cells for a line running (dx, dy): one row runs along y,
// one column along x; -1 for a diagonal pair.
int32_t PairDirectionCode(const CPoint3& a, const CPoint3& b, int32_t dx, int32_t dy);
