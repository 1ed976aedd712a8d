// The class and side tests the selection, the click actions and the cursors share.
#pragma once
#include "objects/active.h"

#include <cstdint>

class CPlayer;
class CWorldPlayer;

enum : uint32_t {
    kClassActive = 0x101,
    kClassBuilding = 0x10101,
    kClassPlatoon = 0x20101,
    kClassFlyingService = 0x40101,
    kClassVehicle = 0xC00101,
    kClassTransporter = 0x4040101,
    kClassPassive = 0x201,
};

// Whether the object's class id carries all the bits.
inline bool HasClassBits(const CRefPersistentObject* object, uint32_t bits)
{
    return object && (object->GetClassId() & bits) == bits;
}
inline CGameObject* AsGameObject(CRefPersistentObject* object)
{
    return dynamic_cast<CGameObject*>(object);
}
// The side (player) of the object's owner part, or none.
CPlayer* SideOf(CRefPersistentObject* object);
// The object's platoon when it is in one.
CActive* PlatoonOf(CRefPersistentObject* object);
// A platoon stands for its current unit wherever a position is needed; other objects stand for themselves.
CGameObject* PositionObject(CRefPersistentObject* object);
// Whether a key of the DirectInput key state is down (bit 7).
bool IsKeyDown(int32_t scanCode);
// The modifier rule: 1 (add) with a Ctrl key down, else 2 (remove) with an Alt key down, else 0 (replace).
int32_t ModifierChangeMode();

// The scan code of the key of command 162 (quick record), -1 until the shortcut table assigns one.
extern int32_t QuickRecordKey;
// The local side's race (0 without a side).
class CGameView;
int32_t LocalRace(const CGameView& view);
