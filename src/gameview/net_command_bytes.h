// Little-endian fields of network commands, written and read byte by byte at their offsets.
#pragma once
#include <cstddef>
#include <cstdint>

class CRefPersistentObject;

inline void PutU16(uint8_t* m, size_t at, uint16_t v)
{
    m[at] = uint8_t(v);
    m[at + 1] = uint8_t(v >> 8);
}

inline void PutU32(uint8_t* m, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        m[at + i] = uint8_t(v >> (8 * i));
}

inline uint16_t GetU16(const uint8_t* m, size_t at)
{
    return uint16_t(m[at] | m[at + 1] << 8);
}

inline uint32_t GetU32(const uint8_t* m, size_t at)
{
    return uint32_t(m[at]) | uint32_t(m[at + 1]) << 8 | uint32_t(m[at + 2]) << 16 | uint32_t(m[at + 3]) << 24;
}

// The id a map object travels by in network commands; 0 for anything else.
uint32_t NetworkIdOf(CRefPersistentObject* object);
