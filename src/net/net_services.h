// The least of the multiplayer layer that the session calls: the session flags and the notice of a game-mode
// change. The multiplayer code completes them.
#pragma once
#include <cstdint>

enum : uint32_t {
    kNetGameOpen = 0x4,
    kNetPauseBits = 0x3000,
    kNetLobbyWaiting = 0x400000,
};

uint32_t& NetSessionFlags();
void NetOnGameModeStart(int32_t mode);
