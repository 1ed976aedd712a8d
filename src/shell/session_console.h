// The session's console entries ("Game.SaveGame", "Game.LoadGame", "Game.SetTime", "Game.UseAutoSave",
// "Game.AutoSaveTime", "World.EndMission") and the file names built from the string table's groups.
#pragma once
#include "foundation/string.h"
#include "platform/guid.h"

#include <cstdint>

// "Game.UseAutoSave" and "Game.AutoSaveTime" (minutes of game time).
int32_t& UseAutoSave();
int32_t& AutoSaveTime();
// "artefactRespawnDivide" (a debug command, never 0): divides an artefact's respawn time; -1 switches
// respawning off.
int32_t& ArtefactRespawnDivide();
// Registers the entries in their order; stops at the first that is refused. Answers whether all were added.
bool RegisterSessionConsoleEntries();

// The folder is the string of the id with its low eight bits cleared; the format is the given one, or the
// id's own string when it is empty or null. Answers folder, a backslash and the name made from the format and
// the one text argument (only the name when the folder is empty).
CString LoadResString(int32_t id, const char* format, const char* argument);
// The GUID of that file, the null GUID when it is not there.
plat::Guid LoadResStringV(int32_t id, const char* format, const char* argument);
// The file system's entry value for that file; non-zero when it exists.
uint64_t LoadResStringF(int32_t id, const char* format, const char* argument);
