// The turn queue's common ground: queueing a command, the tick of the turns, what both roles share, the start
// of the lockstep state, and the machine's hooks into the shell and the game view. Without a running session
// game, commands run on this machine at the next local turn.
#include "net/net_services.h"

#include "foundation/timing.h"
#include "gameview/game_view.h"
#include "gameview/message_window.h"
#include "shell/session_services.h"
#include "shell/tick_services.h"
#include "vehicles/order.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct LocalCommand
{
    // Taken when the command is queued, so a later NetSetLocalSlot does not change whose command
    // it is.
    int32_t slot = 0;
    std::vector<uint8_t> bytes;
};

// The machine-local turn of a game without a running session, and the slots the game view asks for.
struct LocalTurns
{
    std::vector<LocalCommand> pending;
    // Takes the place of the game view as receiver of commands while it is set.
    NetTurnDelivery delivery = nullptr;
    int32_t hostSlot = 0;
    int32_t localSlot = 0;
    std::vector<std::array<uint8_t, 16>> receivedBanners;
};

LocalTurns& Local()
{
    static LocalTurns state;
    return state;
}

bool SessionGameRuns()
{
    CNetSession* s = NetSession();
    return s && (NetSessionFlags.load() & kNetGameRunning);
}

// With neither a delivery function nor a game view the command is dropped.
void Deliver(const uint8_t* bytes, int32_t length, int32_t slot)
{
    if (NetTurnDelivery delivery = Local().delivery)
        delivery(bytes, length, slot);
    else if (CGameView* view = GetSessionTables().gameView)
        view->ExecuteNetCommand(bytes, length, slot);
}

} // namespace

void NetAskModeCancel()
{
    // Leaves a request for NetTakeModeCancel to collect; the mode is not cancelled here.
    if (CNetSession* s = NetSession())
        s->modeCancelDue = true;
}

bool NetTakeModeCancel()
{
    CNetSession* s = NetSession();
    // The exchange reads and clears in one step, so one request is handed out once even when two
    // threads ask.
    return s && s->modeCancelDue.exchange(false);
}

NetGameHooks NetDefaultGameHooks()
{
    NetGameHooks h;
    h.setClock = [](bool run) {
        if (run)
            TickRunEvent().Set();
        else
            TickRunEvent().Reset();
    };
    h.clockRuns = [] { return TickRunEvent().IsSet(); };
    h.adjustTickPeriod = [](int32_t nudge, int32_t limit) { AdjustTickPeriod(nudge, limit); };
    h.restartTickTiming = [] { TickClockRearm = 1; };
    h.execute = Deliver;
    h.cancelMode = NetAskModeCancel;
    // The host's pause line takes the host's layout (a game's start, a migration that made this machine host).
    h.refreshPauseText = [] {
        if (CGameView* view = GetSessionTables().gameView)
            view->RefreshPauseText(1);
    };
    h.queuePlayerLeft = [](int32_t slot) {
        if (CGameView* view = GetSessionTables().gameView) {
            COrder* order = COrder::COrderWithCode(160);
            order->args[0] = uint8_t(slot);
            view->PostOrder(order, nullptr);
            order->Release();
        }
    };
    h.setMessageText = [](const std::string& text) { InterfaceSetMessageText(text.c_str(), 1); };
    h.leaveGame = [] { ShowFinalMessage(nullptr); };
    // This runs on the session thread, which may open no window: the game view's tick shows the box.
    h.showScriptMessage = NetHandOverScriptMessage;
    // Counts the whole periods by which the next tick is late: 350 counts late at a period of 100
    // gives 3, capped at 1000. An unmeasured period answers 0, which also avoids the division, and
    // a due time still ahead would wrap if subtracted.
    h.ticksOverdue = [] {
        const uint64_t period = TickPeriod.load();
        const uint64_t now = ReadTimeStamp(), due = NextTickTime.load();
        return period && now > due ? int32_t(std::min<uint64_t>((now - due) / period, 1000)) : 0;
    };
    h.sleep = [](uint32_t ms) {
        CNetSession* s = NetSession();
        // Waiting on the stop event lets a stop cut the pause short.
        if (s && s->stopEvent)
            s->stopEvent->Wait(ms);
        else
            plat::SleepMs(ms);
    };
    return h;
}

// NetResetSession puts this same value back.
int32_t NetWaitSetting = 40;

// 255 stands for a player not in the table; callers test for a slot below 16.
uint8_t NetSlotOf(plat::NetId id)
{
    const int32_t i = NetFindPlayer(id);
    return i >= 0 ? NetSession()->players[size_t(i)].state : 255;
}

uint8_t NetLocalSlot()
{
    CNetSession* s = NetSession();
    return s ? NetSlotOf(s->ownId) : 255;
}

// Moves lastSend back so that the send interval runs out ms from now. With an interval of 200 and
// ms of 50 it becomes 150 ms ago. Taking the smaller value means a send already due sooner is not
// put off.
void NetPullSend(uint32_t ms)
{
    CNetSession* s = NetSession();
    const uint64_t at = NetFileTimeNow() + uint64_t(ms) * 10000 - uint64_t(s->settings.sendIntervalMs) * 10000;
    s->lastSend = std::min(s->lastSend, at);
}

// One bit for each of the 16 slots; NetStartLockstep fills in the bits of absent slots on the
// first turn. An empty queue counts as confirmed.
bool NetAllConfirmed()
{
    for (const NetTurnEntry& e : NetSession()->turns)
        if (e.confirmed != 0xFFFF)
            return false;
    return true;
}

// Holds the script message back until the queued turns are confirmed. The flag is cleared before
// the hook runs, so the message is shown once.
void NetShowScriptMessageIfDue()
{
    CNetSession* s = NetSession();
    if (!(NetSessionFlags.load() & kNetScriptMessage) || !NetAllConfirmed())
        return;
    NetSessionFlags.fetch_and(~kNetScriptMessage);
    if (s->hooks.showScriptMessage)
        s->hooks.showScriptMessage(s->scriptMessage);
    s->scriptMessage.clear();
}

// Without a running session game the command goes to the local queue that NetRunTurn empties.
// Otherwise it joins the session's pending entries under the session lock. Null or empty input is
// refused with 0.
int32_t NetQueueCommand(const void* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return 0;
    CNetSession* s = NetSession();
    if (!SessionGameRuns()) {
        LocalCommand command;
        command.slot = Local().localSlot;
        command.bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
        Local().pending.push_back(std::move(command));
        return 1;
    }
    // The lock is taken and released here only if the caller does not already have it, since
    // commands can also be queued from inside locked code.
    const bool held = NetOnNetworkThread() || NetHoldsSession();
    if (!held)
        NetLockSession();
    NetTurnEntry e;
    e.slot = NetLocalSlot();
    e.bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    // A client leaves the turn unnumbered and brings its next packet forward; the other role
    // numbers the command on the spot, so numbers follow the order of queueing.
    if (NetSessionFlags.load() & kNetClient) {
        e.turn = kNetUnnumbered;
        NetPullSend(s->settings.commandSendDelayMs);
    } else {
        e.turn = s->nextSequence++;
    }
    s->pending.push_back(std::move(e));
    if (!held)
        NetUnlockSession();
    return 1;
}

// Runs under the session lock when a session game runs. When ticksLeft reaches zero the turn is
// closed and then run, and afterwards a packet may go out in the same tick.
int32_t NetGameTick(uint32_t)
{
    CNetSession* s = NetSession();
    if (!s)
        return 0;
    if (!(NetSessionFlags.load() & kNetGameRunning)) {
        // A game of this machine alone, or of machines in one process: the turn is every tick.
        if (NetSessionFlags.load() & kNetGameOpen)
            NetRunTurn();
        return 0;
    }
    NetLockSession();
    if (s->handlers.onTick)
        s->handlers.onTick();
    if (--s->ticksLeft <= 0) {
        if (s->handlers.closeTurn)
            s->handlers.closeTurn();
        if (s->handlers.runTurn)
            s->handlers.runTurn();
        s->ticksLeft = s->settings.ticksPerTurn;
        // Zero makes the quiet test below fail, so a machine that is not a client sends right
        // after its turn.
        if (!(NetSessionFlags.load() & kNetClient))
            s->sendCountdown = 0;
    }
    // Read again because the handlers above may have changed the flags, for instance by ending the
    // game.
    const uint32_t flags = NetSessionFlags.load();
    if (!(flags & kNetMigration) && s->play) {
        if (s->sendCountdown >= 1)
            --s->sendCountdown;
        // Sending is skipped only while the countdown is above zero and the interval since the
        // last send has not passed; either one running out is enough to send.
        const bool quiet = s->sendCountdown > 0 &&
                           NetFileTimeNow() - s->lastSend < uint64_t(s->settings.sendIntervalMs) * 10000;
        if ((flags & kNetGameRunning) && !quiet && s->handlers.buildPacket) {
            // The packet begins with eight zero bytes and buildPacket starts behind them.
            std::vector<uint8_t> packet(8, 0);
            int32_t used = 8;
            const bool guaranteed = s->handlers.buildPacket(packet, used) != 0;
            NetSendPacket((flags & kNetClient) ? s->hostId : plat::kNetIdSystem, packet, used, guaranteed);
        }
    }
    NetUnlockSession();
    return 0;
}

// Resets the counters, queues and wait state for a new game. The player table must already hold
// the slots, because the absent mask and the first turn's confirmations are worked out from it.
void NetStartLockstep(bool hosting)
{
    CNetSession* s = NetSession();
    uint16_t present = 0;
    for (const NetPlayerEntry& p : s->players)
        if (p.state < 16)
            present = uint16_t(present | (1u << p.state));
    // Players in slots 0, 1 and 3 give a present mask of 0x000B and an absent mask of 0xFFF4.
    s->absentSlots = uint16_t(~present);
    // Replaces the state bits and keeps the other flags. Raising the turn limit makes NetSetPause
    // defer a resume.
    NetSessionFlags = (NetSessionFlags.load() & ~kNetStateBits) | (hosting ? 0xCu : 0xDu) | kNetTurnLimit;
    s->nextSequence = 1;
    s->currentTurn = 1;
    s->runPosition = 1;
    s->ticksLeft = 2;
    s->sendCountdown = 0;
    s->lastSend = 0;
    std::fill(std::begin(s->slots), std::end(s->slots), 0);
    if (hosting)
        std::fill(std::begin(s->slots), std::end(s->slots), 1);
    else
        s->slots[0] = 1;
    s->pending.clear();
    s->turns.clear();
    NetTurnEntry first;
    const uint8_t local = NetLocalSlot();
    // Absent slots and this machine count as confirmed from the start. With 0xFFF4 absent and
    // local slot 0 this is 0xFFF5, so slots 1 and 3 are still awaited; a lone player has 0xFFFF at
    // once.
    first.confirmed = uint16_t(s->absentSlots | (local < 16 ? 1u << local : 0u));
    s->turns.push_back(first);
    s->hostGone = false;
    s->hostClaim = 0;
    s->announced = false;
    s->waitStart = s->lastContact = NetFileTimeNow();
    // NetShowWaitState reads 16 as the wait for the first turn, counted from the waitStart just
    // set.
    s->waitByte = 16;
    s->departedHostSlot = 255;
}

// --- the game view's side -------------------------------------------------------------------------------------

int32_t NetGetHostSlot()
{
    // In a running game the slot comes from the player table and may be 255; the stored value
    // serves other times.
    if (SessionGameRuns()) {
        CNetSession* s = NetSession();
        return NetSessionFlags.load() & kNetClient ? NetSlotOf(s->hostId) : NetLocalSlot();
    }
    return Local().hostSlot;
}

void NetSetHostSlot(int32_t slot)
{
    Local().hostSlot = slot;
}

int32_t NetGetLocalSlot()
{
    return SessionGameRuns() ? NetLocalSlot() : Local().localSlot;
}

void NetSetLocalSlot(int32_t slot)
{
    Local().localSlot = slot;
}

void NetSetTurnDelivery(NetTurnDelivery delivery)
{
    Local().delivery = delivery;
}

NetTurnDelivery NetGetTurnDelivery()
{
    return Local().delivery;
}

void NetRunTurn()
{
    // Commands queued while this turn runs wait for the next one.
    std::vector<LocalCommand> due = std::move(Local().pending);
    // A moved-from vector has no promised content, so it is emptied explicitly before delivery can
    // queue more.
    Local().pending.clear();
    for (const LocalCommand& command : due)
        Deliver(command.bytes.data(), int32_t(command.bytes.size()), command.slot);
}

int32_t NetPendingCommandCount()
{
    return int32_t(Local().pending.size());
}

void NetResetSession()
{
    // Also forgets the delivery function, both stored slots and the received banners.
    Local() = LocalTurns{};
    NetWaitSetting = 40;
}

void NetAddReceivedBanner(const uint8_t guid[16])
{
    std::array<uint8_t, 16> bytes;
    std::memcpy(bytes.data(), guid, 16);
    // A banner added twice is stored twice, which does not alter what NetIsReceivedBanner answers.
    Local().receivedBanners.push_back(bytes);
}

bool NetIsReceivedBanner(const uint8_t guid[16])
{
    for (const std::array<uint8_t, 16>& bytes : Local().receivedBanners)
        if (std::memcmp(bytes.data(), guid, 16) == 0)
            return true;
    return false;
}
