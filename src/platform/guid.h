// 128-bit identifiers as files and the network store them: 16 bytes, the first three fields little-endian.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct Guid
{
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool IsZero() const;
    // The 16-byte stored form.
    void ToBytes(uint8_t out[16]) const;
    static Guid FromBytes(const uint8_t in[16]);
    // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in upper case, without braces.
    std::string ToString() const;
    // Reads the 36-character form (either case, no braces); false for anything else.
    static bool Parse(std::string_view text, Guid& out);

    friend bool operator==(const Guid& a, const Guid& b);
    // Orders by the fields in turn, data4 byte by byte.
    friend bool operator<(const Guid& a, const Guid& b);
};

// A new random (version 4) identifier from the system's random source; false when it gives none.
bool NewGuid(Guid& out);

} // namespace plat
