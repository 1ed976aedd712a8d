// Path search: the coarse search over the region graph (world/path_regions.h), the fine cell search inside the
// next regions of a route, the step sequences units walk, route costs for the computer player, and the flyers'
// straight line and flood fill over the air grid.
//
// Every search is deterministic: directions in the fixed grid order, the heap and sorted-list rules below, and
// the first of equal candidates. The searches share DistanceGrid, SearchQueue and the search stamp; one runs at
// a time, on the game-tick thread.
#pragma once
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <cstdint>

// A step sequence: step i (0..18) in bits 3i..3i+2 as a grid direction; bit 57 ended (the walk reached its
// target, or a straight line stopped before 19 steps); bit 58 the unit's region path changed; bits 59-63 the
// number of steps. Only bit 57 set: the unit stands on the connector cell it has to use.
using StepSequence = uint64_t;
constexpr int kMaxSteps = 19;
constexpr StepSequence kStepsEnded = StepSequence(1) << 57;
constexpr StepSequence kStepsChanged = StepSequence(1) << 58;
inline int32_t StepCount(StepSequence steps)
{
    return int32_t(steps >> 59);
}
inline int32_t StepAt(StepSequence steps, int32_t index)
{
    return int32_t(steps >> (3 * index)) & 7;
}
// Appends one direction to a sequence holding fewer than 19 steps.
StepSequence AddStep(StepSequence steps, int32_t direction);

// Distance map values besides distances.
enum : uint16_t {
    kDistanceWall = 0xFEFE,
    kDistanceBlocked = 0xFFFE,
    kDistanceUnvisited = 0xFFFF,
};

// The search stamp: each region search raises it; a region's cost is valid while its stamp equals it.
uint16_t GetSearchStamp();
void SetSearchStamp(uint16_t value);
uint16_t AdvanceSearchStamp();
inline bool IsStamped(const CPathRegion* region)
{
    return region->stamp == GetSearchStamp();
}

// The goal's route cost (1..0xFFFE), 0 when unreachable; stamps every reached region.
int32_t FindRegionRoute(CPathRegion* start, CPathRegion* goal);
// After FindRegionRoute: the regions from the start to the goal; bit k of connectorBits is set when the hop from
// path[k] to path[k + 1] goes through a connector. False (path emptied) when the goal was not reached.
bool BuildRegionPath(CPathRegion* start, CPathRegion* goal, CRegionArray& path, uint32_t& connectorBits);

// The steps toward a goal for a ground or water unit. movementClass bit 0 is the label plane; kindCosts holds
// 16 entry costs by cell kind (0: not entered), occupancyCosts 8 costs by occupancy value (0xFFFF: not
// entered). path is the unit's region path, kept between calls (entry 0 the region it stands in). 0 when there
// is no way.
StepSequence FindPath(int32_t x, int32_t y, int32_t layer, int32_t goalX, int32_t goalY, int32_t goalLayer,
                      uint8_t movementClass, const uint16_t kindCosts[16], const uint16_t occupancyCosts[8],
                      CRegionArray& path);

// Route cost flags.
enum : int32_t {
    kRoutePlane = 0x01,
    kRouteReachOnly = 0x40,
    kRouteNoSubstitute = 0x80,
};
// The summed link cost of the route from a cell to a goal cell: 0 when only reachability was asked or both
// share a region, -1 when there is no route. An unreachable goal is replaced by the nearest reachable region's
// centre (written back) unless flags has kRouteNoSubstitute.
int32_t RegionPathCost(int32_t x, int32_t y, int32_t layer, int32_t& goalX, int32_t& goalY, int32_t& goalLayer,
                       int32_t flags);

// Prepares DistanceGrid over the bounding boxes of the regions given (b and c may be none): unvisited inside,
// walls on the ring around. c's key (label | block column << 8 | block row << 12), or -1 without c.
int32_t PrepareDistanceMap(const CPathRegion* a, const CPathRegion* b, const CPathRegion* c);
// Cell search from the target toward the unit on the prepared map; the unit cell's distance, 0 when the search
// does not get there.
int32_t FineSearch(int32_t x, int32_t y, int32_t targetX, int32_t targetY, int32_t layer, const uint16_t kindCosts[16],
                   const uint16_t occupancyCosts[8]);
// Walks down the distances from the unit's cell, keeping the region path in step.
StepSequence BuildSteps(int32_t x, int32_t y, int32_t layer, uint8_t movementClass, int32_t key, CRegionArray& path);

// The cells of a straight flight from (x0, y0) toward (x1, y1), stopping before a cell of air class 15.
StepSequence TraceAirLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The second sequence's steps after the first's, at most 19 in all.
StepSequence AppendSteps(StepSequence first, StepSequence second);
// Fills DistanceGrid with flight costs from the origin over the world holding it; the unit cell's distance, 0
// when the fill does not get there.
int32_t AirFloodFill(int32_t x, int32_t y, int32_t originX, int32_t originY);
// Steps from the unit's cell toward the origin of the last fill.
StepSequence AirFloodSteps(int32_t x, int32_t y);

// The scratch min-heap of cell searches on SearchQueue (root at 0, children 2i + 1 and 2i + 2): a push moves up
// while the parent's cost is greater; a pop moves the last entry down, taking the right child only when it is
// strictly cheaper than the left, and stops when the child is not cheaper than the entry.
void HeapClear();
bool HeapEmpty();
void HeapPush(int32_t x, int32_t y, uint16_t cost);
SearchQueueEntry HeapPop();

// The rectangle (cells, right and bottom exclusive) of the session's world holding a cell, else the whole map
// space.
void GetPathWorldRect(int32_t x, int32_t y, int32_t rect[4]);
