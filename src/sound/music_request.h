// Requests to the music player: the console commands "Sound.Track.Play" and "Sound.Track.Stop" (and the game
// view's music player) ask for a track; the mixing thread's ScheduleMusic fades the current track out and starts
// the one asked for as the stereo voice. The request state lives in MusicRequest, under the voice semaphore.
#pragma once
#include <cstdint>

// "Sound.Track.Play": 0 when sound is not ready or the file is not a file of the data folders; 1 without effect
// at music volume 0; else remembers the name, asks the current track to fade and the new one to start: 1.
int32_t RequestMusicTrack(const char* name);
// "Sound.Track.Stop": the track ends after its current chunk, without a fade; always 1.
int32_t StopMusicTrack();
// Sets the level of the music playing now (the current music volume, 0 to 255; 0 is silence): the options
// set it to a quarter of the music volume, live while the slider moves.
void SetMusicLevel(int32_t level);
// Run by the mixing thread under the voice semaphore before each pass (it lets go of it while starting a track).
void ScheduleMusic();
// The track name last asked for (the name as given), empty when none.
const char* RequestedMusicTrack();
// Nonzero while a requested track waits for the mixing thread to start it.
int32_t MusicTrackPending();
// Nonzero once a track voice was started, until no music plays (the game view's music player reads it).
int32_t MusicTrackPlaying();
