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
