// What the sound and video system offers: output start and stop, the 32 voices and their mixer, samples, wave
// packs, the sound handles of object types, the play requests, the per-tick update, the music track player and
// the videos. Include the single headers where only one is needed.
#pragma once

#include "sound/media_path.h"         // music and videos only from the data folders
#include "sound/media_stream.h"       // CMediaStream: the video of the interface's video control
#include "sound/mix_kernels.h"        // the 66 kernels of each form and their inputs
#include "sound/music_request.h"      // requests to the music player
#include "sound/music_track.h"        // CMusicTrack: a music file as the stereo voice
#include "sound/play_requests.h"      // interface sounds, unit talk, reports, "Sound.test"
#include "sound/sound_handle.h"       // CSoundHandle: the wave packs of a database type
#include "sound/sound_sample.h"       // CSoundSample: one mono wave sample, shared by name
#include "sound/sound_scene.h"        // what the update reads of the game; UpdateSound
#include "sound/sound_system.h"       // settings, StartSound and StopSound, volumes
#include "sound/sound_voice.h"        // the voice table, PlayVoice, the mixing pass
#include "sound/video_overlay.h"      // CVideoOverlay: the video over the scene, "Graph.Video."
#include "sound/video_playback.h"     // a video's pictures, its own sound output and its clock
#include "sound/video_screen.h"       // the video screen: cut-scenes, subtitles, the seen-video list form
#include "sound/wave_file.h"          // wave file reader and writer
#include "sound/wave_pack.h"          // CWavePack: three groups of samples to pick from
#include "sound/wave_pack_file.h"     // ".wpk" reader and writer
