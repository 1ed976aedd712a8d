// The game-tick thread and the objects that steer it. One semaphore makes frames and ticks exclusive; the
// stop event (manual reset, set = stopped or stopping) and the run event (manual reset, reset = paused) start,
// stop and pause the ticks. The three are made anew for every display pass (CreateTickObjects).
#pragma once
#include "platform/thread.h"

#include <cstdint>

// Makes a new frame semaphore (count 1 of 1) and new stop and run events (both set). The previous ones stay
// alive for whoever still holds them.
void CreateTickObjects();
plat::Semaphore& FrameSemaphore();
plat::Event& TickStopEvent();
plat::Event& TickRunEvent();

// The thread's procedure; returns when the stop event ends it.
void GameTickThread();

// 1: starts the thread when it is stopped; 0: stops it and, unless called from the thread itself, waits for its
// end. Answers 1 when the state changed, 0 when it was already as asked.
int StartGameTickThread(int32_t flag);
// True while the game-tick thread's procedure runs.
bool IsGameTickThreadRunning();

// Spans a change of the session (a start, a load, leaving a game). A tick thread started inside it, on this thread,
// starts only when the outermost span ends, so that its steps never meet a session half made; stopping the ticks
// inside it cancels that start. Called from the tick thread itself, the thread simply goes on with the new session.
class SessionChange
{
public:
    SessionChange();
    ~SessionChange();
    SessionChange(const SessionChange&) = delete;
    SessionChange& operator=(const SessionChange&) = delete;
};

// 1 pauses the ticks, 0 resumes them; a change re-arms the tick clock so that no missed ticks follow. Answers 1
// on a change, 0 when the game already was in that state.
int SetGamePaused(int32_t flag);
// 1 while game ticks do not run (in a network game: the session's pause bits).
uint32_t IsGamePaused();
