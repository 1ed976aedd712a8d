#include "net/net_services.h"

uint32_t NetSessionFlags = 0;
