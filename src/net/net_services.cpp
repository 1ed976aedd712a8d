#include "net/net_services.h"

uint32_t& NetSessionFlags()
{
    static uint32_t flags = 0;
    return flags;
}

void NetOnGameModeStart(int32_t) {}
