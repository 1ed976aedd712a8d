/*
 * Draws the tunnel level in two passes that share the visible vertex arrays and TerrainState.
 * DrawTunnelGround lights the vertices first, then takes each cell from projection through picking
 * to floor, markers and solid walls. DrawSeeThroughTunnelWalls later adds the blended walls; it
 * does no lighting or table loading of its own, so it depends on the colours the first pass left
 * in VertexColours. Both build walls through BuildEnd, which blends the cross-sections of two
 * tunnel pieces so that neighbouring walls meet without a gap.
 */
#include "scene/terrain/tunnel_ground.h"

#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_state.h"
#include "scene/terrain/tunnel_table.h"
#include "scene/texture/texture.h"
#include "world/world_grids.h"

#include <algorithm>

namespace {

// Adding the outward step to a cell gives the cell across the side, and adding the along step to
// the lower corner gives the upper corner. For the east side of cell (3, 5) the lower corner is
// (4, 5), the upper is (4, 6), and end A is the upper one.
struct SideGeometry
{
    int32_t ox, oy; // outward
    int32_t ax, ay; // along
    int32_t cx, cy; // the lower corner from the cell
    bool aIsUpper;  // end A (u = 63/64) lies at the upper end
};
constexpr SideGeometry kSides[4] = {
    {1, 0, 0, 1, 1, 0, true},   // east
    {-1, 0, 0, 1, 0, 0, false}, // west
    {0, 1, 1, 0, 0, 1, false},  // south
    {0, -1, 1, 0, 0, 0, true},  // north
};

// Guards the raw array indexing of both passes: it also reports empty while the vertex or colour
// array is shorter than the visible area's vertex count.
bool TunnelGroundVisibleAreaEmpty()
{
    const TerrainRenderState& s = TerrainState;
    return s.visMinY < 0 || s.visVertexCount == 0 || TerrainVertices.GetSize() < s.visVertexCount ||
           VertexColours.GetSize() < s.visVertexCount;
}

// One corner marked as ground is enough, so cells on the rim of the visible area are still drawn.
bool GroundCell(int32_t x, int32_t y)
{
    return ((VertexMark(x, y) | VertexMark(x + 1, y) | VertexMark(x, y + 1) | VertexMark(x + 1, y + 1)) &
            kMarkGround) != 0;
}

// Takes the larger value per channel instead of a sum, so two lights on one vertex do not add up
// and their order does not matter.
void Raise(TerrainVertex& v, const TunnelLight& light)
{
    if (!light.on)
        return;
    v.addR = std::max(v.addR, light.red);
    v.addG = std::max(v.addG, light.green);
    v.addB = std::max(v.addB, light.blue);
}

// Every vertex's tunnel colour: ambient, raised by the lights of the tunnel cells around it.
void LightTunnelVertices()
{
    // The add values are raised here but not reset; they rely on UpdateVisibleTerrain having
    // zeroed them for this frame.
    const TerrainRenderState& s = TerrainState;
    TerrainVertex* tv = TerrainVertices.GetData();
    VertexColour* colours = VertexColours.GetData();
    const int32_t stride = s.visWidth;
    for (int32_t y = s.visMinY; y <= s.visMaxY; ++y)
        for (int32_t x = s.visMinX; x <= s.visMaxX; ++x) {
            const int32_t g = VisibleIndex(x, y);
            if (IsTunnelCell(x, y)) {
                const TunnelPiece& p = TunnelTable[TunnelPieceIndex(x, y)];
                // In the last column g + 1 would be the first vertex of the next row, and in the
                // last row g + stride would lie past the array, so those corners are left out.
                const bool right = x < s.visMaxX, down = y < s.visMaxY;
                // Going round the cell from the north side by way of east, south and west, light1
                // falls on the corner where a wall starts and light2 on the one where it ends.
                if (!IsTunnelCell(x, y - 1)) {
                    Raise(tv[g], p.light1);
                    if (right)
                        Raise(tv[g + 1], p.light2);
                }
                if (!IsTunnelCell(x - 1, y)) {
                    if (down)
                        Raise(tv[g + stride], p.light1);
                    Raise(tv[g], p.light2);
                }
                if (down && !IsTunnelCell(x, y + 1)) {
                    if (right)
                        Raise(tv[g + stride + 1], p.light1);
                    Raise(tv[g + stride], p.light2);
                }
                if (right && !IsTunnelCell(x + 1, y)) {
                    Raise(tv[g + 1], p.light1);
                    if (down)
                        Raise(tv[g + stride + 1], p.light2);
                }
            }
            // Vertex g can be finished in the same sweep: the cells that touch it are this one and
            // those to the left, above and above left, and all of them have already added their
            // light.
            const float add[3] = {tv[g].addR, tv[g].addG, tv[g].addB};
            float c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = std::max(std::min(s.tunnelAmbient[k] + add[k], 1.0f), 0.0f) * tv[g].shade;
            colours[g] = VertexColour{c[0], c[1], c[2]};
        }
}

int32_t FloorDetail(int32_t index)
{
    // Detail falls with distance. With distance 20, factor 2 and level 1 the result is 4096 - 10 -
    // 1 = 4085; a factor of zero or less is replaced by 1 to keep the division valid.
    const TerrainRenderState& s = TerrainState;
    const float factor = s.mipMapFactor > 0.0f ? s.mipMapFactor : 1.0f;
    return 4096 - int32_t(TerrainVertices.GetData()[index].distance / factor) - int32_t(s.mipMapLevel);
}

// The corners of one wall end, by profile point.
struct WallStrip
{
    float pos[6][3];
    float rgba[6][4];
    float u;
    float v[6];
};

// One end of a wall: points 0..5 placed, coloured and textured. pinFloor: point 0 is the projected floor corner.
void BuildEnd(int32_t x, int32_t y, TunnelWallSide side, bool endA, const CellCorners& floor, bool pinFloor,
              WallStrip& out)
{
    const SideGeometry& g = kSides[side];
    // Side A lies at the upper corner on some sides and at the lower on others, so the comparison
    // turns the A/B naming into a position along the edge.
    const bool upper = endA == g.aIsUpper;
    const int32_t cornerX = x + g.cx + (upper ? g.ax : 0), cornerY = y + g.cy + (upper ? g.ay : 0);
    // This must select the same end and partner as TunnelWallPoint, or the colours and texture
    // rows would be averaged with a different piece than the positions.
    const TunnelWallEnds ends = TunnelWallEndsOf(x, y, side);
    const TunnelWallEnd end = upper ? ends.upper : ends.lower;
    const TunnelPiece& P = TunnelTable[TunnelPieceIndex(x, y)];
    const TunnelPiece& Q = TunnelTable[end.partner];
    const float scale = RenderState.TextureCoordScale;
    const VertexColour& floorColour = VertexColours.GetData()[VisibleIndex(cornerX, cornerY)];
    out.u = (endA ? 63.0f / 64.0f : 1.0f / 64.0f) * scale;
    for (int32_t k = 0; k < 6; ++k) {
        const ProfilePoint &p = P.points[k], &q = Q.points[k];
        if (k == 0 && pinFloor) {
            // Gives the index in the cell's corner order: the east wall's end A is at (x + 1, y +
            // 1), so 1 + 2 * 1 = 3. Copying the projected corner makes wall and floor share the
            // same point, whatever offset profile point 0 has.
            const int corner = (cornerX - x) + 2 * (cornerY - y);
            std::copy(floor.c[corner].pos, floor.c[corner].pos + 3, out.pos[0]);
        } else {
            float world[3];
            TunnelWallPoint(x, y, side, endA, k, world);
            ProjectPoint(out.pos[k], world[0], world[1], world[2]);
        }
        const float brightness = (p.brightness + q.brightness) / 2.0f;
        out.rgba[k][0] = floorColour.r * brightness;
        out.rgba[k][1] = floorColour.g * brightness;
        out.rgba[k][2] = floorColour.b * brightness;
        out.rgba[k][3] = (p.alpha + q.alpha) / 2.0f;
        // The texture row is flipped, so a profile value of 0 lands at the full scale and 1 lands
        // at 0.
        out.v[k] = scale * (1.0f - (p.v + q.v) / 2.0f);
    }
}

void SelectWallTexture(int32_t x, int32_t y)
{
    if (CTexture* wall = TerrainState.textures[kTunnelWallTexture])
        wall->Select(uint32_t(TunnelPieceIndex(x, y)), MarkerDetail());
}

void DrawOpaqueWalls(int32_t x, int32_t y, const CellCorners& floor)
{
    for (int side = kWallEast; side <= kWallNorth; ++side) {
        const auto s = TunnelWallSide(side);
        if (!HasTunnelWall(x, y, s))
            continue;
        WallStrip a, b;
        BuildEnd(x, y, s, true, floor, true, a);
        BuildEnd(x, y, s, false, floor, true, b);
        SelectWallTexture(x, y);
        if (!Renderer.DrawTriangleFogCulled)
            continue;
        // Six profile points give five bands, each split into two triangles along the diagonal
        // from b's point k to a's point k + 1.
        for (int k = 0; k < 5; ++k) {
            Renderer.DrawTriangleFogCulled(a.pos[k], a.rgba[k], a.u, a.v[k], 255.0f, a.pos[k + 1], a.rgba[k + 1], a.u,
                                           a.v[k + 1], 255.0f, b.pos[k], b.rgba[k], b.u, b.v[k], 255.0f);
            Renderer.DrawTriangleFogCulled(b.pos[k], b.rgba[k], b.u, b.v[k], 255.0f, a.pos[k + 1], a.rgba[k + 1], a.u,
                                           a.v[k + 1], 255.0f, b.pos[k + 1], b.rgba[k + 1], b.u, b.v[k + 1], 255.0f);
        }
    }
}

void DrawSeeThroughWalls(int32_t x, int32_t y)
{
    // Left unread, since pinFloor is false and profile point 0 is projected from its own offset
    // like the others.
    const CellCorners none{};
    for (int side = kWallEast; side <= kWallNorth; ++side) {
        const auto s = TunnelWallSide(side);
        if (!HasTunnelWall(x, y, s))
            continue;
        WallStrip a, b;
        BuildEnd(x, y, s, true, none, false, a);
        BuildEnd(x, y, s, false, none, false, b);
        SelectWallTexture(x, y);
        if (Renderer.SetBlendAlpha)
            Renderer.SetBlendAlpha();
        if (!Renderer.DrawTriangleRGBAFogCulled)
            continue;
        // The corners are listed in the opposite winding to DrawOpaqueWalls, so the culling keeps
        // the faces that pass drops.
        for (int k = 0; k < 5; ++k) {
            Renderer.DrawTriangleRGBAFogCulled(a.pos[k + 1], a.rgba[k + 1], a.u, a.v[k + 1], 255.0f, a.pos[k], a.rgba[k],
                                               a.u, a.v[k], 255.0f, b.pos[k], b.rgba[k], b.u, b.v[k], 255.0f);
            Renderer.DrawTriangleRGBAFogCulled(a.pos[k + 1], a.rgba[k + 1], a.u, a.v[k + 1], 255.0f, b.pos[k], b.rgba[k],
                                               b.u, b.v[k], 255.0f, b.pos[k + 1], b.rgba[k + 1], b.u, b.v[k + 1],
                                               255.0f);
        }
    }
}

// Also stores the projection in the shared vertex array. Neighbouring cells project a common
// corner again with the same result, so the repeated writes agree.
void FloorCorner(CellCorner& c, int32_t x, int32_t y)
{
    ProjectPoint(c.pos, float(x), float(y), kTunnelFloorHeight);
    const int32_t i = VisibleIndex(x, y);
    ProjectedVertex& p = ProjectedVertices.GetData()[i];
    p.x = c.pos[0];
    p.y = c.pos[1];
    p.depth = c.pos[2];
    const TerrainVertex& t = TerrainVertices.GetData()[i];
    c.shade = t.shade;
    c.fog = t.fog;
}

void DrawFloor(const CellCorners& cell, int32_t x, int32_t y, bool tunnel, uint8_t tunnelByte)
{
    const TerrainRenderState& s = TerrainState;
    CTexture* texture;
    uint32_t frame = 0;
    if (tunnel) {
        texture = s.textures[kTunnelFloorTexture];
        frame = uint32_t(TunnelPieceIndex(x, y));
    } else if (tunnelByte == kTunnelForbiddenByte) {
        texture = s.textures[kTunnelForbiddenTexture];
    } else {
        texture = s.textures[kTunnelAllowedTexture];
    }
    if (texture)
        texture->Select(frame, FloorDetail(VisibleIndex(x, y)));
    if (!Renderer.DrawTriangleFog)
        return;
    // Texture coordinates stay 1/64 inside each edge; at a scale of 1 they run from 0.015625 to
    // 0.984375.
    const float scale = RenderState.TextureCoordScale, a = scale / 64.0f, b = scale * 63.0f / 64.0f;
    const float uv[4][2] = {{a, a}, {b, a}, {a, b}, {b, b}};
    const int32_t xs[4] = {x, x + 1, x, x + 1}, ys[4] = {y, y, y + 1, y + 1};
    const VertexColour* colours = VertexColours.GetData();
    for (const auto& t : kSplitTunnel.t) {
        const int p = t[0], q = t[1], r = t[2];
        Renderer.DrawTriangleFog(cell.c[p].pos, &colours[VisibleIndex(xs[p], ys[p])].r, uv[p][0], uv[p][1],
                                 cell.c[p].fog, cell.c[q].pos, &colours[VisibleIndex(xs[q], ys[q])].r, uv[q][0],
                                 uv[q][1], cell.c[q].fog, cell.c[r].pos, &colours[VisibleIndex(xs[r], ys[r])].r,
                                 uv[r][0], uv[r][1], cell.c[r].fog);
    }
}

} // namespace

bool IsTunnelCell(int32_t x, int32_t y)
{
    return (CellGrid.Get(x, y) & kCellTunnelLevel) != 0;
}

int32_t TunnelPieceIndex(int32_t x, int32_t y)
{
    // A tunnel byte of 64 or more names no piece; such a cell is drawn as the first piece.
    const uint8_t b = TunnelGrid.Get(x, y);
    return b < kTunnelPieces ? b : 0;
}

// Does not check that (x, y) is itself a tunnel cell; the drawing loops do that before they ask
// for walls.
bool HasTunnelWall(int32_t x, int32_t y, TunnelWallSide side)
{
    const SideGeometry& g = kSides[side];
    return !IsTunnelCell(x + g.ox, y + g.oy);
}

// Finds how each end of the wall joins the next wall. Both walls at a joint arrive at the same
// pair of pieces and the same bend, so their averaged points coincide.
TunnelWallEnds TunnelWallEndsOf(int32_t x, int32_t y, TunnelWallSide side)
{
    const SideGeometry& g = kSides[side];
    const int32_t own = TunnelPieceIndex(x, y);
    auto end = [&](int32_t dir, int32_t diagonalSign) {
        const int32_t dx = x + g.ox + dir * g.ax, dy = y + g.oy + dir * g.ay;
        // The diagonal cell has to be tested first: if it is a tunnel, the wall turns an inner
        // corner and meets that cell's wall, even when the cell beside this one is a tunnel too.
        if (IsTunnelCell(dx, dy))
            return TunnelWallEnd{diagonalSign, TunnelPieceIndex(dx, dy)};
        const int32_t nx = x + dir * g.ax, ny = y + dir * g.ay;
        // A plain neighbour continues the wall in a straight line, so there is no bend along the
        // edge.
        if (IsTunnelCell(nx, ny))
            return TunnelWallEnd{0, TunnelPieceIndex(nx, ny)};
        // With neither present the wall meets the cell's own next wall at an outer corner, and the
        // piece is averaged with itself.
        return TunnelWallEnd{-diagonalSign, own};
    };
    return TunnelWallEnds{end(-1, 1), end(1, -1)};
}

void TunnelWallPoint(int32_t x, int32_t y, TunnelWallSide side, bool endA, int32_t k, float* out)
{
    const SideGeometry& g = kSides[side];
    const bool upper = endA == g.aIsUpper;
    const TunnelWallEnds ends = TunnelWallEndsOf(x, y, side);
    const TunnelWallEnd end = upper ? ends.upper : ends.lower;
    const ProfilePoint &p = TunnelTable[TunnelPieceIndex(x, y)].points[k], &q = TunnelTable[end.partner].points[k];
    // The averaged offset applies outward in full, and along the edge by the end's sign. For a
    // lone cell's east wall with a = 0.25, the lower end lies at (x + 1.25, y - 0.25) and the
    // upper at (x + 1.25, y + 1.25).
    const float a = (p.across + q.across) / 2.0f;
    const float along = float(end.sign) * a;
    out[0] = float(x + g.cx + (upper ? g.ax : 0)) + float(g.ox) * a + float(g.ax) * along;
    out[1] = float(y + g.cy + (upper ? g.ay : 0)) + float(g.oy) * a + float(g.ay) * along;
    out[2] = kTunnelFloorHeight + (p.height + q.height) / 2.0f;
}

void DrawTunnelGround()
{
    TerrainRenderState& s = TerrainState;
    // Reset ahead of all the early returns, so a frame that draws nothing does not keep the
    // previous frame's best depth.
    s.pick.bestDepthSum = 10000.0f;
    if (!TunnelsLoaded) {
        // Set before loading, so a file that fails to load is not tried again each frame.
        TunnelsLoaded = 1;
        LoadTunnels();
    }
    if (!s.terrainReady)
        return;
    if (!s.tunnels) {
        ComputeMergeCodes();
        return;
    }
    if (TunnelGroundVisibleAreaEmpty())
        return;
    // Has to precede the cell loop, because floors and walls read the colours it writes.
    LightTunnelVertices();
    ComputeMergeCodes();
    const bool edgeGrid = EdgeGridOn();
    if (edgeGrid)
        GetOverlayTexture(kArrowsTexture, "Textures\\Arrows.tex");
    // The loops stop one short of the last row and column because a cell needs the vertices at x +
    // 1 and y + 1.
    for (int32_t y = s.visMinY; y < s.visMaxY; ++y)
        for (int32_t x = s.visMinX; x < s.visMaxX; ++x) {
            if (!GroundCell(x, y))
                continue;
            CellCorners cell;
            FloorCorner(cell.c[0], x, y);
            FloorCorner(cell.c[1], x + 1, y);
            FloorCorner(cell.c[2], x, y + 1);
            FloorCorner(cell.c[3], x + 1, y + 1);
            // Comes before the filter below, so cells that draw no floor still take part in
            // picking.
            PickCell(cell, x, y, 1);
            const bool tunnel = IsTunnelCell(x, y);
            const uint8_t tunnelByte = TunnelGrid.Get(x, y);
            const bool marked = CellMark(CellGrid.Get(x, y), 1) != 0;
            if (!(tunnel || marked || edgeGrid || (s.tunnelForbidden && tunnelByte == kTunnelForbiddenByte)))
                continue;
            DrawFloor(cell, x, y, tunnel, tunnelByte);
            if (edgeGrid)
                DrawEdgeGrid(cell, x, y, 8, kSplitTunnel);
            DrawPlacementSymbol(cell, x, y, 1, kSplitTunnel);
            if (tunnel && s.tunnelWalls)
                DrawOpaqueWalls(x, y, cell);
        }
}

void DrawSeeThroughTunnelWalls()
{
    const TerrainRenderState& s = TerrainState;
    if (!s.terrainReady)
        return;
    if (!s.tunnels) {
        ComputeMergeCodes();
        return;
    }
    // With only the ceiling option on, the merge codes are refreshed but no wall is drawn.
    if (TunnelGroundVisibleAreaEmpty() || !(s.tunnelCeiling || s.tunnelWallsTransparent))
        return;
    ComputeMergeCodes();
    if (!s.tunnelWallsTransparent)
        return;
    for (int32_t y = s.visMinY; y < s.visMaxY; ++y)
        for (int32_t x = s.visMinX; x < s.visMaxX; ++x)
            if (GroundCell(x, y) && IsTunnelCell(x, y))
                DrawSeeThroughWalls(x, y);
    // Undoes the blending that DrawSeeThroughWalls switches on for each wall, so later drawing
    // starts without it.
    if (Renderer.SetBlendOff)
        Renderer.SetBlendOff();
}
