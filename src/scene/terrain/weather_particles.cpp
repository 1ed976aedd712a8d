/*
 * Moves and draws the falling particles of rain and snow, which share one set of records per
 * camera. A draw call first checks that its weather may show, then brings the current camera's
 * records to the visible rectangle, and then moves, retires, respawns and draws the particles cell
 * by cell in a single pass. The update has to come before that pass, because the map from cells to
 * records is laid out by the rectangle's width.
 */
#include "scene/terrain/weather_particles.h"

#include "render/render_statistics.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/day_lighting.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_state.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>

WeatherCache WeatherCaches[3];

namespace {

struct Rect
{
    int32_t minX, maxX, minY, maxY; // cells [min, max)
    bool Contains(int32_t x, int32_t y) const { return x >= minX && x < maxX && y >= minY && y < maxY; }
    int32_t Width() const { return maxX - minX; }
};

Rect VisibleCells()
{
    const TerrainRenderState& s = TerrainState;
    return Rect{s.visMinX, s.visMaxX, s.visMinY, s.visMaxY};
}

// Returns thousandths from 0 up to at most (steps - 1) / 1000, so 32000 steps reach 31.999 at
// most. Without the test, zero steps would divide by zero in the remainder.
float Random01(int32_t steps)
{
    return steps > 0 ? float(std::rand() % steps) / 1000.0f : 0.0f;
}

int32_t CornerHeight(int32_t x, int32_t y)
{
    return HeightGrid.Get(x, y) & 0x1FFF;
}

// Compares with the corners of the record's own cell, even if wind has carried the particle
// elsewhere. One higher corner is enough: z 2.0 is height 512, so a single corner at 600 counts as
// landed.
bool UnderGround(const float* p, int32_t cx, int32_t cy)
{
    const float h = p[2] * 256.0f;
    return h < float(CornerHeight(cx, cy)) || h < float(CornerHeight(cx + 1, cy)) ||
           h < float(CornerHeight(cx, cy + 1)) || h < float(CornerHeight(cx + 1, cy + 1));
}

struct FallSettings
{
    // Change of height per frame at 20 displayed frames a second; negative falls.
    float dz;
    const float* start;
    const float* end;
    bool clampEnd;
    bool snow;
};

void Colour(const float* in, bool clamp, float* out)
{
    const float maximum = RenderState.ColourMaximum;
    for (int k = 0; k < 3; ++k)
        out[k] = (clamp ? std::min(in[k], 1.0f) : in[k]) * maximum;
    // Alpha comes in as 0 to 255, unlike the three colour parts, which are fractions of the
    // maximum.
    out[3] = in[3] * maximum / 255.0f;
}

void DrawParticle(const float* p, const float* motion, float streak, const float* head, const float* tail, bool snow)
{
    float a[3];
    ProjectPoint(a, p[0], p[1], p[2]);
    const float width = RenderState.ScreenWidthF, height = RenderState.ScreenHeightF;
    // Written as a negation so that a NaN depth is rejected as well. The test covers the
    // particle's own point; the triangle's other corners may lie off the screen.
    if (!(a[2] > 0.0f && a[2] < 1.0f) || a[0] < 0.0f || a[0] >= width || a[1] < 0.0f || a[1] >= height)
        return;
    if (snow) {
        float q[3], r[3];
        ProjectPoint(q, p[0] + 0.05f, p[1], p[2]);
        ProjectPoint(r, p[0], p[1] + 0.05f, p[2]);
        const float ox = std::max(std::abs(q[0] - a[0]), std::abs(r[0] - a[0]));
        const float oy = std::max(std::abs(q[1] - a[1]), std::abs(r[1] - a[1]));
        // Approximates the length of the projected offset without a square root: 3 and 2 pixels
        // give 3 + 2 / 2 = 4. The limits hold a flake between 2 and 6 pixels at any distance.
        const float size = std::clamp(std::max(ox, oy) + std::min(ox, oy) / 2.0f, 2.0f, 6.0f);
        const float b[3] = {a[0] + size, a[1], a[2]}, c[3] = {a[0] + size / 2.0f, a[1] + size, a[2]};
        Renderer.DrawTriangleRGBA(a, head, 0, 0, b, tail, 0, 0, c, tail, 0, 0);
        return;
    }
    float t[3];
    // The tail lies back along the motion, where the drop came from, and is widened by a pixel to
    // each side. It borrows the head's depth, so the whole streak has one depth.
    ProjectPoint(t, p[0] - motion[0] * streak, p[1] - motion[1] * streak, p[2] - motion[2] * streak);
    const float b[3] = {t[0] - 1.0f, t[1], a[2]}, c[3] = {t[0] + 1.0f, t[1], a[2]};
    Renderer.DrawTriangleRGBA(a, head, 0, 0, b, tail, 0, 0, c, tail, 0, 0);
}

void Fall(const FallSettings& how)
{
    const TerrainRenderState& s = TerrainState;
    UpdateWeatherCells();
    WeatherCache& cache = CurrentWeatherCache();
    const Rect rect = VisibleCells();
    if (rect.Width() <= 0 || rect.maxY <= rect.minY || cache.maps[cache.current].GetSize() < rect.Width() * (rect.maxY - rect.minY))
        return;
    if (Renderer.SetTexturing)
        Renderer.SetTexturing(0);
    if (Renderer.SetBlendAlpha)
        Renderer.SetBlendAlpha();

    // 1 at 20 frames a second and 3 at 60, where a dz of -0.3 becomes -0.1 per frame, so the fall
    // per second stays the same. The lower limit prevents a division by zero.
    const float f = std::max(DisplayedFrameRate * 0.05f, 0.05f);
    const CWorld* world = GetSessionTables().currentWorld;
    const float motion[3] = {float(world->wind[3]) * 0.025f / f, float(world->wind[4]) * 0.025f / f, how.dz / f};
    // Multiplying by f cancels the division in motion, which keeps the streak's length independent
    // of the frame rate.
    const float streak = f * s.rainLength;
    float eyeX, eyeY, eyeZ;
    GetCameraEye(eyeX, eyeY, eyeZ);
    const int32_t eyeSteps = int32_t(std::clamp(eyeZ, 0.0f, 1000.0f) * 1000.0f);
    float head[4], tail[4];
    Colour(how.start, true, head);
    Colour(how.end, how.clampEnd, tail);
    const bool animate = s.weatherAnimate != 0;
    const bool draw = Renderer.DrawTriangleRGBA != nullptr;

    WeatherCell* cells = cache.cells.GetData();
    const uint32_t* map = cache.Map();
    for (int32_t x = rect.minX; x < rect.maxX; ++x)
        for (int32_t y = rect.minY; y < rect.maxY; ++y) {
            const uint32_t index = map[(y - rect.minY) * rect.Width() + (x - rect.minX)];
            // This also skips UINT32_MAX, the mark of a cell that has no record.
            if (index >= uint32_t(cache.cells.GetSize()))
                continue;
            WeatherCell& cell = cells[index];
            // A sector is 4 by 4 cells. Its value scales the count, rounding down: 255 gives 15
            // particles, 128 gives 7, and 16 gives none.
            const int32_t target = SectorByteGrid.Get(x / 4, y / 4) * kWeatherParticlesUsed / 255;
            cell.count = std::clamp(cell.count, 0, kWeatherParticles);
            // A cell gains at most one particle per frame, so the weather thickens gradually. New
            // ones start anywhere between zero and the eye's height.
            if (animate && cell.count < target) {
                float* p = cell.particles[cell.count++];
                p[0] = float(x) + float(std::rand() % 64) / 64.0f;
                p[1] = float(y) + float(std::rand() % 64) / 64.0f;
                p[2] = Random01(eyeSteps);
            }
            for (int32_t i = 0; i < cell.count; ++i) {
                float* p = cell.particles[i];
                if (animate) {
                    p[0] += motion[0];
                    p[1] += motion[1];
                    // Eight fall speeds, from 1.0 to 1.56 times the base, keep a cell's particles
                    // from dropping in step.
                    p[2] += (1.0f + float(i % 8) * 0.08f) * motion[2];
                }
                const bool left = !(p[0] >= float(rect.minX) && p[0] < float(rect.maxX) && p[1] >= float(rect.minY) &&
                                    p[1] < float(rect.maxY));
                if (left || UnderGround(p, x, y)) {
                    // Surplus particles go when they land or leave, so none vanishes in mid-air as
                    // the cloud thins. The last one fills the gap; it has not moved this frame, so
                    // i steps back to give it its turn.
                    if (cell.count > target) {
                        const float* last = cell.particles[--cell.count];
                        std::copy(last, last + 3, p);
                        --i;
                        continue;
                    }
                    // Particles of a record handed to another cell also arrive here: once their
                    // old place is outside the rectangle, they restart over the new cell.
                    p[0] = float(x) + float(std::rand() % 64) / 64.0f;
                    p[1] = float(y) + float(std::rand() % 64) / 64.0f;
                    p[2] = Random01(32000);
                }
                if (draw)
                    DrawParticle(p, motion, streak, head, tail, how.snow);
            }
        }
    if (Renderer.SetBlendOff)
        Renderer.SetBlendOff();
}

bool WeatherShown(bool snow)
{
    const TerrainRenderState& s = TerrainState;
    const CWorld* world = GetSessionTables().currentWorld;
    if (!s.terrainReady || world == nullptr || s.visMinY < 0 || s.visMaxX <= s.visMinX || s.visMaxY <= s.visMinY)
        return false;
    return snow ? s.snow && world->IsSnowing() : s.rain && world->IsRaining();
}

} // namespace

WeatherCache& CurrentWeatherCache()
{
    // Negative views use the first cache and larger ones wrap, view 4 to cache 1, so the index
    // stays inside the array.
    const int32_t view = CurrentCameraIndex;
    return WeatherCaches[view > 0 ? view % 3 : 0];
}

void ReleaseWeatherCaches()
{
    for (WeatherCache& c : WeatherCaches) {
        c.cells.SetSize(0);
        c.maps[0].SetSize(0);
        c.maps[1].SetSize(0);
        c.current = 0;
        // This rectangle has no width and matches no visible one, so the next update rebuilds the
        // map.
        c.minX = c.maxX = c.minY = c.maxY = -1;
        c.stamp = 0;
    }
}

void UpdateWeatherCells()
{
    WeatherCache& cache = CurrentWeatherCache();
    const Rect rect = VisibleCells();
    const int32_t n = std::max(rect.Width(), 0) * std::max(rect.maxY - rect.minY, 0);
    if (n <= 0)
        return;
    // The arrays grow here but never shrink, so there are at least as many records as visible
    // cells. New records carry stamp 0, which the first update, stamping 1, sees as free.
    if (cache.cells.GetSize() < n) {
        const int32_t first = cache.cells.GetSize();
        cache.cells.SetSize(n);
        for (int32_t i = first; i < n; ++i) {
            WeatherCell& c = cache.cells[i];
            c.x = c.y = kWeatherCellUnused;
            c.count = 0;
            c.stamp = 0;
        }
        // Growing keeps what the maps hold, so the previous rectangle's map stays good.
        cache.maps[0].SetSize(n);
        cache.maps[1].SetSize(n);
    }
    const Rect old{cache.minX, cache.maxX, cache.minY, cache.maxY};
    if (old.minX == rect.minX && old.maxX == rect.maxX && old.minY == rect.minY && old.maxY == rect.maxY)
        return;

    // Taken before the switch, since the other map is about to be overwritten, and after any
    // growth, which may move the storage.
    const uint32_t* oldMap = cache.maps[cache.current].GetData();
    cache.current ^= 1;
    const uint32_t stamp = ++cache.stamp;
    WeatherCell* cells = cache.cells.GetData();
    const uint32_t records = uint32_t(cache.cells.GetSize());
    uint32_t* map = cache.maps[cache.current].GetData();
    // Cells that stay keep their records; those are marked first so that no newcomer takes one.
    for (int32_t x = rect.minX; x < rect.maxX; ++x)
        for (int32_t y = rect.minY; y < rect.maxY; ++y) {
            uint32_t& slot = map[(y - rect.minY) * rect.Width() + (x - rect.minX)];
            slot = UINT32_MAX;
            if (old.Width() > 0 && old.Contains(x, y)) {
                const uint32_t kept = oldMap[(y - old.minY) * old.Width() + (x - old.minX)];
                // The coordinates confirm that the record still serves this cell. With an old
                // rectangle starting at (10, 5) and 10 wide, cell (12, 7) is looked up at 2 * 10 +
                // 2 = 22.
                if (kept < records && cells[kept].x == x && cells[kept].y == y) {
                    slot = kept;
                    cells[kept].stamp = stamp;
                }
            }
        }
    uint32_t next = 0;
    int64_t lastUsed = -1;
    for (int32_t x = rect.minX; x < rect.maxX; ++x)
        for (int32_t y = rect.minY; y < rect.maxY; ++y) {
            uint32_t& slot = map[(y - rect.minY) * rect.Width() + (x - rect.minX)];
            if (slot != UINT32_MAX)
                continue;
            // next never moves back: whatever it has passed is already stamped, so the search
            // crosses the records once for the whole rectangle.
            while (next < records && cells[next].stamp == stamp)
                ++next;
            if (next >= records)
                continue; // cannot happen: there are as many records as cells
            // The record's particles are kept and fall in the new place.
            cells[next].x = uint16_t(x);
            cells[next].y = uint16_t(y);
            cells[next].stamp = stamp;
            slot = next;
            lastUsed = next;
        }
    // Records up to lastUsed are all stamped, so the sweep can start behind it, or at 0 when no
    // newcomer needed one.
    for (uint32_t i = uint32_t(lastUsed + 1); i < records; ++i)
        if (cells[i].stamp != stamp)
            cells[i].x = cells[i].y = kWeatherCellUnused;
    cache.minX = rect.minX;
    cache.maxX = rect.maxX;
    cache.minY = rect.minY;
    cache.maxY = rect.maxY;
}

void DrawRain()
{
    if (!WeatherShown(false))
        return;
    // Six times the snow's base speed; the end colour is passed on unclamped.
    Fall(FallSettings{-0.3f, DayLighting.rainDrop, DayLighting.rainDropEnd, false, false});
}

void DrawSnow()
{
    if (!WeatherShown(true))
        return;
    Fall(FallSettings{-0.05f, DayLighting.snowflake, DayLighting.snowflakeEnd, true, true});
}
