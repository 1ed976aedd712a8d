/*
 * Converts identifiers between their fields, the 16 stored bytes and text, compares them and makes
 * random ones. The byte conversions work by shifts, so the stored form is the same whatever the
 * machine's byte order. Parse reads back what ToString writes, and NewGuid passes random bytes
 * through FromBytes before it marks the version and variant.
 */
#include "platform/guid.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/random.h>
#include <tuple>

namespace plat {

bool Guid::IsZero() const
{
    return *this == Guid{};
}

void Guid::ToBytes(uint8_t out[16]) const
{
    // Lowest byte first: data1 0x00112233 is stored as 33 22 11 00, while data4 is copied in
    // order.
    out[0] = uint8_t(data1);
    out[1] = uint8_t(data1 >> 8);
    out[2] = uint8_t(data1 >> 16);
    out[3] = uint8_t(data1 >> 24);
    out[4] = uint8_t(data2);
    out[5] = uint8_t(data2 >> 8);
    out[6] = uint8_t(data3);
    out[7] = uint8_t(data3 >> 8);
    std::memcpy(out + 8, data4, 8);
}

Guid Guid::FromBytes(const uint8_t in[16])
{
    Guid g;
    g.data1 = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    g.data2 = uint16_t(in[4] | in[5] << 8);
    g.data3 = uint16_t(in[6] | in[7] << 8);
    std::memcpy(g.data4, in + 8, 8);
    return g;
}

std::string Guid::ToString() const
{
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2, data3, data4[0],
                  data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return text;
}

bool Guid::Parse(std::string_view text, Guid& out)
{
    if (text.size() != 36)
        return false;
    uint8_t nibbles[32];
    size_t n = 0;
    for (size_t i = 0; i < 36; ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
            continue;
        }
        if (c >= '0' && c <= '9')
            nibbles[n++] = uint8_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            nibbles[n++] = uint8_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            nibbles[n++] = uint8_t(c - 'A' + 10);
        else
            return false;
    }
    // Joins hex digits, the first being the highest: digits 4, 0, 0, 1 give 0x4001.
    auto field = [&](size_t first, size_t count) {
        uint32_t v = 0;
        for (size_t i = 0; i < count; ++i)
            v = v << 4 | nibbles[first + i];
        return v;
    };
    Guid g;
    g.data1 = field(0, 8);
    g.data2 = uint16_t(field(8, 4));
    g.data3 = uint16_t(field(12, 4));
    for (size_t i = 0; i < 8; ++i)
        g.data4[i] = uint8_t(field(16 + 2 * i, 2));
    // Written only once the whole text has passed, so a failed parse leaves the caller's value
    // alone.
    out = g;
    return true;
}

bool operator==(const Guid& a, const Guid& b)
{
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 && std::memcmp(a.data4, b.data4, 8) == 0;
}

bool operator<(const Guid& a, const Guid& b)
{
    if (std::tie(a.data1, a.data2, a.data3) != std::tie(b.data1, b.data2, b.data3))
        return std::tie(a.data1, a.data2, a.data3) < std::tie(b.data1, b.data2, b.data3);
    return std::memcmp(a.data4, b.data4, 8) < 0;
}

bool NewGuid(Guid& out)
{
    uint8_t bytes[16];
    size_t got = 0;
    // getrandom may be interrupted by a signal or give fewer bytes than asked, so the rest is
    // fetched until all 16 are there.
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += size_t(n);
    }
    Guid g = Guid::FromBytes(bytes);
    // The version is the top hex digit of the third group: 0xABCD becomes 0x4BCD.
    g.data3 = uint16_t((g.data3 & 0x0fff) | 0x4000);  // version 4
    // The top two bits become 10, so the fourth group starts with 8, 9, A or B: 0xFF becomes 0xBF.
    g.data4[0] = uint8_t((g.data4[0] & 0x3f) | 0x80); // variant 1
    out = g;
    return true;
}

} // namespace plat
