/*
 * Gives a map object a lifetime in ticks, which SetLifetime starts and Tick counts down until the
 * object is taken off the map; both values are kept in saves.
 */
#include "objectclasses/flying_object.h"

#include "foundation/class_registry.h"
#include "objects/stream_values.h"

bool CFlyingObject::InitFromType(int32_t typeId)
{
    return CMapObject::InitFromType(typeId);
}

int32_t CFlyingObject::SetLifetime(int32_t ticks)
{
    lifetime = lifetimeStart = ticks;
    return 1;
}

int32_t CFlyingObject::Tick(int32_t)
{
    // A lifetime of 3 ends on the third tick; 0 fails the first test and never expires.
    if (lifetime > 0 && --lifetime == 0) {
        RemoveFromMap(0);
        return 0;
    }
    return 1;
}

bool CFlyingObject::Save(CStream& stream)
{
    if (!CMapObject::Save(stream))
        return false;
    WriteInt32(stream, lifetime);
    WriteInt32(stream, lifetimeStart);
    return StreamOk(stream);
}

bool CFlyingObject::Load(CStream& stream)
{
    if (!CMapObject::Load(stream))
        return false;
    ReadInt32(stream, lifetime);
    ReadInt32(stream, lifetimeStart);
    return StreamOk(stream);
}

REGISTER_CLASS(CFlyingObject, CFlyingObject::kClassId);
