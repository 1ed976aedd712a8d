// Byte angles and cheap distances: headings and pitches as bytes (256 steps a turn, 0 toward -y, 64 toward +x,
// 128 toward +y, 192 toward -x), taken from integer vectors through the arctangent table, and the octagonal
// distance approximations that units, missiles and searches measure with.
#pragma once
#include <cstdint>

// The heading of the vector (dx, dy); a zero vector points east (64).
uint8_t DirectionByte(int32_t dx, int32_t dy);
// The signed pitch of a rise dz over a horizontal distance h (h >= 0): +64 straight up, -64 straight down.
int8_t ElevationByte(int32_t dz, int32_t h);
// The larger of |dx| and |dy| plus half the smaller.
int32_t ApproxDistance2(int32_t dx, int32_t dy);
// The largest of the three magnitudes plus half the middle one plus a quarter of the smallest.
int32_t ApproxDistance3(int32_t dx, int32_t dy, int32_t dz);
// The direction taken down to its eighth of a turn (a multiple of 32).
inline uint8_t DirectionEighth(uint8_t direction)
{
    return uint8_t(direction & 0xE0);
}
