// Facts about the machine and the operating system that the program reports or shows.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

struct OsVersion
{
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    std::string name; // system name and release, e.g. "Linux 6.1.0-13-amd64"
};
OsVersion GetOsVersion();

// The machine's host name; "unknown" when the system gives none.
std::string GetComputerName();

// A calendar time split into fields, in the form the program's callers use.
struct CalendarTime
{
    uint16_t year = 0;
    uint16_t month = 0;     // 1..12
    uint16_t dayOfWeek = 0; // 0 Sunday
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};
// Universal time to local time in the machine's time zone; false for a time the system cannot convert.
bool UniversalToLocal(const CalendarTime& universal, CalendarTime& local);
// A count of seconds since 1970 as local time.
bool SecondsToLocal(int64_t seconds, CalendarTime& local);
int64_t CurrentSeconds();

// The execution state a program asks for (continuous 0x80000000, system required 0x1, display required 0x2):
// while the display is required the window layer keeps the screen saver off. Answers the previous state.
uint32_t SetThreadExecutionState(uint32_t flags);
uint32_t GetThreadExecutionState();

} // namespace plat
