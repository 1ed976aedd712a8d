/*
 * Routes questions and install requests for an equipment placeholder to functions set at run time
 * or, where none is set, to the CEquipment1002 itself. The two readers are tested separately, so
 * setting just one leaves the other query on the built-in path. There, an object of another class
 * fails the dynamic_cast and yields -1 or false.
 */
#include "objectclasses/equipment_1002_services.h"

#include "objectclasses/equipment_1002.h"

namespace {

DesignReaders& Readers()
{
    // A function-local static is built on first use, so readers can be set even during static
    // initialisation elsewhere.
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
    if (Readers().linkedId)
        return Readers().linkedId(placeholder);
    auto* exchange = dynamic_cast<CEquipment1002*>(&placeholder);
    return exchange ? exchange->GetLinkedId() : -1;
}

int32_t Equipment1002GetLinkedValue(CGameObject& placeholder)
{
    if (Readers().linkedValue)
        return Readers().linkedValue(placeholder);
    auto* exchange = dynamic_cast<CEquipment1002*>(&placeholder);
    return exchange ? exchange->GetLinkedValue() : -1;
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
    if (Installer())
        return Installer()(placeholder, active, flags, slot, a, b);
    auto* exchange = dynamic_cast<CEquipment1002*>(&placeholder);
    if (!exchange)
        return false;
    exchange->Start(&active, flags, slot, a, b);
    return true;
}
