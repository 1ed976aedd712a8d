/*
 * Works out which terrain vertices the camera sees and fills the per-vertex arrays that the
 * drawing code reads. UpdateVisibleTerrain floods outward from the camera position, fits the
 * arrays to the box it finds, then computes sun shadow, shade and colour for each vertex.
 * UpdateTerrainFog follows with distances and fog over the same box, and GetTerrainLightAt looks
 * up the finished colours. The steps communicate through TerrainState, the vertex marks and the
 * box and height totals below, so the search has to run before the others. Draw distance also
 * carries over between frames: the fog step shrinks it and the next update raises it again.
 */
#include "scene/terrain/visible_terrain.h"

#include "gameview/game_view_services.h"
#include "players/world_player.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/day_lighting.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_state.h"
#include "scene/terrain_shading.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// There is one slot for each 16-bit cell code (y * 256 + x), which is enough because a cell is on
// the stack at most once.
constexpr int32_t kStackSize = 65536;
uint16_t g_stack[kStackSize];
// The box and height totals build up over successive search calls; UpdateVisibleTerrain resets
// them before the first.
int32_t g_boxMinX, g_boxMinY, g_boxMaxX, g_boxMaxY;
double g_heightSum;
int32_t g_heightCount;

// Coordinates wrap at 256, so a neighbour at -1 or 256 still reads inside the grid. Heights are in
// 1/256 of a cell.
inline int32_t Ground(int32_t x, int32_t y)
{
    return HeightGrid.Data()[(y & 255) * 256 + (x & 255)];
}

// Keeps the low 13 bits as the level, in the same units as Ground; the higher bits of the entry
// are not part of the height.
inline int32_t Liquid(int32_t x, int32_t y)
{
    return LiquidGrid.Data()[(y & 255) * 256 + (x & 255)] & 0x1FFF;
}

// Approximates a distance without a square root, and does not come out below the true one: offsets
// 3 and 4 give 4 + 1.5 = 5.5 where the exact value is 5.
inline float Octagon2(float dx, float dy)
{
    dx = std::fabs(dx);
    dy = std::fabs(dy);
    return std::max(dx, dy) + std::min(dx, dy) * 0.5f;
}

inline float CameraDistance2D(int32_t x, int32_t y)
{
    return Octagon2(CurrentCamera.x - float(x), CurrentCamera.y - float(y));
}

CWorld* CurrentWorld()
{
    return GetSessionTables().currentWorld;
}

bool LavaWorld()
{
    const CWorld* world = CurrentWorld();
    return world && world->descriptor.liquidKind == 2;
}

// Without a current player the mask is 0, which matches no cover bit, so SeenWeight then counts
// cover only near the level's edge.
uint16_t VisibleTerrainLocalSideMask()
{
    const CWorldPlayer* player = GetGameViewCurrentPlayer();
    return player ? player->sideMask : 0;
}

// Projects a point through the current camera into the raw view depth and the screen position normalised
// by the view's half width; false behind the eye.
bool Normalised(float x, float y, float h, float& depth, float& nx, float& ny)
{
    float out[3];
    ProjectPoint(out, x, y, h);
    const float scale = CurrentCamera.depthScale;
    depth = scale > 0 ? out[2] / scale : out[2];
    if (!(out[2] > 0))
        return false;
    // Both axes are divided by half the width, so the vertical limit in PointInside is the view's
    // aspect and not 1.
    const float half = 0.5f * float(CurrentCameraEntry.right - CurrentCameraEntry.left);
    if (half <= 0)
        return false;
    nx = (out[0] - CurrentCameraEntry.centreX) / half;
    ny = (out[1] - CurrentCameraEntry.centreY) / half;
    return true;
}

bool PointInside(float x, float y, float h, float v)
{
    float d, nx, ny;
    if (!Normalised(x, y, h, d, nx, ny))
        return false;
    // Happens before the frame test, so points in front of the eye but outside the picture also
    // push the farthest depth out. UpdateVisibleTerrain derives the depth scale from it.
    TerrainState.farthestDepth = std::max(TerrainState.farthestDepth, d);
    return nx >= -1.0f && nx <= 1.0f && ny >= -(v + 0.05f) && ny <= v + 0.05f;
}

// Gives the camera a depth scale before its first visible area is known, so that depths are usable.
void EnsureDepthScale()
{
    if (CurrentCamera.depthScale > 0)
        return;
    const float scale = 1.0f / ((TerrainState.drawDistanceMax + CurrentCamera.zoom) * 1.2f);
    CurrentCamera.depthScale = scale;
    if (CameraState* state = GetViewCameraState(-1))
        state->depthScale = scale;
}

// Writes the scale to the working camera and to the view's stored state, so the two do not drift
// apart.
void SetDepthScale(float scale)
{
    CurrentCamera.depthScale = scale;
    if (CameraState* state = GetViewCameraState(-1))
        state->depthScale = scale;
}

template <class T> T* Data(CArray<PlainKind<T>>& a)
{
    return a.GetData();
}

// Replaces each inner vertex by the mean of its 3 by 3 block, in place, so the neighbours above
// and to the left already hold this pass's values. The outer rows and columns are left alone,
// which keeps the reads inside the array.
void Smooth(float TerrainVertex::*field, int32_t passes, float cap)
{
    const TerrainRenderState& s = TerrainState;
    TerrainVertex* v = Data(TerrainVertices);
    const int32_t w = s.visWidth, rows = s.visMaxY - s.visMinY + 1;
    for (int32_t pass = 0; pass < passes; ++pass)
        for (int32_t j = 1; j < rows - 1; ++j)
            for (int32_t i = 1; i < w - 1; ++i) {
                TerrainVertex& c = v[j * w + i];
                // Vertices at zero stay at zero, so blacked-out edges and fully hidden ground do
                // not pick up light from their neighbours.
                if (!(c.*field > 0))
                    continue;
                float sum = 0;
                for (int32_t dj = -1; dj <= 1; ++dj)
                    for (int32_t di = -1; di <= 1; ++di)
                        sum += v[(j + dj) * w + i + di].*field;
                c.*field = std::min(sum / 9.0f, cap);
            }
}

// Writes three consecutive floats at out; the caller passes the address of a colour's red channel.
void LitColour(int32_t x, int32_t y, float sunFactor, bool lava, const TerrainLight& light, float* out)
{
    const TerrainRenderState& s = TerrainState;
    const float h = float(Ground(x, y));
    const float hL = float(Ground(x - 1, y));
    const float hU = float(Ground(x, y - 1));
    // On the level's last row or column the opposite neighbour stands in for the one outside,
    // which makes the slope zero there instead of reading height from beyond the border.
    const float hD = y == s.levelMaxY ? hU : float(Ground(x, y + 1));
    const float hR = x == s.levelMaxX ? hL : float(Ground(x + 1, y));
    float intensity = (256.0f * light.sun[2] - ((hR - hL) * light.sun[0] + (hD - hU) * light.sun[1])) * sunFactor *
                      TerrainShading[(y & 255) * 256 + (x & 255)];
    intensity = std::clamp(intensity, 0.0f, 1.0f);
    const float liquid = float(Liquid(x, y));
    for (int c = 0; c < 3; ++c)
        out[c] = light.ambient[c] + light.diffuse[c] * intensity;
    if (liquid > h) {
        // Blends toward the bed colours by depth in cells. At full intensity, 128 units of liquid
        // give 0.5, halfway between the dry colour and bedAmbient + bedDiffuse. Under lava the
        // depth is 0, so the ground keeps its dry colour.
        const float depth = lava ? 0.0f : (liquid - h) / 256.0f;
        for (int c = 0; c < 3; ++c)
            out[c] += depth * (light.bedDiffuse[c] * intensity + light.bedAmbient[c] - light.ambient[c] -
                               light.diffuse[c]);
    }
}

} // namespace

TerrainLight CurrentTerrainLight()
{
    const DayLightingValues& d = DayLighting;
    TerrainLight l;
    for (int c = 0; c < 3; ++c) {
        l.ambient[c] = d.ambient[c];
        l.diffuse[c] = d.diffuse[c];
        l.bedAmbient[c] = d.bedAmbient[c];
        l.bedDiffuse[c] = d.bedDiffuse[c];
        l.sun[c] = d.sunDirection[c];
    }
    return l;
}

// Returns 0 to 8 from the cover of the vertex's 4 by 4 sector and of the sectors next to it.
int32_t SeenWeight(int32_t x, int32_t y, int32_t layer, uint16_t sideMask)
{
    const TerrainRenderState& s = TerrainState;
    // The weight grows with the cover, as the far and the edge vertices count as 8: ground the side has not
    // uncovered is shaded down, ground it has seen keeps its light.
    auto seen = [&](int32_t px, int32_t py) {
        return (SectorCoverGrid.Get(layer, px >> 2, py >> 2) & sideMask) != 0 ? 1 : 0;
    };
    const int32_t c = seen(x, y);
    // A neighbour less than three cells from the level's edge counts as covered without being
    // looked up, so positions outside the level are not read.
    const int32_t l = (x - 4) - s.levelMinX < 3 ? 1 : seen(x - 4, y);
    const int32_t r = s.levelMaxX - (x + 4) < 3 ? 1 : seen(x + 4, y);
    const int32_t u = (y - 4) - s.levelMinY < 3 ? 1 : seen(x, y - 4);
    const int32_t d = s.levelMaxY - (y + 4) < 3 ? 1 : seen(x, y + 4);
    const int32_t mx = x & 3, my = y & 3;
    // Only the vertices on a sector's rim look at the neighbour, with three times the weight of
    // their own sector. With c = 1, l = 0, mx = 0 and my = 1 the result is (1 + 0) + 4 = 5.
    const int32_t horizontal = mx == 0 ? c + 3 * l : mx == 3 ? c + 3 * r : 4 * c;
    const int32_t vertical = my == 0 ? c + 3 * u : my == 3 ? c + 3 * d : 4 * c;
    return horizontal + vertical;
}

// Flood fill over the eight neighbours, marking accepted vertices and widening the shared box.
// Returns whether this call accepted at least one; a seed outside the level is refused before its
// mark is touched.
bool SearchVisibleCells(int32_t seedX, int32_t seedY, bool underground)
{
    TerrainRenderState& s = TerrainState;
    auto inLevel = [&](int32_t x, int32_t y) {
        return x >= s.levelMinX && x <= s.levelMaxX && y >= s.levelMinY && y <= s.levelMaxY;
    };
    if (!inLevel(seedX, seedY))
        return false;
    const float v = CurrentCameraEntry.aspect;
    const float reach = s.drawDistance + 3.0f;
    // Cells are flagged when pushed (bit 7 of their mark, cleared when examined) so that no cell is on the stack
    // twice and the stack cannot overflow; a rejected cell loses the flag and can be pushed again.
    constexpr uint8_t kQueued = 0x80;
    int32_t top = 0;
    g_stack[top++] = uint16_t(seedY * 256 + seedX);
    VertexMark(seedX, seedY) |= kQueued;
    bool any = false;
    static const int8_t dx[8] = {-1, -1, -1, 1, 1, 1, 0, 0};
    static const int8_t dy[8] = {0, -1, 1, 1, -1, 0, -1, 1};
    while (top > 0) {
        const uint16_t code = g_stack[--top];
        const int32_t x = code & 255, y = code >> 8;
        uint8_t& mark = VertexMark(x, y);
        mark &= uint8_t(~kQueued);
        if (mark & kMarkAccepted)
            continue;
        bool inside;
        int32_t liquid = 0, ground = 0;
        if (underground) {
            inside = PointInside(float(x), float(y), 8.0f, v);
            g_heightSum += 8.0;
        } else {
            ground = Ground(x, y);
            liquid = Liquid(x, y);
            inside = PointInside(float(x), float(y), float(ground) / 256.0f, v);
            // Counted before the vertex is accepted or rejected, so the average height covers all
            // examined vertices, including those just outside the view.
            g_heightSum += ground / 256.0;
            // A vertex also counts as visible when its liquid surface is in view while the ground
            // beneath it is not.
            if (liquid > 0 && PointInside(float(x), float(y), float(liquid) / 256.0f, v))
                inside = true;
        }
        ++g_heightCount;
        // A rejected vertex does not push its neighbours, so the flood stops one step beyond the
        // visible region. Underground the draw distance does not limit it.
        if (!inside || (!underground && CameraDistance2D(x, y) > reach))
            continue;
        any = true;
        g_boxMinX = std::min(g_boxMinX, x);
        g_boxMaxX = std::max(g_boxMaxX, x);
        g_boxMinY = std::min(g_boxMinY, y);
        g_boxMaxY = std::max(g_boxMaxY, y);
        for (int k = 0; k < 8; ++k) {
            const int32_t nx = x + dx[k], ny = y + dy[k];
            if (!inLevel(nx, ny))
                continue;
            uint8_t& n = VertexMark(nx, ny);
            if (n & (kMarkAccepted | kQueued))
                continue;
            n |= kQueued;
            g_stack[top++] = uint16_t(ny * 256 + nx);
        }
        uint8_t value = 3;
        // Liquid above the ground adds a bit to the mark, and liquid more than one cell (256
        // units) deep adds another.
        if (!underground && liquid > ground)
            value = liquid - ground > 256 ? 15 : 7;
        mark = value;
    }
    return any;
}

// Expects sunShadow to be 1 everywhere on entry. From each vertex it steps toward the sun and
// looks for ground higher than the ray.
void WalkSunRays(const float* sun)
{
    const TerrainRenderState& s = TerrainState;
    ProjectedVertex* p = ProjectedVertices.GetData();
    const int32_t w = s.visWidth;
    const float sx = sun[0], sy = sun[1], sz = sun[2];
    // A sun at or below the horizon casts no terrain shadows here (the walk would never end).
    if (!(sz > 0))
        return;
    // The walk covers the distance in which the ray climbs 32 cells. A sun of (0.5, 0, 1) gives k
    // = 32 and 16 steps in x, each raising the ray by 512 units, or two cells.
    const float k = 32.0f / sz;
    int32_t nx = int32_t(sx * k), ny = int32_t(sy * k);
    const int32_t stepX = nx < 0 ? -1 : 1, stepY = ny < 0 ? -1 : 1;
    nx = std::abs(nx);
    ny = std::abs(ny);
    // The zero test avoids dividing by a sun component that is zero or too small to give a step.
    // When both counts are zero there are no steps and no shadows.
    const float riseX = nx ? std::fabs(std::trunc(sz / sx * 256.0f)) : 0.0f;
    const float riseY = ny ? std::fabs(std::trunc(sz / sy * 256.0f)) : 0.0f;
    const bool xMajor = nx >= ny;
    const int32_t major = std::max(nx, ny), minor = std::min(nx, ny);
    const float rise = xMajor ? riseX : riseY;
    for (int32_t y = s.visMinY; y <= s.visMaxY; ++y)
        for (int32_t x = s.visMinX; x <= s.visMaxX; ++x) {
            float ray = float(Ground(x, y));
            int32_t cx = x, cy = y, acc = 0;
            for (int32_t step = 0; step < major; ++step) {
                // Integer line stepping: the major axis advances at each step, and the minor axis
                // when the accumulated remainder exceeds the major count.
                acc += minor;
                if (xMajor) {
                    cx += stepX;
                    if (acc > major) {
                        acc -= major;
                        cy += stepY;
                    }
                } else {
                    cy += stepY;
                    if (acc > major) {
                        acc -= major;
                        cx += stepX;
                    }
                }
                // A ray that leaves the level without meeting higher ground leaves its vertex lit.
                if (cx < s.levelMinX || cx > s.levelMaxX || cy < s.levelMinY || cy > s.levelMaxY)
                    break;
                ray += rise;
                if (float(Ground(cx, cy)) > ray) {
                    const int32_t i = VisibleIndex(x, y);
                    // A blocked vertex goes dark and takes half the light from each of its four
                    // direct neighbours, which softens the edge. A lit vertex with one blocked
                    // neighbour ends at 0.5, and with two or more at 0.
                    p[i].sunShadow = 0;
                    if (x > s.visMinX)
                        p[i - 1].sunShadow -= 0.5f;
                    if (x < s.visMaxX)
                        p[i + 1].sunShadow -= 0.5f;
                    if (y > s.visMinY)
                        p[i - w].sunShadow -= 0.5f;
                    if (y < s.visMaxY)
                        p[i + w].sunShadow -= 0.5f;
                    break;
                }
            }
        }
    // Clamping after the whole sweep, and not during it, makes the result independent of the order
    // in which vertices were darkened.
    const int32_t count = s.visVertexCount;
    for (int32_t i = 0; i < count; ++i)
        if (p[i].sunShadow < 0)
            p[i].sunShadow = 0;
}

// Returns 1 when the arrays hold a drawable area and 0 when the terrain or world is not ready or
// the area has no full cell.
int32_t UpdateVisibleTerrain()
{
    TerrainRenderState& s = TerrainState;
    if (!s.terrainReady)
        return 0;
    // The view range sets the least draw distance: a range of 64 gives 262144 / 65536 + 5 = 9. A
    // larger current distance is kept, up to the maximum.
    const float target = s.viewRange * s.viewRange * s.viewRange * (1.0f / 65536.0f) + 5.0f;
    s.drawDistance = s.drawDistance < target ? target : std::min(s.drawDistance, s.drawDistanceMax);
    const CWorld* world = CurrentWorld();
    if (!world)
        return 0;
    s.levelMinX = world->left + 1;
    s.levelMaxX = world->right - 1;
    s.levelMinY = world->top + 1;
    s.levelMaxY = world->bottom - 1;

    // The search projects points, so a usable depth scale and a current view matrix must both
    // exist before it starts.
    EnsureDepthScale();
    UpdateViewMatrix();
    g_boxMinX = g_boxMinY = 256;
    g_boxMaxX = g_boxMaxY = 0;
    std::memset(VertexMarks, 0, sizeof VertexMarks);
    s.farthestDepth = 0;
    g_heightSum = 0;
    g_heightCount = 0;

    const bool underground = IsUndergroundView();
    // The four seeds are the corners of the cell under the camera. The calls stop at the first
    // that accepts a vertex, so a corner just out of view does not end the search.
    const int32_t seedX = int32_t(CurrentCamera.x), seedY = int32_t(CurrentCamera.y);
    const bool found = SearchVisibleCells(seedX, seedY, underground) ||
                       SearchVisibleCells(seedX + 1, seedY, underground) ||
                       SearchVisibleCells(seedX, seedY + 1, underground) ||
                       SearchVisibleCells(seedX + 1, seedY + 1, underground);
    s.averageHeight = g_heightCount ? float(g_heightSum / g_heightCount) : 0.0f;
    // When no seed is visible, the previous area and its arrays remain in use.
    if (found) {
        // One vertex of margin is added on each side, cut off at the level's bounds, so that cells
        // only partly in view have all four corners.
        const int32_t minX = std::max(s.levelMinX, g_boxMinX - 1), maxX = std::min(g_boxMaxX + 1, s.levelMaxX);
        const int32_t minY = std::max(s.levelMinY, g_boxMinY - 1), maxY = std::min(g_boxMaxY + 1, s.levelMaxY);
        if (minX != s.visMinX || maxX != s.visMaxX || minY != s.visMinY || maxY != s.visMaxY) {
            s.visMinX = minX;
            s.visMaxX = maxX;
            s.visMinY = minY;
            s.visMaxY = maxY;
            s.visWidth = maxX - minX + 1;
            s.visVertexCount = (maxX < minX || maxY < minY) ? 0 : s.visWidth * (maxY - minY + 1);
            VertexColours.SetSize(s.visVertexCount);
            WaterColours.SetSize(s.visVertexCount);
            TerrainVertices.SetSize(s.visVertexCount);
            ProjectedVertices.SetSize(s.visVertexCount);
            // The 1.2 leaves headroom: the farthest depth found lands at 1 / 1.2, about 0.83 of
            // the range.
            if (s.farthestDepth > 0)
                SetDepthScale(1.0f / (s.farthestDepth * 1.2f));
        }
    }
    // Repeated because the depth scale may have changed since the search.
    UpdateViewMatrix();
    if (s.visVertexCount == 0 || s.visMinX >= s.visMaxX || s.visMinY >= s.visMaxY)
        return 0;

    const int32_t count = s.visVertexCount;
    // The pointers are fetched after the resizing above, since a resize can move the storage.
    ProjectedVertex* projected = ProjectedVertices.GetData();
    TerrainVertex* tv = TerrainVertices.GetData();
    VertexColour* colours = VertexColours.GetData();
    for (int32_t i = 0; i < count; ++i)
        projected[i].sunShadow = 1.0f;
    const TerrainLight light = CurrentTerrainLight();
    if (s.sunShadows)
        WalkSunRays(light.sun);

    // Edge rows and columns on the level's bounds are black and skipped, unless the fog hides them.
    int32_t x0 = s.visMinX, x1 = s.visMaxX, y0 = s.visMinY, y1 = s.visMaxY;
    // The exception is the mode in which UpdateTerrainFog hides unseen ground with fog; there the
    // edge vertices are lit like the rest.
    if (!(s.lightingMode == 2 && !s.blackFog && !underground)) {
        auto blackColumn = [&](int32_t x) {
            for (int32_t y = s.visMinY; y <= s.visMaxY; ++y) {
                const int32_t i = VisibleIndex(x, y);
                colours[i] = VertexColour{0, 0, 0};
                tv[i].addR = tv[i].addG = tv[i].addB = tv[i].shade = 0;
            }
        };
        auto blackRow = [&](int32_t y) {
            for (int32_t x = s.visMinX; x <= s.visMaxX; ++x) {
                const int32_t i = VisibleIndex(x, y);
                colours[i] = VertexColour{0, 0, 0};
                tv[i].addR = tv[i].addG = tv[i].addB = tv[i].shade = 0;
            }
        };
        // Each blackened row or column also moves the loop bound inward, so the main loop below
        // does not light it again.
        if (x0 == s.levelMinX)
            blackColumn(x0++);
        if (x1 == s.levelMaxX)
            blackColumn(x1--);
        if (y0 == s.levelMinY)
            blackRow(y0++);
        if (y1 == s.levelMaxY)
            blackRow(y1--);
    }

    const bool shaded = s.lightingMode == 1 || (s.lightingMode == 2 && (s.blackFog || underground));
    const float colourMax = RenderState.ColourMaximum;
    const uint16_t sideMask = VisibleTerrainLocalSideMask();
    const int32_t layer = underground ? 1 : 0;
    const bool lava = LavaWorld();
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const int32_t i = VisibleIndex(x, y);
            TerrainVertex& t = tv[i];
            if (shaded) {
                // Weight 8 gives shade 0 and weight 2 gives 6/8 of the colour maximum. Vertices
                // beyond the draw distance get 8 without looking at the cover.
                const int32_t seen = CameraDistance2D(x, y) > s.drawDistance ? 8 : SeenWeight(x, y, layer, sideMask);
                t.shade = float(8 - seen) * colourMax / 8.0f;
            } else {
                t.shade = colourMax;
            }
            // A sector byte of 255 halves the sunlight and 0 leaves it whole. This multiplies the
            // terrain shadow, so it must come after WalkSunRays and before LitColour.
            if (s.cloudShadows)
                projected[i].sunShadow *= float(510 - SectorByteGrid.Get(x >> 2, y >> 2)) / 510.0f;
            t.addR = t.addG = t.addB = 0;
            VertexColour& c = colours[i];
            if (underground) {
                // Underground neither sun nor slope matters; DrawTunnelGround replaces this colour
                // when it lights the tunnels.
                c = VertexColour{light.ambient[0], light.ambient[1], light.ambient[2]};
                continue;
            }
            LitColour(x, y, projected[i].sunShadow, lava, light, &c.r);
            if (lava && Liquid(x, y) > Ground(x, y)) {
                c.r += 0.3f;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = x + dx, ny = y + dy;
                        if ((dx || dy) && nx >= s.visMinX && nx <= s.visMaxX && ny >= s.visMinY && ny <= s.visMaxY)
                            colours[VisibleIndex(nx, ny)].r += 0.1f;
                    }
            }
        }
    if (shaded)
        Smooth(&TerrainVertex::shade, s.fogSmoothPasses, colourMax);

    // The record holds a raw pointer into TerrainVertices, so it is good only until that array is
    // resized.
    s.visibleArea = VisibleAreaRecord{s.visMinX, s.visWidth, s.visMinY, s.visMaxY, tv};
    return 1;
}

// Needs the area and arrays from UpdateVisibleTerrain. A fog value of 255 means unfogged and 0
// means fully fogged.
void UpdateTerrainFog()
{
    TerrainRenderState& s = TerrainState;
    if (s.visVertexCount == 0 || s.visMinY < 0)
        return;
    const bool underground = IsUndergroundView();
    const bool shadeModes = s.lightingMode == 1 || (s.lightingMode == 2 && (s.blackFog || underground));
    const bool distanceFog = s.distanceFog && !shadeModes;
    float ex, ey, ez;
    GetCameraEye(ex, ey, ez);
    TerrainVertex* tv = TerrainVertices.GetData();
    float farthest = 0;
    for (int32_t y = s.visMinY; y <= s.visMaxY; ++y)
        for (int32_t x = s.visMinX; x <= s.visMaxX; ++x) {
            TerrainVertex& t = tv[VisibleIndex(x, y)];
            const float z = float(std::max(Ground(x, y), Liquid(x, y))) / 256.0f;
            float d[3] = {std::fabs(ex - float(x)), std::fabs(ey - float(y)), std::fabs(ez - z)};
            // Sorting puts the largest offset last. Offsets of 4, 8 and 16 give 16 + 4 + 1 = 21, a
            // three-dimensional distance without a square root.
            std::sort(d, d + 3);
            t.distance = d[2] + d[1] * 0.5f + d[0] * 0.25f;
            const float flat = CameraDistance2D(x, y);
            farthest = std::max(farthest, flat);
            if (distanceFog) {
                // The fog amount grows as fogA * distance^fogB + fogC, clamped to 0..255 before it
                // is subtracted, so the result stays in the same range.
                const float amount = std::clamp(std::pow(t.distance, s.fogB) * s.fogA + s.fogC, 0.0f, 255.0f);
                t.fog = flat > s.drawDistance ? 0.0f : 255.0f - amount;
            } else {
                t.fog = 255.0f;
            }
        }
    if (s.lightingMode == 2 && !s.blackFog && !underground) {
        const uint16_t sideMask = VisibleTerrainLocalSideMask();
        for (int32_t y = s.visMinY; y <= s.visMaxY; ++y)
            for (int32_t x = s.visMinX; x <= s.visMaxX; ++x) {
                TerrainVertex& t = tv[VisibleIndex(x, y)];
                // Weight 0 gives 256, which the minimum leaves at the existing fog value; weight 4
                // limits it to 128 and weight 8 to 0.
                t.fog = std::min(t.fog, float((8 - SeenWeight(x, y, 0, sideMask)) * 32));
                // Needed when distance fog is off, since the first loop then left even far
                // vertices at 255. Smooth skips the zeros set here.
                if (CameraDistance2D(x, y) > s.drawDistance)
                    t.fog = 0;
            }
        Smooth(&TerrainVertex::fog, s.fogSmoothPasses, 1e30f);
    }
    // Pulls the draw distance back to just past the farthest visible vertex, so a view that sees
    // little does not keep a long reach.
    if (s.drawDistance > farthest + 3.0f)
        s.drawDistance = farthest + 3.0f;
}

// Reads the light at the nearest vertex, without interpolation: x = 10.6 uses vertex 11. Positions
// outside the visible area use its closest edge vertex, and all channels are 0 when there is no
// area.
void GetTerrainLightAt(float x, float y, float& r, float& g, float& b)
{
    const TerrainRenderState& s = TerrainState;
    r = g = b = 0;
    if (s.visVertexCount == 0 || s.visMinX < 0)
        return;
    const int32_t vx = std::clamp(int32_t(x + 0.5f), s.visMinX, s.visMaxX);
    const int32_t vy = std::clamp(int32_t(y + 0.5f), s.visMinY, s.visMaxY);
    const int32_t i = VisibleIndex(vx, vy);
    const TerrainVertex& t = TerrainVertices.GetData()[i];
    // Where liquid covers the ground its surface colour is used, provided the water array reaches
    // this vertex; otherwise the ground colour serves.
    if (Liquid(vx, vy) > Ground(vx, vy) && WaterColours.GetSize() > i) {
        const WaterColour& c = WaterColours.GetData()[i];
        r = c.r, g = c.g, b = c.b;
    } else {
        const VertexColour& c = VertexColours.GetData()[i];
        r = c.r, g = c.g, b = c.b;
    }
    // The added light applies to ground and water alike, and the sum is not clamped.
    r += t.addR;
    g += t.addG;
    b += t.addB;
}
