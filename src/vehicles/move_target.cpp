/*
 * Copies, saves and loads a move target while keeping the counts of its three object references
 * balanced. The setters change a reference through Hold, and Load replaces one through ReadRef, so
 * the old object is released in both cases. The copy constructor runs through the assignment,
 * which therefore relies on the members' default values being in place. Save and Load go through
 * the fields in the same order, and that order is the stream layout: a change to one needs the
 * same change in the other.
 */
#include "vehicles/move_target.h"

#include "foundation/archive.h"
#include "foundation/stream.h"
#include "objects/game_object.h"
#include "objects/stream_values.h"
#include "vehicles/order.h"

#include <utility>

namespace {

template <class T> void Hold(T*& field, T* object)
{
    // The new reference is taken before the old one is released. If both are the same object and
    // this was its last reference, the other order would destroy it before it is stored again.
    if (object)
        object->AddRef();
    if (T* old = std::exchange(field, object))
        old->Release();
}

template <class T> void ReadRef(CStream& stream, T*& field)
{
    // The field is emptied before the read, so it cannot keep pointing to the released object when
    // the stream is a plain one and sets nothing.
    if (T* old = std::exchange(field, nullptr))
        old->Release();
    if (auto* archive = stream.AsArchive())
        archive->ReadObjectAs(field);
    else {
        CStreamable* none = nullptr; // a plain stream carries only the empty reference
        ReadObjectRef(stream, none);
    }
}

void WriteTargetPoint(CStream& stream, const CPoint3& point)
{
    stream.WriteU16(point.x).WriteU16(point.y).WriteU16(point.z);
}

// A failed point marks the stream as a form that does not hold together; reading goes on.
void ReadTargetPoint(CStream& stream, CPoint3& point)
{
    stream.ReadU16(point.x).ReadU16(point.y).ReadU16(point.z);
    if (!StreamOk(stream))
        FailStream(stream);
}

} // namespace

CMoveTarget& CMoveTarget::operator=(const CMoveTarget& other)
{
    if (this == &other)
        return *this;
    kind = other.kind;
    mode = other.mode;
    SetOrder(other.order);
    SetSource(other.source);
    for (int i = 0; i < 7; ++i)
        params[i] = other.params[i];
    // The growth step is saved with the points: a copy keeps it so that it saves the same bytes.
    points.SetSize(other.points.GetSize(), other.points.GetGrowBy());
    for (int32_t i = 0; i < other.points.GetSize(); ++i)
        *points.GetAt(i) = other.points[i];
    value = other.value;
    flag = other.flag;
    for (int i = 0; i < 3; ++i)
        corners[i] = other.corners[i];
    value2 = other.value2;
    targetPoint = other.targetPoint;
    SetTargetObject(other.targetObject);
    return *this;
}

CMoveTarget::~CMoveTarget()
{
    ReleaseAll();
}

void CMoveTarget::ReleaseAll()
{
    // Each setter leaves a null pointer behind, so a repeated call releases nothing twice.
    SetTargetObject(nullptr);
    points.SetSize(0);
    SetSource(nullptr);
    SetOrder(nullptr);
}

void CMoveTarget::SetOrder(COrder* newOrder)
{
    Hold(order, newOrder);
}

void CMoveTarget::SetSource(CGameObject* object)
{
    Hold(source, object);
}

void CMoveTarget::SetTargetObject(CGameObject* object)
{
    Hold(targetObject, object);
}

bool CMoveTarget::Save(CStream& stream)
{
    stream.WriteI32(kind).WriteI32(mode);
    WriteObjectRef(stream, order);
    WriteObjectRef(stream, source);
    for (int32_t param : params)
        stream.WriteI32(param);
    // A failure here does not end the save; the remaining fields are still written and the final
    // StreamOk reports it.
    if (!points.Save(stream))
        FailStream(stream);
    stream.WriteI32(value).WriteU8(flag);
    for (const CPoint3& corner : corners)
        WriteTargetPoint(stream, corner);
    stream.WriteI32(value2);
    WriteTargetPoint(stream, targetPoint);
    WriteObjectRef(stream, targetObject);
    return StreamOk(stream);
}

// Nothing is rolled back on false: the references held before are already released by then.
bool CMoveTarget::Load(CStream& stream)
{
    stream.ReadI32(kind).ReadI32(mode);
    ReadRef(stream, order);
    ReadRef(stream, source);
    for (int32_t& param : params)
        stream.ReadI32(param);
    if (!points.Load(stream))
        FailStream(stream);
    stream.ReadI32(value).ReadU8(flag);
    for (CPoint3& corner : corners)
        ReadTargetPoint(stream, corner);
    stream.ReadI32(value2);
    ReadTargetPoint(stream, targetPoint);
    ReadRef(stream, targetObject);
    return StreamOk(stream);
}
