// What unit designs read of the equipment placeholder (class 0x1002) and of active objects before those
// classes exist: the types an installation placeholder stands for and a unit's shield generator entry. The
// classes may install their readers; without them an exchange object answers for itself, anything else stands
// for nothing (-1), and a unit has no shield generator (-1).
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

// CEquipment1002::BeginInstall: the placeholder (mounted in the slot) takes over an equipment upgrade of the
// active object and finishes it over time. Without an installed one an exchange object starts itself; anything
// else answers false and the upgrade is made at once.
using EquipmentInstaller = bool (*)(CGameObject& placeholder, CGameObject& active, int32_t flags, int32_t slot,
                                    int32_t a, int32_t b);
void SetEquipmentInstaller(EquipmentInstaller installer);
bool BeginEquipmentInstall(CGameObject& placeholder, CGameObject& active, int32_t flags, int32_t slot, int32_t a,
                           int32_t b);
