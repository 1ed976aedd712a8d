// The session's game mode as the frame loop and the tick thread ask for it: 2 is a network game, which keeps
// its tick schedule and takes its pause from the network session.
#pragma once
#include <cstdint>

constexpr uint32_t kGameModeNetwork = 2;

uint32_t CurrentGameMode();
