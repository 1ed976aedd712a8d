/*
 * Callers only leave flags and a name here; the work is done step by step in ScheduleMusic. While
 * a stereo voice is in the table, a call can only fade or end it. Once that voice is gone, a later
 * call clears the flags and starts the remembered name, so two tracks never overlap through this
 * path.
 */
#include "sound/music_request.h"

#include "sound/media_path.h"
#include "sound/music_track.h"
#include "sound/sound_system.h"
#include "sound/sound_voice.h"

#include "foundation/string.h"
#include "platform/thread.h"

namespace {

// Never destroyed: the mixing thread may still read it while the program ends.
CString& MusicTrackName()
{
    static CString* name = new CString;
    return *name;
}

// Finds the music by its stereo sample. The pointer holds only while the semaphore is held, since
// mixing reorders the table.
SoundVoice* MusicVoice()
{
    SoundVoiceTable& table = VoiceTable;
    for (int32_t i = 0; i < table.count; ++i)
        if (table.voices[i].sample && table.voices[i].sample->stereo)
            return &table.voices[i];
    return nullptr;
}

} // namespace

int32_t RequestMusicTrack(const char* name)
{
    if (!SoundReady.load())
        return 0;
    if (SoundTrackVolume == 0)
        return 1;
    // Checked before the semaphore is taken, so looking up the file does not hold up the mixing
    // thread.
    if (!name || MediaRealPath(name).empty())
        return 0;
    VoiceSemaphore().Wait();
    MusicTrackName() = name;
    MusicRequest.fadeRequested = 1;
    MusicRequest.pending = 1;
    VoiceSemaphore().Release();
    return 1;
}

int32_t StopMusicTrack()
{
    VoiceSemaphore().Wait();
    MusicRequest.fadeRequested = 1;
    MusicRequest.stopImmediately = 1;
    // Cancels a request still waiting, but the name stays remembered.
    MusicRequest.pending = 0;
    VoiceSemaphore().Release();
    return 1;
}

void SetMusicLevel(int32_t level)
{
    VoiceSemaphore().Wait();
    CurrentMusicVolume = level;
    VoiceSemaphore().Release();
}

void ScheduleMusic()
{
    MusicRequestState& request = MusicRequest;
    if (SoundVoice* voice = MusicVoice()) {
        if (request.fadeRequested) {
            // The level drops by one a call: from 40, forty calls reach 0 and the next one
            // withdraws the renewal.
            if (CurrentMusicVolume < 1 || request.stopImmediately) {
                voice->renewed = 0;
                voice->renewedThisUpdate = 0;
            } else {
                --CurrentMusicVolume;
            }
        }
        return;
    }
    request.playing = 0;
    request.fadeRequested = 0;
    request.stopImmediately = 0;
    // With SoundTrackLoop at 1 the last name starts again without a new request.
    if (!(SoundTrackLoop == 1 || request.pending) || MusicTrackName().IsEmpty())
        return;
    // Cleared before the semaphore is let go below, so a request arriving in that gap is kept for
    // a later call.
    request.pending = 0;
    // A fade has run the level down to 0; without this the new track would start silent.
    CurrentMusicVolume = SoundTrackVolume / 2;
    const std::string path = MediaRealPath(MusicTrackName().c_str());
    if (path.empty())
        return;
    CMusicTrack* track = CMusicTrack::Create(path);
    request.playing = 1;
    // PlayLoopedVoice takes the semaphore itself.
    VoiceSemaphore().Release();
    PlayLoopedVoice(0, track, 64, 64);
    VoiceSemaphore().Wait();
    track->Release();
}

const char* RequestedMusicTrack()
{
    // Points into the shared name, so it holds only until the next request replaces it.
    return MusicTrackName().c_str();
}

int32_t MusicTrackPlaying()
{
    return MusicRequest.playing;
}

int32_t MusicTrackPending()
{
    return MusicRequest.pending;
}
