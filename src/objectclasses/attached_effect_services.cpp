/*
 * Passes effect and trail requests to handlers that are registered at run time through the two
 * setters. Until a handler is set, requests do nothing and MakeTrail answers null, which
 * TrailFollow and TrailStop accept.
 */
#include "objectclasses/attached_effect_services.h"

namespace {

AttachedEffectMaker& Maker()
{
    // A static inside the function exists from its first use, so the maker may be registered
    // during another file's start-up.
    static AttachedEffectMaker maker = nullptr;
    return maker;
}

TrailHandlers& Trails()
{
    static TrailHandlers handlers;
    return handlers;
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

void SetTrailHandlers(const TrailHandlers& handlers)
{
    Trails() = handlers;
}

CGameObject* MakeTrail(int32_t typeId, uint16_t visibilityMask, const CPoint3& position, const uint8_t orientation[3])
{
    return typeId != -1 && Trails().make ? Trails().make(typeId, visibilityMask, position, orientation) : nullptr;
}

void TrailFollow(CGameObject* trail, const CPoint3& point)
{
    if (trail && Trails().follow)
        Trails().follow(*trail, point);
}

void TrailStop(CGameObject* trail)
{
    if (trail && Trails().stop)
        Trails().stop(*trail);
}
