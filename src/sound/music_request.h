// Requests to the music player. The player itself (decoding a track into the one stereo voice, its fade and
// loop) comes with the music code; until then a request is only remembered.
#pragma once

// Asks for a track by file name; the mixing thread's ScheduleMusic starts it.
void RequestMusicTrack(const char* name);
void StopMusicTrack();
// Run by the mixing thread under the voice semaphore before each pass.
void ScheduleMusic();
// The track last asked for, empty when none (tests).
const char* RequestedMusicTrack();
