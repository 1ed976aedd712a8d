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
    OnlinePendingGameResult() = won < 0 ? -1 : won ? 1 : 0;
}

int32_t OnlineSendLine(const std::string&)
{
    return 0;
}

int32_t OnlineAnnounceGame(int32_t)
{
    return 0;
}

void OnlineCloseAll() {}

std::string OnlineUserName()
{
    return OnlineSession().userName;
}

uint32_t OnlineLocalAddress()
{
    return OnlineSession().ownAddress;
}

namespace {
bool shellMissing = false;
} // namespace

int32_t LoadSocketEntryPoints()
{
    return 0;
}

int32_t LoadShellEntryPoints()
{
    return shellMissing ? 0 : 1;
}

void FreeShellEntryPoints() {}

void SetShellEntryPointsMissing(bool missing)
{
    shellMissing = missing;
}
