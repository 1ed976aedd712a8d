/*
 * Asks the system for its version, host name and time, and splits times into calendar fields. Both
 * conversions to local time end in localtime_r and FromTm, so they fill the fields alike. The
 * execution state is a single atomic value shared by all threads.
 */
#include "platform/system_info.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <sys/utsname.h>
#include <unistd.h>

namespace plat {

OsVersion GetOsVersion()
{
    OsVersion version;
    struct utsname info;
    if (uname(&info) != 0)
        return version;
    unsigned major = 0, minor = 0, build = 0;
    // "6.1.0-13-amd64" gives 6, 1 and 0; a number that is not found keeps its 0.
    std::sscanf(info.release, "%u.%u.%u", &major, &minor, &build);
    version.major = major;
    version.minor = minor;
    version.build = build;
    version.name = std::string(info.sysname) + " " + info.release;
    return version;
}

std::string GetComputerName()
{
    // The last byte is held back so that the name stays zero-terminated.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "unknown";
    return name;
}

namespace {

void FromTm(const struct tm& t, uint16_t milliseconds, CalendarTime& out)
{
    // struct tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2.
    out.year = static_cast<uint16_t>(t.tm_year + 1900);
    out.month = static_cast<uint16_t>(t.tm_mon + 1);
    out.dayOfWeek = static_cast<uint16_t>(t.tm_wday);
    out.day = static_cast<uint16_t>(t.tm_mday);
    out.hour = static_cast<uint16_t>(t.tm_hour);
    out.minute = static_cast<uint16_t>(t.tm_min);
    out.second = static_cast<uint16_t>(t.tm_sec);
    out.milliseconds = milliseconds;
}

} // namespace

bool UniversalToLocal(const CalendarTime& universal, CalendarTime& local)
{
    if (universal.month < 1 || universal.month > 12 || universal.day < 1 || universal.day > 31 || universal.hour > 23 ||
        universal.minute > 59 || universal.second > 59)
        return false;
    struct tm t = {};
    t.tm_year = universal.year - 1900;
    t.tm_mon = universal.month - 1;
    t.tm_mday = universal.day;
    t.tm_hour = universal.hour;
    t.tm_min = universal.minute;
    t.tm_sec = universal.second;
    // timegm reads the fields as universal time, where mktime would take them as local.
    time_t seconds = timegm(&t);
    struct tm out;
    if (seconds == static_cast<time_t>(-1) || !localtime_r(&seconds, &out))
        return false;
    FromTm(out, universal.milliseconds, local);
    return true;
}

bool SecondsToLocal(int64_t seconds, CalendarTime& local)
{
    time_t s = static_cast<time_t>(seconds);
    struct tm out;
    if (!localtime_r(&s, &out))
        return false;
    FromTm(out, 0, local);
    return true;
}

int64_t CurrentSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

namespace {
std::atomic<uint32_t> g_executionState{0x80000000u};
}

uint32_t SetThreadExecutionState(uint32_t flags)
{
    // One atomic step, so callers at the same moment each get the state they replaced.
    return g_executionState.exchange(flags);
}
uint32_t GetThreadExecutionState()
{
    return g_executionState.load();
}

} // namespace plat
