// The frame loop of the main thread: window messages, then, holding the frame semaphore, the frame's input,
// camera motion and one drawn frame (and the sound update while no ticks run); then sleep until the next frame
// is due. Runs until the quit message, stops the tick thread and answers the quit message's exit code.
#pragma once

int RunFrameLoop();
