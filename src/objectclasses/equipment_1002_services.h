// What unit designs read of the equipment placeholder (class 0x1002): the types an installation placeholder
// stands for. The class may install its readers; without them an exchange object answers for itself, anything
// else stands for nothing (-1).
#pragma once
#include <cstdint>

class CGameObject;

struct DesignReaders
{
    int32_t (*linkedId)(CGameObject& placeholder) = nullptr;
    int32_t (*linkedValue)(CGameObject& placeholder) = nullptr;
};
void SetDesignReaders(const DesignReaders& readers);

int32_t Equipment1002GetLinkedId(CGameObject& placeholder);
int32_t Equipment1002GetLinkedValue(CGameObject& placeholder);

// CEquipment1002::BeginInstall: the placeholder (mounted in the slot) takes over an equipment upgrade of the
// active object and finishes it over time. Without an installed one an exchange object starts itself; anything
// else answers false and the upgrade is made at once.
using EquipmentInstaller = bool (*)(CGameObject& placeholder, CGameObject& active, int32_t flags, int32_t slot,
                                    int32_t a, int32_t b);
void SetEquipmentInstaller(EquipmentInstaller installer);
bool BeginEquipmentInstall(CGameObject& placeholder, CGameObject& active, int32_t flags, int32_t slot, int32_t a,
                           int32_t b);
