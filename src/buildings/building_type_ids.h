// Type ids of buildings that come in variants: a passage is made as the variant of the layer it stands on.
#pragma once
#include <cstdint>

// The id with its low 16 bits replaced by 1 when the flag is set, else by 0.
inline int32_t PackIdWithFlag(int32_t typeId, bool flag)
{
    return int32_t((uint32_t(typeId) & 0xFFFF0000u) | (flag ? 1u : 0u));
}
