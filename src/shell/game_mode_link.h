// The session's game mode as the frame loop and the tick thread ask for it: 2 is a network game, which keeps
// its tick schedule and takes its pause from the network session. The session sets it at every mode change.
#pragma once
#include <cstdint>

constexpr uint32_t kGameModeNetwork = 2;
constexpr uint32_t kGameModeStartUp = 5;

uint32_t CurrentGameMode();
void SetCurrentGameMode(uint32_t mode);

// Until the session's game modes exist nothing starts a game, and outside a game no ticks run. This stand-in
// enters the skirmish mode (1) and starts the tick thread when the frame loop begins, so that the program
// ticks and its console scripts run; the session's own mode change replaces it.
void EnterFirstGameMode();
