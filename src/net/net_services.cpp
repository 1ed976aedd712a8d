#include "net/net_services.h"

std::atomic<uint32_t> NetSessionFlags{0};

CNetSession::CNetSession() = default;
CNetSession::~CNetSession() = default;

std::string NetGetLobbyConnection()
{
    return {};
}

void NetGameTick(uint32_t) {}

void NetSetTurnTiming(uint64_t) {}

void NetOnGameModeStart(int32_t) {}

void NetOpenProviderSite() {}
