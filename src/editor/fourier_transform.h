// The in-place radix-2 Fourier transform over any number of dimensions that the editor's relief and noise
// generators synthesise their fields with.
#pragma once
#include <cstddef>
#include <cstdint>

// data holds the complex values as consecutive (real, imaginary) pairs, the last dimension varying fastest;
// lengths[0..dimensionCount - 1] are the dimension lengths, slowest first, each a power of two. The transform
// without inverse is x'[n] = sum of x[k] e^(+2 pi i k n / N) per dimension, the inverse takes the sign -1; there
// is no scaling by 1 / N. 0 (data untouched) when a length is no power of two or the values do not fit
// floatCount.
int32_t FourierTransformND(float* data, size_t floatCount, const int32_t* lengths, int32_t dimensionCount,
                           int32_t inverse);
