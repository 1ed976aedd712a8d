// Machines of a network game in one process, each with its own session object over the session layer on
// 127.0.0.1, driven step by step on one thread: every step is one game tick of fake time; a machine ticks only
// while its game clock runs. What each machine runs is recorded as (turn, slot, bytes).
#pragma once
#include "net/net_services.h"
#include "net/netplay_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lockstep_machines {

struct Executed
{
    int32_t turn = 0;
    int32_t slot = 0;
    std::string bytes;
    bool operator==(const Executed& o) const { return turn == o.turn && slot == o.slot && bytes == o.bytes; }
};

struct Machine
{
    std::unique_ptr<CNetSession> session;
    uint32_t flags = 0;
    bool clock = true;
    bool frozen = false; // neither ticks nor hears anything
    bool gone = false;   // its session layer was killed
    int32_t leaves = 0;
    int32_t ticks = 0;
    std::vector<Executed> executed;
    std::vector<std::string> waitLines;
};

inline std::atomic<uint64_t>& FakeMs()
{
    static std::atomic<uint64_t> ms{1000000};
    return ms;
}

class Machines
{
public:
    // n machines; machine 0 hosts. Slots are player id - 1.
    explicit Machines(int n, const plat::NetTestHooks& hooks = {}) : hooks_(hooks)
    {
        NetSessionFlags = 0;
        for (int i = 0; i < n; ++i)
            machines_.push_back(std::make_unique<Machine>());
        for (int i = 0; i < n; ++i)
            Open(i);
        // Until every table knows everybody.
        for (int round = 0; round < 4000 && !AllKnown(); ++round) {
            for (int i = 0; i < n; ++i)
                Service(i);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(AllKnown());
        // The game runs on fake time and a faulty network; finding each other did not.
        FakeMs() = plat::NetClockMs();
        plat::SetNetClock([] { return FakeMs().load(); });
        for (int i = 0; i < n; ++i)
            machines_[size_t(i)]->session->play->SetTestHooks(hooks_);
        for (int i = 0; i < n; ++i) {
            Activate(i);
            CNetSession& s = *machines_[size_t(i)]->session;
            for (NetPlayerEntry& p : s.players)
                p.state = uint8_t(p.id - 1);
            NetSetTicksPerTurn(5);
            NetStartLockstep(i == 0);
            s.lastGuaranteedSend = NetFileTimeNow();
        }
        Deactivate();
    }
    ~Machines()
    {
        for (size_t i = machines_.size(); i-- > 0;) {
            Activate(int(i));
            machines_[i]->session->settings.closeLingerMs = 0;
            machines_[i]->session->settings.closeDrainLimitMs = 0;
            NetSessionFlags = NetSessionFlags.load() & ~kNetGameRunning;
            machines_[i]->session.reset();
            current_ = -1;
        }
        NetMakeCurrent(nullptr);
        NetSessionFlags = 0;
        plat::SetNetClock(nullptr);
    }

    Machine& operator[](int i) { return *machines_[size_t(i)]; }
    int Count() const { return int(machines_.size()); }

    // Makes machine i the current one: its session object and its flags word.
    void Activate(int i)
    {
        if (current_ == i)
            return;
        Deactivate();
        current_ = i;
        NetMakeCurrent(machines_[size_t(i)]->session.get());
        NetSessionFlags = machines_[size_t(i)]->flags;
    }
    void Deactivate()
    {
        if (current_ >= 0)
            machines_[size_t(current_)]->flags = NetSessionFlags.load();
        current_ = -1;
    }
    CNetSession& Session(int i) { return *machines_[size_t(i)]->session; }
    uint32_t Flags(int i)
    {
        Activate(i);
        return NetSessionFlags.load();
    }

    // The thread's work on one machine.
    void Service(int i)
    {
        Machine& m = *machines_[size_t(i)];
        if (m.frozen || m.gone || !m.session)
            return;
        Activate(i);
        if (!NetSession())
            return;
        NetLockSession();
        NetServiceMessages(false);
        if (NetSession())
            NetUnlockSession();
    }

    // One step: every machine hears what came and, while its clock runs, plays a tick.
    void Step(int realMs = 1)
    {
        FakeMs() += 50;
        for (int i = 0; i < Count(); ++i) {
            Machine& m = *machines_[size_t(i)];
            Service(i);
            if (m.frozen || m.gone || !m.clock || !m.session)
                continue;
            Activate(i);
            if (!(NetSessionFlags.load() & kNetGameRunning))
                continue;
            NetGameTick();
            ++m.ticks;
        }
        Deactivate();
        if (realMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(realMs));
    }

    // Waits until what every machine sent to the others has reached them: the game's own clock is fake, and a
    // step taken while a message is still on the wire makes the message late by the step's fake time. Busy
    // cores can hold the network's threads back for a long while; the bound only keeps a fault from hanging
    // the run.
    bool AwaitDelivery(int boundMs = 20000)
    {
        const auto settled = [&] {
            for (int i = 0; i < Count(); ++i) {
                const Machine& m = *machines_[size_t(i)];
                if (m.gone || !m.session || !m.session->play)
                    continue;
                for (int j = 0; j < Count(); ++j) {
                    const Machine& to = *machines_[size_t(j)];
                    if (j != i && !to.gone && to.session && to.session->ownId != 0 &&
                        !m.session->play->Settled(to.session->ownId))
                        return false;
                }
            }
            return true;
        };
        // Twice in a row: an arrival can make its receiver answer on its own (an acknowledgement) after the
        // receiver was looked at.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        for (int clean = 0; clean < 2;) {
            if (settled()) {
                ++clean;
            } else {
                clean = 0;
                if (std::chrono::steady_clock::now() > until)
                    return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Queues a command on machine i as its game view would.
    void Queue(int i, const std::string& bytes)
    {
        Activate(i);
        NetQueueCommand(bytes.data(), int32_t(bytes.size()));
        Deactivate();
    }

    int32_t Turn(int i)
    {
        Activate(i);
        return NetSession()->currentTurn;
    }

private:
    void Open(int i)
    {
        Machine& m = *machines_[size_t(i)];
        m.session = std::make_unique<CNetSession>();
        current_ = i;
        NetSessionFlags = 0;
        CNetSession& s = *m.session;
        s.settings.runThread = false;
        s.settings.closeLingerMs = 0;
        Machine* self = &m;
        s.hooks.setClock = [self](bool run) { self->clock = run; };
        s.hooks.clockRuns = [self] { return self->clock; };
        s.hooks.adjustTickPeriod = [](int32_t, int32_t) {};
        s.hooks.restartTickTiming = [] {};
        s.hooks.execute = [self](const uint8_t* bytes, int32_t length, int32_t slot) {
            CNetSession* now = NetSession();
            const bool host = !(NetSessionFlags.load() & kNetClient);
            Executed e;
            e.turn = host ? now->runPosition : now->currentTurn;
            e.slot = slot;
            e.bytes.assign(reinterpret_cast<const char*>(bytes), size_t(length));
            self->executed.push_back(e);
            if (e.bytes == "P1")
                NetSetPause(1);
        };
        s.hooks.cancelMode = [] {};
        s.hooks.refreshPauseText = [] {};
        s.hooks.queuePlayerLeft = [](int32_t slot) {
            const std::string left = "L" + std::to_string(slot);
            NetQueueCommand(left.data(), int32_t(left.size()));
        };
        s.hooks.setMessageText = [self](const std::string& text) { self->waitLines.push_back(text); };
        s.hooks.leaveGame = [self] { ++self->leaves; };
        s.hooks.showScriptMessage = [](const std::string&) {};
        s.hooks.ticksOverdue = [] { return 0; };
        s.hooks.sleep = [](uint32_t) {};
        if (i == 0) {
            NetSetConnection("127.0.0.1", plat::NetPlay::kNetAnyPort);
            ASSERT_EQ(s.play->Open(nettest::Desc(), plat::kNetOpenCreate), plat::NetResult::Ok);
            port_ = s.play->Port();
            ASSERT_EQ(NetStartSession(1), 1);
        } else {
            NetSetConnection("127.0.0.1", port_);
            plat::NetSessionDesc found;
            ASSERT_TRUE(nettest::WaitUntil([&] {
                bool seen = false;
                s.play->EnumSessions(nettest::Desc(), 0,
                                     [&](const plat::NetSessionDesc* d) {
                                         if (d) {
                                             found = *d;
                                             seen = true;
                                         }
                                         return true;
                                     },
                                     0xD1);
                return seen;
            }));
            plat::NetResult r = plat::NetResult::Connecting;
            nettest::WaitUntil([&] {
                r = s.play->Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus);
                return r != plat::NetResult::Connecting;
            });
            ASSERT_EQ(r, plat::NetResult::Ok);
            ASSERT_EQ(NetStartSession(0), 1);
        }
        m.flags = NetSessionFlags.load();
        current_ = -1;
    }

    bool AllKnown()
    {
        for (int i = 0; i < Count(); ++i) {
            Activate(i);
            if (int(NetSession()->players.size()) != Count())
                return false;
        }
        Deactivate();
        return true;
    }

    std::vector<std::unique_ptr<Machine>> machines_;
    plat::NetTestHooks hooks_;
    uint16_t port_ = 0;
    int current_ = -1;
};

} // namespace lockstep_machines
