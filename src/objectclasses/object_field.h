// Reading a counted object reference of a saved form into a field. The archive hands out only objects of the
// field's class and keeps anything else itself (the stream fails and the archive releases it), so a foreign
// object can neither be kept nor leaked. The field's old reference is released first.
#pragma once
#include "objects/stream_values.h"

#include <utility>

template <class T> void ReadObjectField(CStream& stream, T*& field, uint32_t kind = 0)
{
    ReleaseRef(std::exchange(field, nullptr));
    ReadObjectRefAs(stream, field, kind);
}
