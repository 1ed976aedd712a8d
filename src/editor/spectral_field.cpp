/*
 * Builds a real-valued random field from a randomly filled spectrum. The generator supplies the
 * amplitudes and phases for one half of the frequencies, their conjugates fill the other half, and
 * one transform in place turns the buffer into the field that At reads. Until Synthesise has run,
 * the buffer holds zeros.
 */
#include "editor/spectral_field.h"

#include "editor/classic_random.h"
#include "editor/fourier_transform.h"

#include <algorithm>
#include <cmath>

namespace {

// 2 pi / 32767 as the phase of one draw.
constexpr float kSpectralFieldPhaseStep = 0.00019175344f;

// A normal draw (mean 0, variance 1) from the sum of four uniform ones.
float SpectralFieldGauss(CClassicRandom& random)
{
    float sum = 0;
    for (int32_t k = 0; k < 4; ++k)
        sum += float(random.Draw()) / 32767.0f;
    // Four uniform draws sum to mean 2 and variance 1/3, so this equals sqrt(3) * (sum - 2) and
    // stays within about 3.46 of 0.
    return 2.0f * std::sqrt(3.0f) * (sum / 2.0f - 1.0f);
}

} // namespace

EditorSpectralField::EditorSpectralField(int32_t width, int32_t height)
    : rows(height <= 64 ? 64 : 256), columns(width <= 64 ? 64 : 256), values(size_t(rows) * size_t(columns) * 2, 0.0f)
{
}

void EditorSpectralField::Synthesise(float h, CClassicRandom& random)
{
    const float e = -(h + 1.0f) / 2.0f;
    const int32_t R = rows, C = columns;
    auto draw = [&](int32_t i, int32_t j, float& re, float& im) {
        const float phase = float(random.Draw()) * kSpectralFieldPhaseStep;
        const float radius = (i == 0 && j == 0) ? 0.0f : std::pow(float(i * i + j * j), e) * SpectralFieldGauss(random);
        re = radius * std::cos(phase);
        im = radius * std::sin(phase);
    };
    float re = 0, im = 0;
    for (int32_t j = 0; j <= C / 2; ++j)
        for (int32_t i = 0; i <= R / 2; ++i) {
            draw(i, j, re, im);
            Set(i, j, re, im);
            // The mirrored frequency gets the conjugate, which makes the transformed field real.
            // Index 0 mirrors onto itself, since R - 0 would lie outside the rows.
            Set(i == 0 ? 0 : R - i, j == 0 ? 0 : C - j, re, -im);
        }
    // These three points are their own mirrors, so they must be real; (0, 0) already has radius 0.
    Im(0, C / 2) = 0;
    Im(R / 2, 0) = 0;
    Im(R / 2, C / 2) = 0;
    for (int32_t j = 1; j <= C / 2 - 1; ++j)
        for (int32_t i = 1; i <= R / 2 - 1; ++i) {
            draw(i, j, re, im);
            Set(R - i, j, re, im);
            Set(i, C - j, re, -im);
        }
    const int32_t lengths[2] = {R, C};
    // An exponent far out of range overflows the amplitudes; a flat field is the only sound answer then.
    if (!FourierTransformND(values.data(), values.size(), lengths, 2, 1) ||
        !std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }))
        values.assign(values.size(), 0.0f);
}

float EditorSpectralField::At(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= columns || y >= rows)
        return 0;
    return values[(size_t(y) * size_t(columns) + size_t(x)) * 2];
}
