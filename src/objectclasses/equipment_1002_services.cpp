#include "objectclasses/equipment_1002_services.h"

namespace {

DesignReaders& Readers()
{
    static DesignReaders readers;
    return readers;
}

} // namespace

void SetDesignReaders(const DesignReaders& readers)
{
    Readers() = readers;
}

int32_t Equipment1002GetLinkedId(CGameObject& placeholder)
{
    return Readers().linkedId ? Readers().linkedId(placeholder) : -1;
}

int32_t Equipment1002GetLinkedValue(CGameObject& placeholder)
{
    return Readers().linkedValue ? Readers().linkedValue(placeholder) : -1;
}

int32_t GetShieldGeneratorEntry(CGameObject& unit)
{
    return Readers().shieldGeneratorEntry ? Readers().shieldGeneratorEntry(unit) : -1;
}

namespace {

EquipmentInstaller& Installer()
{
    static EquipmentInstaller installer = nullptr;
    return installer;
}

} // namespace

void SetEquipmentInstaller(EquipmentInstaller installer)
{
    Installer() = installer;
}

bool BeginEquipmentInstall(CGameObject& placeholder, CGameObject& active, int32_t flags, int32_t slot, int32_t a,
                           int32_t b)
{
    return Installer() && Installer()(placeholder, active, flags, slot, a, b);
}
