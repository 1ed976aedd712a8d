// Pausing a network game, the wait line, the turn length and the turns-ahead limit, and "Network.Info".
#include "net/net_services.h"

#include "dialogs/player_colours.h"
#include "foundation/timing.h"
#include "foundation/translation.h"
#include "scene/text_console.h"
#include "shell/tick_services.h"

#include <algorithm>
#include <cstdio>

namespace {

// Ticks per turn while no session object exists (the game view asks before start-up made one).
int32_t& BareTicksPerTurn()
{
    // Written by NetSetTicksPerTurn even while a session exists, so NetGetTicksPerTurn still
    // answers with the value last set there once the session is gone.
    static int32_t ticks = 5;
    return ticks;
}

uint64_t& TickPeriodCounts()
{
    // Zero means no tick period has been handed in yet; RecomputeTurnsAhead then falls back on the
    // nominal game rate.
    static uint64_t period = 0;
    return period;
}

// Turns the drop delay into whole turns and divides them by turnsAheadDivisor. ticksPerTurn is a
// divisor here too, so it must not be zero; NetSetTicksPerTurn keeps it between 2 and 50.
void RecomputeTurnsAhead(CNetSession& s)
{
    const uint64_t period = TickPeriodCounts();
    s.turnCounts = uint64_t(s.settings.ticksPerTurn) * period;
    if (s.turnCounts == 0) {
        // Without a measured period: the nominal rate.
        const uint64_t rate = uint64_t(std::max(GetGameRate(), 1));
        // A delay of 10000 ms at a rate of 20 is 200 ticks, or 40 turns of 5 ticks; a
        // turnsAheadDivisor of 2 leaves 20.
        const uint64_t turns = uint64_t(s.settings.dropDelayMs) * rate / 1000 / uint64_t(s.settings.ticksPerTurn);
        s.turnsAhead = int32_t(turns / uint64_t(std::max(s.settings.turnsAheadDivisor, 1)));
        return;
    }
    // Counts per ms / 10000 x the delay in 100 ns units: the delay in counts, kept in 64 bits.
    const uint64_t delayCounts = uint64_t(CpuTicksPerMs.load()) * uint64_t(s.settings.dropDelayMs);
    s.turnsAhead = int32_t(delayCounts / s.turnCounts / uint64_t(std::max(s.settings.turnsAheadDivisor, 1)));
}

int32_t SecondsLeft(uint64_t since, uint32_t delayMs)
{
    const uint64_t now = NetFileTimeNow(), end = since + uint64_t(delayMs) * 10000;
    return now >= end ? 0 : int32_t((end - now) / 10000000);
}

} // namespace

NetTickTuning& NetTuning()
{
    static NetTickTuning tuning;
    return tuning;
}

// Pausing just raises the pause bits. Resuming clears kNetPaused only on a machine that is not a
// client, since a client merely withdraws its request at the end.
int32_t NetSetPause(int32_t pause)
{
    CNetSession* s = NetSession();
    if (pause) {
        NetSessionFlags.fetch_or(kNetPauseBits);
        return 1;
    }
    const uint32_t flags = NetSessionFlags.load();
    if (s && !(flags & kNetClient)) {
        NetSessionFlags.fetch_and(~kNetPaused);
        // The clock stays stopped while the turn limit holds or a queued turn lacks a
        // confirmation; kNetPauseAtTurn records that the resume is still owed.
        if ((flags & kNetTurnLimit) || !NetAllConfirmed()) {
            NetSessionFlags.fetch_or(kNetPauseAtTurn);
        } else {
            NetSessionFlags.fetch_and(~kNetSync);
            const int32_t rate = std::max(GetGameRate(), 1);
            // resumeWait counts ticks: 10 of them at a rate of 20 give a wait of 500 ms.
            if (s->hooks.sleep)
                s->hooks.sleep(uint32_t(s->settings.resumeWait * 1000 / rate));
            // Rearming comes before the clock is let go, so whatever wakes on the run event finds
            // the request already set.
            s->hooks.restartTickTiming();
            s->hooks.setClock(true);
            s->hooks.cancelMode();
        }
    }
    NetSessionFlags.fetch_and(~kNetPauseRequest);
    return 1;
}

void NetShowWaitState()
{
    CNetSession* s = NetSession();
    if (!s || !s->hooks.setMessageText)
        return;
    std::string text;
    // Below 16 the byte is the slot waited for, 16 is the wait for the first turn and 254 a host
    // migration. Other values, or a slot no player holds, leave the text empty.
    const uint8_t w = s->waitByte;
    if ((NetSessionFlags.load() & kNetMigration) || w == 254) {
        text = Translate("translateHostMigration");
    } else if (w < 16) {
        for (const NetPlayerEntry& p : s->players) {
            if (p.state != w)
                continue;
            CString line;
            char colour[16] = "";
            if (IsPlayerColour(w))
                std::snprintf(colour, sizeof colour, "<0x%08x>", PlayerColourValue(w));
            const std::string seconds = std::to_string(SecondsLeft(s->waitStart, s->settings.dropDelayMs));
            FormatTranslated(line, "translateWaitingForPlayer_s_i", colour, p.name.c_str(), seconds.c_str(),
                             static_cast<const char*>(nullptr));
            text = line.c_str();
            break;
        }
    } else if (w == 16) {
        CString line;
        const std::string seconds = std::to_string(SecondsLeft(s->waitStart, s->settings.firstTurnWaitMs));
        FormatTranslated(line, "translateWaitingForInitialisation_i", seconds.c_str(),
                         static_cast<const char*>(nullptr));
        text = line.c_str();
    }
    // An empty text is passed on as well, which replaces a wait line shown earlier.
    s->hooks.setMessageText(text);
}

int32_t NetSetTicksPerTurn(int32_t ticks)
{
    ticks = std::clamp(ticks, 2, 50);
    BareTicksPerTurn() = ticks;
    CNetSession* s = NetSession();
    if (!s)
        return 0;
    s->settings.ticksPerTurn = ticks;
    // RecomputeTurnsAhead multiplies by this speed once a period is known; left at zero it would
    // yield no turns ahead.
    if (CpuTicksPerMs.load() == 0)
        MeasureCpuSpeed();
    RecomputeTurnsAhead(*s);
    return s->turnsAhead;
}

int32_t NetGetTicksPerTurn()
{
    CNetSession* s = NetSession();
    return s ? s->settings.ticksPerTurn : BareTicksPerTurn();
}

int32_t NetSetTurnTiming(uint64_t tickPeriod)
{
    // Stored even without a session, so a later NetSetTicksPerTurn can use it.
    TickPeriodCounts() = tickPeriod;
    CNetSession* s = NetSession();
    if (!s)
        return 1;
    RecomputeTurnsAhead(*s);
    if ((NetSessionFlags.load() & kNetGameRunning) && s->messageEvent)
        s->messageEvent->Set();
    return 1;
}

int32_t NetPrintInfo(int32_t detail)
{
    CNetSession* s = NetSession();
    if (!s)
        return 1;
    DisplayPrintAt(0, 5, "Indexes %6i %6i %6i %6i %6i %6i %6i %6i", s->nextSequence, s->currentTurn, s->runPosition,
                   s->slots[0], s->slots[1], s->slots[2], s->slots[3], s->slots[4]);
    if (detail != 1)
        return 1;
    DisplayPrintAt(0, 6, "Output %3i %6i", int(s->turns.size()), s->turns.empty() ? -1 : s->turns.front().turn);
    DisplayPrintAt(0, 7, "Input  %3i", int(s->pending.size()));
    for (int32_t slot = 0; slot < 16; ++slot) {
        int32_t column = 0;
        int32_t expected = s->slots[slot];
        if (expected == kNetUnnumbered || expected <= 0)
            continue;
        // Prints the turn numbers this slot still lacks. With 10 expected and turns 10 and 12
        // pending, 11 appears; seven columns a number and the limit of 80 allow twelve in a row.
        for (const NetTurnEntry& e : s->pending) {
            if ((e.slot & 0x0F) != slot)
                continue;
            for (; expected < e.turn && column < 80; column += 7)
                DisplayPrintAt(column, slot + 7, "%6i ", expected++);
            // An entry without bytes is printed like a missing turn.
            if (e.bytes.empty() && e.turn == expected && column < 80) {
                DisplayPrintAt(column, slot + 7, "%6i ", expected);
                column += 7;
            }
            expected = std::max(expected, e.turn + 1);
        }
    }
    return 1;
}
