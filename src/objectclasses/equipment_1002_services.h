// What unit designs read of the equipment placeholder (class 0x1002) and of active objects before those
// classes exist: the types an installation placeholder stands for and a unit's shield generator entry. The
// classes install their readers; without them the placeholder stands for nothing (-1) and a unit has no
// shield generator (-1).
#pragma once
#include <cstdint>

class CGameObject;

struct DesignReaders
{
    int32_t (*linkedId)(CGameObject& placeholder) = nullptr;
    int32_t (*linkedValue)(CGameObject& placeholder) = nullptr;
    int32_t (*shieldGeneratorEntry)(CGameObject& unit) = nullptr;
};
void SetDesignReaders(const DesignReaders& readers);

int32_t Equipment1002GetLinkedId(CGameObject& placeholder);
int32_t Equipment1002GetLinkedValue(CGameObject& placeholder);
int32_t GetShieldGeneratorEntry(CGameObject& unit);
