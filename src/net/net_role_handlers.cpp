// The two roles' handlers as far as the session layer needs them: the player table follows the players that
// come, change their data and go, and chat lines are collected. The turn exchange of a running game adds its
// messages to these handlers.
#include "net/net_services.h"

#include <algorithm>

namespace {

int32_t OnSystemMessage(const uint8_t* message, uint32_t size)
{
    CNetSession* s = NetSession();
    plat::NetSystemMessage m;
    if (!s || !plat::DecodeSystemMessage(message, size, m))
        return 0;
    switch (m.type) {
    case plat::kNetSysChat:
        // Shown as text, never run: the line goes to the chat list and nowhere else.
        NetAppendChatLine(m.text);
        break;
    case plat::kNetSysCreatePlayer:
        if (NetFindPlayer(m.player) < 0) {
            NetPlayerEntry entry;
            entry.id = m.player;
            entry.name = m.text;
            entry.dataChanged = 1;
            entry.lastChange = NetFileTimeNow();
            s->players.push_back(entry);
            s->playerTableChanged = 1;
        }
        break;
    case plat::kNetSysSetPlayerData:
        if (const int32_t i = NetFindPlayer(m.player); i >= 0) {
            s->players[size_t(i)].dataChanged = 1;
            s->players[size_t(i)].lastChange = NetFileTimeNow();
        }
        if (m.player == plat::kNetServerPlayer)
            s->serverDataTime = NetFileTimeNow();
        break;
    case plat::kNetSysDestroyPlayer:
        if (const int32_t i = NetFindPlayer(m.player); i >= 0) {
            s->players.erase(s->players.begin() + i);
            s->playerTableChanged = 1;
        }
        break;
    default:
        break;
    }
    return 1;
}

int32_t OnPlayerMessage(const uint8_t*, uint32_t, plat::NetId)
{
    return 1;
}

int32_t BuildNothing(std::vector<uint8_t>&, int32_t&)
{
    return 0;
}

int32_t Done()
{
    return 1;
}

int32_t MaySend(int32_t)
{
    return 1;
}

} // namespace

NetRoleHandlers NetHostHandlers()
{
    return NetRoleHandlers{OnSystemMessage, OnPlayerMessage, BuildNothing, Done, Done, Done, MaySend};
}

NetRoleHandlers NetClientHandlers()
{
    return NetRoleHandlers{OnSystemMessage, OnPlayerMessage, BuildNothing, Done, Done, Done, MaySend};
}
