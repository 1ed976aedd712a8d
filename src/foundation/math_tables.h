// Lookup tables that replace trigonometric calls in the per-tick game code. Angles are bytes: 256 steps to the
// full turn. Network games run in lockstep, so every machine must see the same bits: the floating-point tables
// are committed constants, not computed at start-up by whatever libm the machine has.
#pragma once
#include <array>
#include <cstdint>

// Sine, cosine and tangent of i x 0.02454369260546875 radians (2 pi / 256 as a double), rounded once to
// single precision. TanTable[64] and TanTable[192] are very large, not infinite.
extern const std::array<float, 256> SinTable;
extern const std::array<float, 256> CosTable;
extern const std::array<float, 256> TanTable;

// Entry k = atan(k / 256) x 128 / pi to the nearest whole number (0 to 32): the angle, in 256ths of a turn,
// of a slope of k / 256.
extern const std::array<int32_t, 257> ArctangentTable;

// Entry i = the number of set bits of i.
extern const std::array<uint8_t, 256> BitCountTable;

// 256 fixed pseudo-random bytes: the generator state = state x 214013 + 2531011 (mod 2^32) seeded with 17,
// output (state >> 16) & 0x7FFF, entry i = output i x 255 / 32767.
extern const std::array<uint8_t, 256> RandomByteTable;
