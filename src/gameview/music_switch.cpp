#include "gameview/music_switch.h"

#include "sound/music_request.h"

namespace {

int32_t musicOn = 1;

} // namespace

int32_t IsGameViewMusicOn()
{
    return musicOn;
}

void SetGameViewMusic(int32_t on)
{
    musicOn = on != 0 ? 1 : 0;
    // Off ends the track that plays; on leaves the choice of the next track to the music player.
    if (!musicOn && MusicTrackPlaying())
        StopMusicTrack();
}
