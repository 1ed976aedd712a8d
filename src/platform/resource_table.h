// The table that tools/rescomp generates from resources/*.rc; read it through platform/resource.h.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat::detail {

struct CompiledResource
{
    uint32_t type;
    uint32_t id;
    const uint8_t* data;
    size_t size;
    const char* name; // upper-case; nullptr for a resource found by id
};

extern const CompiledResource kCompiledResources[];
extern const size_t kCompiledResourceCount;

} // namespace plat::detail
