/*
 * Converts between clock time, OLE dates and an array of eight 16-bit fields: year, month, weekday
 * from Sunday as 0, day, hour, minute, second and millisecond. Conversions go through one signed
 * count of milliseconds since 1970, with the calendar worked out by integer arithmetic, so dates
 * before 1970 work too. Only the offset from UTC and the current local time come from the C
 * library.
 */
#include "platform/local_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace plat {

void GetLocalSystemTime(uint16_t out[8])
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    out[0] = uint16_t(local.tm_year + 1900);
    out[1] = uint16_t(local.tm_mon + 1);
    out[2] = uint16_t(local.tm_wday);
    out[3] = uint16_t(local.tm_mday);
    out[4] = uint16_t(local.tm_hour);
    out[5] = uint16_t(local.tm_min);
    out[6] = uint16_t(local.tm_sec);
    out[7] = uint16_t(now.tv_nsec / 1000000);
}

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // With March as month 0, the division gives the days before a month: April is (153 * 1 + 2) /
    // 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    // Moves day 0 to 0000-03-01, the start of a 400-year cycle of 146097 days.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Milliseconds since 1970 of the eight fields.
int64_t FieldsToMs(const uint16_t t[8])
{
    return (DaysFromCivil(t[0], t[1], t[3]) * 86400 + int64_t(t[4]) * 3600 + int64_t(t[5]) * 60 + t[6]) * 1000 + t[7];
}

void MsToFields(int64_t ms, uint16_t out[8])
{
    int64_t days = ms / 86400000, rest = ms % 86400000;
    // Division rounds toward zero, so times before 1970 need a borrow: -1 ms becomes day -1 with
    // 86399999 ms, the last millisecond of 1969.
    if (rest < 0)
        rest += 86400000, --days;
    int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    out[0] = uint16_t(y);
    out[1] = uint16_t(m);
    // Adding 11 brings in Thursday's 4 and keeps the sum positive for negative days: day -1 gives
    // 10 % 7 = 3, a Wednesday.
    out[2] = uint16_t(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    out[3] = uint16_t(d);
    out[4] = uint16_t(rest / 3600000);
    out[5] = uint16_t(rest / 60000 % 60);
    out[6] = uint16_t(rest / 1000 % 60);
    out[7] = uint16_t(rest % 1000);
}

// 1899-12-30 in days since 1970.
constexpr int64_t kOleEpochDays = -25569;

} // namespace

bool OleDateToSystemTime(double date, uint16_t out[8])
{
    if (!std::isfinite(date) || date < -657434.0 || date >= 2958466.0)
        return false;
    const double whole = std::trunc(date);
    // Before the epoch the fraction still runs forward from the day's midnight.
    const double fraction = std::fabs(date - whole);
    const int64_t ms = int64_t(std::llround(fraction * 86400000.0));
    // Adding the milliseconds before the split lets a fraction that rounds up to a full day carry
    // into the next date. A date of -1.25 gives 1899-12-29 06:00.
    MsToFields((kOleEpochDays + int64_t(whole)) * 86400000 + ms, out);
    return true;
}

void UtcToLocalSystemTime(const uint16_t utc[8], uint16_t out[8])
{
    const int64_t ms = FieldsToMs(utc);
    // Rounds down, so -1 ms belongs to second -1 and not to second 0.
    time_t seconds = time_t(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    tm local{};
    if (!localtime_r(&seconds, &local)) {
        for (int i = 0; i < 8; ++i)
            out[i] = utc[i];
        return;
    }
    // The offset is the one in force at that moment, daylight saving included. The input was read
    // in full before this, so out may be the same array as utc.
    MsToFields(ms + int64_t(local.tm_gmtoff) * 1000, out);
}

std::string FormatShortDateTime(const uint16_t time[8])
{
    char text[48];
    std::snprintf(text, sizeof text, "%u/%u/%04u %02u:%02u", unsigned(time[1]), unsigned(time[3]), unsigned(time[0]),
                  unsigned(time[4]), unsigned(time[5]));
    return text;
}

} // namespace plat
