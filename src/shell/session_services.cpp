#include "shell/session_services.h"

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
    return GetSessionTables().missionFile != 0;
}

int GetMissionWorld()
{
    return GetSessionTables().missionWorld;
}

bool IsMissionFileIo()
{
    return InMissionFile();
}

int32_t GetMissionWorldIndex()
{
    return GetMissionWorld();
}

void SetMissionFile(bool inMissionFile, int worldIndex)
{
    GetSessionTables().missionFile = inMissionFile ? 1 : 0;
    GetSessionTables().missionWorld = worldIndex;
}

bool IsSaveVersionAtLeast(int32_t major, int32_t minor)
{
    uint32_t version = GetSessionTables().loadingSaveVersion;
    if (version == 0)
        version = kCurrentSaveVersion;
    int32_t savedMajor = int32_t((version >> 16) & 0xFF);
    int32_t savedMinor = int32_t(version >> 24);
    return savedMajor != major ? savedMajor > major : savedMinor >= minor;
}
