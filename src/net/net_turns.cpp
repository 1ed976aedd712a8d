#include "net/net_services.h"

#include "gameview/game_view.h"
#include "shell/session_services.h"

#include <algorithm>
#include <array>
#include <cstring>

std::string NetGetLobbyConnection()
{
    return {};
}

void NetGameTick(uint32_t)
{
    if (NetSessionFlags.load() & kNetGameOpen)
        NetRunTurn();
}

void NetSetTurnTiming(uint64_t) {}

void NetOpenProviderSite() {}

namespace {

struct PendingCommand
{
    int32_t slot = 0;
    std::vector<uint8_t> bytes;
};

struct TurnState
{
    std::vector<PendingCommand> pending;
    NetTurnDelivery delivery = nullptr;
    int32_t ticksPerTurn = 2;
    int32_t hostSlot = 0;
    int32_t localSlot = 0;
    std::vector<std::array<uint8_t, 16>> receivedBanners;
};

TurnState& Turns()
{
    static TurnState state;
    return state;
}

} // namespace

int32_t NetWaitSetting = 40;

int32_t NetQueueCommand(const void* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return 0;
    PendingCommand command;
    command.slot = Turns().localSlot;
    command.bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    Turns().pending.push_back(std::move(command));
    return 1;
}

void NetSetPause(int32_t on)
{
    if (on)
        NetSessionFlags.fetch_or(0x1000);
    else
        NetSessionFlags.fetch_and(~kNetPauseBits);
}

void NetSetTicksPerTurn(int32_t ticks)
{
    Turns().ticksPerTurn = std::clamp(ticks, 2, 50);
}

int32_t NetGetTicksPerTurn()
{
    return Turns().ticksPerTurn;
}

int32_t NetGetHostSlot()
{
    return Turns().hostSlot;
}

void NetSetHostSlot(int32_t slot)
{
    Turns().hostSlot = slot;
}

int32_t NetGetLocalSlot()
{
    return Turns().localSlot;
}

void NetSetLocalSlot(int32_t slot)
{
    Turns().localSlot = slot;
}

void NetSetTurnDelivery(NetTurnDelivery delivery)
{
    Turns().delivery = delivery;
}

NetTurnDelivery NetGetTurnDelivery()
{
    return Turns().delivery;
}

void NetRunTurn()
{
    // Commands queued while this turn runs wait for the next one.
    std::vector<PendingCommand> due = std::move(Turns().pending);
    Turns().pending.clear();
    for (const PendingCommand& command : due) {
        if (NetTurnDelivery delivery = Turns().delivery)
            delivery(command.bytes.data(), int32_t(command.bytes.size()), command.slot);
        else if (CGameView* view = GetSessionTables().gameView)
            view->ExecuteNetCommand(command.bytes.data(), int32_t(command.bytes.size()), command.slot);
    }
}

int32_t NetPendingCommandCount()
{
    return int32_t(Turns().pending.size());
}

void NetResetSession()
{
    Turns() = TurnState{};
    NetWaitSetting = 40;
}

void NetAddReceivedBanner(const uint8_t guid[16])
{
    std::array<uint8_t, 16> bytes;
    std::memcpy(bytes.data(), guid, 16);
    Turns().receivedBanners.push_back(bytes);
}

bool NetIsReceivedBanner(const uint8_t guid[16])
{
    for (const std::array<uint8_t, 16>& bytes : Turns().receivedBanners)
        if (std::memcmp(bytes.data(), guid, 16) == 0)
            return true;
    return false;
}
