#include "online/online_services.h"

void OnlineConnect(uintptr_t, bool, bool) {}

void OnlineOnSocketEvent(uintptr_t, uint32_t, bool) {}
