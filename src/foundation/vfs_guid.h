// Bridge to the platform GUID type while it is being built.
#pragma once
#if __has_include("platform/guid.h")
#include "platform/guid.h"
#else
#include <cstdint>
namespace plat {
struct Guid
{
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
    bool operator==(const Guid&) const = default;
};
} // namespace plat
#endif
