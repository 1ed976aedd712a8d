/*
 * Decides whether a script's text is shown on this machine at once or queued, from a hosting flag
 * and the session flags word.
 */
#include "net/net_services.h"

#include "gameview/game_view.h"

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

namespace {

bool hosting = false;

} // namespace

bool NetIsHosting()
{
    return hosting;
}

void NetSetHosting(bool on)
{
    hosting = on;
}

std::vector<std::string>& NetOutgoingScriptMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

void NetPostScriptMessage(const char* text)
{
    const char* shown = text ? text : "";
    // A host shows the text itself even while a game is open; a machine that is not hosting queues
    // it while kNetGameOpen is set.
    if (hosting || (NetSessionFlags.load() & kNetGameOpen) == 0) {
        ShowFinalMessage(shown);
        return;
    }
    NetOutgoingScriptMessages().emplace_back(shown);
}
