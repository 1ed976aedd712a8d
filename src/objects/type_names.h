// How objects write type ids, player references and positions into saved games and mission files: a type
// id travels as its type name (length, then the characters; length 0 for none), so saves survive a
// database whose ids moved. Inside a mission file owners travel as player numbers and positions relative
// to the origin of the mission's world.
#pragma once
#include "foundation/array.h"
#include "world/point3.h"

#include <cstdint>

class CStream;
class CWorldPlayer;

bool WriteTypeName(CStream& stream, int32_t typeId);
// Unknown names, names longer than any type name can be and failed reads give -1.
bool ReadTypeName(CStream& stream, int32_t& typeId);
// A count, then that many type names. Reading sizes the array first; an empty count frees it.
bool WriteTypeIdArray(CStream& stream, const CDwordArray& typeIds);
bool ReadTypeIdArray(CStream& stream, CDwordArray& typeIds);

// In a mission file false for no player (written as -1).
bool WritePlayerRef(CStream& stream, CWorldPlayer* player);
// In a mission file a player number outside 0 to 15, or one without a part on the mission's world, leaves
// `player` as it was.
bool ReadPlayerRef(CStream& stream, CWorldPlayer*& player);
// False when a mission file is being written or read and the mission's world does not exist (the position
// then travels unchanged).
bool WriteMissionPosition(CStream& stream, const CPoint3& position);
bool ReadMissionPosition(CStream& stream, CPoint3& position);

// The origin of the mission's world in position units; false without such a world.
bool GetMissionOrigin(int32_t& x, int32_t& y);

// Longest type name a saved form may carry.
constexpr int32_t kMaxTypeNameLength = 4096;
