/*
 * Builds the 256 powers of two on the first call and keeps them; entry 239 is 0.5.
 */
#include "render/glide/glide_fog_table.h"

#include <cmath>

const std::array<float, 256>& FogIndexTable()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = float(std::exp2(double(i - 255) / 16.0));
        return t;
    }();
    return table;
}
