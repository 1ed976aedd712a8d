// Mission files ("Levels\<name>.mis"): a level plus the mission's own content, written from the map editor and
// read into one of the session's four world slots. World 0 is the main map; worlds 1 to 3 are 64 by 80 cell
// maps stacked at x 0.
#pragma once
#include "platform/guid.h"

#include <cstdint>

constexpr uint32_t kMissionTag = 0x0700444D;
constexpr uint32_t kMissionTagOld = 0x0600444D; // the first u32 of files without a header value

// Writes the current world's level file and the mission file. A null GUID asks for a new one; a version whose
// high 16 bits are set gives the tag's version. 1 when everything was written.
int32_t SaveMission(const char* name, const plat::Guid& guid, uint32_t version);
// Reads the mission with that GUID into the world slot; the players the mission declares are created unless
// the world index is 0 without a world in slot 1. 1 when the world and its mission content were read. A load
// that fails leaves no world and none of the players it created.
int32_t LoadMission(const plat::Guid& missionGuid, int32_t worldArgument, uint32_t version, int32_t worldIndex,
                    int32_t localPlayerIndex);
// A level without mission content as the map editor's world 0.
int32_t LoadLevelForEditor(const plat::Guid& levelGuid, uint32_t version);
