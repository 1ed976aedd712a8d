#include "online/online_services.h"

void OnlineConnect(uintptr_t, bool, bool) {}

void OnlineOnSocketEvent(uintptr_t, uint32_t, bool) {}

int32_t& OnlinePendingGameResult()
{
    static int32_t result = -1;
    return result;
}

void OnlineSendGameResult(int32_t won)
{
    OnlinePendingGameResult() = won ? 1 : 0;
}
