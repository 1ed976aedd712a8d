/*
 * Passes emitter requests to a replaceable table of function pointers; where a slot is empty,
 * creation falls back to CreateObjectByType and the flag, target and stop calls do nothing.
 */
#include "vehicles/trail_emitter_services.h"

#include "objects/object_creation.h"

namespace {

TrailEmitterOps& Ops()
{
    // Built on first use, so operations can be installed while other files are still initialising
    // their statics.
    static TrailEmitterOps ops;
    return ops;
}

} // namespace

void SetTrailEmitterOps(const TrailEmitterOps& ops)
{
    Ops() = ops;
}

const TrailEmitterOps& GetTrailEmitterOps()
{
    return Ops();
}

CGameObject* CreateTrailEmitter(int32_t typeId)
{
    if (typeId == -1)
        return nullptr;
    return Ops().create ? Ops().create(typeId) : CreateObjectByType(typeId);
}

void SetTrailEmitterFlags(CGameObject& emitter, uint8_t bits)
{
    if (Ops().setFlags)
        Ops().setFlags(emitter, bits);
}

void SetTrailEmitterTarget(CGameObject& emitter, CGameObject* target)
{
    if (Ops().setTarget)
        Ops().setTarget(emitter, target);
}

void StopTrailEmitter(CGameObject& emitter)
{
    if (Ops().stop)
        Ops().stop(emitter);
}
