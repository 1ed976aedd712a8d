#include "shell/game_tick.h"

#include "foundation/console.h"
#include "gameview/game_view.h"
#include "gameview/research_view.h"
#include "net/net_services.h"
#include "shell/game_clock.h"
#include "shell/game_mode_link.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "sound/sound_scene.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct TickObjects
{
    plat::Semaphore frameSemaphore{1, 1};
    plat::Event stop{true, true};
    plat::Event run{true, true};
};

std::mutex objectsLock;
// Every pass's objects stay alive: a thread of an earlier pass may still hold them when the next pass starts.
std::vector<std::unique_ptr<TickObjects>> allObjects;
TickObjects* currentObjects = nullptr;

TickObjects& Objects()
{
    std::lock_guard lock(objectsLock);
    if (!currentObjects) {
        allObjects.push_back(std::make_unique<TickObjects>());
        currentObjects = allObjects.back().get();
    }
    return *currentObjects;
}

plat::Thread& TickThread()
{
    static plat::Thread thread;
    return thread;
}

// The spans of session changes open on this thread, and whether one of them asked for the ticks to start.
thread_local int sessionChangeDepth = 0;
thread_local bool tickStartPending = false;

// A program that ends without its tear-down (the display went away and the window system ended the process) runs
// the destructors of the statics the ticks work with while a step may still run; the thread is stopped before
// them. The wait is bounded, so that a step that never ends cannot keep the process from ending.
std::atomic<TickObjects*> startedObjects{nullptr}; // those of the pass that started the thread last

void StopTicksAtExit()
{
    TickObjects* objects = startedObjects.load();
    if (!objects || !TickThread().IsRunning() || TickThread().IsCurrent())
        return;
    objects->stop.Set();
    TickThread().Wait(2000);
}

int64_t MsUntil(uint64_t when, uint64_t now, uint32_t countsPerMs)
{
    return static_cast<int64_t>(when - now) / static_cast<int64_t>(countsPerMs);
}

} // namespace

void CreateTickObjects()
{
    std::lock_guard lock(objectsLock);
    allObjects.push_back(std::make_unique<TickObjects>());
    currentObjects = allObjects.back().get();
}

plat::Semaphore& FrameSemaphore()
{
    return Objects().frameSemaphore;
}

plat::Event& TickStopEvent()
{
    return Objects().stop;
}

plat::Event& TickRunEvent()
{
    return Objects().run;
}

namespace {

void RunTickThread(TickObjects& objects)
{
    CGameClock& clock = GameClock();
    const uint32_t perMs = clock.CountsPerMs();
    plat::Waitable* runPair[] = {&objects.run, &objects.stop};
    plat::Waitable* semaphorePair[] = {&objects.frameSemaphore, &objects.stop};

    NextTickTime = clock.Now();
    TickPeriod = PeriodOfRate(GameRate);
    TickClockRearm = 1;
    NetSetTurnTiming(TickPeriod);

    if (plat::WaitForAny(runPair, 2, plat::kInfinite) != 0)
        return;
    for (;;) {
        if (plat::WaitForAny(semaphorePair, 2, plat::kInfinite) != 0)
            return;
        // Ending while holding the semaphore would leave the frame loop of this pass waiting for it for ever,
        // should a caller stop the ticks outside a frame; so it is given back on every way out.
        if (objects.stop.IsSet()) {
            objects.frameSemaphore.Release();
            return;
        }

        uint64_t frameStartSeen = 0;
        for (;;) {
            uint64_t now = clock.Now();
            // Outside network games a late tick starts a fresh schedule, so a wait never leaves missed ticks behind.
            if (TickClockRearm || CurrentGameMode() != kGameModeNetwork) {
                NextTickTime = now;
                TickClockRearm = 0;
            }
            TheConsole().RunDue(-1);
            NetGameTick(0);
            UpdateSound();
            GameStep(0);
            NextTickTime += TickPeriod;
            now = clock.Now();
            const int64_t remaining = MsUntil(NextTickTime, now, perMs);
            frameStartSeen = FrameStartTime;
            // A late thread catches up inside this hold, but only until a frame is due by GraphMinRate.
            const uint64_t minFramePeriod = MinFramePeriod;
            if (remaining < 0 && now <= frameStartSeen + minFramePeriod && minFramePeriod != 0 &&
                !objects.stop.IsSet() && objects.run.IsSet())
                continue;
            break;
        }

        if (objects.stop.IsSet()) {
            objects.frameSemaphore.Release();
            return;
        }
        objects.frameSemaphore.Release();

        const int32_t remaining = static_cast<int32_t>(MsUntil(NextTickTime, clock.Now(), perMs));
        if (remaining > 0 && !TickClockRearm)
            clock.WaitEvent(objects.stop, static_cast<uint32_t>(remaining));
        else if (objects.run.IsSet())
            clock.Sleep(0);

        // One tick a frame: wait for the next frame start, unless the ticks are being stopped (the frame loop
        // that would start it may be waiting for this thread to end).
        while (MinFramePeriod == 0 && FrameStartTime == frameStartSeen && !objects.stop.IsSet())
            clock.Sleep(0);

        if (plat::WaitForAny(runPair, 2, plat::kInfinite) != 0)
            return;
    }
}

} // namespace

void GameTickThread()
{
    RunTickThread(Objects());
}

int StartGameTickThread(int32_t flag)
{
    TickObjects& objects = Objects();
    plat::Thread& thread = TickThread();
    if (flag) {
        if (!objects.stop.IsSet())
            return 0;
        if (sessionChangeDepth > 0) {
            tickStartPending = true;
            return 1;
        }
        // The thread itself stopped the ticks and now starts them again: it goes on rather than ending.
        if (thread.IsCurrent()) {
            objects.stop.Reset();
            return 1;
        }
        if (thread.IsRunning())
            thread.Wait(); // a thread told to stop may still be on its way out
        objects.stop.Reset();
        // The thread keeps to the objects of the pass that started it.
        if (!thread.Start([&objects] { RunTickThread(objects); }, "GameTick")) {
            objects.stop.Set();
            return 0;
        }
        // Handlers run in the reverse order of their registration, statics' destructors among them: registered
        // at every start, the handler comes before whatever the game made up to it.
        startedObjects = &objects;
        std::atexit(&StopTicksAtExit);
        return 1;
    }
    if (tickStartPending) {
        tickStartPending = false;
        return 1;
    }
    if (objects.stop.IsSet())
        return 0;
    objects.stop.Set();
    if (!thread.IsCurrent())
        thread.Wait();
    return 1;
}

bool IsGameTickThreadRunning()
{
    return TickThread().IsRunning();
}

SessionChange::SessionChange()
{
    ++sessionChangeDepth;
}

SessionChange::~SessionChange()
{
    if (--sessionChangeDepth == 0 && tickStartPending) {
        tickStartPending = false;
        StartGameTickThread(1);
    }
}

int SetGamePaused(int32_t flag)
{
    plat::Event& run = TickRunEvent();
    if (flag) {
        if (!run.IsSet())
            return 0;
        run.Reset();
        if (CGameView* view = GetSessionTables().gameView) {
            view->UpdatePauseText(1, 0);
            ResearchViewPauseChanged(*view, 1);
        }
    } else {
        if (run.IsSet())
            return 0;
        // Still paused here, so the tick thread cannot be in the view.
        if (CGameView* view = GetSessionTables().gameView) {
            view->OnPauseEnded();
            ResearchViewPauseChanged(*view, 0);
        }
        run.Set();
    }
    TickClockRearm = 1;
    return 1;
}

uint32_t IsGamePaused()
{
    if (CurrentGameMode() == kGameModeNetwork)
        return NetSessionFlags.load() & kNetPauseBits;
    return TickRunEvent().IsSet() ? 0 : 1;
}
