#include "platform/local_time.h"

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

} // namespace plat
