// Starting games: skirmish and network games from the set-up screen's record, and the map editor on an empty
// 96 by 96 world.
#pragma once
#include "foundation/string.h"
#include "platform/guid.h"

#include <cstdint>

class CScriptObject;

constexpr int32_t kSlotComputer = 16;
constexpr int32_t kSlotEmpty = 17;
constexpr uint32_t kSlotLocal = 0x20;
constexpr uint32_t kStartNetworkGame = 0x80000000u;
constexpr uint32_t kStartMissionFlag30 = 0x40000000u;

// What the set-up screen hands to the session: per slot a word (bits 0-4 the kind code, bit 5 played on this
// machine, bits 8-9 the race), the start cell a computer player binds and the name; the world argument, the
// flags and the mission file's GUID. The game type's script instance, when the set-up screen chose one, becomes
// the mission script of the game's world: the start takes it over (and destroys it when the game cannot start).
struct GameStartSettings
{
    uint32_t slots[16] = {};
    int32_t* startCells[16] = {};
    CString names[16];
    CScriptObject* gameType = nullptr;
    int32_t worldArgument = 0;
    uint32_t flags = 0;
    plat::Guid missionGuid;
};

void SetGameStartSlot(GameStartSettings& settings, int32_t slot, int32_t kindCode, int32_t race, int32_t local,
                      const char* name, int32_t* startCell);
void SetGameStartMission(GameStartSettings& settings, const plat::Guid& guid, int32_t worldArgument, uint32_t lowFlags,
                         bool flag30, bool network);

// What every game start puts back: cheat mode and its switches off, the editor's state, the container and
// artefact values and the research divisors.
void ResetGameStartValues();

// 1 when the game runs (mode 1, or 2 for a network game), 0 when the mission could not be loaded.
int32_t StartMultiplayerGame(const GameStartSettings& settings);
// 1 when the editor's world was made (mode 3), 0 otherwise (mode 4).
int32_t StartEditor();
