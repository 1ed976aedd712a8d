/*
 * Turns a block of map cells into textured quads and hands them to an output policy.
 * DrawTerrainOverlay lights the corners, then walks the cells: it projects the corners, tests the
 * cursor, emits the ground and lays arrows, marks and resources over the same four corners.
 * Projected points and their flags stay in the scene context, and the decal functions read them
 * without projecting, so decals come after the ground in a frame. Lit colours sit in one static
 * buffer that each overlay call refills.
 */
#include "render/terrain_overlay.h"

#include "foundation/math_tables.h"
#include "render/primitive_rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Corner k of a cell is (x + kCornerDx[k], y + kCornerDy[k]), so k = 1 is one step down in y and k
// = 2 one step along x. The coordinate tables and the header's split tables rely on this order.
constexpr int kCornerDx[4] = {0, 0, 1, 1};
constexpr int kCornerDy[4] = {0, 1, 0, 1};

// n is the triangle's winding; a, b and c tell on which side of each edge the cursor lies. n must
// be strictly signed, so a triangle squashed to a line or wound the other way is never hit. An
// edge value of zero counts as inside, so a point on an edge still hits.
bool Inside(float n, float a, float b, float c, int32_t yAxisDown)
{
    if (yAxisDown)
        return n < 0 && a <= 0 && b <= 0 && c <= 0;
    return n > 0 && a >= 0 && b >= 0 && c >= 0;
}

// A negative best means nothing has been hit yet, so the first sum is taken whatever its size. An
// equal sum is refused, which keeps the earlier of two equally near cells.
int32_t Take(float& best, float sum)
{
    if (best >= 0 && best <= sum)
        return 0;
    best = sum;
    return 1;
}

int32_t Surface(const SceneFrameContext& c, int32_t x, int32_t y)
{
    // Only the low 13 bits are height (0..8191); the rest must stay out of comparisons with the
    // ground.
    return c.heightMap[SceneFrameContext::Cell(x, y)] & 0x1FFF;
}
int32_t Ground(const SceneFrameContext& c, int32_t x, int32_t y)
{
    return c.groundHeights[SceneFrameContext::Cell(x, y)];
}
bool Covered(const SceneFrameContext& c, int32_t x, int32_t y)
{
    return Ground(c, x, y) < Surface(c, x, y);
}
// Words off the map carry no arrows and no mark.
uint32_t CellWord(const SceneFrameContext& c, int32_t x, int32_t y)
{
    // Overlays asks for neighbours at x - 1, x + 1 and y + 1, which at the map's edge would fall
    // outside the 256 by 256 table or into another row.
    return x < 0 || y < 0 || x > 255 || y > 255 ? 0u : c.cellWords[y * 256 + x];
}

// The lit corner colours of one call (step 2), three floats a corner.
struct LitCorners
{
    std::vector<float> rgb;
};
LitCorners& Lit()
{
    // Static, so the storage is reused from call to call. A reference to its contents holds only
    // until the next LightCorners.
    static LitCorners lit;
    return lit;
}

void LightCorners(const SceneFrameContext& c)
{
    // Counts corners, not cells: y1 is itself a corner row, so y0 = 10 and y1 = 14 give five rows.
    const int32_t count = c.stride * (c.y1 - c.y0 + 1);
    std::vector<float>& rgb = Lit().rgb;
    rgb.resize(size_t(count) * 3);
    // All base colours are copied before any lighting, because the glow below adds to corners
    // further on in the scan and a later copy would wipe that out.
    for (int32_t i = 0; i < count; ++i) {
        rgb[size_t(i) * 3 + 0] = c.colours[i].r;
        rgb[size_t(i) * 3 + 1] = c.colours[i].g;
        rgb[size_t(i) * 3 + 2] = c.colours[i].b;
    }
    const bool glow = c.worldKind == 2;
    for (int32_t y = c.y0; y <= c.y1; ++y)
        for (int32_t x = c.x0; x <= c.x1; ++x) {
            const int32_t i = c.Index(x, y);
            float* k = &rgb[size_t(i) * 3];
            if (Covered(c, x, y)) {
                if (glow) {
                    k[0] += 0.3f;
                    // Scan order is part of the result. A covered corner at (5, 5) adds red to (6,
                    // 5) and row 6 before they are clamped and shaded, but to (4, 5) and row 4
                    // after they are finished.
                    for (int32_t dy = -1; dy <= 1; ++dy)
                        for (int32_t dx = -1; dx <= 1; ++dx) {
                            const int32_t nx = x + dx, ny = y + dy;
                            if ((dx || dy) && nx >= c.x0 && nx <= c.x1 && ny >= c.y0 && ny <= c.y1)
                                rgb[size_t(c.Index(nx, ny)) * 3] += 0.1f;
                        }
                }
            } else {
                k[0] += c.light[i].addR;
                k[1] += c.light[i].addG;
                k[2] += c.light[i].addB;
            }
            // The sum is clamped to 0..1 first and shaded second. No later step scales these
            // colours, so shade has to carry the back end's colour scale already.
            for (int n = 0; n < 3; ++n)
                k[n] = std::clamp(k[n], 0.0f, 1.0f) * c.light[i].shade;
        }
}

// Screen position and depth of a corner, projected now unless this frame already did.
const ProjectedVertex& Corner(const SceneFrameContext& c, int32_t x, int32_t y, bool& projectedNow)
{
    ProjectedVertex& p = c.projected[c.Index(x, y)];
    uint8_t& flags = c.Flags(x, y);
    // Neighbouring cells share corners, so the flag saves projecting a corner again for each of
    // them. projectedNow is only ever raised here; the caller clears it beforehand.
    if (!(flags & kMarkProjected)) {
        const int32_t h = Surface(c, x, y), g = Ground(c, x, y);
        // Ground lying more than 512 below the surface is drawn as if exactly 512 below. Surface
        // 2000 over ground 1000 gives 1488 / 256 = 5.8125; over ground 1600 the ground itself is
        // used, 6.25.
        const float height = float(g + 512 < h ? h - 512 : g) / 256.0f;
        const auto* m = c.viewMatrix;
        const float fx = float(x), fy = float(y);
        // The point is a row vector, so the translation is in the matrix's fourth row.
        const float vx = m[0][0] * fx + m[1][0] * fy + m[2][0] * height + m[3][0];
        const float vy = m[0][1] * fx + m[1][1] * fy + m[2][1] * height + m[3][1];
        const float d = m[0][2] * fx + m[1][2] * fy + m[2][2] * height + m[3][2];
        // A depth of zero would divide by zero; such a corner lands on the screen centre instead.
        const float f = d != 0 ? c.projectionScale / d : 0.0f;
        p.x = f * vx + c.centreX;
        p.y = f * vy + c.centreY;
        p.depth = std::clamp(d, 0.0001f, 0.9999f);
        flags |= kMarkProjected;
        projectedNow = true;
    }
    return p;
}

void SetUV(TerrainCorner (&q)[4], const float (&uv)[4][2])
{
    for (int k = 0; k < 4; ++k) {
        q[k].u = uv[k][0];
        q[k].v = uv[k][1];
    }
}

void GreyCorners(const SceneFrameContext& c, TerrainCorner (&q)[4], int32_t x, int32_t y)
{
    // Only the colour is replaced; position, depth, alpha and fog stay as the ground quad left
    // them.
    for (int k = 0; k < 4; ++k) {
        const float grey = c.light[c.Index(x + kCornerDx[k], y + kCornerDy[k])].shade;
        q[k].r = q[k].g = q[k].b = grey;
    }
}

void Overlays(const SceneFrameContext& c, TerrainOutputPolicy& out, TerrainCorner (&q)[4], int32_t x, int32_t y,
              bool arrows, bool diagonal)
{
    const float s = out.TextureCoordScale();
    // Coordinates are inset by a 32nd on each side: 0.03125 to 0.96875 at scale 1, 8 to 248 at
    // scale 256.
    const float l = s / 32.0f, h = s * 31.0f / 32.0f;
    const float first[4][2] = {{l, l}, {l, h}, {h, l}, {h, h}};
    const float turned[4][2] = {{h, h}, {h, l}, {l, h}, {l, l}};
    auto bit = [&c](int32_t cx, int32_t cy, int b) { return int32_t((CellWord(c, cx, cy) >> b) & 1u); };
    if (arrows && c.arrowsTexture) {
        GreyCorners(c, q, x, y);
        // Each mask is a frame number built from four bits. The first takes bits 4 to 7 of this
        // cell, so bits 4 and 6 give 1 + 4 = frame 5. The second gathers one bit from each of four
        // neighbours and is drawn with the picture given a half turn.
        const int32_t masks[2] = {
            bit(x, y, 4) | bit(x, y, 5) << 1 | bit(x, y, 6) << 2 | bit(x, y, 7) << 3,
            bit(x, y + 1, 4) | bit(x + 1, y, 5) << 1 | bit(x + 1, y + 1, 6) << 2 | bit(x - 1, y + 1, 7) << 3,
        };
        for (int pass = 0; pass < 2; ++pass) {
            if (!masks[pass])
                continue;
            SetUV(q, pass ? turned : first);
            out.SelectTexture(c.arrowsTexture, uint32_t(masks[pass]), 4096);
            out.Quad(TerrainQuadKind::Arrow, q, diagonal);
        }
    }
    // Bits 22 to 26 hold the mark. Zero means none, so marks 1..31 use table entries 0..30.
    const int32_t mark = int32_t(CellWord(c, x, y) >> 22) & 31;
    if (mark && c.markTexture && c.placementMarkFrames) {
        GreyCorners(c, q, x, y);
        SetUV(q, first);
        out.SelectTexture(c.markTexture, c.placementMarkFrames[mark - 1], 4096);
        out.Quad(TerrainQuadKind::Mark, q, diagonal);
    }
}

enum class DecalKind { Shadow, Colour, Tinted };

void DrawDecal(const SceneFrameContext& c, TerrainOutputPolicy& out, const TerrainDecalArea& a, DecalKind kind,
               float alpha, const float* tint, int32_t fog)
{
    // Leaves before the clamp state is touched. No texture is selected anywhere in this function,
    // so the caller must have made the decal's texture current.
    if (!c.Valid())
        return;
    out.SetTextureClamp(0);
    const float s = out.TextureCoordScale(), white = out.ColourMaximum();
    // Only the rectangle's width and height count, not its place, and neither may be zero.
    const float f = -1.0f / (a.rectRight - a.rectLeft), g = -1.0f / (a.rectBottom - a.rectTop);
    // The angle index wraps at 256, so -1 and 255 are the same entry.
    const float cs = CosTable[size_t(a.angleIndex) & 255], sn = SinTable[size_t(a.angleIndex) & 255];
    const TerrainQuadKind quadKind = kind == DecalKind::Shadow   ? TerrainQuadKind::Shadow
                                     : kind == DecalKind::Colour ? TerrainQuadKind::DecalColour
                                                                 : TerrainQuadKind::DecalTinted;
    // The cell range is half open and cut to the grid; an empty or reversed range draws nothing.
    for (int32_t y = std::max(a.cellY0, c.y0); y < std::min(a.cellY1, c.y1); ++y)
        for (int32_t x = std::max(a.cellX0, c.x0); x < std::min(a.cellX1, c.x1); ++x) {
            uint8_t flags = 0;
            for (int k = 0; k < 4; ++k)
                flags |= c.Flags(x + kCornerDx[k], y + kCornerDy[k]);
            // One marked corner is enough. The loop below reads stored projections as they are, so
            // all four corners must have been projected already.
            if (!(flags & (kMarkGround | kMarkLiquid)))
                continue;
            TerrainCorner q[4];
            for (int k = 0; k < 4; ++k) {
                const int32_t cx = x + kCornerDx[k], cy = y + kCornerDy[k], i = c.Index(cx, cy);
                const ProjectedVertex& p = c.projected[i];
                q[k].x = p.x;
                q[k].y = p.y;
                q[k].depth = MapDepth(p.depth);
                const float dx = float(cx) - a.centreX, dy = float(cy) - a.centreY;
                const float lightFog = c.light[i].fog;
                if (kind == DecalKind::Shadow) {
                    // The shadow divides the offset by width and height first and turns it
                    // afterwards, which differs from the other decals when the rectangle is not
                    // square. The centre maps to (0, 0).
                    q[k].u = s * (f * cs * dx - g * sn * dy);
                    q[k].v = s * (f * sn * dx + g * cs * dy);
                    q[k].r = q[k].g = q[k].b = white;
                    q[k].a = white; // opaque on the back end's scale
                    q[k].fog = lightFog;
                    continue;
                }
                // Here the offset is turned first and scaled afterwards, and u runs the other way.
                // With cs = 1, sn = 0, width 4 and s = 1, a corner at dx = -4 gets u = 0 and the
                // centre gets u = 1.
                q[k].u = s - s * f * (cs * dx - sn * dy);
                q[k].v = s * g * (sn * dx + cs * dy);
                q[k].fog = fog ? lightFog : 255.0f;
                if (kind == DecalKind::Colour) {
                    q[k].r = c.colours[i].r;
                    q[k].g = c.colours[i].g;
                    q[k].b = c.colours[i].b;
                    q[k].a = alpha;
                } else {
                    q[k].r = tint[0];
                    q[k].g = tint[1];
                    q[k].b = tint[2];
                    q[k].a = tint[3];
                }
            }
            // Uses the ground's own split, so the decal's triangles lie in the same planes as the
            // ground's.
            out.Quad(quadKind, q, (c.tiles[SceneFrameContext::Cell(x, y)] >> 15) & 1u);
        }
    out.Finish();
    out.SetTextureClamp(1);
}

} // namespace

int32_t VectorEquals(const float* a, const float* b)
{
    // Exact comparison without tolerance; a NaN equals nothing, itself included.
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3] ? 1 : 0;
}

int32_t TerrainCursorTest(float cx, float cy, float& best, const float* p0, const float* p1, const float* p2,
                          const float* p3, int32_t yAxisDown, int32_t picking)
{
    if (!picking)
        return 0;
    // The cell is tested as triangles 0-1-3 and 0-3-2, whatever the tile's own diagonal. With
    // corners (0,0), (0,10), (10,0), (10,10) and cursor (2,6), n = -100, a = -20, b = -40 and c =
    // -40: a hit in the first triangle when yAxisDown is set.
    const float x0 = p0[0], y0 = p0[1], x1 = p1[0], y1 = p1[1], x2 = p2[0], y2 = p2[1], x3 = p3[0], y3 = p3[1];
    {
        const float n = (y3 - y1) * (x1 - x0) - (y1 - y0) * (x3 - x1);
        const float a = (y1 - y0) * (x0 - cx) - (x1 - x0) * (y0 - cy);
        const float b = (y3 - y1) * (x1 - cx) - (x3 - x1) * (y1 - cy);
        const float c = (x3 - cx) * (y0 - y3) - (y3 - cy) * (x0 - x3);
        if (Inside(n, a, b, c, yAxisDown))
            return Take(best, p3[2] + p0[2] + p1[2]);
    }
    const float n = (y2 - y3) * (x3 - x0) - (y3 - y0) * (x2 - x3);
    const float a = (x0 - cx) * (y3 - y0) - (y0 - cy) * (x3 - x0);
    const float b = (x3 - cx) * (y2 - y3) - (y3 - cy) * (x2 - x3);
    const float c = (x2 - cx) * (y0 - y2) - (y2 - cy) * (x0 - x2);
    if (Inside(n, a, b, c, yAxisDown))
        return Take(best, p3[2] + p0[2] + p2[2]);
    return 0;
}

void ComputeTerrainBlendKinds(TerrainVertex* v, int32_t count, int32_t stride)
{
    if (count <= 0 || stride <= 0)
        return;
    // The light cell's first four values: red, green, blue and level.
    auto same = [](const TerrainVertex& a, const TerrainVertex& b) { return VectorEquals(&a.addR, &b.addR) != 0; };
    // Kind 1 means equal light along x in both rows, 2 along y in both columns, 3 all four equal,
    // 0 neither. In the last column v[i + 1] belongs to the next row; the edge passes below
    // overwrite that result.
    for (int32_t i = 0; i < count - stride - 1; ++i) {
        const TerrainVertex &a = v[i], &b = v[i + 1], &c = v[i + stride], &d = v[i + stride + 1];
        int32_t kind = 0;
        if (same(a, b) && same(c, d))
            kind = same(b, c) ? 3 : 1;
        else if (same(a, c) && same(b, d))
            kind = 2;
        v[i].mergeCode = kind;
    }
    // At the edges a missing neighbour counts as equal, and the order of the three writes decides
    // the corners. With 12 entries and stride 4, entries 8..11 get 2, then 3, 7 and 11 get 1, then
    // 11 gets 3.
    for (int32_t i = std::max(0, count - stride); i < count; ++i)
        v[i].mergeCode = 2;
    for (int32_t i = stride - 1; i < count; i += stride)
        v[i].mergeCode = 1;
    v[count - 1].mergeCode = 3;
}

void DrawTerrainOverlay(const SceneFrameContext& c, TerrainOutputPolicy& out, int32_t shaded, int32_t arrows,
                        int32_t kinds, int32_t resources, int32_t yAxisDown)
{
    if (!c.hasPlayer || !c.Valid())
        return;
    out.SetTextureClamp(0);
    LightCorners(c);
    ComputeTerrainBlendKinds(c.light, c.stride * (c.y1 - c.y0 + 1), c.stride);

    const float s = out.TextureCoordScale(), white = out.ColourMaximum();
    const float tl = s / 64.0f, th = s * 63.0f / 64.0f;
    // By orientation, corners (x, y), (x, y+1), (x+1, y), (x+1, y+1).
    const float orient[8][4][2] = {
        {{tl, tl}, {tl, th}, {th, tl}, {th, th}}, {{tl, th}, {th, th}, {tl, tl}, {th, tl}},
        {{th, th}, {th, tl}, {tl, th}, {tl, tl}}, {{th, tl}, {tl, tl}, {th, th}, {tl, th}},
        {{tl, th}, {tl, tl}, {th, th}, {th, tl}}, {{th, th}, {tl, th}, {th, tl}, {tl, tl}},
        {{th, tl}, {th, th}, {tl, tl}, {tl, th}}, {{tl, tl}, {th, tl}, {tl, th}, {th, th}},
    };
    const std::vector<float>& rgb = Lit().rgb;
    for (int32_t y = c.y0; y < c.y1; ++y)
        for (int32_t x = c.x0; x < c.x1; ++x) {
            // A single corner marked as ground is enough to draw the cell.
            if (!((c.Flags(x, y) | c.Flags(x + 1, y) | c.Flags(x, y + 1) | c.Flags(x + 1, y + 1)) & kMarkGround))
                continue;
            TerrainCorner q[4];
            float pos[4][3];
            bool projected = false;
            float lastDepth = 0;
            for (int k = 0; k < 4; ++k) {
                bool now = false;
                const ProjectedVertex& p = Corner(c, x + kCornerDx[k], y + kCornerDy[k], now);
                pos[k][0] = p.x;
                pos[k][1] = p.y;
                pos[k][2] = p.depth;
                if (now) {
                    projected = true;
                    lastDepth = p.depth;
                }
            }
            float minX = pos[0][0], maxX = minX, minY = pos[0][1], maxY = minY;
            for (const auto& p : pos) {
                minX = std::min(minX, p[0]);
                maxX = std::max(maxX, p[0]);
                minY = std::min(minY, p[1]);
                maxY = std::max(maxY, p[1]);
            }
            // A cheap box test rejects most cells before the exact triangle test.
            if (c.cursorX > minX && c.cursorX < maxX && c.cursorY > minY && c.cursorY < maxY) {
                // All corners share one depth for picking: that of the last corner projected just
                // now, or corner 0's if all were projected earlier. The sum compared is therefore
                // three times that depth.
                const float depth = projected ? lastDepth : pos[0][2];
                float t[4][3];
                for (int k = 0; k < 4; ++k) {
                    t[k][0] = pos[k][0];
                    t[k][1] = pos[k][1];
                    t[k][2] = depth;
                }
                CursorPickState& pick = *c.pick;
                if (TerrainCursorTest(c.cursorX, c.cursorY, pick.bestDepthSum, t[0], t[1], t[2], t[3], yAxisDown,
                                      pick.picking)) {
                    pick.cellX = x;
                    pick.cellY = y;
                    pick.layer = 0;
                }
            }
            const int32_t i0 = c.Index(x, y);
            const uint32_t tile = c.tiles[SceneFrameContext::Cell(x, y)];
            const bool diagonal = (tile >> 15) & 1u;
            // Detail falls with the distance of corner (x, y) alone: distance 300, factor 100 and
            // level 1 give 4096 - 3 - 1 = 4092. The factor must not be zero.
            const int32_t detail = 4096 - int32_t(c.light[i0].distance / c.mipMapFactor) - c.mipMapLevel;
            // The tile word packs frame (bits 0-8), orientation (9-11) and diagonal (15): 0x8403
            // is frame 3, orientation 2, diagonal set. Orientations 0..3 are quarter turns, 4..7
            // mirrored ones.
            const int32_t o = int32_t(tile >> 9) & 7;
            for (int k = 0; k < 4; ++k) {
                const int32_t i = c.Index(x + kCornerDx[k], y + kCornerDy[k]);
                q[k].x = pos[k][0];
                q[k].y = pos[k][1];
                q[k].depth = MapDepth(pos[k][2]);
                q[k].u = orient[o][k][0];
                q[k].v = orient[o][k][1];
                q[k].r = rgb[size_t(i) * 3];
                q[k].g = rgb[size_t(i) * 3 + 1];
                q[k].b = rgb[size_t(i) * 3 + 2];
                q[k].a = white; // opaque on the back end's scale
                q[k].fog = c.light[i].fog;
            }
            if (kinds)
                out.SelectTexture(c.kindsTexture, c.infoColour ? uint32_t(c.infoColour(x, y)) : 0u, detail);
            else
                out.SelectTexture(c.terrainTexture, tile & 0x1FF, detail);
            if (shaded) {
                out.Quad(TerrainQuadKind::Ground, q, diagonal);
            } else {
                // These corner sets match the split a shaded quad gets: the shared edge is 1-2
                // with the diagonal set, 0-3 without.
                const int a[3] = {diagonal ? 1 : 0, diagonal ? 2 : 1, 3};
                const int b[3] = {0, diagonal ? 1 : 2, diagonal ? 2 : 3};
                TerrainCorner first[3], second[3];
                for (int k = 0; k < 3; ++k) {
                    first[k] = q[a[k]];
                    second[k] = q[b[k]];
                    first[k].r = first[k].g = 0;
                    first[k].b = white;
                    second[k].r = second[k].b = 0;
                    second[k].g = white;
                }
                out.DebugTriangles(first, second);
            }
            bool dry = true;
            // Arrows and marks need all four corners uncovered; resources do not.
            for (int k = 0; k < 4; ++k)
                dry = dry && !Covered(c, x + kCornerDx[k], y + kCornerDy[k]);
            if (dry)
                Overlays(c, out, q, x, y, arrows != 0, diagonal);
            if (resources) {
                out.SetTextureClamp(0);
                out.SelectTexture(c.resourceTexture, 0, 4096);
                const int32_t amount = c.resourceAmounts[SceneFrameContext::Cell(x, y)];
                // One visibility entry serves 4 by 4 cells, 64 to a row: cell (9, 6) reads entry
                // 64 + 2 = 66. A set side bit hides the resource.
                if (c.resourceTexture && amount && !(c.blockVisibility[(y >> 2) * 64 + (x >> 2)] & c.sideMask)) {
                    // More resource means a narrower coordinate range and so a larger picture.
                    // Amount 48 gives m = 0.5 and fills the cell; amount 16 gives m = 1, range
                    // -0.5 to 1.5, so the picture covers the middle half and clamping has to keep
                    // it from repeating.
                    const float m = 32.0f / float(amount + 16);
                    const float lo = (0.5f - m) * s, hi = (0.5f + m) * s;
                    const float uv[4][2] = {{lo, lo}, {lo, hi}, {hi, lo}, {hi, hi}};
                    for (int k = 0; k < 4; ++k) {
                        q[k].r = q[k].g = q[k].b = white;
                        q[k].a = white; // opaque on the back end's scale
                    }
                    SetUV(q, uv);
                    out.Quad(TerrainQuadKind::Resource, q, diagonal);
                }
                out.SetTextureClamp(1);
            }
        }
    out.Finish();
    out.SetTextureClamp(1);
}

void DrawTerrainShadow(const SceneFrameContext& c, TerrainOutputPolicy& out, const TerrainDecalArea& area)
{
    // Alpha and fog are placeholders: a shadow is opaque and takes its fog from the light grid.
    DrawDecal(c, out, area, DecalKind::Shadow, 0, nullptr, 0);
}

void DrawTerrainDecalColor(const SceneFrameContext& c, TerrainOutputPolicy& out, const TerrainDecalArea& area,
                           float alpha, int32_t fog)
{
    // Only the tinted kind reads the tint, so null is fine here.
    DrawDecal(c, out, area, DecalKind::Colour, alpha, nullptr, fog);
}

void DrawTerrainDecalTinted(const SceneFrameContext& c, TerrainOutputPolicy& out, const TerrainDecalArea& area,
                            const float* tint, int32_t fog)
{
    static const float kWhite[4] = {1, 1, 1, 1};
    // A null tint becomes opaque white. Alpha is the tint's fourth value, so the alpha argument
    // goes unused.
    DrawDecal(c, out, area, DecalKind::Tinted, 0, tint ? tint : kWhite, fog);
}
