#include "foundation/guid_text.h"

#include <cstdio>
#include <cstring>

std::string GuidToString(const plat::Guid& g)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(g.data1),
                  unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                  g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

plat::Guid StringToGuid(std::string_view text)
{
    std::string copy(text.substr(0, 64));
    unsigned f[11] = {};
    int n = std::sscanf(copy.c_str(), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", &f[0], &f[1], &f[2], &f[3],
                        &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10]);
    plat::Guid g{};
    if (n < 11)
        return g;
    g.data1 = f[0];
    g.data2 = uint16_t(f[1]);
    g.data3 = uint16_t(f[2]);
    for (int i = 0; i < 8; ++i)
        g.data4[i] = uint8_t(f[3 + i]);
    return g;
}

void GuidToBytes(const plat::Guid& g, uint8_t out[16])
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(g.data1 >> (8 * i));
    out[4] = uint8_t(g.data2);
    out[5] = uint8_t(g.data2 >> 8);
    out[6] = uint8_t(g.data3);
    out[7] = uint8_t(g.data3 >> 8);
    std::memcpy(out + 8, g.data4, 8);
}

plat::Guid GuidFromBytes(const uint8_t in[16])
{
    plat::Guid g{};
    g.data1 = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    g.data2 = uint16_t(in[4] | in[5] << 8);
    g.data3 = uint16_t(in[6] | in[7] << 8);
    std::memcpy(g.data4, in + 8, 8);
    return g;
}

bool GuidIsZero(const plat::Guid& g)
{
    uint8_t b[16];
    GuidToBytes(g, b);
    for (uint8_t x : b)
        if (x)
            return false;
    return true;
}
