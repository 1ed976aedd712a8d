/*
 * Derives the texture class in the low three bits of each terrain byte from the height grid. The
 * altitude pass measures the span of the interior heights, splits it into five bands and classes
 * the points, then hands over to the variation pass, which swaps some sand and grass for their
 * second classes and deals out the variation bit anew. Lone points are merged after that, because
 * the variation can itself create them, and the world update comes last so that it works on the
 * final classes. Both passes write the shared TerrainGrid and draw from the editor's random
 * generator, so the order of the draws shapes the result.
 */
#include "editor/altitude_textures.h"

#include "editor/editor_state.h"
#include "editor/spectral_field.h"
#include "world/minimap.h"
#include "world/world.h"

#include <algorithm>

namespace {

enum : int32_t {
    kAltitudeSoil = 0,
    kAltitudeGrass = 4,
    kAltitudeSand = 5,
    kAltitudeSand2 = 6,
    kAltitudeGrass2 = 7,
};
constexpr uint8_t kAltitudeVariationBit = 0x08;

int32_t AltitudeClass(int32_t x, int32_t y)
{
    return TerrainGrid.Get(x, y) & 7;
}

void AltitudeSetClass(const CWorld& world, int32_t x, int32_t y, int32_t cls)
{
    uint8_t& type = TerrainGrid.At(x, y);
    // An unchanged class returns early, which spares the map update; otherwise the bits above the
    // class are kept.
    if ((type & 7) == cls)
        return;
    type = uint8_t((type & ~7) | cls);
    if (GetWorldMapWorld() == &world)
        WorldMapUpdateArea(8, x, y, 0);
}

// The lower class, or the upper one where a draw clears the share of the band still below p.
int32_t AltitudeBlend(int32_t p, int32_t from, int32_t to, int32_t lower, int32_t upper)
{
    // For a band from 2000 to 3000 and p at 2500 the threshold is 32 * 500 = 16000, so a draw of
    // 16000 or more gives the upper class. The band must not be empty, or the division fails.
    const int32_t u = EditorRandom().Draw();
    return u >= (32767 / (to - from)) * (to - p) ? upper : lower;
}

} // namespace

void EditorAddTexturesByAltitude(CWorld& world)
{
    const int32_t x0 = world.left, y0 = world.top, x1 = world.right, y1 = world.bottom;
    if (x0 >= x1 || y0 >= y1)
        return;
    // Border points are left out of the span but are still classed below. A highest of -1 marks a
    // world without interior points.
    int32_t lowest = 13056, highest = -1;
    for (int32_t y = y0 + 1; y < y1; ++y)
        for (int32_t x = x0 + 1; x < x1; ++x) {
            lowest = std::min<int32_t>(lowest, HeightGrid.Get(x, y));
            highest = std::max<int32_t>(highest, HeightGrid.Get(x, y));
        }
    if (highest < 0)
        lowest = highest = HeightGrid.Get(x0, y0);
    // Heights from 1000 to 6000 give limits 2000, 3000, 4000 and 5000. A span below 5 makes all
    // limits equal, so neither blend is reached.
    const int32_t s = (highest - lowest) / 5;
    const int32_t t1 = lowest + s, t2 = lowest + 2 * s, t3 = lowest + 3 * s, t4 = lowest + 4 * s;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const int32_t p = HeightGrid.Get(x, y);
            int32_t cls = kAltitudeSoil;
            if (p < t1)
                cls = kAltitudeSand;
            else if (p < t2)
                cls = AltitudeBlend(p, t1, t2, kAltitudeSand, kAltitudeGrass);
            else if (p < t3)
                cls = kAltitudeGrass;
            else if (p < t4)
                cls = AltitudeBlend(p, t3, t4, kAltitudeGrass, kAltitudeSoil);
            AltitudeSetClass(world, x, y, cls);
        }
    EditorVaryTextures(world, 0.2f);
    // The outermost points are skipped so that all eight neighbours exist. Merges happen in place,
    // so later points see earlier ones.
    for (int32_t y = y0 + 1; y < y1 - 1; ++y)
        for (int32_t x = x0 + 1; x < x1 - 1; ++x) {
            const int32_t cls = AltitudeClass(x, y);
            bool alone = true;
            for (int32_t dy = -1; dy <= 1 && alone; ++dy)
                for (int32_t dx = -1; dx <= 1 && alone; ++dx)
                    if ((dx || dy) && AltitudeClass(x + dx, y + dy) == cls)
                        alone = false;
            if (alone)
                AltitudeSetClass(world, x, y, AltitudeClass(x - 1, y - 1));
        }
    // Auto texturing is forced on for this update only, then the user's setting returns.
    const int32_t autoTexture = EditorAutoTexture;
    EditorAutoTexture = 1;
    world.UpdateArea(x0, y0, x1, y1, 0);
    EditorAutoTexture = autoTexture;
}

void EditorVaryTextures(CWorld& world, float h)
{
    const int32_t x0 = world.left, y0 = world.top, x1 = world.right, y1 = world.bottom;
    if (x0 >= x1 || y0 >= y1)
        return;
    EditorSpectralField field(x1 - x0, y1 - y0);
    field.Synthesise(h, EditorRandom());
    float smallest = 1e10f, largest = -1e10f;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            smallest = std::min(smallest, field.At(x - x0, y - y0));
            largest = std::max(largest, field.At(x - x0, y - y0));
        }
    // Halfway between the extremes, not the average, so the two sides need not be equally large.
    const float middle = smallest + (largest - smallest) * 0.5f;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const float v = field.At(x - x0, y - y0);
            const int32_t cls = AltitudeClass(x, y);
            if (cls == kAltitudeSand && v > middle)
                AltitudeSetClass(world, x, y, kAltitudeSand2);
            else if (cls == kAltitudeGrass && v < middle)
                AltitudeSetClass(world, x, y, kAltitudeGrass2);
        }
    for (int32_t y = y0; y < y1 - 1; ++y)
        for (int32_t x = x0; x < x1 - 1; ++x)
            TerrainGrid.At(x, y) = uint8_t(TerrainGrid.Get(x, y) & ~kAltitudeVariationBit);
    for (int32_t by = y0; by < y1; by += 8)
        for (int32_t bx = x0; bx < x1; bx += 8) {
            const int32_t dx = EditorRandom().Draw() * 8 / 32767;
            const int32_t dy = EditorRandom().Draw() * 8 / 32767;
            // A pick in the last row or column or beyond is dropped, so a block at the right or
            // bottom edge may get no bit.
            if (bx + dx < x1 - 1 && by + dy < y1 - 1)
                TerrainGrid.At(bx + dx, by + dy) = uint8_t(TerrainGrid.Get(bx + dx, by + dy) | kAltitudeVariationBit);
        }
}
