/*
 * Saves and loads a connector's far end behind the map object's own fields, using two helpers that
 * move a point as three separate 16-bit values.
 */
#include "objectclasses/connector.h"

#include "foundation/class_registry.h"
#include "objects/stream_values.h"

CConnector::CConnector()
{
    // Nothing reads it; kept as every connector starts.
    lifetimeStart = 2;
}

void WritePoint3(CStream& stream, const CPoint3& point)
{
    WriteBytes(stream, &point.x, 2);
    WriteBytes(stream, &point.y, 2);
    WriteBytes(stream, &point.z, 2);
}

void ReadPoint3(CStream& stream, CPoint3& point)
{
    // The first failed read ends the chain, so the coordinates after it are not read at all.
    if (!ReadBytes(stream, &point.x, 2) || !ReadBytes(stream, &point.y, 2) || !ReadBytes(stream, &point.z, 2))
        FailStream(stream);
}

bool CConnector::Save(CStream& stream)
{
    // Goes straight to the map object's form, passing over CFlyingObject; Load must skip the same
    // level.
    if (!CMapObject::Save(stream))
        return false;
    WritePoint3(stream, farEnd);
    return StreamOk(stream);
}

bool CConnector::Load(CStream& stream)
{
    if (!CMapObject::Load(stream))
        return false;
    ReadPoint3(stream, farEnd);
    return StreamOk(stream);
}

REGISTER_CLASS(CConnector, CConnector::kClassId);
