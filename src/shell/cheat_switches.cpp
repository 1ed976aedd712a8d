#include "shell/cheat_switches.h"

#include "shell/session_services.h"

int32_t CheatMode = 0;
int32_t InstantResearchAll = 0;
int32_t InstantResearchHuman = 0;

bool CheatCommandsAllowed()
{
    const SessionTables& session = GetSessionTables();
    return session.gameMode != kModeNetwork && CheatMode != 0 && session.gameView != nullptr;
}
