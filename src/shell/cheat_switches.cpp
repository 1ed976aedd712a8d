/*
 * Defines the cheat switches, tests whether cheat commands may act, and resets the switches
 * together with the research divisors and the minimap's info layer.
 */
#include "shell/cheat_switches.h"

#include "objects/tech_record.h"
#include "shell/session_services.h"
#include "world/minimap.h"

int32_t CheatMode = 0;
int32_t InstantResearchAll = 0;
int32_t InstantResearchHuman = 0;
int32_t ShowAllObjects = 0;

bool CheatCommandsAllowed()
{
    const SessionTables& session = GetSessionTables();
    return session.gameMode != kModeNetwork && CheatMode != 0 && session.gameView != nullptr;
}

void ResetCheatState()
{
    CheatMode = 0;
    InstantResearchAll = 0;
    InstantResearchHuman = 0;
    // 1 is the neutral divisor; the other switches rest at 0.
    ResearchTimeDivisor = 1;
    ResearchCostDivisor = 1;
    ShowAllObjects = 0;
    WorldMapInfoType = 0;
}
