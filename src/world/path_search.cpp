/*
 * Plans walks in two stages: a cheapest-route search over the region graph, then a cell-by-cell
 * search confined to the next one to three regions of that route. FindPath drives both: it trims
 * or replans the unit's region path, picks a near target cell, has PrepareDistanceMap wall off the
 * area, lets FineSearch spread distances from the target back to the unit, and hands over to
 * BuildSteps, which walks down them. RegionPathCost uses the coarse stage alone. Results stay in
 * shared scratch state, the regions' stamp and cost and DistanceGrid, and must be read before the
 * next search starts.
 */
#include "world/path_search.h"

#include "shell/session_services.h"
#include "world/world.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

uint16_t searchStamp = 0;
int32_t heapSize = 0;
// The region search's open list, ascending by cost, a region before the regions of equal cost; entries before
// openHead are taken.
std::vector<CPathRegion*> openList;
size_t openHead = 0;

// Estimates distance without a square root: the longer axis counts in full, the shorter by half,
// rounded down. For dx = -3 and dy = 4 that is 4 + 3 / 2 = 5.
int Metric(int dx, int dy)
{
    dx = std::abs(dx);
    dy = std::abs(dy);
    return std::max(dx, dy) + std::min(dx, dy) / 2;
}

size_t OpenLowerBound(uint32_t cost)
{
    auto first = openList.begin() + ptrdiff_t(openHead);
    return size_t(
        std::lower_bound(first, openList.end(), cost, [](const CPathRegion* r, uint32_t c) { return r->cost < c; }) -
        openList.begin());
}

// The cost comes as an argument because the caller writes region->cost after the insertion; until
// that write the list must not be searched again. Landing before its equals, the newest of several
// regions of equal cost is taken first.
void OpenInsert(CPathRegion* region, uint32_t cost)
{
    openList.insert(openList.begin() + ptrdiff_t(OpenLowerBound(cost)), region);
}

// Takes a region out of the open list; false when it is not there.
bool OpenRemove(CPathRegion* region)
{
    // region->cost has to be the value the region was filed under, so removal must come before the
    // cost is lowered. Equal costs form one run, scanned from its first entry.
    for (size_t i = OpenLowerBound(region->cost); i < openList.size() && openList[i]->cost == region->cost; ++i)
        if (openList[i] == region) {
            openList.erase(openList.begin() + ptrdiff_t(i));
            return true;
        }
    return false;
}

// The stamped region of a block's list nearest a cell, or none.
CPathRegion* NearestStampedInBlock(int column, int row, int layer, int x, int y)
{
    CPathRegion* best = nullptr;
    int bestMetric = 0;
    for (CPathRegion* region : GetRegionBlock(column, row, layer)) {
        if (!IsStamped(region))
            continue;
        const int metric = Metric(region->centreX - x, region->centreY - y);
        if (!best || metric < bestMetric) {
            best = region;
            bestMetric = metric;
        }
    }
    return best;
}

// After a failed route search: along the blocks of the straight line from the goal's block toward the start's,
// the reached region nearest the goal.
CPathRegion* NearestRegionTowardGoal(const CPathRegion* start, int goalX, int goalY, int layer)
{
    const int startColumn = start->centreX >> 4, startRow = start->centreY >> 4;
    const int goalColumn = goalX >> 4, goalRow = goalY >> 4;
    // Must be settled first: with both differences 0 the row loop below would divide by zero.
    if (startColumn == goalColumn && startRow == goalRow)
        return NearestStampedInBlock(goalColumn, goalRow, layer, goalX, goalY);
    const int dc = startColumn - goalColumn, dr = startRow - goalRow;
    if (std::abs(dc) > std::abs(dr)) {
        const int step = dc > 0 ? 1 : -1;
        for (int column = goalColumn;; column += step) {
            // Integer interpolation along the longer axis, truncated toward zero. From goal block
            // (2, 3) to start block (6, 5), dc is 4 and dr is 2: column 3 gives row 3 + 2 / 4 = 3,
            // column 4 gives row 4, column 6 gives row 5.
            const int row = goalRow + (column - goalColumn) * dr / dc;
            if (CPathRegion* found = NearestStampedInBlock(column, row, layer, goalX, goalY))
                return found;
            if (column == startColumn)
                break;
        }
    } else {
        const int step = dr > 0 ? 1 : -1;
        for (int row = goalRow;; row += step) {
            const int column = goalColumn + (row - goalRow) * dc / dr;
            if (CPathRegion* found = NearestStampedInBlock(column, row, layer, goalX, goalY))
                return found;
            if (row == startRow)
                break;
        }
    }
    return nullptr;
}

// The region to plan toward when the goal's cannot be reached: the cheapest reached region among the nine cells
// around the goal, else the nearest toward it along the line of blocks.
CPathRegion* SubstituteRegion(const CPathRegion* start, int goalX, int goalY, int goalLayer, int plane)
{
    CPathRegion* best = nullptr;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            CPathRegion* region = GetCellRegion(goalX + dx, goalY + dy, goalLayer, plane);
            if (region && IsStamped(region) && (!best || region->cost < best->cost))
                best = region;
        }
    return best ? best : NearestRegionTowardGoal(start, goalX, goalY, goalLayer);
}

uint8_t CellLabel(int x, int y, int layer, int plane)
{
    return CCellWordGrid::Contains(x, y) ? RegionLabelGrid.planes[layer][plane][y * kMapSize + x] : 0;
}

// In the region's block, columns outer and rows inner: the first cell of the region whose connector leads into
// the next region.
bool FindConnectorCell(const CPathRegion* region, const CPathRegion* next, int& outX, int& outY)
{
    const int layer = region->GetLayer(), plane = region->GetPlane();
    const int x0 = region->GetBlockColumn() * kRegionBlockSize, y0 = region->GetBlockRow() * kRegionBlockSize;
    for (int x = x0; x < x0 + kRegionBlockSize; ++x)
        for (int y = y0; y < y0 + kRegionBlockSize; ++y) {
            if (CellLabel(x, y, layer, plane) != region->label || !(CellGrid.Get(x, y) & kCellConnector))
                continue;
            // GetCellConnection returns the other end in these three, so they are copies that
            // leave the loop variables intact. Results from 0xFFFE up count as no connection, and
            // the far end is not looked up for them.
            int32_t tx = x, ty = y, tl = layer;
            if (GetCellConnection(0, tx, ty, tl) < 0xFFFE && GetCellRegion(tx, ty, tl, plane) == next) {
                outX = x;
                outY = y;
                return true;
            }
        }
    return false;
}

// Over the region's box, columns outer and rows inner: its cell nearest the given one.
void ClampToRegion(int x, int y, const CPathRegion* region, int& outX, int& outY)
{
    const int layer = region->GetLayer(), plane = region->GetPlane();
    int bestMetric = -1;
    // The region's centre stands as the answer when no cell in the box carries its label.
    outX = region->centreX;
    outY = region->centreY;
    for (int cx = region->left; cx < region->right; ++cx)
        for (int cy = region->top; cy < region->bottom; ++cy) {
            if (CellLabel(cx, cy, layer, plane) != region->label)
                continue;
            const int metric = Metric(cx - x, cy - y);
            if (bestMetric < 0 || metric < bestMetric) {
                bestMetric = metric;
                outX = cx;
                outY = cy;
            }
        }
}

bool HasConnectorLink(const CPathRegion* from, const CPathRegion* to)
{
    // Both conditions sit in one test, so a plain link to the same region does not hide a
    // connector listed after it.
    for (int32_t i = 0; i < from->links.GetSize(); ++i)
        if (from->links[i] == to && (from->linkCosts[size_t(i)] & kLinkConnector))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Shared pieces

StepSequence AddStep(StepSequence steps, int32_t direction)
{
    // A full sequence comes back unchanged, since a twentieth step would land on the flag at bit
    // 57.
    const int32_t count = StepCount(steps);
    if (count >= kMaxSteps)
        return steps;
    // The old count must be cleared before the new one is OR-ed in: going from 1 to 2 would
    // otherwise give 1 | 2 = 3. Bits 57 and 58 stay untouched, so BuildSteps can set a flag
    // between two steps.
    steps &= ~(StepSequence(31) << 59);
    steps |= StepSequence(direction & 7) << (3 * count);
    return steps | StepSequence(count + 1) << 59;
}

uint16_t GetSearchStamp()
{
    return searchStamp;
}

void SetSearchStamp(uint16_t value)
{
    searchStamp = value;
}

uint16_t AdvanceSearchStamp()
{
    // At the top of the 16-bit range the counter starts over. Without zeroing the stamps first, a
    // region untouched since an early search would match the reused number and pass off its old
    // cost as current. Restarting at 1 keeps the zeroed regions apart.
    if (searchStamp == 0xFFFF) {
        for (int32_t i = 0; i < kRegionBlockCount; ++i)
            for (CPathRegion* region : GetRegionBlockByIndex(i))
                region->stamp = 0;
        searchStamp = 1;
    } else {
        ++searchStamp;
    }
    return searchStamp;
}

void HeapClear()
{
    heapSize = 0;
}

bool HeapEmpty()
{
    return heapSize == 0;
}

void HeapPush(int32_t x, int32_t y, uint16_t cost)
{
    // Every search pushes a cell at most once, and the queue holds every cell of the map space.
    if (heapSize >= kSearchQueueSize)
        return;
    // The new entry is not written until its place is known: parents costing more are copied down
    // into the gap. Cost 5 below a parent of 9 and a grandparent of 3 moves the 9 down and stops.
    int32_t i = heapSize++;
    while (i > 0) {
        const int32_t parent = (i - 1) / 2;
        if (SearchQueue[parent].cost <= cost)
            break;
        SearchQueue[i] = SearchQueue[parent];
        i = parent;
    }
    // Coordinates are narrowed to a byte each, so they have to lie between 0 and 255.
    SearchQueue[i] = {uint8_t(x), uint8_t(y), cost};
}

SearchQueueEntry HeapPop()
{
    // Needs a non-empty heap, which FineSearch checks before each call; otherwise heapSize would
    // go negative.
    const SearchQueueEntry root = SearchQueue[0];
    const SearchQueueEntry moved = SearchQueue[--heapSize];
    int32_t i = 0;
    for (;;) {
        const int32_t left = 2 * i + 1;
        if (left >= heapSize)
            break;
        int32_t child = left;
        if (left + 1 < heapSize && SearchQueue[left + 1].cost < SearchQueue[left].cost)
            child = left + 1;
        if (!(SearchQueue[child].cost < moved.cost))
            break;
        SearchQueue[i] = SearchQueue[child];
        i = child;
    }
    if (heapSize > 0)
        SearchQueue[i] = moved;
    return root;
}

void GetPathWorldRect(int32_t x, int32_t y, int32_t rect[4])
{
    const SessionTables& session = GetSessionTables();
    auto take = [&](const CWorld* world) {
        if (!world || world->right <= world->left || world->bottom <= world->top)
            return false;
        rect[0] = world->left;
        rect[1] = world->top;
        rect[2] = world->right;
        rect[3] = world->bottom;
        return true;
    };
    // A world not yet in the session (one being loaded) is not another world's business: the map space stands in.
    for (const CWorld* world : session.worlds)
        if (world && x >= world->left && x < world->right && y >= world->top && y < world->bottom && take(world))
            return;
    rect[0] = rect[1] = 0;
    rect[2] = rect[3] = kMapSize;
}

// ---------------------------------------------------------------------------------------------------------------
// The region search

int32_t FindRegionRoute(CPathRegion* start, CPathRegion* goal)
{
    // Raised before the start is checked, so that even a call without a start retires the results
    // of the search before.
    const uint16_t stamp = AdvanceSearchStamp();
    if (!start)
        return 0;
    // With the goal equal to the start nothing can undercut this 0, and the result is 0, the same
    // as for unreachable; FindPath and RegionPathCost therefore handle that case themselves.
    start->cost = 0;
    start->stamp = stamp;
    openList.clear();
    openHead = 0;
    openList.push_back(start);
    uint32_t best = 0xFFFF;
    while (openHead < openList.size()) {
        CPathRegion* region = openList[openHead++];
        const uint32_t d = region->cost;
        // The list is ascending, so once a region costs more than the goal nothing behind it can
        // shorten the route. A null goal is not met at all, and the search then stamps everything
        // within reach, which SubstituteRegion builds on.
        if (best < d)
            break;
        for (int32_t i = 0; i < region->links.GetSize(); ++i) {
            const uint16_t word = region->linkCosts[size_t(i)];
            if (word & kLinkBlocked)
                continue;
            CPathRegion* next = region->links[i];
            const uint32_t n = d + (word & kLinkCostMask);
            if (n > 0xFFFE)
                continue; // beyond what a cost word holds
            if (next->stamp == stamp) {
                // A region already taken costs no more than d, so it drops out here; what goes on
                // is still in the open list.
                if (n >= next->cost)
                    continue;
                OpenRemove(next);
                OpenInsert(next, n);
            } else {
                OpenInsert(next, n);
                next->stamp = stamp;
            }
            next->cost = uint16_t(n);
            if (next == goal)
                best = n;
        }
    }
    openList.clear();
    openHead = 0;
    return best == 0xFFFF ? 0 : goal->cost;
}

// Traces the route backwards: the predecessor of a region is a stamped neighbour whose cost plus
// the link's cost gives exactly the region's own. With the goal at 30, a neighbour at 18 over a
// link of 12 fits, one at 20 over 12 does not. The cost is read from the link back toward the
// start, so both regions must list each other at the same cost.
bool BuildRegionPath(CPathRegion* start, CPathRegion* goal, CRegionArray& path, uint32_t& connectorBits)
{
    path.RemoveAll();
    connectorBits = 0;
    if (!start || !goal || !IsStamped(goal))
        return false;
    path.Add(goal);
    CPathRegion* current = goal;
    uint32_t cost = goal->cost;
    while (current != start) {
        CPathRegion* previous = nullptr;
        uint16_t word = 0;
        for (int32_t i = 0; i < current->links.GetSize(); ++i) {
            CPathRegion* other = current->links[i];
            word = current->linkCosts[size_t(i)];
            // The strictly lower cost makes each hop descend, so the walk back cannot circle.
            if (IsStamped(other) && other->cost < cost && uint32_t(other->cost + (word & kLinkCostMask)) == cost) {
                previous = other;
                break;
            }
        }
        if (!previous) {
            path.RemoveAll();
            connectorBits = 0;
            return false;
        }
        // Hops nearer the start are found later and push the others up, so the first hop ends in
        // bit 0: for a route A, B, C with a connector between A and B alone, 0 comes first, then 0
        // * 2 + 1 = 1. Beyond 32 hops the bits farthest from the start are lost; FindPath reads
        // bits 0 and 1.
        connectorBits = connectorBits * 2 + ((word & kLinkConnector) ? 1 : 0);
        path.InsertAt(0, previous);
        current = previous;
        cost = previous->cost;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The cell search

int32_t PrepareDistanceMap(const CPathRegion* a, const CPathRegion* b, const CPathRegion* c)
{
    int left = a->left, top = a->top, right = a->right, bottom = a->bottom;
    for (const CPathRegion* region : {b, c})
        if (region) {
            left = std::min(left, region->left);
            top = std::min(top, region->top);
            right = std::max(right, region->right);
            bottom = std::max(bottom, region->bottom);
        }
    DistanceGrid.FillRect(left, top, right, bottom, kDistanceUnvisited);
    // The ring closes the search in. It is drawn wherever it lies on the map space: outside the world a stale
    // distance could otherwise let the search wander.
    DistanceGrid.FillRect(left - 1, top - 1, right + 1, top, kDistanceWall);
    // The top and bottom strips take in the corners, so the side strips need just the rows
    // between; a gap at a corner would let a diagonal step out.
    DistanceGrid.FillRect(left - 1, bottom, right + 1, bottom + 1, kDistanceWall);
    DistanceGrid.FillRect(left - 1, top, left, bottom, kDistanceWall);
    DistanceGrid.FillRect(right, top, right + 1, bottom, kDistanceWall);
    if (!c)
        return -1;
    // Label 5 in block column 3, row 2 gives 5 + 768 + 8192 = 8965; BuildSteps takes the parts out
    // again with the same shifts.
    return c->label | c->GetBlockColumn() << 8 | c->GetBlockRow() << 12;
}

int32_t FineSearch(int32_t x, int32_t y, int32_t targetX, int32_t targetY, int32_t layer, const uint16_t kindCosts[16],
                   const uint16_t occupancyCosts[8])
{
    if (!CCellWordGrid::Contains(targetX, targetY) || (layer != 0 && layer != 1))
        return 0;
    uint16_t* distance = DistanceGrid.Data();
    HeapClear();
    // The target gets 0 without a test of its kind or occupancy, and cells pay on entry, so the
    // sum leaves out the target's cost and includes that of the unit's own cell. The two tables
    // must therefore allow entering the unit's cell too.
    distance[targetY * kMapSize + targetX] = 0;
    HeapPush(targetX, targetY, 0);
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
            // A cell keeps the first distance it gets. Its entry cost is the same from each side
            // and the heap yields distances in ascending order, so the first neighbour able to
            // enter it is also the cheapest, and no entry needs lowering later.
            if (distance[index] != kDistanceUnvisited)
                continue;
            const uint32_t word = CellGrid[index];
            const int occupancy = CellOccupancy(word, layer);
            if (occupancy != 4 && !IsEdgeOpen(px, py, direction, layer))
                continue;
            const int v = kindCosts[GetLayerKind(nx, ny, layer)];
            const int w = occupancyCosts[occupancy];
            const int c = v + w + d;
            // A distance never takes a marker's value, so the walk cannot mistake one for the other.
            if (v == 0 || w == 0xFFFF || c >= kDistanceWall) {
                distance[index] = kDistanceBlocked;
                continue;
            }
            distance[index] = uint16_t(c);
            HeapPush(nx, ny, uint16_t(c));
            // Stopping here is enough for BuildSteps: the cells that lead down from the unit were
            // popped earlier and have their distances.
            if (nx == x && ny == y)
                return c;
        }
    }
    return 0;
}

StepSequence BuildSteps(int32_t x, int32_t y, int32_t layer, uint8_t movementClass, int32_t key, CRegionArray& path)
{
    const int plane = movementClass & 1;
    StepSequence steps = 0;
    int cx = x, cy = y;
    int h = DistanceGrid.Get(cx, cy);
    int32_t t = 1;
    for (int i = 0; i < kMaxSteps; ++i) {
        // A step needs a strictly smaller distance, so the walk cannot circle, and walls, blocked
        // and unvisited cells are out because their values lie above the distances. Of equal
        // neighbours the first direction wins.
        int chosen = -1, chosenDistance = h;
        for (int direction = 0; direction < 8; ++direction) {
            if (!IsEdgeOpen(cx, cy, direction, layer))
                continue;
            const int value = DistanceGrid.Get(cx + DirectionDx[direction], cy + DirectionDy[direction]);
            if (value < chosenDistance) {
                chosen = direction;
                chosenDistance = value;
            }
        }
        if (chosen < 0)
            break;
        steps = AddStep(steps, chosen);
        cx += DirectionDx[chosen];
        cy += DirectionDy[chosen];
        h = chosenDistance;
        // A cell without a region (an object's cell entered across its edges) leaves the path as it is.
        if (CPathRegion* region = GetCellRegion(cx, cy, layer, plane)) {
            // t is the index of the region expected next. Entering path[t] just moves t on; a
            // different region replaces the rest of the plan: with path A, B, C and a step from A
            // into D, the path becomes A, D and the changed flag goes up.
            if (t - 1 >= path.GetSize() || region != path[t - 1]) {
                if (!(t < path.GetSize() && region == path[t])) {
                    path.RemoveFrom(t);
                    path.Add(region);
                    steps |= kStepsChanged;
                }
                ++t;
            }
        }
        if (h == 0) {
            steps |= kStepsEnded;
            break;
        }
        // Entering the third region ends the walk early without the ended flag, so the next
        // FindPath call can look further along the route.
        if (key != -1 && CellLabel(cx, cy, layer, plane) == (key & 0xFF) && (cx >> 4) == ((key >> 8) & 15) &&
            (cy >> 4) == ((key >> 12) & 15))
            break;
    }
    return steps;
}

// ---------------------------------------------------------------------------------------------------------------
// Unit paths and route costs

StepSequence FindPath(int32_t x, int32_t y, int32_t layer, int32_t goalX, int32_t goalY, int32_t goalLayer,
                      uint8_t movementClass, const uint16_t kindCosts[16], const uint16_t occupancyCosts[8],
                      CRegionArray& path)
{
    if (x == goalX && y == goalY && layer == goalLayer) {
        path.RemoveAll();
        return 0;
    }
    const int plane = movementClass & 1;
    CPathRegion* start = GetCellRegion(x, y, layer, plane);
    if (!start)
        return 0;
    // Regions already passed drop off the front: with the unit now in B, a path A, B, C becomes B,
    // C. If the unit has strayed, nothing is left and a new plan is made.
    while (!path.IsEmpty() && path[0] != start)
        path.RemoveAt(0);
    // A region that left the graph since the path was planned cannot be walked toward: plan again.
    for (CPathRegion* region : path)
        if (!region->IsValid()) {
            path.RemoveAll();
            break;
        }
    CPathRegion* goal = GetCellRegion(goalX, goalY, goalLayer, plane);
    // The hop, 0 or 1, that goes through a connector, or -1 when neither does; the nearer one
    // wins.
    int k = -1;
    if (path.IsEmpty()) {
        uint32_t bits = 0;
        if (goal == start) {
            path.Add(start);
        } else {
            CPathRegion* target = goal;
            if (!FindRegionRoute(start, goal)) {
                target = SubstituteRegion(start, goalX, goalY, goalLayer, plane);
                if (!target)
                    return 0;
            }
            if (!BuildRegionPath(start, target, path, bits))
                return 0;
        }
        k = (bits & 1) ? 0 : (bits & 2) ? 1 : -1;
    } else if (path.GetSize() >= 2 && HasConnectorLink(path[0], path[1])) {
        k = 0;
    } else if (path.GetSize() >= 3 && HasConnectorLink(path[1], path[2])) {
        k = 1;
    }

    int targetX = goalX, targetY = goalY, ahead = 0;
    if (k >= 0 && k + 1 < path.GetSize()) {
        // The walk has to end on the connector, so the target is its cell in path[k] and the map
        // ends at that region.
        if (!FindConnectorCell(path[k], path[k + 1], targetX, targetY))
            return 0;
        if (targetX == x && targetY == y)
            return kStepsEnded;
        ahead = k;
    } else if (path.GetSize() >= 3) {
        targetX = path[2]->centreX;
        targetY = path[2]->centreY;
        ahead = 2;
    } else {
        CPathRegion* last = path[path.GetSize() - 1];
        if (goal != last) {
            // The goal lies outside the last region, as after a substitution, so the nearest cell
            // of that region stands in. For a unit already on it, clearing the path makes the next
            // call plan anew.
            ClampToRegion(goalX, goalY, last, targetX, targetY);
            if (targetX == x && targetY == y) {
                path.RemoveAll();
                return 0;
            }
        }
        ahead = path.GetSize() - 1;
    }
    const int32_t key = PrepareDistanceMap(path[0], ahead >= 1 ? path[1] : nullptr, ahead == 2 ? path[2] : nullptr);
    if (!FineSearch(x, y, targetX, targetY, layer, kindCosts, occupancyCosts))
        return 0;
    return BuildSteps(x, y, layer, movementClass, key, path);
}

int32_t RegionPathCost(int32_t x, int32_t y, int32_t layer, int32_t& goalX, int32_t& goalY, int32_t& goalLayer,
                       int32_t flags)
{
    if (x == goalX && y == goalY && layer == goalLayer)
        return 0;
    const int plane = flags & kRoutePlane;
    CPathRegion* start = GetCellRegion(x, y, layer, plane);
    if (!start)
        return -1;
    CPathRegion* goal = GetCellRegion(goalX, goalY, goalLayer, plane);
    if (!goal && (flags & kRouteNoSubstitute))
        return -1;
    CRegionArray path;
    if (goal != start) {
        CPathRegion* target = goal;
        if (!FindRegionRoute(start, goal)) {
            if (flags & kRouteNoSubstitute)
                return -1;
            target = SubstituteRegion(start, goalX, goalY, goalLayer, plane);
            if (!target)
                return -1;
            // Written back before the reach-only test, so the caller learns the replaced goal in
            // that mode too.
            goalX = target->centreX;
            goalY = target->centreY;
            goalLayer = target->GetLayer();
        }
        uint32_t bits = 0;
        if (!BuildRegionPath(start, target, path, bits))
            return -1;
    } else {
        path.Add(start);
    }
    if (flags & kRouteReachOnly)
        return 0;
    int32_t sum = 0;
    // Takes the first link to each following region, without its flag bits; a path of one region
    // sums to 0.
    for (int32_t i = 0; i + 1 < path.GetSize(); ++i) {
        const CPathRegion* from = path[i];
        for (int32_t j = 0; j < from->links.GetSize(); ++j)
            if (from->links[j] == path[i + 1]) {
                sum += from->linkCosts[size_t(j)] & kLinkCostMask;
                break;
            }
    }
    return sum;
}
