// The session's game mode as the frame loop and the tick thread ask for it: 2 is a network game, which keeps
// its tick schedule and takes its pause from the network session.
#pragma once
#include <cstdint>

constexpr uint32_t kGameModeNetwork = 2;

uint32_t CurrentGameMode();

// Until games can be started nothing leaves the start-up mode, and outside a game no ticks run. This stand-in
// enters the skirmish mode through the session when the frame loop begins, so that the program ticks and its
// console scripts run; starting a game replaces it.
void EnterFirstGameMode();
