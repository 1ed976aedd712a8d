/*
 * Holds the one set of session tables and the mission-file state behind accessors. The tables are
 * a function static, built at the first GetSessionTables call, so code running during static
 * initialisation can already use them.
 */
#include "shell/session_services.h"

namespace {

bool inMission = false;
int missionWorld = 0;

} // namespace

SessionTables& GetSessionTables()
{
    static SessionTables tables;
    return tables;
}

int CountSessionWorlds()
{
    int count = 0;
    for (CWorld* world : GetSessionTables().worlds)
        count += world != nullptr;
    return count;
}

bool InMissionFile()
{
    return inMission;
}

int GetMissionWorld()
{
    return missionWorld;
}

void SetMissionFile(bool inMissionFile, int worldIndex)
{
    inMission = inMissionFile;
    missionWorld = worldIndex;
}

// Least forms until the session tables and the game step are built.
CPlayer* CreatePlayer(int32_t, int32_t, int32_t, bool, bool, const char*)
{
    return nullptr;
}

void InitSessionTables() {}

void DoneSessionTables() {}

uint32_t GameStep(uint32_t)
{
    ++GetSessionTables().tickCounter;
    return 0;
}
