// The game session's tables as the object code reads them: the players by number, the worlds, the tick
// counter and whether a mission file is being written or read. The session itself fills them.
#pragma once
#include <cstdint>

class CPlayer;
class CWorld;

struct SessionTables
{
    CPlayer* players[16] = {};
    CWorld* worlds[4] = {};
    CWorld* currentWorld = nullptr;
    uint32_t tickCounter = 0;
};

SessionTables& GetSessionTables();

// Number of the four world slots that hold a world.
int CountSessionWorlds();

// True while a mission file is written or read; objects then store owners as player numbers and
// positions relative to the origin of the mission's world.
bool InMissionFile();
int GetMissionWorld();
// The session sets these around the world's level write or read for a mission.
void SetMissionFile(bool inMissionFile, int worldIndex);

// A new player in a slot (0 to 15) with a race (1 to 3) and a kind code (16: a computer player), entered in the
// player table and announced to the worlds; none on failure. The session builds players; until it does none can
// be made here.
CPlayer* CreatePlayer(int32_t slot, int32_t race, int32_t kindCode, bool local, bool persistent, const char* name);

// Session start-up and tear-down, run once by the program's start-up and shut-down. They fill and empty the
// session tables (and anything that lives exactly as long as them, such as the script natives).
void InitSessionTables();
void DoneSessionTables();

// One game tick, run by the game-tick thread while it holds the frame semaphore. flags: update-flag bits the
// caller wants set (the tick thread passes 0). Returns 0.
uint32_t GameStep(uint32_t flags);
