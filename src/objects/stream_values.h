// Little-endian numbers on a stream, for the saved forms of the object code. Each answers whether the
// stream is still in order; failures stay in the stream's sticky state.
#pragma once
#include "foundation/object_base.h"
#include "foundation/stream.h"

#include <cstdint>

// The writers are inline: a save of a large game calls them millions of times.
inline bool WriteInt32(CStream& stream, int32_t value)
{
    return stream.WriteI32(value).IsUsable();
}
bool ReadInt32(CStream& stream, int32_t& value);
inline bool WriteUInt8(CStream& stream, uint8_t value)
{
    return stream.WriteU8(value).IsUsable();
}
bool ReadUInt8(CStream& stream, uint8_t& value);
inline bool WriteBytes(CStream& stream, const void* data, int32_t size)
{
    return stream.Write(data, size).IsUsable();
}
bool ReadBytes(CStream& stream, void* data, int32_t size);
bool StreamOk(const CStream& stream);
// Marks misuse (state 2) on a stream, as a saved form that does not hold together does.
void FailStream(CStream& stream);

// An object reference through the object archive; a stream that is not an archive cannot carry one and
// fails with state 2. Reading creates only classes of the given kind (0: any).
bool WriteObjectRef(CStream& stream, CStreamable* object);
// The object read is the holder's own reference (see CArchive)...
bool ReadObjectRef(CStream& stream, CStreamable*& object, uint32_t kind = 0);
// ...or, for a holder that does not count it (a back pointer), none.
bool ReadObjectRefUncounted(CStream& stream, CStreamable*& object, uint32_t kind = 0);
// A counted reference that must also be a T. An object of another class is refused: the stream fails and no
// reference is handed out, so the refused read takes it down with the rest.
using ObjectRefCheck = bool (*)(CStreamable* object);
bool ReadObjectRefChecked(CStream& stream, CStreamable*& object, uint32_t kind, ObjectRefCheck check);
template <class T> bool ReadObjectRefAs(CStream& stream, T*& object, uint32_t kind = 0)
{
    CStreamable* loaded = nullptr;
    const bool ok = ReadObjectRefChecked(stream, loaded, kind,
                                         [](CStreamable* candidate) { return dynamic_cast<T*>(candidate) != nullptr; });
    object = dynamic_cast<T*>(loaded);
    return ok;
}
