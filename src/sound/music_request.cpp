#include "sound/music_request.h"

#include "sound/sound_voice.h"

#include "platform/thread.h"

#include <string>

namespace {

std::string& RequestedName()
{
    static std::string name;
    return name;
}

} // namespace

void RequestMusicTrack(const char* name)
{
    VoiceSemaphore().Wait();
    RequestedName() = name ? name : "";
    MusicRequest.fadeRequested = 0;
    MusicRequest.stopImmediately = 0;
    VoiceSemaphore().Release();
}

void StopMusicTrack()
{
    VoiceSemaphore().Wait();
    RequestedName().clear();
    MusicRequest.fadeRequested = 1;
    MusicRequest.stopImmediately = 1;
    VoiceSemaphore().Release();
}

void ScheduleMusic() {}

const char* RequestedMusicTrack()
{
    return RequestedName().c_str();
}
