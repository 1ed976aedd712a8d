/*
 * Copies orders, counts the reference to their target and moves them through streams in one of two
 * forms. The code is written first because Load needs it to pick the form: a 16-byte block for
 * kCodeSetScript, separate fields with type names for the rest. The target reference follows in
 * both.
 */
#include "vehicles/order.h"

#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "foundation/stream.h"
#include "objects/game_object.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"

#include <cstring>
#include <utility>

REGISTER_CLASS(COrder, COrder::kClassId);

// The base is built fresh rather than copied, so the new order does not take over the other's
// reference count.
COrder::COrder(const COrder& other)
    : CRefPersistentObject(), code(other.code), value(other.value), typeId(other.typeId),
      secondTypeId(other.secondTypeId)
{
    std::memcpy(args, other.args, sizeof args);
    std::memcpy(spare, other.spare, sizeof spare);
    SetTarget(other.target);
}

COrder::~COrder()
{
    if (CGameObject* old = std::exchange(target, nullptr))
        old->Release();
}

void COrder::SetTarget(CGameObject* object)
{
    // Counting the new object first keeps it alive when it is already the target and this holds
    // its last reference.
    if (object)
        object->AddRef();
    if (CGameObject* old = std::exchange(target, object))
        old->Release();
}

void COrder::GetArgumentBlock(uint8_t block[16]) const
{
    std::memcpy(block, args, 6);
    std::memcpy(block + 6, spare, 2);
    for (int i = 0; i < 4; ++i) {
        // The low byte goes first whatever the machine's byte order: a value of 0x01020304 fills
        // bytes 8 to 11 with 04, 03, 02, 01.
        block[8 + i] = uint8_t(uint32_t(value) >> (8 * i));
        block[12 + i] = uint8_t(uint32_t(typeId) >> (8 * i));
    }
}

// Exact inverse of GetArgumentBlock; secondTypeId is not part of the block and keeps its value.
void COrder::SetArgumentBlock(const uint8_t block[16])
{
    std::memcpy(args, block, 6);
    std::memcpy(spare, block + 6, 2);
    uint32_t v = 0, t = 0;
    for (int i = 0; i < 4; ++i) {
        v |= uint32_t(block[8 + i]) << (8 * i);
        t |= uint32_t(block[12 + i]) << (8 * i);
    }
    value = int32_t(v);
    typeId = int32_t(t);
}

bool COrder::Save(CStream& stream)
{
    if (!CRefPersistentObject::Save(stream))
        return false;
    stream.WriteU16(code);
    if (code == kCodeSetScript) {
        uint8_t block[16];
        GetArgumentBlock(block);
        stream.Write(block, 16);
    } else {
        // This form leaves out the spare bytes, so they do not survive a save and load.
        stream.Write(args, 6);
        stream.WriteI32(value);
        WriteTypeName(stream, typeId);
        WriteTypeName(stream, secondTypeId);
    }
    WriteObjectRef(stream, target);
    return true;
}

bool COrder::Load(CStream& stream)
{
    if (!CRefPersistentObject::Load(stream))
        return false;
    stream.ReadU16(code);
    if (code == kCodeSetScript) {
        // Zeroed first, so bytes that a short read does not fill are not left undefined.
        uint8_t block[16] = {};
        stream.Read(block, 16);
        SetArgumentBlock(block);
    } else {
        stream.Read(args, 6);
        stream.ReadI32(value);
        ReadTypeName(stream, typeId);
        ReadTypeName(stream, secondTypeId);
    }
    if (CGameObject* old = std::exchange(target, nullptr))
        old->Release();
    // The read gives this holder its own reference; a reference to something that is not a game object
    // reads as none.
    if (auto* archive = stream.AsArchive())
        archive->ReadObjectAs(target);
    else {
        CStreamable* none = nullptr; // a plain stream carries only the empty reference
        ReadObjectRef(stream, none);
    }
    return true;
}
