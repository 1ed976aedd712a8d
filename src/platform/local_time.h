// The local wall-clock time in the eight 16-bit fields that saved games store: year, month (1-12), day of the
// week (0 Sunday), day of the month, hour, minute, second, milliseconds; and the dates the online service sends.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

void GetLocalSystemTime(uint16_t out[8]);

// An automation date (days since 30 December 1899, the fraction the time of day; for days before it the
// fraction still counts forward) as a time in the eight fields, rounded to the millisecond. False for a value
// outside the years 100 to 9999 or not a number.
bool OleDateToSystemTime(double date, uint16_t out[8]);
// A time given in UTC as the local time of this machine.
void UtcToLocalSystemTime(const uint16_t utc[8], uint16_t out[8]);
// The short date and the time without seconds, "12/31/2026 23:59".
std::string FormatShortDateTime(const uint16_t time[8]);

} // namespace plat
