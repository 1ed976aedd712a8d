#include "shell/frame_loop.h"

#include "gameview/startup_services.h"
#include "render/render_statistics.h"
#include "scene/startup_services.h"
#include "shell/game_clock.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"
#include "shell/main_window.h"
#include "sound/sound_scene.h"

int RunFrameLoop()
{
    CGameClock& clock = GameClock();
    const int32_t perMs = static_cast<int32_t>(clock.CountsPerMs());
    plat::Semaphore& semaphore = FrameSemaphore();
    plat::Event& stop = TickStopEvent();
    plat::Event& run = TickRunEvent();
    int exitCode = 0;
    for (;;) {
        plat::WindowMessage message;
        bool quit = false;
        // Messages that keep coming (a server that floods its lines) wait for the next frame once handling them
        // has taken a frame's period: the frames go on meanwhile.
        const uint64_t handlingStart = clock.Now();
        while (plat::PeekWindowMessage(message)) {
            if (message.kind == plat::MessageKind::Quit) {
                quit = true;
                exitCode = message.exitCode;
                break;
            }
            MainWindowProc(message);
            if (const uint64_t period = FramePeriod; period != 0 && clock.Now() - handlingStart > period)
                break;
        }
        if (quit) {
            // A screenshot asked for on the last ticks still gets its frame.
            if (IsScreenshotRequested()) {
                semaphore.Wait();
                RenderScene(0);
                semaphore.Release();
            }
            break;
        }

        semaphore.Wait();
        FrameStartTime = clock.Now();
        ProcessFrameInput(0);
        UpdateCameras();
        RenderScene(0);
        if (stop.IsSet() || !run.IsSet())
            UpdateSound(); // the tick thread does it while ticks run
        ++FrameCount;
        const uint64_t tickSeen = NextTickTime;
        semaphore.Release();

        // The period arithmetic runs on the low 32 bits, which hold several seconds of counts.
        const uint32_t left = static_cast<uint32_t>(FramePeriod + FrameStartTime - clock.Now());
        const int32_t ms = static_cast<int32_t>(left) / perMs;
        clock.Sleep(ms > 0 ? static_cast<uint32_t>(ms) : 0);
        // One frame a tick: wait for the next tick, but only while ticks run, or the loop would never wake.
        while (MinFramePeriod == 0 && NextTickTime == tickSeen && !stop.IsSet() && run.IsSet())
            clock.Sleep(0);
    }
    StartGameTickThread(0);
    return exitCode;
}
