#include "objectclasses/missile_services.h"

namespace {

MissileDamageTypeReader& Reader()
{
    static MissileDamageTypeReader reader = nullptr;
    return reader;
}

} // namespace

void SetMissileDamageTypeReader(MissileDamageTypeReader reader)
{
    Reader() = reader;
}

int32_t GetMissileDamageType(CGameObject* missile)
{
    return missile && Reader() ? Reader()(*missile) : 0;
}
