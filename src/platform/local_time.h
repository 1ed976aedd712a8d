// The local wall-clock time in the eight 16-bit fields that saved games store: year, month (1-12), day of the
// week (0 Sunday), day of the month, hour, minute, second, milliseconds.
#pragma once
#include <cstdint>

namespace plat {

void GetLocalSystemTime(uint16_t out[8]);

} // namespace plat
