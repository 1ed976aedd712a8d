// What the video screen needs of the game view's music player before it is built: whether the game view plays
// its music ("Sound.PlayMusic"), and switching it. Until the player exists, off ends the track that plays and
// on only keeps the value.
#pragma once
#include <cstdint>

int32_t IsGameViewMusicOn();
void SetGameViewMusic(int32_t on);
