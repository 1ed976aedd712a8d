/*
 * Runs the terrain passes of one view and supplies the helpers they share. DrawTerrainOfView
 * refreshes the visible area and fog, opens the pick if the cursor is inside the view, draws
 * ground, lava and the remaining passes, then closes the pick. While it is open, cells given to
 * PickCell compete on depth, and the nearest one under the cursor stays in TerrainState.pick. The
 * other functions project points, choose animation frames and draw markers over a cell.
 */
#include "scene/terrain/ground_passes.h"

#include "gameview/command_keys.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/terrain_overlay.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "scene/terrain/terrain_state.h"
#include "scene/terrain/tunnel_ground.h"
#include "scene/terrain/weather_particles.h"
#include "scene/terrain/visible_terrain.h"
#include "scene/texture/texture.h"
#include "foundation/math_tables.h"
#include "world/placement_marks.h"
#include "world/world_grids.h"

#include <algorithm>

uint32_t TerrainFrameCounter = 0;

float* ProjectPoint(float* out, float x, float y, float h)
{
    const Matrix4& m = ViewMatrix;
    const float depth = m[0][2] * x + m[1][2] * y + m[2][2] * h + m[3][2];
    // At depth 0 the factor becomes 0, which puts the point on the view's centre instead of
    // dividing by zero.
    const float f = depth != 0 ? ProjectionScale / depth : 0.0f;
    // Height has no part in screen x, so this relies on m[2][0] being 0, as for a camera that does
    // not roll.
    out[0] = f * (m[0][0] * x + m[1][0] * y + m[3][0]) + CurrentCameraEntry.centreX;
    out[1] = f * (m[0][1] * x + m[1][1] * y + m[2][1] * h + m[3][1]) + CurrentCameraEntry.centreY;
    out[2] = depth;
    return out;
}

int32_t IsPointInScreenTriangle(const float* a, const float* b, const float* c, const float* p, int32_t winding)
{
    const float ax = a[0], ay = a[1], bx = b[0], by = b[1], cx = c[0], cy = c[1], px = p[0], py = p[1];
    // g is twice the signed area, and its sign tells the winding; e1 to e3 place p against the
    // edges. For (0,0), (4,0), (0,4) and p = (1,1), g is 16 and the edges give 4, 8 and 4: a hit
    // with winding 0, a miss otherwise. Points on an edge count as inside, and a triangle without
    // area is a miss either way.
    const float g = (cy - by) * (bx - ax) - (by - ay) * (cx - bx);
    const float e1 = (by - ay) * (ax - px) - (bx - ax) * (ay - py);
    const float e2 = (cy - by) * (bx - px) - (cx - bx) * (by - py);
    const float e3 = (ay - cy) * (cx - px) - (ax - cx) * (cy - py);
    if (winding) {
        if (g >= 0)
            return 0;
        return e1 <= 0 && e2 <= 0 && e3 <= 0 ? 1 : 0;
    }
    return g > 0 && e1 >= 0 && e2 >= 0 && e3 >= 0 ? 1 : 0;
}

// The back ends' own step, run here too while the ground is not drawn (the blend kinds are read either way).
void ComputeMergeCodes()
{
    const TerrainRenderState& s = TerrainState;
    // The smaller of the two counts is used, so the step cannot run past the end of the vertex
    // array.
    ComputeTerrainBlendKinds(TerrainVertices.GetData(), std::min(s.visVertexCount, TerrainVertices.GetSize()),
                             s.visWidth);
}

bool EdgeGridOn()
{
    return IsCommandKeyDown() || TerrainState.web != 0;
}

int32_t MarkerDetail()
{
    return 4096 - int32_t(TerrainState.mipMapLevel);
}

void PickCell(const CellCorners& cell, int32_t x, int32_t y, int32_t layer)
{
    CursorPickState& pick = TerrainState.pick;
    if (!pick.picking)
        return;
    const float p[2] = {CursorScreenX, CursorScreenY};
    float minX = cell.c[0].pos[0], maxX = minX, minY = cell.c[0].pos[1], maxY = minY;
    for (const CellCorner& k : cell.c) {
        minX = std::min(minX, k.pos[0]);
        maxX = std::max(maxX, k.pos[0]);
        minY = std::min(minY, k.pos[1]);
        maxY = std::max(maxY, k.pos[1]);
    }
    // A cheap box test spares most cells the triangle tests.
    if (!(p[0] > minX && p[0] < maxX && p[1] > minY && p[1] < maxY))
        return;
    const int32_t winding = RenderState.YAxisDown;
    const float *p00 = cell.c[0].pos, *p10 = cell.c[1].pos, *p01 = cell.c[2].pos, *p11 = cell.c[3].pos;
    float sum;
    // The pick cuts the cell along P00-P11 whatever split it is drawn with, and the three corner
    // depths of the triangle that was hit are summed as its distance.
    if (IsPointInScreenTriangle(p00, p01, p11, p, winding))
        sum = p00[2] + p01[2] + p11[2];
    else if (IsPointInScreenTriangle(p00, p11, p10, p, winding))
        sum = p00[2] + p11[2] + p10[2];
    else
        return;
    // A negative best sum means nothing has been picked yet. The comparison is strict, so the
    // first of two equal cells stays: sums of 30, 24 and 24 leave the second cell picked.
    if (pick.bestDepthSum < 0 || sum < pick.bestDepthSum) {
        pick.bestDepthSum = sum;
        pick.cellX = x;
        pick.cellY = y;
        pick.layer = layer;
    }
}

namespace {

// Texture coordinates of the corners 0..3 (P00, P10, P01, P11).
struct CornerUV
{
    float uv[4][2];
};

void DrawMarkerQuad(const CellCorners& cell, const CornerUV& uv, const CellSplit& split)
{
    if (!Renderer.DrawTriangleFog)
        return;
    float grey[4][3];
    // The corner's shade fills all three channels, so markers darken with the ground but take no
    // coloured light.
    for (int k = 0; k < 4; ++k)
        grey[k][0] = grey[k][1] = grey[k][2] = cell.c[k].shade;
    for (const auto& t : split.t) {
        const int a = t[0], b = t[1], c = t[2];
        Renderer.DrawTriangleFog(cell.c[a].pos, grey[a], uv.uv[a][0], uv.uv[a][1], cell.c[a].fog, cell.c[b].pos,
                                 grey[b], uv.uv[b][0], uv.uv[b][1], cell.c[b].fog, cell.c[c].pos, grey[c],
                                 uv.uv[c][0], uv.uv[c][1], cell.c[c].fog);
    }
}

CornerUV MarkerUV(bool turned)
{
    // The picture is inset by 1/32 on each side. Turned exchanges a and b on both axes, a half
    // turn: P00 gets (b, b) instead of (a, a).
    const float a = RenderState.TextureCoordScale / 32.0f, b = RenderState.TextureCoordScale * 31.0f / 32.0f;
    if (!turned)
        return CornerUV{{{a, a}, {b, a}, {a, b}, {b, b}}};
    return CornerUV{{{b, b}, {a, b}, {b, a}, {a, a}}};
}

bool Bit(int32_t x, int32_t y, int32_t bit)
{
    return (CellGrid.Get(x, y) >> bit) & 1u;
}

} // namespace

void DrawEdgeGrid(const CellCorners& cell, int32_t x, int32_t y, int32_t l, const CellSplit& split)
{
    const int32_t first = (Bit(x, y, l) ? 1 : 0) | (Bit(x, y, l + 1) ? 2 : 0) | (Bit(x, y, l + 2) ? 4 : 0) |
                          (Bit(x, y, l + 3) ? 8 : 0);
    // The first mask holds the cell's own four bits; this one gathers one bit each from four
    // neighbours and is drawn half turned. A mask is also the frame number: bits l and l + 2
    // select frame 5.
    const int32_t second = (Bit(x, y + 1, l) ? 1 : 0) | (Bit(x + 1, y, l + 1) ? 2 : 0) |
                           (Bit(x + 1, y + 1, l + 2) ? 4 : 0) | (Bit(x - 1, y + 1, l + 3) ? 8 : 0);
    CTexture* arrows = GetOverlayTexture(kArrowsTexture, "Textures\\Arrows.tex");
    if (!arrows)
        return;
    if (first) {
        arrows->Select(uint32_t(first), MarkerDetail());
        DrawMarkerQuad(cell, MarkerUV(false), split);
    }
    if (second) {
        arrows->Select(uint32_t(second), MarkerDetail());
        DrawMarkerQuad(cell, MarkerUV(true), split);
    }
}

void DrawPlacementSymbol(const CellCorners& cell, int32_t x, int32_t y, int32_t layer, const CellSplit& split)
{
    const int32_t mark = CellMark(CellGrid.Get(x, y), layer);
    CTexture* symbols = TerrainState.textures[kSymbolTexture];
    if (mark == 0 || !symbols)
        return;
    // Mark 0 means no symbol, so the table begins with mark 1 at index 0.
    symbols->Select(uint32_t(MarkFrameTable[mark - 1]), MarkerDetail());
    DrawMarkerQuad(cell, MarkerUV(false), split);
}

void DrawSurfaceGround()
{
    const TerrainRenderState& s = TerrainState;
    if (!s.terrainReady)
        return;
    if (!s.terrainOverlay) {
        ComputeMergeCodes();
        return;
    }
    if (s.visMinY < 0 || s.visVertexCount == 0)
        return;
    const bool edgeGrid = EdgeGridOn();
    const bool resources = s.resources != 0;
    if (edgeGrid)
        GetOverlayTexture(kArrowsTexture, "Textures\\Arrows.tex");
    if (resources)
        GetOverlayTexture(kResourceTexture, "Textures\\resource.tex");
    if (Renderer.DrawTerrainOverlay)
        Renderer.DrawTerrainOverlay(1, edgeGrid ? 1 : 0, 0, resources ? 1 : 0);
}

ShoreFrame ShoreFrameOf(int32_t mask, bool diagonal)
{
    static const ShoreFrame table[16] = {
        {-1, 0}, {12, 1}, {12, 2}, {4, 0}, {12, 0}, {4, 3}, {16, 0}, {8, 3},
        {12, 3}, {20, 0}, {4, 1}, {8, 0}, {4, 2}, {8, 2}, {8, 1}, {-1, 0},
    };
    mask &= 15;
    // Masks 6 and 9 flood two opposite corners, where the cell's diagonal decides the picture.
    // Otherwise one flooded corner gives base 12, two adjacent ones 4 and three 8, with the
    // rotation turning the picture to the right side: mask 3 gives {4, 0}, mask 12 {4, 2}.
    if (mask == 6)
        return diagonal ? ShoreFrame{20, 1} : ShoreFrame{16, 0};
    if (mask == 9)
        return diagonal ? ShoreFrame{16, 1} : ShoreFrame{20, 0};
    return table[mask];
}

int32_t OpenWaterFrame(int32_t x, int32_t y, uint32_t frame)
{
    // Position picks the table entry, so a cell keeps its own offset and neighbours need not move
    // in step: (3, 2) reads entry 11. The picture changes every fourth frame; a table value of 7
    // at frame 10 gives (7 + 2) % 4 = 1.
    const uint32_t index = uint32_t((y + 1) * x + y) & 255u;
    return int32_t((RandomByteTable[index] + frame / 4) % 4);
}

int32_t LavaFrame(int32_t x, int32_t y, uint32_t tick)
{
    const uint32_t t = RandomByteTable[uint32_t((y + 1) * x + y) & 255u];
    // The table value fixes which group of four frames the cell uses, and the tick moves within
    // that group. A value of 6 at tick 20 gives (2 + 6) % 4 + 2 * 4 = 8.
    return int32_t((tick / 8 + t) % 4 + (t % 4) * 4);
}

int32_t DrawTerrainOfView()
{
    if (!UpdateVisibleTerrain())
        return 0;
    UpdateTerrainFog();
    const CameraEntry& e = CurrentCameraEntry;
    // The two edges may come in either order, so they are sorted before the cursor test.
    const float top = std::min(e.topF, e.bottomF), bottom = std::max(e.topF, e.bottomF);
    // Left and top edges belong to the view, right and bottom do not, so a cursor on the border
    // between adjoining views falls in just one.
    const bool inside = CursorScreenX >= e.leftF && CursorScreenX < e.rightF && CursorScreenY >= top &&
                        CursorScreenY < bottom;
    if (inside)
        BeginTerrainPick();
    else
        EndTerrainPick();
    if (!IsUndergroundView())
        DrawSurfaceGround();
    else
        DrawTunnelGround();
    DrawLavaSurface();
    if (!IsUndergroundView()) {
        DrawWaterSurface();
        DrawRain();
        DrawSnow();
    } else {
        DrawSeeThroughTunnelWalls();
    }
    // Closed before returning, so cells drawn later cannot alter this view's result.
    EndTerrainPick();
    return 1;
}
