// The water and lava sheets: one textured, animated quad at the liquid level of every visible cell that has
// liquid, lit like a horizontal surface, with the edge grid and the placement symbols on top.
#include "scene/terrain/liquid_surfaces.h"

#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/day_lighting.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_state.h"
#include "scene/terrain/visible_terrain.h"
#include "scene/texture/texture.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <algorithm>
#include <cstdlib>

float PublishedWaterColour[4] = {0, 0, 0, 0};
CVertexColourArray LavaColours;

namespace {

inline int32_t Level(int32_t x, int32_t y)
{
    // Coordinates wrap at 256 in both directions. The low 13 bits are the level in 256ths of a
    // cell, so 640 means 2.5 cells.
    return LiquidGrid.Data()[(y & 255) * 256 + (x & 255)] & 0x1FFF;
}

inline bool Covered(int32_t x, int32_t y)
{
    // Ground exactly at the liquid level counts as dry.
    return HeightGrid.Data()[(y & 255) * 256 + (x & 255)] < Level(x, y);
}

int32_t WorldKind()
{
    const CWorld* world = GetSessionTables().currentWorld;
    // Without a world the answer is -1, which matches neither water nor lava, so both passes
    // leave.
    return world ? world->descriptor.liquidKind : -1;
}

bool VisibleAreaEmpty()
{
    const TerrainRenderState& s = TerrainState;
    // The passes index the vertices by visible position, so an array shorter than the visible
    // count is treated as nothing to draw.
    return s.visMinY < 0 || s.visVertexCount == 0 || TerrainVertices.GetSize() < s.visVertexCount;
}

// ambient + max(sun z, 0) x sun colour, each clamped to at most 1, then to at least 0.
void SurfaceBase(float* base)
{
    // For a surface facing straight up, the sun's share is just the direction's z, and a sun below
    // the horizon adds nothing. Ambient 0.3 with sun 0.8 at z 0.5 gives 0.7.
    const float s = std::max(SceneLight.direction[2], 0.0f);
    for (int c = 0; c < 3; ++c)
        base[c] = std::max(std::min(SceneLight.ambient[c] + s * SceneLight.sun[c], 1.0f), 0.0f);
}

bool LiquidCell(int32_t x, int32_t y)
{
    // One marked corner is enough, so shore cells that are partly dry are walked too.
    return ((VertexMark(x, y) | VertexMark(x + 1, y) | VertexMark(x, y + 1) | VertexMark(x + 1, y + 1)) &
            kMarkLiquid) != 0;
}

// A corner on the liquid sheet. A shore corner without any level (0) would be projected at height 0, far under
// the ground, and drag the sheet down to it: it meets the shore at its ground height instead.
void Corner(CellCorner& c, int32_t x, int32_t y)
{
    const int32_t level = Level(x, y);
    const int32_t height = level != 0 ? level : HeightGrid.Data()[(y & 255) * 256 + (x & 255)];
    ProjectPoint(c.pos, float(x), float(y), float(height) / 256.0f);
    // Shade and fog come from the ground vertex at the same grid point, so the sheet darkens and
    // fades along with the terrain around it.
    const TerrainVertex& t = TerrainVertices.GetData()[VisibleIndex(x, y)];
    c.shade = t.shade;
    c.fog = t.fog;
}

// Walks the liquid cells of the visible area row by row; a cell whose left neighbour was drawn takes that
// neighbour's right-hand corners. fresh(x, y, corner) runs for every newly projected corner.
template <class Fresh, class Draw> void WalkLiquidCells(Fresh&& fresh, Draw&& draw)
{
    const TerrainRenderState& s = TerrainState;
    CellCorners cell{};
    for (int32_t y = s.visMinY; y < s.visMaxY; ++y) {
        // Starts false on each row, since the corners still held belong to the end of the row
        // before.
        bool previous = false;
        for (int32_t x = s.visMinX; x < s.visMaxX; ++x) {
            if (!LiquidCell(x, y)) {
                previous = false;
                continue;
            }
            if (previous) {
                // The old right-hand corners have to move left before the new ones overwrite them
                // below.
                cell.c[0] = cell.c[1];
                cell.c[2] = cell.c[3];
            } else {
                Corner(cell.c[0], x, y);
                Corner(cell.c[2], x, y + 1);
                fresh(x, y, cell.c[0]);
                fresh(x, y + 1, cell.c[2]);
            }
            Corner(cell.c[1], x + 1, y);
            Corner(cell.c[3], x + 1, y + 1);
            // Corners are shared between columns only: the next row projects its upper corners
            // again, so fresh can run twice for one vertex and must bear repeating.
            fresh(x + 1, y, cell.c[1]);
            fresh(x + 1, y + 1, cell.c[3]);
            // The corners lie on the liquid sheet, so the cursor picks the surface and not the bed
            // under it.
            PickCell(cell, x, y, 0);
            draw(cell, x, y);
            previous = true;
        }
    }
}

void Reseed()
{
    const TerrainRenderState& s = TerrainState;
    // The seed depends on the visible bounds alone, so an unmoved view restarts the same sequence.
    // std::srand sets it for the whole program, not just for this pass.
    std::srand(unsigned(s.visMaxY * s.visMaxX * s.visMinX * s.visMinY));
}

} // namespace

int32_t WaterRotationUV(int32_t rotation, int32_t corner, float a, float b, float* uv)
{
    static const uint8_t table[4][4] = {
        // per corner P00, P10, P01, P11: bit 0 u is b, bit 1 v is b
        {0, 1, 2, 3},
        {2, 0, 3, 1},
        {3, 2, 1, 0},
        {1, 3, 0, 2},
    };
    // Each table row turns the picture by a further quarter. Rotation 1 at corner P00 reads code
    // 2, giving (a, b); rotation 2 reads 3, giving (b, b). The masks keep other values inside the
    // table.
    const uint8_t code = table[rotation & 3][corner & 3];
    uv[0] = code & 1 ? b : a;
    uv[1] = code & 2 ? b : a;
    return code;
}

void DrawWaterSurface()
{
    TerrainRenderState& s = TerrainState;
    if (!s.terrainReady)
        return;
    if (VisibleAreaEmpty()) {
        // Emptied so that no colours from an earlier view remain.
        WaterColours.SetSize(0);
        return;
    }
    const int32_t kind = WorldKind();
    // Kinds 0 and 1 are drawn here and kind 2 by DrawLavaSurface, so at most one of the two passes
    // draws in a given world.
    if (kind != 0 && kind != 1)
        return;
    Reseed();
    const bool edgeGrid = EdgeGridOn();
    const float scale = RenderState.TextureCoordScale, a = scale / 64.0f, b = scale * 63.0f / 64.0f;
    if (Renderer.SetTexturing)
        Renderer.SetTexturing(0);
    const float colourMax = RenderState.ColourMaximum;
    float base[3];
    SurfaceBase(base);
    float water[3];
    for (int c = 0; c < 3; ++c) {
        water[c] = base[c] * s.waterColour[c];
        PublishedWaterColour[c] = water[c] * colourMax;
    }
    // The fourth entry goes out as it is, without the colour maximum applied to the other three.
    PublishedWaterColour[3] = s.waterColour[3];

    WaterColours.SetSize(s.visVertexCount);
    // Fetched after SetSize, because resizing may move the storage.
    WaterColour* colours = WaterColours.GetData();
    const TerrainVertex* tv = TerrainVertices.GetData();
    // Both upper bounds are included here, unlike in the cell walk: the last cell of a row still
    // reads the colours of its corners at x + 1 and y + 1.
    for (int32_t y = s.visMinY; y <= s.visMaxY; ++y)
        for (int32_t x = s.visMinX; x <= s.visMaxX; ++x) {
            const int32_t i = VisibleIndex(x, y);
            float c[3] = {water[0], water[1], water[2]};
            // Added light reaches flooded vertices alone; dry ones keep the plain water colour.
            if (Covered(x, y)) {
                c[0] += tv[i].addR;
                c[1] += tv[i].addG;
                c[2] += tv[i].addB;
            }
            // Clamping comes before the shade, so strong light cannot cancel the darkening: 0.8 +
            // 0.5 is cut to 1, and a shade of 0.5 gives 0.5, not 0.65.
            for (float& k : c)
                k = std::min(std::max(k, 0.0f), 1.0f) * tv[i].shade;
            colours[i] = WaterColour{c[0], c[1], c[2], colourMax};
        }

    CTexture* texture = s.textures[kWaterTexture];
    ProjectedVertex* projected = ProjectedVertices.GetData();
    // Advances once in four drawn frames and repeats after 16: counter 10 gives phase 2.
    const uint32_t phase = (TerrainFrameCounter / 4) % 4;
    auto fresh = [&](int32_t x, int32_t y, const CellCorner& c) {
        // Flooded vertices take the sheet's screen position in ProjectedVertices, so later readers
        // find the water surface there; dry ones keep what they had.
        if (Covered(x, y)) {
            ProjectedVertex& p = projected[VisibleIndex(x, y)];
            p.x = c.pos[0];
            p.y = c.pos[1];
            p.depth = c.pos[2];
        }
    };
    auto draw = [&](const CellCorners& cell, int32_t x, int32_t y) {
        const int32_t xs[4] = {x, x + 1, x, x + 1}, ys[4] = {y, y, y + 1, y + 1};
        int32_t mask = 0;
        bool flooded[4];
        for (int k = 0; k < 4; ++k) {
            flooded[k] = Covered(xs[k], ys[k]);
            // Corner k sets bit k. With P00 and P01 flooded the mask is 5, which gives base 4 and
            // rotation 3, so the phase runs through frames 4 to 7.
            mask |= flooded[k] ? 1 << k : 0;
        }
        const bool diagonal = (TileGrid.Get(x, y) >> 15) & 1u;
        const ShoreFrame shore = ShoreFrameOf(mask, diagonal);
        const int32_t frame = shore.base < 0 ? OpenWaterFrame(x, y, TerrainFrameCounter) : shore.base + int32_t(phase);
        if (texture)
            texture->Select(uint32_t(frame), MarkerDetail());
        // The flag that settles the shore picture also settles the split, so picture and triangles
        // follow the same diagonal.
        const CellSplit& split = diagonal ? kSplitOther : kSplitTunnel;
        float uv[4][2];
        for (int k = 0; k < 4; ++k)
            WaterRotationUV(shore.rotation, k, a, b, uv[k]);
        for (const auto& t : split.t) {
            // A triangle with no flooded corner is left out. With P00 alone flooded, kSplitOther
            // draws just its second triangle, while both triangles of kSplitTunnel touch that
            // corner.
            if (!(flooded[t[0]] || flooded[t[1]] || flooded[t[2]]) || !Renderer.DrawTriangleRGBAFog)
                continue;
            const int p = t[0], q = t[1], r = t[2];
            // The address of r is passed as an array of four floats, so the colour's members must
            // stay adjacent and in RGBA order.
            Renderer.DrawTriangleRGBAFog(cell.c[p].pos, &colours[VisibleIndex(xs[p], ys[p])].r, uv[p][0], uv[p][1],
                                         cell.c[p].fog, cell.c[q].pos, &colours[VisibleIndex(xs[q], ys[q])].r,
                                         uv[q][0], uv[q][1], cell.c[q].fog, cell.c[r].pos,
                                         &colours[VisibleIndex(xs[r], ys[r])].r, uv[r][0], uv[r][1], cell.c[r].fog);
        }
        if (edgeGrid)
            DrawEdgeGrid(cell, x, y, 4, split);
        // Comes after the water triangles so that the symbol lies on top of them.
        DrawPlacementSymbol(cell, x, y, 0, split);
    };
    WalkLiquidCells(fresh, draw);
    if (Renderer.SetBlendOff)
        Renderer.SetBlendOff();
}

void DrawLavaSurface()
{
    TerrainRenderState& s = TerrainState;
    if (!s.terrainReady)
        return;
    if (VisibleAreaEmpty()) {
        LavaColours.SetSize(0);
        return;
    }
    if (WorldKind() != 2)
        return;
    Reseed();
    const bool edgeGrid = EdgeGridOn();
    const float scale = RenderState.TextureCoordScale, a = scale / 64.0f, b = scale * 63.0f / 64.0f;
    if (Renderer.SetTexturing)
        Renderer.SetTexturing(0);
    float base[3];
    SurfaceBase(base);
    LavaColours.SetSize(s.visVertexCount);
    VertexColour* colours = LavaColours.GetData();
    TerrainVertex* tv = TerrainVertices.GetData();
    for (int32_t y = s.visMinY; y <= s.visMaxY; ++y)
        for (int32_t x = s.visMinX; x <= s.visMaxX; ++x) {
            const int32_t i = VisibleIndex(x, y);
            float c[3] = {base[0], base[1], base[2]};
            if (Covered(x, y)) {
                // The raised red stays for the later passes of the frame.
                tv[i].addR += 1.0f;
                // The raised red is part of this sum, so with no negative light a covered vertex
                // reaches full red before the shade. Another pass over the same lit vertices would
                // add 1 again.
                c[0] += tv[i].addR;
                c[1] += tv[i].addG;
                c[2] += tv[i].addB;
            }
            for (float& k : c)
                k = std::max(std::min(k, 1.0f), 0.0f) * tv[i].shade;
            colours[i] = VertexColour{c[0], c[1], c[2]};
        }

    CTexture* texture = s.textures[kLavaTexture];
    // Lava moves with game ticks, so it stands still when they stop, whereas water counts drawn
    // frames.
    const uint32_t tick = GetSessionTables().tickCounter;
    // One unrotated set of coordinates serves all cells, because lava has no shore pictures.
    const float uv[4][2] = {{a, a}, {b, a}, {a, b}, {b, b}};
    auto draw = [&](const CellCorners& cell, int32_t x, int32_t y) {
        const int32_t xs[4] = {x, x + 1, x, x + 1}, ys[4] = {y, y, y + 1, y + 1};
        if (texture)
            texture->Select(uint32_t(LavaFrame(x, y, tick)), MarkerDetail());
        if (Renderer.DrawTriangleFog)
            for (const auto& t : kSplitTunnel.t) {
                const int p = t[0], q = t[1], r = t[2];
                Renderer.DrawTriangleFog(cell.c[p].pos, &colours[VisibleIndex(xs[p], ys[p])].r, uv[p][0], uv[p][1],
                                         cell.c[p].fog, cell.c[q].pos, &colours[VisibleIndex(xs[q], ys[q])].r,
                                         uv[q][0], uv[q][1], cell.c[q].fog, cell.c[r].pos,
                                         &colours[VisibleIndex(xs[r], ys[r])].r, uv[r][0], uv[r][1], cell.c[r].fog);
            }
        if (edgeGrid)
            DrawEdgeGrid(cell, x, y, 4, kSplitOther);
        DrawPlacementSymbol(cell, x, y, 0, kSplitOther);
    };
    // The empty callback leaves ProjectedVertices untouched, so the vertices under lava keep their
    // earlier positions.
    WalkLiquidCells([](int32_t, int32_t, const CellCorner&) {}, draw);
}
