// The global grids of the map space: 256 by 256 cells that up to four worlds share, each world owning a
// rectangle of them, and the 64 by 64 sectors of 4 by 4 cells with the list of map objects registered in each.
// The grids are the contract between the level loaders, the map objects, placement, weather, the path finder,
// the minimap and the renderers; this file fixes every grid's element and bit layout and the height lookups.
//
// Every grid is a fixed global array indexed y * width + x. Cells are reached through one bounds-checked
// accessor (At): a cell outside the grid reads as the grid's outside value (for the cell words: kind 15, the
// map border, every edge closed) and takes writes without effect, so an object at the edge of the map space
// can never read or write beyond it.
#pragma once
#include "foundation/array.h"
#include "world/point3.h"

#include <cassert>
#include <cstdint>

class CGameObject;

constexpr int kMapSize = 256;                           // cells along each side of the map space
constexpr int kMapCellCount = kMapSize * kMapSize;      // 65536
constexpr int kSectorSize = 4;                          // cells along each side of a sector
constexpr int kSectorGridSize = kMapSize / kSectorSize; // 64
constexpr int kSectorShift = 10;                        // position >> 10 = sector (1024 position units)
constexpr int kCellShift = 8;                           // position >> 8 = cell (256 position units)
constexpr int kLayerShift = 13;                         // z >> 13 = layer
constexpr uint16_t kGroundLevel = 2048;                 // height of a flat new map, and of the tunnel floor
constexpr uint16_t kNoTunnelFloor = 2560;               // FloorGrid layer 1 where a cell has no tunnel level
constexpr uint16_t kBorderFloor = 0x1FFF;               // FloorGrid in the world's border cells

// A grid of W by H cells of T. The outside value is what cells beyond the grid read as.
template <class T, int W, int H, T Outside = T()> class CMapGrid
{
public:
    static constexpr int kWidth = W;
    static constexpr int kHeight = H;
    static constexpr int kCount = W * H;

    static bool Contains(int x, int y) { return unsigned(x) < unsigned(W) && unsigned(y) < unsigned(H); }

    // The one accessor of a cell. Outside the grid: a scratch cell holding the outside value, which a write
    // changes to no effect.
    T& At(int x, int y)
    {
        if (Contains(x, y))
            return m_cells[y * W + x];
        m_scratch = Outside;
        return m_scratch;
    }
    T Get(int x, int y) const { return Contains(x, y) ? m_cells[y * W + x] : Outside; }
    void Set(int x, int y, T value) { At(x, y) = value; }

    // By index y * W + x, for walks that keep inside the grid by construction.
    T& operator[](int index)
    {
        assert(index >= 0 && index < kCount);
        return m_cells[index];
    }
    const T& operator[](int index) const
    {
        assert(index >= 0 && index < kCount);
        return m_cells[index];
    }
    T* Data() { return m_cells; }
    const T* Data() const { return m_cells; }

    void Fill(T value)
    {
        for (T& cell : m_cells)
            cell = value;
    }
    // Fills the cells of a rectangle (right and bottom exclusive), clipped to the grid.
    void FillRect(int left, int top, int right, int bottom, T value)
    {
        for (int y = top < 0 ? 0 : top; y < bottom && y < H; ++y)
            for (int x = left < 0 ? 0 : left; x < right && x < W; ++x)
                m_cells[y * W + x] = value;
    }

private:
    T m_cells[W * H];
    T m_scratch;
};

// A grid kept once per layer (0 the surface, 1 the tunnel level); a layer other than 0 or 1 reads as outside.
template <class Grid> struct CLayerGrids
{
    Grid layers[2];

    static bool IsLayer(int layer) { return layer == 0 || layer == 1; }
    auto& At(int layer, int x, int y) { return layers[IsLayer(layer) ? layer : 0].At(IsLayer(layer) ? x : -1, y); }
    auto Get(int layer, int x, int y) const
    {
        return layers[IsLayer(layer) ? layer : 0].Get(IsLayer(layer) ? x : -1, y);
    }
    Grid& operator[](int layer)
    {
        assert(IsLayer(layer));
        return layers[layer];
    }
};

// The cell word (CellGrid).
enum : uint32_t {
    kCellKindMask = 0xF,         // bits 0-3: the surface cell kind
    kCellConnector = 1u << 18,   // a game object here links this cell to another (teleport, passage)
    kCellTunnelLevel = 1u << 19, // the cell has layer 1
    kCellBorderWord = 0xFF,      // kind 15 with every layer-0 edge bit set: the border band of a world
    kCellOutsideWord = 0x0F,     // what a cell beyond the map space reads as: kind 15, every edge closed
};

// Open-edge bits of a layer, in the cell a move toward north, west, north-west or north-east leaves.
enum CellEdge { kEdgeNorth = 0, kEdgeWest = 1, kEdgeNorthWest = 2, kEdgeNorthEast = 3 };

// Fixed cell kinds.
enum : int {
    kKindBridge = 5,
    kKindLavaShore = 6,
    kKindWaterFirst = 8,
    kKindWaterLast = 10,
    kKindTooSteep = 11,
    kKindClosedLiquid = 14,
    kKindBorder = 15,
};

inline int CellKind(uint32_t word)
{
    return int(word & kCellKindMask);
}
inline uint32_t CellEdgeBit(int layer, int edge)
{
    return 1u << (4 + 4 * layer + edge);
}
inline int CellOccupancy(uint32_t word, int layer)
{
    return int(word >> (12 + 3 * layer)) & 7;
}
inline uint32_t WithCellOccupancy(uint32_t word, int layer, int value)
{
    const int shift = 12 + 3 * layer;
    return (word & ~(7u << shift)) | (uint32_t(value & 7) << shift);
}
inline int CellMark(uint32_t word, int layer)
{
    return int(word >> (22 + 5 * layer)) & 31;
}
inline uint32_t WithCellMark(uint32_t word, int layer, int mark)
{
    const int shift = 22 + 5 * layer;
    return (word & ~(31u << shift)) | (uint32_t(mark & 31) << shift);
}

// Grid directions, used by every search and step sequence: 0 north, 1 east, 2 south, 3 west, 4 north-west,
// 5 north-east, 6 south-east, 7 south-west (x grows east, y grows south). Opposites: 0-2, 1-3, 4-6, 5-7.
extern const int8_t DirectionDx[8];
extern const int8_t DirectionDy[8];
inline int OppositeDirection(int direction)
{
    return direction < 4 ? (direction + 2) & 3 : 4 + ((direction - 2) & 3);
}

// Movement classes: the kinds each may enter, one bit per kind.
enum MovementClass { kMoveGround = 0, kMoveAmphibious = 1, kMoveWater = 2 };
extern const uint16_t MovementClassMask[3];
// Whether a movement class (0 to 2) may enter a cell kind; other classes enter nothing.
inline bool KindSuitsMovement(int movementClass, int kind)
{
    return movementClass >= 0 && movementClass < 3 && kind >= 0 && kind < 16 &&
           ((MovementClassMask[movementClass] >> kind) & 1) != 0;
}

// Per-cell grids, all zero at program start.
using CCellWordGrid = CMapGrid<uint32_t, kMapSize, kMapSize, kCellOutsideWord>;
using CHeightGrid = CMapGrid<uint16_t, kMapSize, kMapSize, kGroundLevel>;
using CFloorGrid = CMapGrid<uint16_t, kMapSize, kMapSize, kBorderFloor>;
using CByteGrid = CMapGrid<uint8_t, kMapSize, kMapSize>;
using CWordGrid = CMapGrid<uint16_t, kMapSize, kMapSize>;

extern CCellWordGrid CellGrid;                                 // the cell word
extern CHeightGrid HeightGrid;                                 // terrain height at each cell's north-west corner point
extern CLayerGrids<CFloorGrid> FloorGrid;                      // standing height per layer
extern CMapGrid<uint8_t, kMapSize, kMapSize, 64> TunnelGrid;   // below 64: the cell has the tunnel level
extern CMapGrid<uint8_t, kMapSize, kMapSize, 3> TerrainGrid;   // terrain type of the north-west corner and flags
extern CWordGrid LiquidGrid;                                   // low 13 bits: the liquid surface
extern CByteGrid DetailGrid;                                   // harvestable resource in the cell
extern CMapGrid<uint32_t, kMapSize, kMapSize> TileGrid;        // the terrain tile chosen for the cell
extern CMapGrid<uint16_t, kMapSize, kMapSize, 0xF000> AirGrid; // flyer word: altitude and air class (15 border)
extern CWordGrid AirMarkGrid; // flight levels taken in the cell; bit 15 a flying service unit
extern CByteGrid EffectGrid;  // bit 0 layer 0, bit 1 layer 1, bit 2 a layer-free mark
// Path region labels (index + 1 of the region in its block's list, 0 none), per layer and label plane.
struct CRegionLabelGrids
{
    CByteGrid planes[2][2]; // [layer][plane]

    uint8_t& At(int layer, int plane, int x, int y)
    {
        bool ok = (layer == 0 || layer == 1) && (plane == 0 || plane == 1);
        return planes[ok ? layer : 0][ok ? plane : 0].At(ok ? x : -1, y);
    }
    // Clears the four planes over a rectangle (right and bottom exclusive).
    void ClearRect(int left, int top, int right, int bottom);
};
extern CRegionLabelGrids RegionLabelGrid;
extern CMapGrid<uint16_t, kMapSize, kMapSize, 0xFEFE> DistanceGrid; // scratch of the path searches

// TallGrid: a 4-bit height class per cell, two cells to the byte (y * 128 + x / 2; even x in the high
// nibble, odd x in the low nibble). Cells outside the map space read 0 and take no writes.
extern uint8_t TallGrid[kMapCellCount / 2];
int GetTallNibble(int x, int y);
void SetTallNibble(int x, int y, int value);

// The scratch queue of the path searches.
struct SearchQueueEntry
{
    uint8_t x;
    uint8_t y;
    uint16_t cost;
};
constexpr int kSearchQueueSize = kMapCellCount; // a search pushes a cell at most once: never full
extern SearchQueueEntry SearchQueue[kSearchQueueSize];

// Sector grids (index sy * 64 + sx).
struct SectorPlayerCounts
{
    uint8_t counts[16]; // per player number; slot 15 also counts neutral presence
};
using CSectorListGrid = CMapGrid<CObjectArray*, kSectorGridSize, kSectorGridSize>;
extern CSectorListGrid SectorGrid; // the map objects registered in each sector; a list is made on first use
extern CMapGrid<SectorPlayerCounts, kSectorGridSize, kSectorGridSize> SectorPlayerGrid;
extern CMapGrid<uint16_t, kSectorGridSize, kSectorGridSize> SectorMaskGrid; // players present (bit per number)
extern CMapGrid<uint8_t, kSectorGridSize, kSectorGridSize> SectorByteGrid;  // cloud density, 0 to 255
// Per layer, the players for whom each sector is still covered (bit per side); written by sight and
// placement marks, read by placement and the minimap.
extern CLayerGrids<CMapGrid<uint16_t, kSectorGridSize, kSectorGridSize>> SectorCoverGrid;

// The sector of a position coordinate (x >> 10 or y >> 10).
inline int SectorOf(uint16_t coordinate)
{
    return coordinate >> kSectorShift;
}

// Heights. GetTerrainHeight stores the terrain height under the point in its z and returns it: a point not on
// layer 0 (z above 8191) gets 2048 with its layer bits kept (z = layer bits | 0x800); otherwise the height is
// bilinear in HeightGrid. GetLiquidHeight does the same over the low 13 bits of LiquidGrid and stores all 16
// bits of z. Points in the last row or column read their far corners clamped to the grid.
int32_t GetTerrainHeight(CPoint3& point);
int32_t GetLiquidHeight(CPoint3& point);
// The bilinear value at (x, y) in position units of a height grid, integer weights, truncated.
int32_t BilinearHeight(const CHeightGrid& grid, uint16_t x, uint16_t y);
int32_t BilinearLiquid(uint16_t x, uint16_t y);
// The liquid level of a corner point (the low 13 bits of LiquidGrid); the point lies under liquid when the level
// is at least its ground height.
int32_t LiquidLevel(int32_t x, int32_t y);

// Sector lists. -1 for sx or sy takes the sector from the object's position. SectorGridAdd appends the object
// (taking a reference), making the list when the slot is empty; 0 for a sector outside the grid, else 1.
// SectorGridRemove walks the object's sector, then the 5 by 5 sectors around it, trimming dead entries on the
// way; the object's entry is removed and released, an emptied list deleted. 1 when it was found.
int SectorGridAdd(CGameObject* object, int sx, int sy);
int SectorGridRemove(CGameObject* object, int sx, int sy);

// Walks the live objects of a sector's list in order, removing and releasing dead entries (flag bit 0 clear)
// as they are met. visit(CGameObject*) returns true to go on, false to stop. A visit may make objects leave
// the list; the visited object is held alive meanwhile. Answers false when a visit stopped the walk.
template <class Visit> bool ForEachInSector(int sx, int sy, Visit&& visit);
// The game object of a list entry while it is live (flag bit 0), else none: the entry is dead.
CGameObject* LiveSectorEntry(CRefPersistentObject* entry);
void AddRefEntry(CGameObject* object);
void ReleaseEntry(CGameObject* object);
// Removes entry index of a sector list and releases its reference; an emptied list stays.
void RemoveSectorListEntry(CObjectArray& list, int32_t index);
// Removes entry index and hands its reference to the caller.
CRefPersistentObject* TakeSectorListEntry(CObjectArray& list, int32_t index);
// Deletes the list of a sector and clears its slot (every entry released).
void DeleteSectorList(int sx, int sy);
// Deletes every sector list (program exit, and tests between cases).
void ClearSectorGrid();

// The next value of the stamp with which vehicles mark objects already visited in one scan. Near the wrap
// every vehicle without a holder in the sector lists has its stamp cleared and the stamp restarts at 1.
uint16_t NextVehicleStamp();
uint16_t GetVehicleStampValue();
void SetVehicleStampValue(uint16_t value);

// Module state at program start and exit: the grids are zero and every sector slot empty, the sector lists
// deleted at exit. The program's shut-down calls DoneWorldGrids.
void InitWorldGrids();
void DoneWorldGrids();

// ---------------------------------------------------------------------------------------------------------------

template <class Visit> bool ForEachInSector(int sx, int sy, Visit&& visit)
{
    CObjectArray* list = SectorGrid.Get(sx, sy);
    for (int32_t i = 0; list && i < list->GetSize();) {
        CRefPersistentObject* raw = (*list)[i];
        CGameObject* entry = LiveSectorEntry(raw);
        if (!entry) {
            RemoveSectorListEntry(*list, i);
            continue;
        }
        // The visit may change the list (an object leaving the map); the entry stays alive meanwhile.
        AddRefEntry(entry);
        bool goOn = visit(entry);
        list = SectorGrid.Get(sx, sy);
        bool stayed = list && i < list->GetSize() && (*list)[i] == raw;
        ReleaseEntry(entry);
        if (!goOn)
            return false;
        if (stayed)
            ++i;
    }
    return true;
}
