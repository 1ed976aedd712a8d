/*
 * Starts and ends a multiplayer session and runs its receive thread. NetStartSession creates the
 * events, the local player and the thread; NetEndSession stops the thread first and then takes the
 * rest down. The thread waits for a message, the stop event or the length of a turn, and services
 * the session under its semaphore. Servicing drains the received messages into the role handlers
 * or the dispatcher, then may have a handler build one packet for NetSendPacket. The state is
 * shared through CNetSession, and a handler may end the session in mid-service, so it is tested
 * again after such calls.
 */
#include "net/net_services.h"

#include "dialogs/player_profile.h"
#include "online/online_services.h"
#include "platform/clock.h"
#include "scene/startup_services.h"
#include "shell/tick_services.h"
#include "ui/dialog.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kClosingDialogId = 169;
// A receive failure that keeps coming back ends the draining after this many tries; the next wake-up tries
// again.
constexpr int kReceiveRetries = 3;

// Sets the stop event, then waits for the thread, except when the caller is that thread. In that
// case the thread still runs when this returns.
void EndThread(CNetSession& s)
{
    if (s.stopEvent)
        s.stopEvent->Set();
    if (s.thread && s.thread->IsCurrent()) {
        // The thread cannot wait for itself: it unwinds once its handler returns, and whoever starts the next
        // session (or the object's end) waits for it then.
        s.retiredThread = std::move(s.thread);
        return;
    }
    if (s.thread) {
        s.thread->Wait();
        s.thread.reset();
    }
    // Reached by the retired thread itself when its handler ends the session a second time;
    // waiting here would then never finish.
    if (s.retiredThread && !s.retiredThread->IsCurrent()) {
        s.retiredThread->Wait();
        s.retiredThread.reset();
    }
}

// The hook, when set, decides alone; the tick event is only asked without one.
bool GameClockStopped(CNetSession& s)
{
    return s.hooks.clockRuns ? !s.hooks.clockRuns() : !TickRunEvent().IsSet();
}

} // namespace

// Also true on a retired thread, which is still unwinding from the handler that ended its session.
bool NetOnNetworkThread()
{
    CNetSession* s = NetSession();
    return s && ((s->thread && s->thread->IsCurrent()) || (s->retiredThread && s->retiredThread->IsCurrent()));
}

void NetInstallRoleHandlers(const NetRoleHandlers& handlers)
{
    if (CNetSession* s = NetSession())
        s->handlers = handlers;
}

// Needs the session's play object to exist already. Answers 1 on success. A 0 after the player was
// created leaves him and the state flags in place; NetEndSession clears both.
int32_t NetStartSession(int32_t host)
{
    CNetSession* s = NetSession();
    if (!s || !s->play)
        return 0;
    // The old thread holds plain pointers to both events, so it must be gone before they are
    // replaced below.
    EndThread(*s);
    // A local player left over from a session that was not ended leaves first: its event is about to go.
    if (s->ownId != 0) {
        s->play->DestroyPlayer(s->ownId);
        s->ownId = 0;
    }
    s->stopEvent = std::make_unique<plat::Event>(true, false);
    s->messageEvent = std::make_unique<plat::Event>(false, false);
    s->handlers = host ? NetHostHandlers() : NetClientHandlers();
    s->hostId = plat::kNetServerPlayer;
    const std::string name = (NetSessionFlags.load() & kNetOnlineGame) ? OnlineUserName() : std::string(GetProfilePlayerName().c_str());
    plat::NetId id = 0;
    if (s->play->CreatePlayer(id, name, name, s->messageEvent.get(), nullptr, 0,
                              host ? plat::kNetPlayerServer : 0) != plat::NetResult::Ok)
        return 0;
    s->ownId = id;
    // Bits outside kNetStateBits survive. The role must be set before the thread starts, because
    // servicing reads it from these flags.
    NetSessionFlags = (NetSessionFlags.load() & ~kNetStateBits) | (host ? kNetGameOpen : kNetGameOpen | kNetClient);
    if (!NetPublishInitialSetup(host))
        return 0;
    // The thread runs at normal priority: a raised one needs rights the game does not have, and the thread
    // sleeps almost all the time.
    if (!s->settings.runThread)
        return 1;
    s->thread = std::make_unique<plat::Thread>();
    return s->thread->Start(NetReceiveThread, "network") ? 1 : 0;
}

int32_t NetEndSession(int32_t closeOnline)
{
    CNetSession* s = NetSession();
    if (!s)
        return 1;
    CDialog* dialog = nullptr;
    if (NetSessionFlags.load() & kNetGameRunning) {
        dialog = new CDialog(TemplateName{kClosingDialogId}, nullptr);
        if (!dialog->IsOpen()) {
            dialog->Release();
            dialog = nullptr;
        } else {
            // The game's last picture stays behind the dialog while the session closes.
            RenderFrame(1, dialog);
        }
    }
    // Comes before the play object goes, so that no other thread is receiving from it.
    EndThread(*s);
    NetClearTransfers();
    if (s->play) {
        if (s->ownId != 0) {
            s->play->CancelMessage(0);
            // What was already handed over may still leave, within a limit: a peer that stopped answering
            // must not hold the game here.
            const uint64_t until = plat::NetClockMs() + s->settings.closeDrainLimitMs;
            for (;;) {
                uint32_t messages = 0, bytes = 0;
                // Ends when the queue cannot be read, is empty or the limit has passed. With 5 ms
                // a round, a limit of 1000 ms allows at most about 200 rounds.
                if (s->play->GetMessageQueue(s->ownId, 0, messages, bytes) != plat::NetResult::Ok || messages == 0 ||
                    plat::NetClockMs() >= until)
                    break;
                plat::SleepMs(5);
            }
            if (s->settings.closeLingerMs)
                plat::SleepMs(s->settings.closeLingerMs);
            s->play->DestroyPlayer(s->ownId);
            s->ownId = 0;
        }
        if (NetSessionFlags.load() & kNetGameOpen)
            s->play->Close();
        s->play.reset();
    }
    s->lobby = false;
    if (closeOnline) {
        s->connectionAddress.clear();
        s->connectionPort = 0;
        OnlineCloseAll();
    } else {
        OnlineSendGameResult(-1);
    }
    // Cleared only now, since the test for kNetGameOpen above still needed them.
    NetSessionFlags.fetch_and(~kNetStateBits);
    // The local player was created with a pointer to this event, so it goes after him and the play
    // object.
    s->messageEvent.reset();
    if (dialog) {
        RenderFrame(0, nullptr);
        dialog->EndDialog(-1);
        dialog->Release();
    }
    return 1;
}

// Mode 2 clears the chat and the waiting state for a new game and keeps the session; another mode
// ends a session that is open.
void NetOnGameModeStart(int32_t gameMode)
{
    CNetSession* s = NetSession();
    if (!s)
        return;
    s->waitStart = s->lastContact = NetFileTimeNow();
    if (gameMode == 2) {
        s->chatSemaphore.Wait();
        s->chatLines.clear();
        s->dueScriptMessage.clear();
        s->scriptMessageDue = false;
        s->chatSemaphore.Release();
        s->waitByte = 16;
        s->departedHostSlot = 255;
        s->modeCancelDue = false;
        NetShowWaitState();
        if (!(NetSessionFlags.load() & kNetClient) && s->hooks.refreshPauseText)
            s->hooks.refreshPauseText();
        return;
    }
    if (NetSessionFlags.load() & kNetGameOpen)
        NetEndSession(0);
}

// The first 8 bytes of the buffer are room for a bundle header, and length counts them. A length
// of 8 therefore means an empty packet, and nothing is sent.
void NetSendPacket(plat::NetId to, std::vector<uint8_t>& buffer, int32_t length, bool guaranteed)
{
    CNetSession* s = NetSession();
    if (!s || !s->play || length <= 8 || size_t(length) > buffer.size())
        return;
    const uint8_t* data = buffer.data();
    uint32_t size = uint32_t(length);
    int32_t first = 0;
    std::memcpy(&first, buffer.data() + 8, sizeof first);
    // A single message whose own length word covers the rest goes out without the header. With
    // length 28 and a first word of 20, the 20 bytes from offset 8 are sent. With messages of 12
    // and 8 bytes the first word is 12, so the header {28, -1} is written and all 28 bytes go.
    if (length >= 12 && first == length - 8) {
        data += 8;
        size -= 8;
    } else {
        const int32_t bundle[2] = {length, -1};
        std::memcpy(buffer.data(), bundle, sizeof bundle);
    }
    uint32_t waiting = 0, bytes = 0;
    s->play->GetMessageQueue(s->ownId, to, waiting, bytes);
    // A plain packet is dropped when the queue is full, and the send times stay as they were. A
    // guaranteed one is queued regardless.
    if (waiting >= s->settings.sendQueueLimit && !guaranteed)
        return;
    if (guaranteed)
        s->lastGuaranteedSend = NetFileTimeNow();
    s->sendCountdown = s->settings.sendCountdownReload;
    s->lastSend = NetFileTimeNow();
    s->play->SendEx(s->ownId, to,
                    plat::kNetSendAsync | plat::kNetSendNoComplete | (guaranteed ? plat::kNetSendGuaranteed : 0),
                    data, size, 0, guaranteed ? 0 : s->settings.plainSendTimeoutMs, nullptr);
}

void NetLockSession()
{
    CNetSession* s = NetSession();
    s->sessionSemaphore.Wait();
    s->semaphoreOwner = plat::CurrentThreadId();
}

void NetUnlockSession()
{
    CNetSession* s = NetSession();
    // Cleared before the release; afterwards it could wipe out the id of the next holder.
    s->semaphoreOwner = 0;
    s->sessionSemaphore.Release();
}

bool NetHoldsSession()
{
    CNetSession* s = NetSession();
    return s && s->semaphoreOwner.load() == plat::CurrentThreadId();
}

// NetReceiveThread calls this with the session semaphore held.
void NetServiceMessages(bool timedOut)
{
    CNetSession* s = NetSession();
    plat::Event* stop = s->stopEvent.get();
    auto stopped = [&] { return stop && stop->IsSet(); };
    (void)timedOut;
    int failures = 0;
    std::vector<uint8_t>& buffer = s->receiveBuffer;
    if (buffer.size() < 1024)
        buffer.assign(1024, 0);
    while (s->play && !stopped()) {
        plat::NetId from = 0, to = 0;
        uint32_t size = uint32_t(buffer.size());
        const plat::NetResult r = s->play->Receive(from, to, buffer.data(), size);
        if (r == plat::NetResult::NoMessages)
            break;
        if (r == plat::NetResult::BufferTooSmall) {
            // Receive has put the needed size into size, so the next round fetches the same
            // message. The buffer belongs to the session and stays grown.
            buffer.assign(size, 0);
            continue;
        }
        if (r != plat::NetResult::Ok) {
            ++s->receiveFailures;
            // Counts failures in a row, as a received message resets the count.
            if (++failures >= kReceiveRetries)
                break;
            continue;
        }
        failures = 0;
        if ((NetSessionFlags.load() & kNetClient) && GameClockStopped(*s))
            s->lastContact = NetFileTimeNow();
        if (from == plat::kNetIdSystem) {
            if (s->handlers.onSystemMessage)
                s->handlers.onSystemMessage(buffer.data(), size);
        } else if (size < 8 || NetReader(buffer.data(), 4).I32() != int32_t(size)) {
            // The length word must tell the truth before anything is read by it.
            ++s->droppedMessages;
        } else {
            // Skips the length word: of a 28-byte bundle the dispatcher gets 24 bytes, starting
            // with the -1.
            NetDispatchPlayerMessage(buffer.data() + 4, size - 4, from);
        }
        // A handler may have ended the session (the local player was dropped).
        if (NetSession() != s || !s->play)
            return;
    }
    if (stopped() || !s->play)
        return;
    const uint32_t now = NetSessionFlags.load();
    const bool running = (now & kNetGameRunning) != 0;
    const bool migrating = (now & kNetMigration) != 0;
    if ((now & kNetGameOpen) && !running)
        NetCheckTransferTimeouts();
    // The times are in units of 100 ns, hence the 10000 per millisecond: an interval of 50 ms is
    // 500000 units.
    const bool quiet =
        s->sendCountdown > 0 && NetFileTimeNow() - s->lastSend < uint64_t(s->settings.sendIntervalMs) * 10000;
    if (!running || migrating || quiet) {
        if (migrating && s->handlers.onTimeout)
            s->handlers.onTimeout(255);
        return;
    }
    bool send = true;
    // The order matters: a client's onTimeout is called only when the game is not paused and its
    // clock stands still. A host sends unasked unless kNetTurnLimit is set.
    if (now & kNetClient)
        send = (now & kNetPaused) || !GameClockStopped(*s) || (s->handlers.onTimeout && s->handlers.onTimeout(255));
    else if (now & kNetTurnLimit)
        send = s->handlers.onTimeout && s->handlers.onTimeout(255);
    // Read again because onTimeout may have changed the flags or ended the session.
    const uint32_t after = NetSessionFlags.load();
    if (send && s->handlers.buildPacket && (after & kNetGameRunning) && NetSession() == s && s->play) {
        std::vector<uint8_t> packet(8, 0);
        int32_t used = 8;
        const bool guaranteed = s->handlers.buildPacket(packet, used) != 0;
        NetSendPacket((after & kNetClient) ? s->hostId : plat::kNetIdSystem, packet, used, guaranteed);
    }
}

void NetReceiveThread()
{
    CNetSession* s = NetSession();
    if (!s)
        return;
    plat::Event* message = s->messageEvent.get();
    plat::Event* stop = s->stopEvent.get();
    if (!message || !stop)
        return;
    s->lastGuaranteedSend = NetFileTimeNow();
    // The stop event outlives a session that this thread ended itself; the message event does not.
    while (!stop->IsSet()) {
        const int32_t rate = std::max(GetGameRate(), 1);
        // Worked out on each round, so a new game rate counts from the next wait. With 4 ticks a
        // turn at rate 20 the wait is 200 ms; the lower bound on the rate prevents a division by
        // zero.
        const uint32_t turnMs = uint32_t(std::max(s->settings.ticksPerTurn, 1) * 1000 / rate);
        const int woke = plat::WaitForAny({message, stop}, turnMs);
        // Index 1 is the stop event. It is tested as well because the message event may be
        // reported when both are set.
        if (woke == 1 || stop->IsSet())
            break;
        const uint32_t flags = NetSessionFlags.load();
        // A timeout leads to servicing only while a running game's clock stands still.
        if (woke == plat::kWaitTimeout && !(GameClockStopped(*s) && (flags & kNetGameRunning)))
            continue;
        NetLockSession();
        NetServiceMessages(woke == plat::kWaitTimeout);
        NetUnlockSession();
    }
}
