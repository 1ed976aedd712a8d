#include "objectclasses/missile_services.h"

#include "objectclasses/missile.h"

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
    if (!missile)
        return 0;
    if (Reader())
        return Reader()(*missile);
    const auto* real = dynamic_cast<const CMissile*>(missile);
    return real ? real->GetDamageType() : 0;
}
