/*
 * Converts GUIDs to and from text with matching print and scan layouts, leaving the byte form and
 * the zero test to plat::Guid.
 */
#include "foundation/guid_text.h"

#include <cstdio>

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
    // sscanf needs a terminated string, which a view does not promise; 64 characters leave ample
    // room for the 36 of a full GUID.
    std::string copy(text.substr(0, 64));
    unsigned f[11] = {};
    int n = std::sscanf(copy.c_str(), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", &f[0], &f[1], &f[2], &f[3],
                        &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10]);
    plat::Guid g{};
    // Text that breaks off early yields the zero GUID, never a half-filled one.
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
    g.ToBytes(out);
}

plat::Guid GuidFromBytes(const uint8_t in[16])
{
    return plat::Guid::FromBytes(in);
}

bool GuidIsZero(const plat::Guid& g)
{
    return g.IsZero();
}
