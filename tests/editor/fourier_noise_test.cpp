// The editor's field makers against straightforward references: the Fourier transform against a naive discrete
// transform in one, two and three dimensions both ways, the gradient noise against a reference written here from
// the method's description, and the spectral field's single layout for maps with unequal sides.
#include "editor/classic_random.h"
#include "editor/editor_state.h"
#include "editor/fourier_transform.h"
#include "editor/gradient_noise.h"
#include "editor/spectral_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace fourier_noise_test {

using Complex = std::complex<double>;

// The naive transform: every output the sum over every input, dimension by dimension in one product.
std::vector<Complex> NaiveDft(const std::vector<Complex>& in, const std::vector<int>& lengths, bool inverse)
{
    // Neither direction divides by the count, so a round trip multiplies each value by the number
    // of values.
    const double sign = inverse ? -1.0 : 1.0;
    const size_t total = in.size();
    std::vector<Complex> out(total);
    auto indices = [&](size_t flat) {
        std::vector<int> idx(lengths.size());
        // The last dimension varies fastest. For lengths {4, 8}, flat 13 gives idx[1] = 13 % 8 = 5
        // and then idx[0] = 1. The decrement inside the condition lets the unsigned counter reach
        // 0 without wrapping.
        for (size_t d = lengths.size(); d-- > 0;) {
            idx[d] = int(flat % size_t(lengths[d]));
            flat /= size_t(lengths[d]);
        }
        return idx;
    };
    for (size_t n = 0; n < total; ++n) {
        const std::vector<int> ni = indices(n);
        Complex sum = 0;
        for (size_t k = 0; k < total; ++k) {
            const std::vector<int> ki = indices(k);
            double angle = 0;
            for (size_t d = 0; d < lengths.size(); ++d)
                angle += 2 * M_PI * double(ni[d]) * double(ki[d]) / double(lengths[d]);
            sum += in[k] * std::polar(1.0, sign * angle);
        }
        out[n] = sum;
    }
    return out;
}

TEST(FourierTransform, EqualsTheNaiveTransformInEveryShapeAndBothWays)
{
    const std::vector<std::vector<int>> shapes = {{1}, {2}, {8}, {64}, {4, 8}, {8, 4}, {16, 16}, {2, 4, 8}};
    // Seeded once before the loops, so each shape and direction gets different values while the
    // whole run stays repeatable.
    CClassicRandom random;
    random.state = 7;
    for (const auto& lengths : shapes)
        for (int inverse = 0; inverse <= 1; ++inverse) {
            size_t total = 1;
            for (int n : lengths)
                total *= size_t(n);
            std::vector<Complex> in(total);
            std::vector<float> data(total * 2);
            for (size_t i = 0; i < total; ++i) {
                // Centred on zero: a draw of 16384 becomes 0 and one of 17408 becomes 1.
                data[2 * i] = float(random.Draw() - 16384) / 1024.0f;
                data[2 * i + 1] = float(random.Draw() - 16384) / 1024.0f;
                // The input is kept in double here because the transform overwrites data in place.
                in[i] = Complex(data[2 * i], data[2 * i + 1]);
            }
            const std::vector<Complex> expected = NaiveDft(in, lengths, inverse != 0);
            // The size passed is in floats, two for each complex value, while the lengths count
            // complex values.
            ASSERT_EQ(FourierTransformND(data.data(), data.size(), lengths.data(), int32_t(lengths.size()), inverse),
                      1);
            // The tolerance scales with the largest output because single-precision error grows
            // with the sums. Starting at 1 keeps it from shrinking to nothing when the outputs are
            // small.
            double largest = 1;
            for (const Complex& e : expected)
                largest = std::max(largest, std::abs(e));
            for (size_t i = 0; i < total; ++i) {
                const Complex got(data[2 * i], data[2 * i + 1]);
                ASSERT_LT(std::abs(got - expected[i]), 1e-4 * largest)
                    << "shape of " << lengths.size() << " dims, first " << lengths[0] << ", inverse " << inverse
                    << ", value " << i;
            }
        }
}

TEST(FourierTransform, ThereAndBackGivesTheValuesTimesTheirCount)
{
    const int32_t lengths[2] = {256, 256};
    std::vector<float> data(256 * 256 * 2);
    CClassicRandom random;
    for (float& v : data)
        v = float(random.Draw()) / 32767.0f;
    const std::vector<float> original = data;
    ASSERT_EQ(FourierTransformND(data.data(), data.size(), lengths, 2, 0), 1);
    ASSERT_EQ(FourierTransformND(data.data(), data.size(), lengths, 2, 1), 1);
    // The odd step makes the samples alternate between real and imaginary parts. The divisor 65536
    // is 256 * 256, the gain of the two unscaled passes.
    for (size_t i = 0; i < data.size(); i += 97)
        ASSERT_NEAR(data[i] / 65536.0f, original[i], 1e-3) << i;
}

TEST(FourierTransform, RefusesLengthsThatAreNoPowerOfTwoOrDoNotFit)
{
    std::vector<float> data(16, 1.0f);
    struct Case
    {
        std::vector<int32_t> lengths;
        size_t floats;
    };
    // The first three lengths are not powers of two. {16} and {4, 4} are, but need 32 floats where
    // 16 are offered, and {2, 2} needs 8 where 7 are offered.
    const Case cases[] = {{{6}, 16}, {{0}, 16}, {{-4}, 16}, {{16}, 16}, {{4, 4}, 16}, {{2, 2}, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(FourierTransformND(data.data(), c.floats, c.lengths.data(), int32_t(c.lengths.size()), 0), 0)
            << c.lengths[0] << " over " << c.floats;
        // The transform works in place, so a refusal has to come before the first write; a single
        // changed float would show here.
        EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](float v) { return v == 1.0f; }));
    }
    EXPECT_EQ(FourierTransformND(data.data(), 16, nullptr, 1, 0), 0);
    const int32_t eight = 8;
    EXPECT_EQ(FourierTransformND(data.data(), 16, &eight, 0, 0), 0);
}

// The reference noise: the tables drawn and the lattice blended as the classic method describes it.
struct ReferenceNoise
{
    // Two copies of the 256 entries and two more. At adds a permutation value to a lattice index,
    // at most 255 + 255 = 510, so the sum needs no second wrap.
    int p[514];
    float g[514][2];

    // The order of draws is part of the reference: all 256 gradients first, then the shuffle. One
    // draw more or less would shift each later value and the tables would no longer match the
    // editor's for the same seed.
    explicit ReferenceNoise(uint32_t seed)
    {
        CClassicRandom r;
        r.state = seed;
        for (int i = 0; i < 256; ++i) {
            p[i] = i;
            float a, b;
            // Each component runs from -1 to 255/256. A pair of zeros has no direction, and
            // dividing it by its length would give NaN, so both are drawn again.
            do {
                a = float((r.Draw() & 511) - 256) / 256;
                b = float((r.Draw() & 511) - 256) / 256;
            } while (a == 0 && b == 0);
            const float s = std::sqrt(a * a + b * b);
            g[i][0] = a / s;
            g[i][1] = b / s;
        }
        // The partner comes from all 256 places, not just those still to be visited. Swapping
        // keeps p a permutation, but another choice of partner would give a different one from the
        // same draws.
        for (int i = 255; i > 0; --i)
            std::swap(p[i], p[r.Draw() & 255]);
        // The last two passes read p[256] and p[257], which the first two have already filled, so
        // entries 512 and 513 repeat entries 0 and 1.
        for (int i = 0; i < 258; ++i) {
            p[256 + i] = p[i];
            g[256 + i][0] = g[i][0];
            g[256 + i][1] = g[i][1];
        }
    }

    float At(float x, float y) const
    {
        auto setup = [](float v, int& b0, int& b1, float& r0, float& r1) {
            // The offset makes t positive for the inputs used, so the cast rounds down. As a
            // multiple of 256 it leaves the lattice index unchanged. For v = -7.4, t is 4088.6, b0
            // is 248, r0 about 0.6 and r1 about -0.4.
            const float t = v + 4096;
            b0 = int(t) & 255;
            b1 = (b0 + 1) & 255;
            r0 = t - float(int(t));
            r1 = r0 - 1;
        };
        int bx0, bx1, by0, by1;
        float rx0, rx1, ry0, ry1;
        setup(x, bx0, bx1, rx0, rx1);
        setup(y, by0, by1, ry0, ry1);
        const int i = p[bx0], j = p[bx1];
        auto at = [&](int b, float u, float v) { return g[b][0] * u + g[b][1] * v; };
        // Rises from 0 to 1 with zero slope at both ends, so neighbouring cells join without a
        // crease; 0.5 maps to 0.5.
        auto curve = [](float t) { return t * t * (3 - 2 * t); };
        auto lerp = [](float t, float a, float b) { return a + t * (b - a); };
        const float sx = curve(rx0), sy = curve(ry0);
        // Each corner's gradient is multiplied with the offset from that corner. The two corners
        // of a row are blended along x first, then the two rows along y.
        const float a = lerp(sx, at(p[i + by0], rx0, ry0), at(p[j + by0], rx1, ry0));
        const float b = lerp(sx, at(p[i + by1], rx0, ry1), at(p[j + by1], rx1, ry1));
        return lerp(sy, a, b);
    }
};

TEST(GradientNoise, EqualsTheReferenceForSeveralSeeds)
{
    for (uint32_t seed : {1u, 12345u, 0xDEADBEEFu}) {
        // InitGradientNoise draws its tables from the editor's shared generator, so the seed must
        // be in place before the call.
        EditorRandom().state = seed;
        InitGradientNoise();
        const ReferenceNoise reference(seed);
        for (int iy = -20; iy < 60; ++iy)
            for (int ix = -20; ix < 60; ++ix) {
                const float x = float(ix) * 0.37f, y = float(iy) * 0.29f;
                ASSERT_FLOAT_EQ(GradientNoise2D(x, y), reference.At(x, y)) << seed << " at " << x << "," << y;
            }
        // At whole coordinates both blend weights are 0, leaving just the corner the point lies
        // on. Its offset is (0, 0), so the product is 0 whatever the gradient.
        EXPECT_EQ(GradientNoise2D(3, 5), 0.0f) << "the lattice points";
    }
}

TEST(GradientNoise, AGradientDrawnAsNothingIsDrawnAgain)
{
    // The state whose next two draws both give 256 in their low nine bits: the first gradient would be (0, 0).
    uint32_t inverse = 1;
    // Finds the multiplier's inverse modulo 2^32, which exists because 214013 is odd. The start
    // value is right in at least its lowest bit and each step doubles the number of right bits, so
    // five steps cover 32.
    for (int k = 0; k < 5; ++k)
        inverse *= 2 - 214013u * inverse;
    uint32_t seed = 0;
    bool found = false;
    for (uint32_t low = 0; low < 65536 && !found; ++low)
        for (uint32_t high = 0; high < 128 && !found; ++high) {
            // s is the state after the first draw: bits 16 to 24 hold the wanted 256, and the
            // loops run through the seven bits above and the sixteen below.
            const uint32_t s = high << 25 | 256u << 16 | low;
            const uint32_t second = s * 214013u + 2531011u;
            if (((second >> 16) & 511) == 256) {
                // Undoes one generator step: the increment is subtracted first, then the
                // multiplication reversed, giving the state from which the first draw leads to s.
                seed = (s - 2531011u) * inverse;
                found = true;
            }
        }
    ASSERT_TRUE(found);
    CClassicRandom check;
    check.state = seed;
    // Confirms the computed seed with the generator itself, so that the checks below cannot pass
    // on a seed that misses the zero pair.
    ASSERT_EQ(check.Draw() & 511, 256);
    ASSERT_EQ(check.Draw() & 511, 256);
    EditorRandom().state = seed;
    InitGradientNoise();
    const auto& g = GradientNoise().gradient[0];
    EXPECT_TRUE(std::isfinite(g[0]) && std::isfinite(g[1]));
    EXPECT_NEAR(g[0] * g[0] + g[1] * g[1], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(GradientNoise().gradient[256][0], g[0]) << "the repeated half";
}

TEST(SpectralField, OneLayoutForEveryShapeGivesARealField)
{
    struct Case
    {
        int width, height, rows, columns;
    };
    // Columns follow the width and rows the height. In these cases a side of up to 64 gets 64 and
    // the larger ones get 256, so 80 becomes 256 rather than 128.
    const Case cases[] = {
        {64, 80, 256, 64}, {80, 64, 64, 256}, {64, 64, 64, 64}, {200, 256, 256, 256}, {16, 8, 64, 64}};
    for (const Case& c : cases) {
        EditorSpectralField field(c.width, c.height);
        EXPECT_EQ(field.Rows(), c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(field.Columns(), c.columns);
        CClassicRandom random;
        random.state = 99;
        field.Synthesise(0.8f, random);
        // The spectrum is filled with its mirror conjugated; transformed in the layout it was filled in, the
        // imaginary parts vanish.
        float re = 0, im = 0;
        const std::vector<float>& v = field.Values();
        // Values holds real and imaginary parts in turn, hence the step of two.
        for (size_t i = 0; i < v.size(); i += 2) {
            re = std::max(re, std::fabs(v[i]));
            im = std::max(im, std::fabs(v[i + 1]));
        }
        EXPECT_GT(re, 0.0f);
        EXPECT_LT(im, 1e-3f * re) << c.width << "x" << c.height;
        // The column just past the last one must read as zero instead of running into the next
        // row's values.
        EXPECT_EQ(field.At(c.columns, 0), 0.0f) << "outside";
    }
    // An exponent that overflows the amplitudes leaves a flat field rather than NaNs.
    EditorSpectralField wild(64, 64);
    CClassicRandom random;
    wild.Synthesise(-1000.0f, random);
    EXPECT_TRUE(std::all_of(wild.Values().begin(), wild.Values().end(), [](float x) { return x == 0.0f; }));
}

} // namespace fourier_noise_test
