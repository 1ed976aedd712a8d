/*
 * Transforms a multidimensional complex array in place by radix-2 passes, one dimension at a time,
 * starting with the last, whose points lie next to each other. Each point is a real float followed
 * by its imaginary one. Nothing is scaled, so a forward and an inverse run together multiply the
 * data by the number of points.
 */
#include "editor/fourier_transform.h"

#include <cmath>
#include <utility>

namespace {

// The single-precision 2 pi of the transform's angles.
constexpr double kFourierTwoPi = 6.283185;

} // namespace

int32_t FourierTransformND(float* data, size_t floatCount, const int32_t* lengths, int32_t dimensionCount,
                           int32_t inverse)
{
    if (!data || !lengths || dimensionCount < 1)
        return 0;
    size_t total = 1;
    for (int32_t d = 0; d < dimensionCount; ++d) {
        const int32_t n = lengths[d];
        // Lengths must be powers of two. Dividing the room instead of multiplying the total avoids
        // overflow: lengths 4 and 8 need 64 floats, and with 63 the second check is 4 > 31 / 8 =
        // 3, which refuses before any data changes.
        if (n < 1 || (n & (n - 1)) != 0 || total > floatCount / 2 / size_t(n))
            return 0;
        total *= size_t(n);
    }
    // The indices below count from 1 as the method is usually written.
    auto a = [data](size_t i) -> float& { return data[i - 1]; };
    const double sign = inverse ? -1.0 : 1.0;
    const size_t p3 = total * 2;
    size_t before = 1;
    for (int32_t d = dimensionCount - 1; d >= 0; --d) {
        const size_t n = size_t(lengths[d]);
        const size_t p1 = before * 2;
        const size_t p2 = p1 * n;
        // Bit reversal along this dimension.
        size_t i2rev = 1;
        for (size_t i2 = 1; i2 <= p2; i2 += p1) {
            // Swapping only when the reversed index is larger exchanges each pair once; otherwise
            // the second visit would undo it.
            if (i2 < i2rev)
                for (size_t i1 = i2; i1 <= i2 + p1 - 2; i1 += 2)
                    for (size_t i3 = i1; i3 <= p3; i3 += p2) {
                        const size_t r = i2rev + i3 - i2;
                        std::swap(a(i3), a(r));
                        std::swap(a(i3 + 1), a(r + 1));
                    }
            // Adds one to the reversed index from its top bit down: for 8 adjacent points it runs
            // 1, 9, 5, 13, 3.
            size_t b = p2 >> 1;
            while (b >= p1 && i2rev > b) {
                i2rev -= b;
                b >>= 1;
            }
            i2rev += b;
        }
        // Butterflies, the twiddle factor carried by a recurrence.
        for (size_t step = p1; step < p2; step <<= 1) {
            const size_t span = step << 1;
            const double theta = sign * kFourierTwoPi / double(span / p1);
            const double half = std::sin(0.5 * theta);
            // wpr is cos(theta) - 1, written through the half angle to keep precision when theta
            // is small.
            const double wpr = -2.0 * half * half, wpi = std::sin(theta);
            double wr = 1.0, wi = 0.0;
            for (size_t i3 = 1; i3 <= step; i3 += p1) {
                for (size_t i1 = i3; i1 <= i3 + p1 - 2; i1 += 2)
                    for (size_t i2 = i1; i2 <= p3; i2 += span) {
                        const size_t k2 = i2 + step;
                        const float re = float(wr) * a(k2) - float(wi) * a(k2 + 1);
                        const float im = float(wr) * a(k2 + 1) + float(wi) * a(k2);
                        // The upper point is written first because it needs the lower one's old
                        // value.
                        a(k2) = a(i2) - re;
                        a(k2 + 1) = a(i2 + 1) - im;
                        a(i2) += re;
                        a(i2 + 1) += im;
                    }
                const double old = wr;
                wr = wr * wpr - wi * wpi + wr;
                wi = wi * wpr + old * wpi + wi;
            }
        }
        before *= n;
    }
    return 1;
}
