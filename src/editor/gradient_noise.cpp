/*
 * Samples smooth two-dimensional noise from one table set that lives in a function static and is
 * shared by every caller. InitGradientNoise fills it from the editor's generator and has to run
 * first: while the tables are still zero, every sample is 0. GradientNoise2D then picks a gradient
 * for each of the four surrounding lattice points and blends their dot products.
 */
#include "editor/gradient_noise.h"

#include "editor/editor_state.h"

#include <cmath>
#include <utility>

namespace {

float GradientNoiseCurve(float t)
{
    // Runs from 0 to 1 with zero slope at both ends, so neighbouring lattice cells join without a
    // crease; 0.25 gives 0.15625.
    return t * t * (3.0f - 2.0f * t);
}

float GradientNoiseLerp(float s, float u, float v)
{
    return u + s * (v - u);
}

float GradientNoiseDot(const std::array<float, 2>& g, float p, float q)
{
    return g[0] * p + g[1] * q;
}

} // namespace

GradientNoiseTables& GradientNoise()
{
    static GradientNoiseTables tables;
    return tables;
}

void InitGradientNoise()
{
    GradientNoiseTables& t = GradientNoise();
    CClassicRandom& random = EditorRandom();
    for (int32_t i = 0; i < 256; ++i) {
        t.permutation[size_t(i)] = i;
        float a = 0, b = 0;
        while (a == 0 && b == 0) {
            a = float((random.Draw() & 511) - 256) / 256.0f;
            b = float((random.Draw() & 511) - 256) / 256.0f;
        }
        const float length = std::sqrt(a * a + b * b);
        t.gradient[size_t(i)] = {a / length, b / length};
    }
    // Swapping keeps each of 0..255 present exactly once, whatever is drawn.
    for (int32_t i = 255; i >= 1; --i)
        std::swap(t.permutation[size_t(i)], t.permutation[size_t(random.Draw() & 255)]);
    // Must follow the shuffle. Steps 256 and 257 read entries that steps 0 and 1 have just
    // written.
    for (size_t i = 0; i < 258; ++i) {
        t.permutation[256 + i] = t.permutation[i];
        t.gradient[256 + i] = t.gradient[i];
    }
}

float GradientNoise2D(float x, float y)
{
    const GradientNoiseTables& t = GradientNoise();
    // The offset lets truncation act as floor from -4096 upward: x = -0.25 becomes 4095.75,
    // lattice column 255 and fraction 0.75. The pattern repeats every 256 units.
    const float tx = x + 4096.0f, ty = y + 4096.0f;
    const float fx = std::trunc(tx), fy = std::trunc(ty);
    const int32_t bx0 = int32_t(fx) & 255, bx1 = (bx0 + 1) & 255;
    const int32_t by0 = int32_t(fy) & 255, by1 = (by0 + 1) & 255;
    const float rx0 = tx - fx, rx1 = rx0 - 1.0f;
    const float ry0 = ty - fy, ry1 = ry0 - 1.0f;
    const auto& p = t.permutation;
    const int32_t i = p[size_t(bx0)], j = p[size_t(bx1)];
    const auto& g = t.gradient;
    const auto& g00 = g[size_t(p[size_t(i + by0)])];
    const auto& g10 = g[size_t(p[size_t(j + by0)])];
    const auto& g01 = g[size_t(p[size_t(i + by1)])];
    const auto& g11 = g[size_t(p[size_t(j + by1)])];
    const float sx = GradientNoiseCurve(rx0), sy = GradientNoiseCurve(ry0);
    const float a = GradientNoiseLerp(sx, GradientNoiseDot(g00, rx0, ry0), GradientNoiseDot(g10, rx1, ry0));
    const float b = GradientNoiseLerp(sx, GradientNoiseDot(g01, rx0, ry1), GradientNoiseDot(g11, rx1, ry1));
    return GradientNoiseLerp(sy, a, b);
}
