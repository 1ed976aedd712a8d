// The operations that fill and empty the session's tables: set-up and tear-down of the session, players and
// worlds in and out, the game view, the game modes and the player record list.
#pragma once
#include "shell/session_services.h"

#include <cstdint>

class CGameView;
class CPlayer;
class CWorld;

// Construction and destruction of the session object.
void ResetSession();
void TearDownSession();
// Empties the session's tables: profile saved, objects released, worlds, players and views gone, campaign
// ended.
void EmptySession();
// Game mode 5 and the per-pass flags cleared; returns 1.
int32_t ResetSessionFlags();
// Reallocates the bucket arrays of the global name tables that have them.
void InitGlobalHashTables();

void SetGameMode(int32_t mode);
// The steps of a mode change; the caller stores the mode.
void EnterGameMode(int32_t mode);

// kind code 16 makes a computer player. None when the player's Init fails or the slot is outside 0 to 15.
CPlayer* CreatePlayer(int32_t slot, int32_t race, int32_t kindCode, int32_t local, int32_t persistent,
                      const char* name);
// Enters a player in the table at its index (replacing one there), loads its banner, adds it to every world
// and gives the minimap its first player.
void AttachPlayerToWorlds(CPlayer* player);
// Null destroys every player. 0 when the given player is not the one in its slot.
int32_t DestroyPlayer(CPlayer* player);

CGameView* CreateGameView(CPlayer* player, int32_t worldIndex);
int32_t DestroyGameView();

int32_t AddWorld(CWorld* world, int32_t worldIndex, int32_t localPlayerIndex);
// Null removes every world; answers whether a world was removed.
bool RemoveWorld(CWorld* world, int32_t flag);
bool ForEachWorld(CWorld* world, int32_t flags);
CWorld* FindWorldAt(int32_t x, int32_t y);
CWorld* NewWorld(int32_t width, int32_t height);
// -1 the active pane, 0 to 2 a given pane.
CWorld* GetViewWorld(int32_t pane);

void BuildPlayerRecordList(int32_t missionResult, int32_t playerIndex);
void ClearPlayerRecordList();
