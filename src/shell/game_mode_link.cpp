#include "shell/game_mode_link.h"

#include "shell/game_tick.h"

#include <atomic>

namespace {

std::atomic<uint32_t> gameMode{kGameModeStartUp};

} // namespace

uint32_t CurrentGameMode()
{
    return gameMode.load();
}

void SetCurrentGameMode(uint32_t mode)
{
    gameMode = mode;
}

void EnterFirstGameMode()
{
    SetCurrentGameMode(1);
    StartGameTickThread(1);
}
