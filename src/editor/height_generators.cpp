/*
 * Rewrites the heights of a whole world by noise, spectral synthesis, inversion or random jitter.
 * The two relief generators build their field in memory first, then find its extremes and fit it
 * to the editor's band; inversion and jitter work straight on the height grid. Writes go through
 * GeneratorSetHeight, which moves the floor grid along and redraws the minimap point. Noise
 * tables, spectral field and jitter share the editor's one random generator, so each run that
 * draws from it changes what the next one gets.
 */
#include "editor/height_generators.h"

#include "editor/editor_state.h"
#include "editor/gradient_noise.h"
#include "editor/height_range.h"
#include "editor/spectral_field.h"
#include "world/minimap.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kNoiseTerrainFloor = 2048;
// Equals 6719 - 768, the full width of the height band.
constexpr int32_t kSpectralTerrainSpan = 5951;

// A generated height: the surface height moves by the same difference, the minimap redraws the point.
void GeneratorSetHeight(const CWorld& world, int32_t x, int32_t y, int32_t height)
{
    const int32_t change = height - HeightGrid.Get(x, y);
    // Unchanged points return here and cost no minimap redraw.
    if (change == 0)
        return;
    HeightGrid.Set(x, y, uint16_t(height));
    FloorGrid.At(0, x, y) = uint16_t(FloorGrid.Get(0, x, y) + change);
    if (GetWorldMapWorld() == &world)
        WorldMapUpdateArea(2, x, y, 0);
}

int32_t GeneratorClampHeight(int64_t height)
{
    return int32_t(std::clamp<int64_t>(height, kEditorLowestHeight, kEditorHighestHeight));
}

} // namespace

void EditorNoiseTerrain(CWorld& world, int32_t octaves, float amplitude, float persistence, int32_t replace)
{
    const int32_t width = world.Width(), height = world.Height();
    // An empty world would divide by zero in the step sizes and leave min_element without an
    // element to point to.
    if (width <= 0 || height <= 0 || !std::isfinite(amplitude) || !std::isfinite(persistence))
        return;
    octaves = std::clamp(octaves, 0, 16);
    // The sums stay wide until the end: a 16-bit store between octaves would wrap.
    std::vector<int64_t> sum(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            sum[size_t(y) * size_t(width) + size_t(x)] =
                replace ? kNoiseTerrainFloor : HeightGrid.Get(world.left + x, world.top + y);
    for (int32_t k = 1; k <= octaves; ++k) {
        InitGradientNoise();
        // Frequencies grow linearly: the first octave spans 3 lattice cells across the world, the
        // second 6, the third 9. In a world 300 wide the first steps by 0.01 per point.
        const float f = float(3 * k);
        const float stepX = f / float(width), stepY = f / float(height);
        float v = 0;
        for (int32_t y = 0; y < height; ++y, v += stepY) {
            float u = 0;
            for (int32_t x = 0; x < width; ++x, u += stepX) {
                int64_t& h = sum[size_t(y) * size_t(width) + size_t(x)];
                const double value = double(GradientNoise2D(u, v) * amplitude + float(h));
                // A large persistence can drive the amplitude to infinity within 16 octaves. Such
                // a sum is dropped and the point keeps its last value; the clamp keeps the
                // conversion to int64_t defined.
                if (std::isfinite(value))
                    h = int64_t(std::clamp(value, -1e15, 1e15));
            }
        }
        amplitude *= persistence;
    }
    // The lift applies in add mode too, even with no octaves. If the lowest sum is 1900, every
    // point rises by 148, and a peak of 7000 is cut from 7148 to 6719.
    const int64_t lowest = *std::min_element(sum.begin(), sum.end());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            GeneratorSetHeight(
                world, world.left + x, world.top + y,
                GeneratorClampHeight(sum[size_t(y) * size_t(width) + size_t(x)] + (kNoiseTerrainFloor - lowest)));
    EditorRefreshViewCameras();
}

int32_t EditorSpectralTerrain(CWorld& world, const char* text, int32_t replace)
{
    float h = 0, scale = 0;
    if (!text || std::sscanf(text, "%f,%f", &h, &scale) < 2 || !std::isfinite(h) || !std::isfinite(scale))
        return 0;
    const int32_t width = world.Width(), height = world.Height();
    if (width <= 0 || height <= 0)
        return 1;
    EditorSpectralField field(width, height);
    field.Synthesise(h, EditorRandom());
    float smallest = 1e10f, largest = -1e10f;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            smallest = std::min(smallest, field.At(x, y));
            largest = std::max(largest, field.At(x, y));
        }
    // Centres the scaled field in the band. A span of 2 at scale 1000 leaves room 3951, so the
    // smallest value lands at 2743.5 and the largest at 4743.5. A flat field has span 0 and full
    // room, so it never reaches the division below.
    const float span = largest - smallest;
    float room = float(kSpectralTerrainSpan) - span * scale;
    if (room <= 0) {
        // With no room left, the scale is replaced so that the field fills 768..6719 exactly.
        room = 0;
        scale = float(kSpectralTerrainSpan) / span;
        EditorToolFlags |= kToolClampHeights;
    }
    const float offset = room * 0.5f - smallest * scale + float(kEditorLowestHeight);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t wx = world.left + x, wy = world.top + y;
            double value = double(scale * field.At(x, y) + offset);
            if (!replace)
                value += HeightGrid.Get(wx, wy);
            // Clamped while still a double, because converting an out-of-range value to int32_t is
            // undefined.
            value = std::clamp<double>(value, kEditorLowestHeight, kEditorHighestHeight);
            GeneratorSetHeight(world, wx, wy, int32_t(value));
        }
    EditorRefreshViewCameras();
    return 1;
}

int32_t EditorInvertHeights(CWorld& world)
{
    // The maximum needs a pass of its own, since the second loop overwrites the heights it is
    // taken from.
    int32_t highest = 0;
    for (int32_t y = world.top; y < world.bottom; ++y)
        for (int32_t x = world.left; x < world.right; ++x)
            highest = std::max<int32_t>(highest, HeightGrid.Get(x, y));
    // With a highest point of 5000, 5000 becomes 768 and 1000 becomes 4768.
    for (int32_t y = world.top; y < world.bottom; ++y)
        for (int32_t x = world.left; x < world.right; ++x)
            GeneratorSetHeight(world, x, y, highest - HeightGrid.Get(x, y) + kEditorLowestHeight);
    world.UpdateArea(world.left, world.top, world.right, world.bottom, 0);
    EditorRefreshViewCameras();
    return 1;
}

void EditorNoiseHeights(CWorld& world)
{
    CClassicRandom& random = EditorRandom();
    for (int32_t y = world.top; y < world.bottom; ++y)
        for (int32_t x = world.left; x < world.right; ++x) {
            const int32_t d = random.Draw();
            const int32_t old = HeightGrid.Get(x, y);
            // One draw gives both direction and size. The mask keeps bits 0, 4 and 5, so the step
            // is one of 0, 1, 16, 17, 32, 33, 48 and 49.
            const int32_t moved = d < 16384 ? old - (d & 0x31) : old + (d & 0x31);
            // The limits stretch to include the old height: from 500, a step down of 17 is held at
            // 500 while a step up passes.
            const int32_t low = std::min(old, kEditorLowestHeight), high = std::max(old, kEditorHighestHeight);
            GeneratorSetHeight(world, x, y, std::clamp(moved, low, high));
        }
    world.UpdateArea(world.left, world.top, world.right, world.bottom, 0);
}
