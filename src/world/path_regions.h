// Path regions: the graph of connected cell areas per 16 by 16-cell block that long path searches run on.
//
// Inside each block and layer, every connected area of cells that one movement class may enter is a region.
// Regions of touching blocks are linked when a cell walk joins them, with the walk's cost; teleports and
// passage buildings add connector links across the map or between layers. A cell's label in RegionLabelGrid
// is its region's position in the block's list plus one. Ground (class 0) and water (class 2) share label
// plane 0, their kinds never overlapping; amphibious units (class 1) use plane 1.
#pragma once
#include "foundation/block_pool.h"
#include "foundation/object_base.h"
#include "platform/copy_arena.h"

#include <cstdint>
#include <vector>

class CPathRegion;

// Counted region references in order: the block lists, the links of a region and a unit's region path.
class CRegionArray
{
public:
    CRegionArray() = default;
    CRegionArray(const CRegionArray&) = delete;
    CRegionArray& operator=(const CRegionArray&) = delete;
    ~CRegionArray() { RemoveFrom(0); }

    int32_t GetSize() const { return int32_t(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // The entries the array has room for without growing.
    int32_t GetCapacity() const { return int32_t(m_items.capacity()); }
    CPathRegion* operator[](int32_t index) const { return m_items[size_t(index)]; }
    CPathRegion* const* begin() const { return m_items.data(); }
    CPathRegion* const* end() const { return m_items.data() + m_items.size(); }

    void Add(CPathRegion* region);
    void InsertAt(int32_t index, CPathRegion* region);
    // Removes one entry and releases its reference.
    void RemoveAt(int32_t index);
    // Removes the entries from index on, releasing them.
    void RemoveFrom(int32_t index);
    void RemoveAll() { RemoveFrom(0); }

private:
    friend class CPathRegion;
    std::vector<CPathRegion*> m_items;
};

// Link cost words: bits 0-13 the cost, bit 14 through a connector, bit 15 not followed by the region search.
enum : uint16_t {
    kLinkCostMask = 0x3FFF,
    kLinkConnector = 0x4000,
    kLinkBlocked = 0x8000,
};

// Region flags: bit 0 the layer, bits 1-2 the movement class, bit 7 valid (still in the graph).
enum : uint8_t {
    kRegionLayer = 0x01,
    kRegionValid = 0x80,
};

class CPathRegion : public CRefObject
{
    DECLARE_BLOCK_POOL(CPathRegion, true)

public:
    CPathRegion() = default;
    // Takes itself out of every linked region's links and drops its own.
    ~CPathRegion() override;

    int32_t GetLayer() const { return flags & kRegionLayer; }
    int32_t GetMovementClass() const { return (flags >> 1) & 3; }
    // The label plane of the class: 1 for amphibious regions, else 0.
    int32_t GetPlane() const { return GetMovementClass() == 1 ? 1 : 0; }
    bool IsValid() const { return (flags & kRegionValid) != 0; }
    int32_t GetBlockColumn() const { return centreX >> 4; }
    int32_t GetBlockRow() const { return centreY >> 4; }

    // Index of the last link to the other region, -1 when none.
    int32_t FindLink(const CPathRegion* other) const;
    // Sets (flag true) or clears bit 15 of a link's cost word; an index outside the links changes nothing.
    void SetLinkBlocked(int32_t index, bool flag);
    // Appends a link with its cost word.
    void AddLink(CPathRegion* other, uint16_t word);
    // Removes every link to the other region (with its cost word).
    void RemoveLinksTo(const CPathRegion* other);
    // Marks the region invalid and unlinks it both ways, giving up its link storage: it may outlive the graph
    // held by a route.
    void LeaveGraph();
    int32_t GetLinkCount() const { return links.GetSize(); }
    // Puts the links in the order a build of the whole map gives them: the regions of the neighbouring blocks
    // first, block by block from north-west to south-east and by label within a block, then the connector links
    // in the order they came. Searches take the first of equal routes, so a map updated piece by piece must link
    // as one built anew (a loaded game) or the two would part.
    void OrderLinks();

    int32_t centreX = 0; // the region's cell nearest to its block's centre
    int32_t centreY = 0;
    uint8_t flags = 0;
    uint8_t label = 0;  // position in the block's list plus one
    uint16_t cost = 0;  // cost reached in the current region search
    uint16_t stamp = 0; // the search stamp under which cost is valid
    int32_t left = 0;   // bounding box in cells, right and bottom exclusive
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    CRegionArray links;
    std::vector<uint16_t, plat::ArenaAllocator<uint16_t>> linkCosts; // one word per link, same index
};

constexpr int kRegionBlockSize = 16;
constexpr int kRegionBlocksPerSide = 16;
constexpr int kRegionBlockCount = 2 * kRegionBlocksPerSide * kRegionBlocksPerSide; // 512: two layers
constexpr int kMaxRegionsPerBlock = 255;                                           // labels are bytes

// The regions of one block on one layer (index layer * 256 + block row * 16 + block column); an empty list for
// a block or layer outside the map space.
CRegionArray& GetRegionBlock(int32_t column, int32_t row, int32_t layer);
CRegionArray& GetRegionBlockByIndex(int32_t index);

// The kind of a cell as the movement classes see it on a layer: layer 0 the cell word's kind; layer 1 kind 0
// where the cell has the tunnel level, else 15. Cells outside the map space and other layers read 15.
int32_t GetLayerKind(int32_t x, int32_t y, int32_t layer);
// Whether the edge from a cell toward a neighbour in direction 0..7 is open on the layer.
bool IsEdgeOpen(int32_t x, int32_t y, int32_t direction, int32_t layer);
// The region of a cell in a label plane and layer, or none (no label, or outside the map space).
CPathRegion* GetCellRegion(int32_t x, int32_t y, int32_t layer, int32_t plane);

// Rebuilds the regions of the blocks touching the rectangle (x0, y0) to (x1, y1), right and bottom exclusive,
// on the layer, and their links to the neighbouring blocks. The world is the session's world holding the
// rectangle's first cell, else the whole map space.
void UpdateRegions(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer);
// The same within a given world rectangle (cells, right and bottom exclusive).
void UpdateRegionsInWorld(int32_t worldLeft, int32_t worldTop, int32_t worldRight, int32_t worldBottom, int32_t x0,
                          int32_t y0, int32_t x1, int32_t y1, int32_t layer);
// Rebuilds the regions of one block on one layer, unlinked. 1.
int32_t RebuildBlock(int32_t column, int32_t row, int32_t layer);
// Links the regions of two touching blocks on a layer.
void LinkBlocks(int32_t column1, int32_t row1, int32_t column2, int32_t row2, int32_t layer);
// Adds the connector links of the connector cells of a block on a layer.
void LinkConnectors(int32_t column, int32_t row, int32_t layer);
// The cost of the cheapest cell walk from s's centre to q's centre over the two regions' cells, on a distance
// map prepared over both; 0 when no walk joins them.
int32_t LinkCost(CPathRegion* q, CPathRegion* s);
// Connection n of the connector building on the cell: n = 0 its linked building, n = 1, 2, ... its passage
// exits. The cell becomes that building's entry point cell and layer; 256, or 0xFFFF when there is none.
int32_t GetCellConnection(int32_t n, int32_t& x, int32_t& y, int32_t& layer);
// Unlinks and drops the regions of every block touching the rectangle on both layers and clears their labels
// (a world's take-down).
void ClearRegions(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Every region of the map space (program exit, tests).
void ClearAllRegions();

// The entering cost of a cell kind in link walks.
extern const uint16_t RegionKindCost[16];
