// The players as far as the object code reads them so far: a side with its race and its part on each
// world. The players code completes these classes.
#pragma once
#include "foundation/object_base.h"

#include <cstdint>
#include <string>

class CWorld;
class CPlayer;
class CUnitDesign;

class CWorldPlayer : public CPersistentObject
{
public:
    uint32_t GetClassId() const override { return 0x204; }

    CWorld* GetWorld() const { return world; }
    int GetWorldIndex() const { return worldIndex; }

    CPlayer* player = nullptr;
    CWorld* world = nullptr;
    int32_t worldIndex = 0;
    int32_t playerNumber = 0; // 0 to 15
    uint16_t sideBit = 0;
};

class CPlayer : public CPersistentObject
{
public:
    uint32_t GetClassId() const override { return 0x404; }

    // The player's part on a world (0 to 3), or none.
    CWorldPlayer* GetWorldPlayer(int worldIndex) const
    {
        return worldIndex >= 0 && worldIndex < 4 ? worldPlayers[worldIndex] : nullptr;
    }

    uint16_t sideMask = 0;
    int32_t race = 1; // 1 to 3
    CWorldPlayer* worldPlayers[4] = {};
};

// The shown name of a design's type: the translation of "translate" + the type's name.
std::string GetObjectTypeDisplayName(const CUnitDesign& design);
