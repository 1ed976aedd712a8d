// Sums of numbers that scripts, the console or files may push to the ends of the 32-bit range: they stop at
// the end instead of wrapping, so every machine of a game reaches the same value without undefined behaviour.
#pragma once
#include <cstdint>
#include <limits>

inline int32_t Saturate32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

inline int32_t SaturatingAdd(int32_t a, int32_t b)
{
    return Saturate32(int64_t(a) + b);
}

inline int32_t SaturatingSub(int32_t a, int32_t b)
{
    return Saturate32(int64_t(a) - b);
}
