/*
 * Splits each block of cells into regions by flood fill and joins them into a graph that a long
 * search can walk in place of single cells. A rebuild drops a block's regions, clears its labels
 * and fills it anew, once per movement class. Links follow as a second step: a cheapest-walk
 * search between the centres of touching regions gives their cost, and connector buildings add
 * links to distant cells. Block lists, label grid and links must change together, because a label
 * is an index into its block's list and links are counted references held both ways.
 */
#include "world/path_regions.h"

#include "buildings/building_passages.h"
#include "buildings/building_services.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "platform/log.h"
#include "world/path_search.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

// Indexed by what GetLayerKind returns. A step is charged by the kind of the cell it enters and
// not by its direction, so a diagonal step costs no more than a straight one: three steps into
// cells of kind 0 cost 12.
const uint16_t RegionKindCost[16] = {4, 5, 3, 3, 3, 3, 5, 5, 6, 6, 5, 0, 0, 0, 0, 0};

namespace {

// The block lists live as long as the program; the pool they return their regions to must outlive them, so it
// is made first.
struct RegionBlockTable
{
    CRegionArray blocks[kRegionBlockCount];
    CRegionArray none; // stands for blocks outside the map space; never filled
    ~RegionBlockTable();
};

RegionBlockTable& Table()
{
    CPathRegion::GetPool();
    static RegionBlockTable table;
    return table;
}

// The cell that a move in a direction tests, and which of its four edge bits: moves toward north, west,
// north-west and north-east test the cell they leave, the others the cell they enter.
constexpr int8_t kEdgeOfDirection[8] = {kEdgeNorth,     kEdgeWest,      kEdgeNorth,     kEdgeWest,
                                        kEdgeNorthWest, kEdgeNorthEast, kEdgeNorthWest, kEdgeNorthEast};
// Each edge is stored once and read from both sides. A move east from (5, 5) reads the west bit of
// (6, 5), and the move back west from (6, 5) reads that same bit, so an edge is open both ways or
// shut both ways.
constexpr bool kEdgeInOwnCell[8] = {true, false, false, true, true, true, false, false};

// Approximate distance of a cell from offset (8, 8) of its own block: the longer axis plus half
// the shorter. Cell (19, 6) has offsets 3 and 6, so dx is 5, dy is 2 and the result is 6.
int CentreMetric(int x, int y)
{
    const int dx = std::abs((x & 15) - 8);
    const int dy = std::abs((y & 15) - 8);
    return std::max(dx, dy) + std::min(dx, dy) / 2;
}

bool IsLayer(int32_t layer)
{
    return layer == 0 || layer == 1;
}

// Checks nothing, so callers must have tested the ranges. Column 3, row 2 on layer 1 gives 256 +
// 32 + 3 = 291.
int BlockIndex(int32_t column, int32_t row, int32_t layer)
{
    return layer * 256 + row * kRegionBlocksPerSide + column;
}

// Takes the regions of a list out of the graph, last to first, and empties it.
void DropBlockList(CRegionArray& list)
{
    // LeaveGraph edits link lists and not this list, so the index stays good. The list's own
    // reference keeps each region alive through the call.
    for (int32_t i = list.GetSize() - 1; i >= 0; --i)
        list[i]->LeaveGraph();
    // Here the list gives up its references. A region that a route still holds lives on, invalid
    // and without links.
    list.RemoveAll();
}

// Empties the list and clears both label planes together, since the list holds the regions of
// both. A label left behind would name whichever region next took that position in the list.
void DropBlock(int32_t column, int32_t row, int32_t layer)
{
    DropBlockList(GetRegionBlock(column, row, layer));
    const int x = column * kRegionBlockSize;
    const int y = row * kRegionBlockSize;
    RegionLabelGrid.planes[layer][0].FillRect(x, y, x + kRegionBlockSize, y + kRegionBlockSize, 0);
    RegionLabelGrid.planes[layer][1].FillRect(x, y, x + kRegionBlockSize, y + kRegionBlockSize, 0);
}

// One cell on the fill's own stack. The direction is the next neighbour to try, and 8 means that
// all of them have been tried.
struct FillFrame
{
    int16_t x;
    int16_t y;
    int8_t direction;
};

// Depth-first fill of one region from its labelled seed, inside the seed's block.
void FillRegion(int x, int y, int layer, int plane, uint16_t mask, uint8_t label, CPathRegion& region)
{
    CByteGrid& labels = RegionLabelGrid.planes[layer][plane];
    const int column = x >> 4;
    const int row = y >> 4;
    int candidateX = x;
    int candidateY = y;
    int candidateMetric = CentreMetric(x, y);
    int left = x, top = y, right = x + 1, bottom = y + 1;
    // A cell is labelled before it is pushed and a labelled cell is not pushed again, so each of
    // the block's 256 cells takes at most one frame.
    FillFrame stack[kRegionBlockSize * kRegionBlockSize + 1];
    int depth = 0;
    stack[depth++] = {int16_t(x), int16_t(y), 0};
    while (depth > 0) {
        FillFrame& frame = stack[depth - 1];
        // Every pushed frame ends here, so growing the box at this point covers each cell of the
        // region. The + 1 keeps right and bottom exclusive.
        if (frame.direction == 8) {
            left = std::min<int>(left, frame.x);
            top = std::min<int>(top, frame.y);
            right = std::max<int>(right, frame.x + 1);
            bottom = std::max<int>(bottom, frame.y + 1);
            --depth;
            continue;
        }
        const int direction = frame.direction++;
        const int nx = frame.x + DirectionDx[direction];
        const int ny = frame.y + DirectionDy[direction];
        // Has to come before the label is read: it keeps the index inside the grid and the fill
        // inside its block.
        if ((nx >> 4) != column || (ny >> 4) != row || nx < 0 || ny < 0)
            continue;
        if (labels[ny * kMapSize + nx] != 0 || !((mask >> GetLayerKind(nx, ny, layer)) & 1))
            continue;
        // A shut edge only rules out this way in. The cell stays unlabelled and may still be
        // reached from another side, or seed a region of its own later.
        if (!IsEdgeOpen(frame.x, frame.y, direction, layer))
            continue;
        const int metric = CentreMetric(nx, ny);
        // The strict comparison keeps the first of equally near cells, so the same cells filled in
        // the same order give the same centre.
        if (metric < candidateMetric) {
            candidateMetric = metric;
            candidateX = nx;
            candidateY = ny;
        }
        labels[ny * kMapSize + nx] = label;
        stack[depth++] = {int16_t(nx), int16_t(ny), 0};
    }
    // Must be a cell of the region itself: link walks start and end on it, and GetBlockColumn and
    // GetBlockRow derive the block from it.
    region.centreX = candidateX;
    region.centreY = candidateY;
    region.left = left;
    region.top = top;
    region.right = right;
    region.bottom = bottom;
}

bool HasOpenEdge(int x, int y, int layer)
{
    for (int direction = 0; direction < 8; ++direction)
        if (IsEdgeOpen(x, y, direction, layer))
            return true;
    return false;
}

// Which connector links to add: in a rebuilt block every one; elsewhere only those into a rebuilt block, whose
// links the rebuild took away.
struct ConnectorFilter
{
    bool all = true;
    // The defaults describe an empty range, c1 being less than c0, so once "all" is off nothing
    // passes until the range is set.
    int32_t c0 = 0, r0 = 0, c1 = -1, r1 = -1, layer = -1; // the rebuilt blocks

    bool Accepts(const CPathRegion* target) const
    {
        if (all)
            return true;
        const int column = target->GetBlockColumn();
        const int row = target->GetBlockRow();
        return target->GetLayer() == layer && column >= c0 && column <= c1 && row >= r0 && row <= r1;
    }
};

// Each side gets its own word, so a link can be open one way and blocked the other. The two
// regions then hold counted references to each other, a cycle that emptying the block lists would
// not free; LeaveGraph breaks it first.
void LinkPair(CPathRegion* from, CPathRegion* to, uint16_t fromWord, uint16_t toWord)
{
    from->AddLink(to, fromWord);
    to->AddLink(from, toWord);
}

void LinkConnectorsFiltered(int32_t column, int32_t row, int32_t layer, const ConnectorFilter& filter)
{
    if (column < 0 || column >= kRegionBlocksPerSide || row < 0 || row >= kRegionBlocksPerSide || !IsLayer(layer))
        return;
    // A passage building with more exits than this is not a thing the game makes; the bound keeps a broken
    // building from holding the rebuild.
    constexpr int32_t kMaxConnections = 256;
    for (int y = row * kRegionBlockSize; y < (row + 1) * kRegionBlockSize; ++y)
        for (int x = column * kRegionBlockSize; x < (column + 1) * kRegionBlockSize; ++x) {
            if (!(CellGrid[y * kMapSize + x] & kCellConnector))
                continue;
            for (int32_t n = 0; n < kMaxConnections; ++n) {
                // GetCellConnection overwrites its arguments with the target cell, so each round
                // starts again from copies of the connector's cell.
                int32_t tx = x, ty = y, tl = layer;
                const int32_t result = GetCellConnection(n, tx, ty, tl);
                if (result == 0xFFFF)
                    break;
                if (result >= 0xFFFE)
                    continue;
                // The two cells are paired plane by plane, so a connector can link ground or water
                // regions on plane 0 and amphibious ones on plane 1. A plane where either end has
                // no region is passed over.
                for (int plane = 0; plane < 2; ++plane) {
                    CPathRegion* a = GetCellRegion(x, y, layer, plane);
                    CPathRegion* b = GetCellRegion(tx, ty, tl, plane);
                    if (!a || !b || a == b || !(filter.Accepts(a) || filter.Accepts(b)))
                        continue;
                    // The blocked bit sets the direction of travel. For the linked building the
                    // word is 0x4100 outward and 0xC100 back; for a passage exit it is the
                    // reverse, so the region search follows the link from the exit to this cell.
                    if (n == 0)
                        LinkPair(a, b, 256 | kLinkConnector, 256 | kLinkConnector | kLinkBlocked);
                    else
                        LinkPair(a, b, 256 | kLinkConnector | kLinkBlocked, 256 | kLinkConnector);
                }
            }
        }
}

// Right and bottom are exclusive, so equality means side by side: a box ending at 16 touches one
// starting at 16, diagonally too, while one ending at 15 leaves a column between. This is a cheap
// first test; touching boxes may still have no walk between them.
bool BoxesTouch(const CPathRegion* a, const CPathRegion* b)
{
    return a->left <= b->right && b->left <= a->right && a->top <= b->bottom && b->top <= a->bottom;
}

} // namespace

// Runs before the member arrays are destroyed. Their own destructors would only release
// references, and regions linked to each other would keep each other alive.
RegionBlockTable::~RegionBlockTable()
{
    for (CRegionArray& list : blocks)
        DropBlockList(list);
}

// ---------------------------------------------------------------------------------------------------------------
// Region arrays and regions

void CRegionArray::Add(CPathRegion* region)
{
    // The array takes a reference of its own and the caller keeps the one it had, which is why
    // RebuildBlock releases its region after adding it.
    region->AddRef();
    m_items.push_back(region);
}

void CRegionArray::InsertAt(int32_t index, CPathRegion* region)
{
    region->AddRef();
    // An index out of range is moved to the nearest end: -3 inserts at the front, one past the
    // size appends.
    m_items.insert(m_items.begin() + std::clamp<int32_t>(index, 0, GetSize()), region);
}

void CRegionArray::RemoveAt(int32_t index)
{
    if (index < 0 || index >= GetSize())
        return;
    // The entry leaves the array before its reference is released, since the release may destroy
    // the region and run its destructor.
    CPathRegion* region = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    region->Release();
}

void CRegionArray::RemoveFrom(int32_t index)
{
    // Released once the array holds together: a release may run code that reads other arrays.
    while (GetSize() > std::max(index, 0)) {
        CPathRegion* region = m_items.back();
        m_items.pop_back();
        region->Release();
    }
}

CPathRegion::~CPathRegion()
{
    // Linked regions lose their links to this one without a release: its count is already spent.
    for (CPathRegion* other : links.m_items) {
        // Goes from the end so that an erase does not shift entries still to be looked at. Link
        // and cost go at the same index, or the costs behind them would belong to the wrong links.
        // This region's own references are released afterwards by the destructor of its links
        // array.
        for (size_t i = other->links.m_items.size(); i-- > 0;)
            if (other->links.m_items[i] == this) {
                other->links.m_items.erase(other->links.m_items.begin() + ptrdiff_t(i));
                other->linkCosts.erase(other->linkCosts.begin() + ptrdiff_t(i));
            }
    }
}

int32_t CPathRegion::FindLink(const CPathRegion* other) const
{
    for (int32_t i = links.GetSize() - 1; i >= 0; --i)
        if (links[i] == other)
            return i;
    return -1;
}

void CPathRegion::SetLinkBlocked(int32_t index, bool flag)
{
    if (index < 0 || index >= int32_t(linkCosts.size()))
        return;
    if (flag)
        linkCosts[size_t(index)] |= kLinkBlocked;
    else
        linkCosts[size_t(index)] &= uint16_t(~kLinkBlocked);
}

// Does not look for an existing link, so linking a pair twice leaves two entries; callers must
// offer each pair once. Both arrays grow together because they are matched by index.
void CPathRegion::AddLink(CPathRegion* other, uint16_t word)
{
    links.Add(other);
    linkCosts.push_back(word);
}

// The caller must hold a reference: each neighbour releases its own reference to this region on
// the way, and the last of those could otherwise destroy it in the middle of the loop.
void CPathRegion::LeaveGraph()
{
    flags &= uint8_t(~kRegionValid);
    for (int32_t j = links.GetSize() - 1; j >= 0; --j) {
        // The other side is unlinked first, because RemoveAt below may release the last reference
        // to that region.
        links[j]->RemoveLinksTo(this);
        linkCosts.erase(linkCosts.begin() + j);
        links.RemoveAt(j);
    }
    // A route may keep the region to the end of the program, past its pool's chunks: link storage held then
    // would be lost with them.
    std::vector<CPathRegion*>().swap(links.m_items);
    decltype(linkCosts)().swap(linkCosts);
}

void CPathRegion::OrderLinks()
{
    const size_t n = links.m_items.size();
    std::vector<std::pair<int32_t, size_t>> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const CPathRegion* other = links.m_items[i];
        const int32_t dx = other->GetBlockColumn() - GetBlockColumn();
        const int32_t dy = other->GetBlockRow() - GetBlockRow();
        const bool neighbour = !(linkCosts[i] & kLinkConnector) && std::abs(dx) <= 1 && std::abs(dy) <= 1;
        // The key is the neighbour's place in the 3 by 3 blocks around this one, times 256, plus
        // its label. Label 7 in the north-east block (dx 1, dy -1) gives 2 * 256 + 7 = 519. The
        // highest neighbour key is 8 * 256 + 255 = 2303, so connector links at 2304 come last.
        keys[i] = {neighbour ? ((dy + 1) * 3 + (dx + 1)) * 256 + other->label : 9 * 256, i};
    }
    // Connector links share one key, so only a stable sort keeps them in the order they were
    // added.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CPathRegion*> items(n);
    decltype(linkCosts) costs(n);
    for (size_t i = 0; i < n; ++i) {
        items[i] = links.m_items[keys[i].second];
        costs[i] = linkCosts[keys[i].second];
    }
    // Pointers are only moved about, each still present once, so no reference count changes.
    links.m_items.swap(items);
    linkCosts.swap(costs);
}

void CPathRegion::RemoveLinksTo(const CPathRegion* other)
{
    for (int32_t i = links.GetSize() - 1; i >= 0; --i)
        if (links[i] == other) {
            linkCosts.erase(linkCosts.begin() + i);
            links.RemoveAt(i);
        }
}

// ---------------------------------------------------------------------------------------------------------------
// Cells

CRegionArray& GetRegionBlock(int32_t column, int32_t row, int32_t layer)
{
    if (column < 0 || column >= kRegionBlocksPerSide || row < 0 || row >= kRegionBlocksPerSide || !IsLayer(layer))
        return Table().none;
    return Table().blocks[BlockIndex(column, row, layer)];
}

CRegionArray& GetRegionBlockByIndex(int32_t index)
{
    return index >= 0 && index < kRegionBlockCount ? Table().blocks[index] : Table().none;
}

int32_t GetLayerKind(int32_t x, int32_t y, int32_t layer)
{
    const uint32_t word = CellGrid.Get(x, y);
    if (layer == 0)
        return CellKind(word);
    // A tunnel cell reads as kind 0, so it passes the same mask bit and costs the same to enter as
    // a kind 0 cell on layer 0.
    if (layer == 1 && CCellWordGrid::Contains(x, y))
        return (word & kCellTunnelLevel) ? 0 : kKindBorder;
    return kKindBorder;
}

// Tests the edge alone, not whether the cell beyond may be entered; the fill and the link walk
// check its kind or label themselves.
bool IsEdgeOpen(int32_t x, int32_t y, int32_t direction, int32_t layer)
{
    if (!IsLayer(layer) || direction < 0 || direction > 7)
        return false;
    const int cx = kEdgeInOwnCell[direction] ? x : x + DirectionDx[direction];
    const int cy = kEdgeInOwnCell[direction] ? y : y + DirectionDy[direction];
    return (CellGrid.Get(cx, cy) & CellEdgeBit(layer, kEdgeOfDirection[direction])) != 0;
}

CPathRegion* GetCellRegion(int32_t x, int32_t y, int32_t layer, int32_t plane)
{
    if (!CCellWordGrid::Contains(x, y) || !IsLayer(layer) || (plane != 0 && plane != 1))
        return nullptr;
    const uint8_t label = RegionLabelGrid.planes[layer][plane][y * kMapSize + x];
    if (label == 0)
        return nullptr;
    CRegionArray& list = Table().blocks[BlockIndex(x >> 4, y >> 4, layer)];
    // Label 3 is list[2]. While a region is being filled its cells already carry a label that the
    // list does not reach yet, and they read as having no region.
    return label <= list.GetSize() ? list[label - 1] : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Rebuilding and linking

int32_t RebuildBlock(int32_t column, int32_t row, int32_t layer)
{
    if (column < 0 || column >= kRegionBlocksPerSide || row < 0 || row >= kRegionBlocksPerSide || !IsLayer(layer))
        return 1;
    // Comes first because the fill takes a non-zero label to mean a cell already claimed.
    DropBlock(column, row, layer);
    CRegionArray& list = GetRegionBlock(column, row, layer);
    static const int kPlaneOfClass[3] = {0, 1, 0};
    // Counts on through all three classes, since they share one list: if class 0 makes labels 1 to
    // 3, the first region of class 1 is 4, although it is written to the other plane.
    int n = 0;
    for (int movementClass = 0; movementClass < 3; ++movementClass) {
        const uint16_t mask = MovementClassMask[movementClass];
        const int plane = kPlaneOfClass[movementClass];
        CByteGrid& labels = RegionLabelGrid.planes[layer][plane];
        for (int y = row * kRegionBlockSize; y < (row + 1) * kRegionBlockSize; ++y)
            for (int x = column * kRegionBlockSize; x < (column + 1) * kRegionBlockSize; ++x) {
                if (labels[y * kMapSize + x] != 0 || !((mask >> GetLayerKind(x, y, layer)) & 1))
                    continue;
                // A cell with occupancy 4 and all eight edges shut starts no region, so it does
                // not use up one of the block's labels.
                if (CellOccupancy(CellGrid[y * kMapSize + x], layer) == 4 && !HasOpenEdge(x, y, layer))
                    continue;
                if (n == kMaxRegionsPerBlock) {
                    // Labels are bytes: the cells left over get no region (the searches treat them as closed).
                    plat::Log("path regions: block (%d, %d) on layer %d needs more than %d regions; the rest of its "
                              "cells get none",
                              column, row, layer, kMaxRegionsPerBlock);
                    return 1;
                }
                ++n;
                // The seed is labelled before the fill, which would otherwise step back onto it
                // and push it a second time.
                labels[y * kMapSize + x] = uint8_t(n);
                CPathRegion* region = new CPathRegion;
                FillRegion(x, y, layer, plane, mask, uint8_t(n), *region);
                // Class 2 on layer 1 gives 4 | 1 | 0x80 = 0x85.
                region->flags = uint8_t(movementClass << 1 | layer | kRegionValid);
                region->label = uint8_t(n);
                list.Add(region);
                // Gives up the reference held since the region was made; the block list's is the
                // one that remains.
                region->Release();
            }
    }
    return 1;
}

// Searches outward from s in order of cost and stops on reaching q's centre. PrepareDistanceMap
// must have run for this pair, since a cell not marked unvisited is taken as already reached.
int32_t LinkCost(CPathRegion* q, CPathRegion* s)
{
    const int layer = q->GetLayer();
    const int plane = q->GetPlane();
    const CByteGrid& labels = RegionLabelGrid.planes[layer][plane];
    const int qBlock = (q->centreY >> 4) * 16 + (q->centreX >> 4);
    const int sBlock = (s->centreY >> 4) * 16 + (s->centreX >> 4);
    uint16_t* distance = DistanceGrid.Data();
    HeapClear();
    distance[s->centreY * kMapSize + s->centreX] = 0;
    HeapPush(s->centreX, s->centreY, 0);
    while (!HeapEmpty()) {
        const SearchQueueEntry popped = HeapPop();
        const int px = popped.x, py = popped.y;
        const int d = distance[py * kMapSize + px];
        for (int direction = 0; direction < 8; ++direction) {
            const int nx = px + DirectionDx[direction];
            const int ny = py + DirectionDy[direction];
            if (!CCellWordGrid::Contains(nx, ny))
                continue;
            const int index = ny * kMapSize + nx;
            if (distance[index] != kDistanceUnvisited)
                continue;
            const int block = (ny >> 4) * 16 + (nx >> 4);
            // Labels are unique only within a block, and both regions may well have label 1, so
            // the block is compared along with the label. This confines the walk to the two
            // regions.
            if (!((block == qBlock && labels[index] == q->label) || (block == sBlock && labels[index] == s->label)))
                continue;
            if (!IsEdgeOpen(px, py, direction, layer))
                continue;
            const int cost = d + RegionKindCost[GetLayerKind(nx, ny, layer)];
            // Final at once: a step's cost depends only on the cell entered, so the cheapest cell
            // to reach it first also gives it its lowest cost.
            distance[index] = uint16_t(cost);
            HeapPush(nx, ny, uint16_t(cost));
            if (nx == q->centreX && ny == q->centreY)
                return cost;
        }
    }
    return 0;
}

void LinkBlocks(int32_t column1, int32_t row1, int32_t column2, int32_t row2, int32_t layer)
{
    CRegionArray& a = GetRegionBlock(column1, row1, layer);
    CRegionArray& b = GetRegionBlock(column2, row2, layer);
    for (CPathRegion* q : a)
        for (CPathRegion* s : b) {
            // Regions whose boxes do not touch have no cells side by side: no walk can join them.
            if (q->GetMovementClass() != s->GetMovementClass() || !BoxesTouch(q, s))
                continue;
            // Needed for each pair anew, because the walk before it left its distances in the
            // shared grid.
            PrepareDistanceMap(q, s, nullptr);
            const int32_t cost = LinkCost(q, s);
            // One cost serves both directions, although the walk charges for q's centre and not
            // for s's. The mask cuts nothing off: two regions have at most 512 cells at no more
            // than 6 each, 3072 in all, against a limit of 16383.
            if (cost != 0)
                LinkPair(q, s, uint16_t(cost & kLinkCostMask), uint16_t(cost & kLinkCostMask));
        }
}

void LinkConnectors(int32_t column, int32_t row, int32_t layer)
{
    LinkConnectorsFiltered(column, row, layer, ConnectorFilter());
}

// The coordinates are both input and output, and stay as they were when 0xFFFF is returned.
int32_t GetCellConnection(int32_t n, int32_t& x, int32_t& y, int32_t& layer)
{
    if (n < 0)
        return 0xFFFF;
    CMapObject* building = GetSpecialBuildingAtCell(x, y, layer);
    if (!building)
        return 0xFFFF;
    int32_t result = 0xFFFF;
    CPoint3 point;
    if (n == 0) {
        if (CGameObject* linked = GetLinkedBuilding(*building, 0)) {
            GetEntryPoint(*linked, point);
            result = 256;
        }
    } else {
        CObjectArray exits;
        // The exits are collected afresh on each call; n counts them from 1, so exit n is entry n
        // - 1.
        CollectPassageExits(*building, exits);
        if (n - 1 < exits.GetSize())
            if (CGameObject* exit = dynamic_cast<CGameObject*>(exits[n - 1])) {
                GetEntryPoint(*exit, point);
                result = 256;
            }
    }
    building->Release();
    if (result == 256) {
        x = point.x >> kCellShift;
        y = point.y >> kCellShift;
        // Can give a value up to 7. GetCellRegion finds no region on layers above 1, so such a
        // connection adds no link.
        layer = (point.z >> kLayerShift) & 7;
    }
    return result;
}

// Rebuilds the blocks under the rectangle, then links touching blocks, then connectors, and sorts
// the links last. The world rectangle limits which blocks are linked, so no link between touching
// blocks crosses its border blocks into a neighbouring world.
void UpdateRegionsInWorld(int32_t worldLeft, int32_t worldTop, int32_t worldRight, int32_t worldBottom, int32_t x0,
                          int32_t y0, int32_t x1, int32_t y1, int32_t layer)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, kMapSize);
    y1 = std::min(y1, kMapSize);
    worldLeft = std::clamp(worldLeft, 0, kMapSize);
    worldTop = std::clamp(worldTop, 0, kMapSize);
    worldRight = std::clamp(worldRight, 0, kMapSize);
    worldBottom = std::clamp(worldBottom, 0, kMapSize);
    if (x1 <= x0 || y1 <= y0 || !IsLayer(layer))
        return;
    // The far edges are exclusive, hence the - 1: x from 10 to 33 covers columns 0 to 2, and x
    // from 10 to 32 only 0 and 1.
    const int c0 = x0 / 16, c1 = (x1 - 1) / 16, r0 = y0 / 16, r1 = (y1 - 1) / 16;
    // All blocks are rebuilt before any is linked, since a rebuild drops a block's links and would
    // undo those just made to its neighbour.
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column)
            RebuildBlock(column, row, layer);

    // Every pair of touching blocks with a rebuilt one is linked once, and every connector leading out of or
    // into a rebuilt block: relinking pairs of untouched blocks would only double their links, and a pair left
    // out (the north-east neighbour of the last column, a teleport far away) would lose its link for good.
    const int firstColumn = worldLeft / 16, lastColumn = (worldRight - 1) / 16;
    const int firstRow = worldTop / 16, lastRow = (worldBottom - 1) / 16;
    auto rebuilt = [&](int column, int row) { return column >= c0 && column <= c1 && row >= r0 && row <= r1; };
    // One block further out on each side, within the world. Each block looks only east,
    // south-west, south and south-east, so a pair comes up once. With (3, 3) rebuilt, four pairs
    // start there and four reach it, from (2, 2), (3, 2), (4, 2) and (2, 3).
    const int fromRow = std::max(r0 - 1, firstRow), toRow = std::min(r1 + 1, lastRow);
    const int fromColumn = std::max(c0 - 1, firstColumn), toColumn = std::min(c1 + 1, lastColumn);
    for (int i = fromRow; i <= toRow; ++i)
        for (int k = fromColumn; k <= toColumn; ++k) {
            const bool self = rebuilt(k, i);
            if (k + 1 <= lastColumn && (self || rebuilt(k + 1, i)))
                LinkBlocks(k, i, k + 1, i, layer);
            if (i + 1 <= lastRow) {
                if (k - 1 >= firstColumn && (self || rebuilt(k - 1, i + 1)))
                    LinkBlocks(k, i, k - 1, i + 1, layer);
                if (self || rebuilt(k, i + 1))
                    LinkBlocks(k, i, k, i + 1, layer);
                if (k + 1 <= lastColumn && (self || rebuilt(k + 1, i + 1)))
                    LinkBlocks(k, i, k + 1, i + 1, layer);
            }
        }
    ConnectorFilter into;
    into.all = false;
    into.c0 = c0;
    into.c1 = c1;
    into.r0 = r0;
    into.r1 = r1;
    into.layer = layer;
    // Scans the whole world on both layers, because a connector in any block may lead into a
    // rebuilt one.
    for (int sourceLayer = 0; sourceLayer < 2; ++sourceLayer)
        for (int i = firstRow; i <= lastRow; ++i)
            for (int k = firstColumn; k <= lastColumn; ++k) {
                const bool source = sourceLayer == layer && rebuilt(k, i);
                LinkConnectorsFiltered(k, i, sourceLayer, source ? ConnectorFilter() : into);
            }
    // The rebuilt blocks' neighbours got their new links last; a map built whole has them in block order.
    for (int i = fromRow; i <= toRow; ++i)
        for (int k = fromColumn; k <= toColumn; ++k)
            for (CPathRegion* region : GetRegionBlock(k, i, layer))
                region->OrderLinks();
}

void UpdateRegions(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer)
{
    int32_t world[4];
    GetPathWorldRect(x0, y0, world);
    UpdateRegionsInWorld(world[0], world[1], world[2], world[3], x0, y0, x1, y1, layer);
}

// Works in whole blocks: x from 10 to 20 drops all of columns 0 and 1. Regions in the blocks
// around stay, but lose their links to the dropped ones.
void ClearRegions(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, kMapSize);
    y1 = std::min(y1, kMapSize);
    if (x1 <= x0 || y1 <= y0)
        return;
    for (int layer = 0; layer < 2; ++layer)
        for (int row = y0 / 16; row <= (y1 - 1) / 16; ++row)
            for (int column = x0 / 16; column <= (x1 - 1) / 16; ++column)
                DropBlock(column, row, layer);
}

void ClearAllRegions()
{
    ClearRegions(0, 0, kMapSize, kMapSize);
}
