// Reading a counted object reference of a saved form into a field. The archive creates only objects of the
// field's class and keeps anything else itself (the stream fails and the archive releases it), so a foreign
// object can neither be kept nor leaked. The field's old reference is released first.
#pragma once
#include "foundation/archive.h"
#include "objects/stream_values.h"

#include <utility>

template <class T> void ReadObjectField(CStream& stream, T*& field, uint32_t kind = 0)
{
    ReleaseRef(std::exchange(field, nullptr));
    if (auto* archive = dynamic_cast<CArchive*>(&stream)) {
        archive->ReadObjectAs<T>(field, kind);
        return;
    }
    CStreamable* none = nullptr;
    ReadObjectRef(stream, none, kind);
}
