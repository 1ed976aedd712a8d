/*
 * Moves integers, byte blocks and object references over a `CStream` and answers each step with
 * the stream's usable state. The reference readers share one helper, which picks the archive's
 * checked, counted or uncounted read. Without an archive, the only reference that gets through is
 * a zero word.
 */
#include "objects/stream_values.h"

#include "foundation/archive.h"
#include "foundation/stream.h"

bool ReadInt32(CStream& stream, int32_t& value)
{
    return stream.ReadI32(value).IsUsable();
}

bool ReadUInt8(CStream& stream, uint8_t& value)
{
    return stream.ReadU8(value).IsUsable();
}

bool ReadBytes(CStream& stream, void* data, int32_t size)
{
    return stream.Read(data, size).IsUsable();
}

bool StreamOk(const CStream& stream)
{
    return stream.IsUsable();
}

void FailStream(CStream& stream)
{
    stream.SetState(kStreamMisuse);
}

bool WriteObjectRef(CStream& stream, CStreamable* object)
{
    if (CArchive* archive = stream.AsArchive())
        return archive->WriteObject(object).IsUsable();
    // A plain stream cannot carry object references; only "no object" travels on it.
    if (object)
        FailStream(stream);
    return WriteInt32(stream, 0);
}

namespace {

bool ReadReference(CStream& stream, CStreamable*& object, uint32_t kind, bool counted, ObjectRefCheck check = nullptr)
{
    // Cleared first, so a plain stream that fails leaves the caller with null and not with an old
    // pointer.
    object = nullptr;
    if (CArchive* archive = stream.AsArchive()) {
        // Tested before `counted`, so a given check decides the kind of read.
        if (check)
            return archive->ReadObjectChecked(object, kind, check).IsUsable();
        if (counted)
            return archive->ReadObject(object, kind).IsUsable();
        return archive->ReadObjectUncounted(object, kind).IsUsable();
    }
    int32_t id = 0;
    if (!ReadInt32(stream, id))
        return false;
    // A plain stream carries 0 for "no object"; another number, such as 5, fails it.
    if (id != 0)
        FailStream(stream);
    return stream.IsUsable();
}

} // namespace

bool ReadObjectRef(CStream& stream, CStreamable*& object, uint32_t kind)
{
    return ReadReference(stream, object, kind, true);
}

bool ReadObjectRefUncounted(CStream& stream, CStreamable*& object, uint32_t kind)
{
    return ReadReference(stream, object, kind, false);
}

bool ReadObjectRefChecked(CStream& stream, CStreamable*& object, uint32_t kind, ObjectRefCheck check)
{
    return ReadReference(stream, object, kind, true, check);
}
