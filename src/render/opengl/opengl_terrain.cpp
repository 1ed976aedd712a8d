#include "render/opengl/opengl_terrain.h"

#include "gameview/game_view_services.h"
#include "players/world_player.h"
#include "render/opengl/opengl_draw.h"
#include "render/primitive_rules.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/terrain_cursor.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_state.h"
#include "scene/texture/texture.h"
#include "shell/session_services.h"
#include "world/minimap.h"
#include "world/placement_marks.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Corners of a cell in the back ends' order: 0 = (x, y), 1 = (x, y+1), 2 = (x+1, y), 3 = (x+1, y+1).
constexpr int kCornerDx[4] = {0, 0, 1, 1};
constexpr int kCornerDy[4] = {0, 1, 0, 1};
constexpr int kSplitSet[6] = {0, 2, 1, 1, 2, 3};
constexpr int kSplitClear[6] = {0, 2, 3, 1, 0, 3};

struct Quad
{
    float pos[4][3]; // screen x, y and mapped depth
    float colour[4][3];
    float uv[4][2];
};

std::vector<float> g_colours; // the lit corner colours of this call, three a vertex

inline int32_t Level(int32_t x, int32_t y)
{
    return LiquidGrid.Data()[(y & 255) * 256 + (x & 255)] & 0x1FFF;
}
inline int32_t Ground(int32_t x, int32_t y)
{
    return HeightGrid.Data()[(y & 255) * 256 + (x & 255)];
}
inline bool Covered(int32_t x, int32_t y)
{
    return Ground(x, y) < Level(x, y);
}

void QuadVertices(const Quad& q, bool diagonal, float* v)
{
    const int* order = diagonal ? kSplitSet : kSplitClear;
    for (int k = 0; k < 6; ++k) {
        const int c = order[k];
        float* o = v + k * 9;
        o[0] = q.pos[c][0];
        o[1] = q.pos[c][1];
        o[2] = q.pos[c][2];
        o[3] = q.colour[c][0];
        o[4] = q.colour[c][1];
        o[5] = q.colour[c][2];
        o[6] = 1.0f;
        o[7] = q.uv[c][0];
        o[8] = q.uv[c][1];
    }
}

// The cells are gathered by the texture image and detail they select and drawn one batch per selection: a
// selection per cell costs a texture bind and a draw call each, which a software renderer cannot afford 60
// times a second. The ground is opaque and depth-tested, so its order does not show; the overlays follow all
// of it in the order of their cells.
struct Selection
{
    CTexture* texture;
    uint32_t code;
    int32_t detail;
    std::vector<float> vertices;
};
std::vector<Selection> g_ground;
std::unordered_map<uint64_t, size_t> g_groundIndex;
struct Overlay
{
    CTexture* texture;
    uint32_t code;
    int32_t detail;
    bool clamped; // drawn with clamped texture coordinates (resource markers)
    float vertices[54];
};
std::vector<Overlay> g_overlays;

void AddGround(CTexture* texture, uint32_t code, int32_t detail, const Quad& q, bool diagonal)
{
    const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(texture)) * 31 + (uint64_t(code) << 16) + uint32_t(detail);
    auto [it, added] = g_groundIndex.try_emplace(key, g_ground.size());
    if (added)
        g_ground.push_back(Selection{texture, code, detail, {}});
    Selection& selection = g_ground[it->second];
    const size_t at = selection.vertices.size();
    selection.vertices.resize(at + 54);
    QuadVertices(q, diagonal, selection.vertices.data() + at);
    RenderState.TrianglesSubmitted += 2;
    RenderState.TrianglesDrawn += 2;
}

void AddOverlay(CTexture* texture, uint32_t code, int32_t detail, const Quad& q, bool diagonal, bool clamped = false)
{
    g_overlays.push_back(Overlay{texture, code, detail, clamped, {}});
    QuadVertices(q, diagonal, g_overlays.back().vertices);
    RenderState.TrianglesSubmitted += 2;
    RenderState.TrianglesDrawn += 2;
}

void DrawBatches()
{
    for (Selection& selection : g_ground) {
        if (selection.texture)
            selection.texture->Select(selection.code, selection.detail);
        QueueOpenGLTriangles(selection.vertices.data(), int32_t(selection.vertices.size() / 27));
        selection.vertices.clear();
    }
    for (const Overlay& overlay : g_overlays) {
        overlay.texture->Select(overlay.code, overlay.detail);
        if (overlay.clamped && Renderer.SetTextureClamp)
            Renderer.SetTextureClamp(0); // the bound marker's coordinates reach past its edges
        QueueOpenGLTriangles(overlay.vertices, 2);
        if (overlay.clamped && Renderer.SetTextureClamp)
            Renderer.SetTextureClamp(1);
    }
    g_ground.clear();
    g_groundIndex.clear();
    g_overlays.clear();
}

// Step 2 of the surface: light of the light grid added, clamped and scaled by the level, in one pass.
void LightCorners()
{
    const TerrainRenderState& s = TerrainState;
    const int32_t count = s.visVertexCount;
    g_colours.resize(size_t(count) * 3);
    const VertexColour* base = VertexColours.GetData();
    const TerrainVertex* light = TerrainVertices.GetData();
    for (int32_t i = 0; i < count; ++i) {
        g_colours[size_t(i) * 3 + 0] = base[i].r;
        g_colours[size_t(i) * 3 + 1] = base[i].g;
        g_colours[size_t(i) * 3 + 2] = base[i].b;
    }
    const CWorld* world = GetSessionTables().currentWorld;
    const bool lava = world && world->descriptor.liquidKind == 2;
    for (int32_t y = s.visMinY; y <= s.visMaxY; ++y)
        for (int32_t x = s.visMinX; x <= s.visMaxX; ++x) {
            const int32_t i = VisibleIndex(x, y);
            float* c = &g_colours[size_t(i) * 3];
            if (Covered(x, y)) {
                if (lava) {
                    c[0] += 0.3f;
                    for (int32_t dy = -1; dy <= 1; ++dy)
                        for (int32_t dx = -1; dx <= 1; ++dx) {
                            const int32_t nx = x + dx, ny = y + dy;
                            if ((dx || dy) && nx >= s.visMinX && nx <= s.visMaxX && ny >= s.visMinY &&
                                ny <= s.visMaxY)
                                g_colours[size_t(VisibleIndex(nx, ny)) * 3] += 0.1f;
                        }
                }
            } else {
                c[0] += light[i].addR;
                c[1] += light[i].addG;
                c[2] += light[i].addB;
            }
            for (int k = 0; k < 3; ++k)
                c[k] = std::clamp(c[k], 0.0f, 1.0f) * light[i].shade;
        }
}

// The corner's screen position and depth, projected now unless this frame already did.
void CornerPosition(int32_t x, int32_t y, float* out, bool& projectedNow)
{
    ProjectedVertex& p = ProjectedVertices.GetData()[VisibleIndex(x, y)];
    uint8_t& mark = VertexMark(x, y);
    if (!(mark & kMarkProjected)) {
        const int32_t h = Level(x, y), g = Ground(x, y);
        const float height = float(g + 512 < h ? h - 512 : g) / 256.0f;
        const Matrix4& m = ViewMatrix;
        const float fx = float(x), fy = float(y);
        const float vx = m[0][0] * fx + m[1][0] * fy + m[2][0] * height + m[3][0];
        const float vy = m[0][1] * fx + m[1][1] * fy + m[2][1] * height + m[3][1];
        const float d = m[0][2] * fx + m[1][2] * fy + m[2][2] * height + m[3][2];
        const float f = d != 0 ? ProjectionScale / d : 0.0f;
        p.x = f * vx + CurrentCameraEntry.centreX;
        p.y = f * vy + CurrentCameraEntry.centreY;
        p.depth = std::clamp(d, 0.0001f, 0.9999f);
        mark |= kMarkProjected;
        projectedNow = true;
    }
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.depth;
}

void Overlays(Quad& q, int32_t x, int32_t y, bool arrows, bool diagonal)
{
    const TerrainVertex* light = TerrainVertices.GetData();
    for (int k = 0; k < 4; ++k) {
        const float grey = light[VisibleIndex(x + kCornerDx[k], y + kCornerDy[k])].shade;
        q.colour[k][0] = q.colour[k][1] = q.colour[k][2] = grey;
    }
    const float l = RenderState.TextureCoordScale / 32.0f, h = RenderState.TextureCoordScale * 31.0f / 32.0f;
    const float first[4][2] = {{l, l}, {l, h}, {h, l}, {h, h}};
    const float turned[4][2] = {{h, h}, {h, l}, {l, h}, {l, l}};
    auto bit = [](int32_t cx, int32_t cy, int b) { return int32_t((CellGrid.Get(cx, cy) >> b) & 1u); };
    if (arrows) {
        if (CTexture* texture = TerrainState.textures[kArrowsTexture]) {
            const int32_t masks[2] = {
                bit(x, y, 4) | bit(x, y, 5) << 1 | bit(x, y, 6) << 2 | bit(x, y, 7) << 3,
                bit(x, y + 1, 4) | bit(x + 1, y, 5) << 1 | bit(x + 1, y + 1, 6) << 2 | bit(x - 1, y + 1, 7) << 3,
            };
            for (int pass = 0; pass < 2; ++pass) {
                if (!masks[pass])
                    continue;
                std::copy(&(pass ? turned : first)[0][0], &(pass ? turned : first)[0][0] + 8, &q.uv[0][0]);
                AddOverlay(texture, uint32_t(masks[pass]), 4096, q, diagonal);
            }
        }
    }
    const int32_t mark = CellMark(CellGrid.Get(x, y), 0);
    if (mark && TerrainState.textures[kSymbolTexture]) {
        std::copy(&first[0][0], &first[0][0] + 8, &q.uv[0][0]);
        AddOverlay(TerrainState.textures[kSymbolTexture], uint32_t(MarkFrameTable[mark - 1]), 4096, q, diagonal);
    }
}

} // namespace

void OpenGLDrawTerrainOverlay(int32_t shaded, int32_t arrows, int32_t kinds, int32_t resources)
{
    const TerrainRenderState& s = TerrainState;
    const CWorldPlayer* player = GetGameViewCurrentPlayer();
    if (!player || !GetSessionTables().currentWorld)
        return;
    if (s.visMinY < 0 || s.visVertexCount == 0 || TerrainVertices.GetSize() < s.visVertexCount)
        return;
    if (Renderer.SetTextureClamp)
        Renderer.SetTextureClamp(0);
    LightCorners();
    ComputeMergeCodes();

    const float tl = RenderState.TextureCoordScale / 64.0f, th = RenderState.TextureCoordScale * 63.0f / 64.0f;
    // Texture coordinates by orientation, corners (x, y), (x, y+1), (x+1, y), (x+1, y+1).
    const float orient[8][4][2] = {
        {{tl, tl}, {tl, th}, {th, tl}, {th, th}}, {{tl, th}, {th, th}, {tl, tl}, {th, tl}},
        {{th, th}, {th, tl}, {tl, th}, {tl, tl}}, {{th, tl}, {tl, tl}, {th, th}, {tl, th}},
        {{tl, th}, {tl, tl}, {th, th}, {th, tl}}, {{th, th}, {tl, th}, {th, tl}, {tl, tl}},
        {{th, tl}, {th, th}, {tl, tl}, {tl, th}}, {{tl, tl}, {th, tl}, {tl, th}, {th, th}},
    };
    CTexture* terrain = s.textures[kTerrainTexture];
    CTexture* kindTexture = kinds ? GetOverlayTexture(kKindsTexture, "Textures\\Terrains.tex") : nullptr;
    const TerrainVertex* light = TerrainVertices.GetData();
    const float scale = RenderState.TextureCoordScale;
    for (int32_t y = s.visMinY; y < s.visMaxY; ++y)
        for (int32_t x = s.visMinX; x < s.visMaxX; ++x) {
            if (!((VertexMark(x, y) | VertexMark(x + 1, y) | VertexMark(x, y + 1) | VertexMark(x + 1, y + 1)) &
                  kMarkGround))
                continue;
            Quad q;
            bool projected = false;
            float lastDepth = 0;
            for (int k = 0; k < 4; ++k) {
                bool now = false;
                CornerPosition(x + kCornerDx[k], y + kCornerDy[k], q.pos[k], now);
                if (now) {
                    projected = true;
                    lastDepth = q.pos[k][2];
                }
            }
            const float depth = projected ? lastDepth : q.pos[0][2];
            float minX = q.pos[0][0], maxX = minX, minY = q.pos[0][1], maxY = minY;
            for (const auto& p : q.pos) {
                minX = std::min(minX, p[0]);
                maxX = std::max(maxX, p[0]);
                minY = std::min(minY, p[1]);
                maxY = std::max(maxY, p[1]);
            }
            if (CursorScreenX > minX && CursorScreenX < maxX && CursorScreenY > minY && CursorScreenY < maxY) {
                const float c[4][3] = {{q.pos[0][0], q.pos[0][1], depth},
                                       {q.pos[1][0], q.pos[1][1], depth},
                                       {q.pos[2][0], q.pos[2][1], depth},
                                       {q.pos[3][0], q.pos[3][1], depth}};
                CursorPickState& pick = TerrainState.pick;
                if (TerrainCursorTest(CursorScreenX, CursorScreenY, pick.bestDepthSum, c[0], c[1], c[2], c[3], 0,
                                      pick.picking)) {
                    pick.cellX = x;
                    pick.cellY = y;
                    pick.layer = 0;
                }
            }
            for (auto& p : q.pos)
                p[2] = MapDepth(p[2]);

            const int32_t i0 = VisibleIndex(x, y);
            const uint32_t tile = TileGrid.Get(x, y);
            const bool diagonal = (tile >> 15) & 1u;
            const int32_t detail = 4096 - int32_t(light[i0].distance / s.mipMapFactor) - int32_t(s.mipMapLevel);
            CTexture* texture = kinds ? kindTexture : terrain;
            const uint32_t code = kinds ? uint32_t(WorldMapGetInfoColor(x, y, 0)) : tile & 0x1FF;
            const int32_t o = int32_t(tile >> 9) & 7;
            for (int k = 0; k < 4; ++k) {
                q.uv[k][0] = orient[o][k][0];
                q.uv[k][1] = orient[o][k][1];
                const float* c = &g_colours[size_t(VisibleIndex(x + kCornerDx[k], y + kCornerDy[k])) * 3];
                q.colour[k][0] = c[0];
                q.colour[k][1] = c[1];
                q.colour[k][2] = c[2];
            }
            if (shaded) {
                AddGround(texture, code, detail, q, diagonal);
            } else {
                // The triangulation shown flat: blue and green halves.
                const int first[3] = {diagonal ? 1 : 0, diagonal ? 2 : 1, 3};
                const int second[3] = {0, diagonal ? 1 : 2, diagonal ? 2 : 3};
                float v[6 * 9] = {};
                for (int k = 0; k < 3; ++k) {
                    float* a = v + k * 9;
                    float* b = v + (k + 3) * 9;
                    std::copy(q.pos[first[k]], q.pos[first[k]] + 3, a);
                    std::copy(q.pos[second[k]], q.pos[second[k]] + 3, b);
                    a[5] = 1.0f;
                    b[4] = 1.0f;
                    a[6] = b[6] = 1.0f;
                }
                if (Renderer.SetTexturing)
                    Renderer.SetTexturing(0);
                QueueOpenGLTriangles(v, 2);
            }
            bool dry = true;
            for (int k = 0; k < 4; ++k)
                dry = dry && !Covered(x + kCornerDx[k], y + kCornerDy[k]);
            if (dry)
                Overlays(q, x, y, arrows != 0, diagonal);
            if (resources) {
                CTexture* marker = TerrainState.textures[kResourceTexture];
                const int32_t amount = DetailGrid.Get(x, y);
                if (marker && amount && !(SectorCoverGrid.Get(0, x >> 2, y >> 2) & player->sideMask)) {
                    const float m = 32.0f / float(amount + 16);
                    const float lo = (0.5f - m) * scale, hi = (0.5f + m) * scale;
                    const float uv[4][2] = {{lo, lo}, {lo, hi}, {hi, lo}, {hi, hi}};
                    for (int k = 0; k < 4; ++k) {
                        q.colour[k][0] = q.colour[k][1] = q.colour[k][2] = 1.0f;
                        q.uv[k][0] = uv[k][0];
                        q.uv[k][1] = uv[k][1];
                    }
                    AddOverlay(marker, 0, 4096, q, diagonal, true);
                }
            }
        }
    DrawBatches();
    if (Renderer.SetTextureClamp)
        Renderer.SetTextureClamp(1);
}
