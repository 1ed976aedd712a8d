// The lockstep part of a machine of a network game as a process of its own, shared by the roles that start one
// (net_peer_lockstep.cpp, net_peer_setup.cpp): the hooks that the session's lockstep calls, and a tick loop that
// plays a small model game and says its state hash every tick.
#pragma once
#include "net/net_services.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace net_peer_lockstep {

using Clock = std::chrono::steady_clock;
constexpr double kTickMs = 5.0;

// One line on standard output, whole even when threads say things at once.
void Say(const std::string& line);

// The model game: one running value a slot, changed by that slot's commands, all folded into the state once a
// tick.
struct ModelGame
{
    uint64_t values[16] = {};
    uint64_t state = 1469598103934665603ull;

    static uint64_t Mix(uint64_t h, uint64_t v)
    {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return h * 1099511628211ull;
    }
    void Command(int32_t slot, const uint8_t* bytes, int32_t length)
    {
        uint64_t& v = values[slot & 15];
        for (int32_t i = 0; i < length; ++i)
            v = Mix(v, bytes[i]);
        v = Mix(v, uint64_t(length));
    }
    void Step(int32_t tick)
    {
        state = Mix(state, uint64_t(tick));
        for (uint64_t v : values)
            state = Mix(state, v);
    }
};

// The tick thread's pacing: a tick period that the lockstep nudges within bounds around the nominal one, as the
// game's clock does, so that a client that lags catches up and one that waits slows down.
struct TickPacing
{
    double period = kTickMs;
    Clock::time_point due = Clock::now();

    void Adjust(int32_t nudge, int32_t limit)
    {
        limit = std::clamp(limit, 0, 999);
        const double proposed = period + period * nudge / 1000.0;
        period = std::clamp(proposed, kTickMs * 1000.0 / (1000 + limit), kTickMs * 1000.0 / (1000 - limit));
    }
    int32_t Overdue() const
    {
        const double late = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
        return late > 0 ? int32_t(std::min(late / period, 1000.0)) : 0;
    }
    void Next()
    {
        due += std::chrono::microseconds(int64_t(period * 1000));
        // A clock that stood does not race to make up the time.
        const Clock::time_point now = Clock::now();
        if (due < now - std::chrono::milliseconds(100))
            due = now;
    }
};

// The lockstep role's session, as its host creates it.
plat::NetSessionDesc Desc();

// Finds the session of this description at the port on 127.0.0.1 and joins it: 0, else 3 after FAILED.
int JoinSession(CNetSession& session, const plat::NetSessionDesc& wanted, uint16_t port);

// Waits that only a machine far too slow to play would overrun: a loaded machine starts processes late.
constexpr auto kStartLimit = std::chrono::seconds(120);
constexpr auto kEndLimit = std::chrono::seconds(60);
// Past the game's own waits (45 s for a silent player, 90 s in a host migration), so that those act first.
constexpr auto kStuckLimit = std::chrono::seconds(100);
// What a machine sets as its data once it has played all its ticks.
constexpr char kEndMark[] = "END";
// Every other player has said that it played all its ticks, or has left.
bool OthersEnded(CNetSession& session);

// The game clock and its pacing as the lockstep drives them, for a machine whose own loop ticks ten times as fast
// as the game's nominal rate: the session's send timing keeps its proportion to the tick, and the hooks start and
// stop the clock and nudge the pacing. Installed in a session that it must not outlive.
class Clockwork
{
public:
    explicit Clockwork(CNetSession& session);
    Clockwork(const Clockwork&) = delete;
    Clockwork& operator=(const Clockwork&) = delete;

    bool Runs() const { return clock.load(); }
    Clock::time_point Due();
    void StartAt(Clock::time_point when);
    void Next();

private:
    std::atomic<bool> clock{true};
    TickPacing pacing;
    std::mutex lock;
};

// Installs the lockstep's hooks in the session, which it must not outlive.
class Machine
{
public:
    explicit Machine(CNetSession& session);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Folds a value into the model game's state before its first tick (what the machines agreed on).
    void Seed(uint64_t value) { game.state = ModelGame::Mix(game.state, value); }
    // Plays the ticks of a started lockstep, queueing commands drawn from the seed, then goes on until every other
    // machine played its ticks too: 0, else 5 after FAILED.
    int Play(CNetSession& session, int ticks, uint32_t seed);

private:
    Clockwork clockwork;
    std::atomic<bool> playing{false};
    ModelGame game;
};

} // namespace net_peer_lockstep
