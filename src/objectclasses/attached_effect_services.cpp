#include "objectclasses/attached_effect_services.h"

namespace {

AttachedEffectMaker& Maker()
{
    static AttachedEffectMaker maker = nullptr;
    return maker;
}

} // namespace

void SetAttachedEffectMaker(AttachedEffectMaker maker)
{
    Maker() = maker;
}

void SpawnAttachedEffect(const AttachedEffectRequest& request)
{
    if (Maker())
        Maker()(request);
}
