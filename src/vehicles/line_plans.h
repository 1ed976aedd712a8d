// What the placement tool, the construction vehicle and the editor ask of the line planners: the cell test of
// a construction, the tests of a bridge end and of a bridge or tunnel start, and the planners that list the
// cells of a wide (two-cell) or narrow line between two points with each cell's plan state in the third word
// (0 not part of the work, 1 a span cell or a cell to dig, 2 an end cell of a bridge).
#pragma once
#include "world/point3.h"

#include <cstdint>

// Build kinds, shared with the construction vehicle's modes and its script constants.
enum BuildKind : int32_t {
    kBuildNone = 0,
    kBuildBuilding = 1,
    kBuildWall = 2,
    kBuildTrench = 3,
    kBuildFlatTerrain = 4,
    kBuildWideBridge = 5,
    kBuildNarrowBridge = 6,
    kBuildWideTunnel = 7,
    kBuildNarrowTunnel = 8,
    kBuildConvertCell = 9,
};

// Bridge direction codes: the way a bridge runs away from an end cell.
enum : int32_t {
    kBridgeTowardYPlus = 0,
    kBridgeTowardYMinus = 1,
    kBridgeTowardXPlus = 2,
    kBridgeTowardXMinus = 3,
    kBridgeSpan = -1,
};

// Heights of the ground and of a deck may differ by less than this where a bridge meets land.
constexpr int32_t kSlopeTolerance = 160;
// The tunnel byte of rock that no tunnel may be dug through.
constexpr uint8_t kTunnelRockByte = 65;

// 1 when the cell may take a construction of the build kind. `own` is the asking vehicle's position (its cell
// passes when allowOwnCell is set); `rect` the world rectangle (left, top, right, bottom; right and bottom
// exclusive), for the exits of buildings. skipKindTest skips the cell kind test of a trench.
uint8_t TestBuildCell(int32_t kind, int32_t x, int32_t y, int32_t layer, const CPoint3& own, const int32_t rect[4],
                      int32_t allowOwnCell, int32_t skipKindTest);
// 1 when the cell can end a bridge running away from it in the direction code.
int32_t TestBridgeEnd(int32_t x, int32_t y, int32_t direction);
// Start tests of a first click: bridges on layer 0 only, tunnels on layer 1 only.
int32_t TestWideBridgeStart(int32_t x, int32_t y, int32_t layer);
int32_t TestNarrowBridgeStart(int32_t x, int32_t y, int32_t layer);
int32_t TestTunnelStart(int32_t x, int32_t y, int32_t layer);

// The heights where a bridge end meets the land behind it, for a line running (dx, dy) from the end cell: the
// mean height of the cell's edge facing away from the line (near) and of the parallel edge one cell further
// (back). The wide form takes a pair of adjacent cells and the three grid points along each edge.
void GetEndEdgeHeights(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t& nearHeight, int32_t& backHeight);
void GetWideEndEdgeHeights(const CPoint3& a, const CPoint3& b, int32_t dx, int32_t dy, int32_t& nearHeight,
                           int32_t& backHeight);
// Whether a cell (a pair) can be the far end of a bridge from a start with back height b0 whose deck stands at
// h; deck gets the deck height to use.
bool TestNarrowFarEnd(int32_t x, int32_t y, int32_t dx, int32_t dy, bool fromPiece, int32_t h, int32_t b0,
                      int32_t& deck);
bool TestWideFarEnd(const CPoint3& a, const CPoint3& b, int32_t dx, int32_t dy, bool fromPiece, int32_t h, int32_t b0,
                    int32_t& deck);

// Bridges: both points on layer 0, else 0. 1 when a bridge can be built from the start: the list then holds
// the plan states and deck its deck height (a plan that found no far end still succeeds, up to where it
// stopped); 0 with every state 0 when not.
uint8_t PlanWideLine(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t& deck);
uint8_t PlanNarrowLine(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t& deck);
// Tunnels: both points on layer 1, else 0. Cells to dig get 1; dug cells 0; the first rock cell ends the line.
uint8_t PlanWideTunnel(const CPoint3& a, const CPoint3& b, CPoint3Array& cells);
uint8_t PlanNarrowTunnel(const CPoint3& a, const CPoint3& b, CPoint3Array& cells);
