// The ground passes of a camera view and what they share: the merge codes of the lit vertices, the point
// projection, the point-in-triangle test, the picking of the cell under the cursor, and the cell markers (edge
// grid arrows and placement symbols) drawn over a cell. Per view, in order: DrawSurfaceGround (or the tunnel
// ground), DrawLavaSurface, DrawWaterSurface (surface views).
#pragma once
#include <cstdint>

// Writes screen x, screen y and depth of the point (cells; height in cells) into out; returns out.
float* ProjectPoint(float* out, float x, float y, float height);
int32_t IsPointInScreenTriangle(const float* a, const float* b, const float* c, const float* p, int32_t winding);
void ComputeMergeCodes();
void DrawSurfaceGround();
void DrawWaterSurface();
void DrawLavaSurface();

// Per view: the visible area, its lighting and fog, the pick, the ground passes, and the rain and snow or the
// see-through tunnel walls; the pick is switched off when the cursor lies outside the view. 0 when the view sees
// no terrain.
int32_t DrawTerrainOfView();

// A cell's four corners: 0 = (x, y), 1 = (x+1, y), 2 = (x, y+1), 3 = (x+1, y+1).
struct CellCorner
{
    float pos[3];
    float shade;
    float fog;
};
struct CellCorners
{
    CellCorner c[4];
};

// The two triangles a cell is drawn as, by corner numbers.
struct CellSplit
{
    int8_t t[2][3];
};
constexpr CellSplit kSplitTunnel{{{2, 3, 0}, {0, 3, 1}}};  // along (x, y)-(x+1, y+1)
constexpr CellSplit kSplitOther{{{2, 3, 1}, {2, 1, 0}}};   // along (x+1, y)-(x, y+1)

// The picking of one drawn cell (layer 1 tunnels, 0 water and lava).
void PickCell(const CellCorners& cell, int32_t x, int32_t y, int32_t layer);
// Edge grid arrows of a cell (layer bit base 4 on the surface, 8 in tunnels) and its placement symbol (mark of
// layer 0 or 1), drawn as two fog triangles.
void DrawEdgeGrid(const CellCorners& cell, int32_t x, int32_t y, int32_t bitBase, const CellSplit& split);
void DrawPlacementSymbol(const CellCorners& cell, int32_t x, int32_t y, int32_t layer, const CellSplit& split);
// The edge grid is shown: the shortcut key is held or "Graph.Web" is set.
bool EdgeGridOn();
// The detail request of water, lava, walls and markers.
int32_t MarkerDetail();

// Frame and texture rotation of a water cell from its flood mask (1 P00, 2 P10, 4 P01, 8 P11) and diagonal flag
// (bit 15 of the cell word); open water (masks 0 and 15) answers rotation 0 and base -1.
struct ShoreFrame
{
    int32_t base;
    int32_t rotation;
};
ShoreFrame ShoreFrameOf(int32_t mask, bool diagonal);
// The lava frame of a cell at a game tick.
int32_t LavaFrame(int32_t x, int32_t y, uint32_t tick);
// The open-water frame of a cell at a frame count.
int32_t OpenWaterFrame(int32_t x, int32_t y, uint32_t frame);

// The frame loop's count of drawn frames, which animates the water.
extern uint32_t TerrainFrameCounter;
