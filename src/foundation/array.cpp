/*
 * Copies, splits and sorts string arrays, and copies, saves and loads items made of a counted
 * object reference, a number and a list of numbers. Each item holds its own reference: copying
 * adds one, and reading takes over the one the archive handed out. Fields are read in the order
 * they are written, and the object reference needs a stream that is an archive.
 */
#include "foundation/array.h"

#include "platform/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

// Does not return, so a caller needs no path for a size that cannot be held.
void ArraySizeFault(int64_t items)
{
    plat::Log("Array: %lld items are beyond what an array can hold.\n", static_cast<long long>(items));
    std::abort();
}

CStringArray& CStringArray::operator=(const CStringArray& other)
{
    // Without this, SetSize(0) would empty the source before it is copied.
    if (this == &other) {
        return *this;
    }
    SetSize(0);
    for (int32_t i = 0; i < other.GetSize(); ++i) {
        Add(CString(other[i].c_str(), other[i].GetLength()));
    }
    return *this;
}

int32_t CStringArray::AddSplit(int32_t index, const char* text, char separator)
{
    // Empty text adds nothing, but empty parts within a text are kept: "a,,b" adds "a", "" and
    // "b", and "a," adds "a" and "".
    if (text == nullptr || *text == 0) {
        return 0;
    }
    int32_t count = 0;
    const char* part = text;
    for (;;) {
        const char* end = part;
        while (*end != 0 && *end != separator) {
            ++end;
        }
        InsertAt(index + count, CString(part, static_cast<int32_t>(end - part)));
        ++count;
        if (*end == 0) {
            break;
        }
        part = end + 1;
    }
    return count;
}

namespace {

int CompareBytes(const CString& a, const CString& b, bool caseSensitive)
{
    // Unsigned bytes put values from 128 up after ASCII. Ignoring case turns 'Z' into 122, so '_'
    // (95) sorts before it, though after a plain 'Z' (90).
    const auto* p = reinterpret_cast<const unsigned char*>(a.c_str());
    const auto* q = reinterpret_cast<const unsigned char*>(b.c_str());
    int32_t n = std::min(a.GetLength(), b.GetLength());
    for (int32_t i = 0; i < n; ++i) {
        unsigned c = p[i], d = q[i];
        if (!caseSensitive) {
            c = c >= 'A' && c <= 'Z' ? c + 32 : c;
            d = d >= 'A' && d <= 'Z' ? d + 32 : d;
        }
        if (c != d) {
            return c < d ? -1 : 1;
        }
    }
    return a.GetLength() < b.GetLength() ? -1 : a.GetLength() > b.GetLength() ? 1 : 0;
}

} // namespace

void CStringArray::Sort(bool caseSensitive)
{
    // std::sort is not stable: when case is ignored, strings differing only in case may end in
    // either order.
    std::sort(begin(), end(),
              [caseSensitive](const CString& a, const CString& b) { return CompareBytes(a, b, caseSensitive) < 0; });
}

// WriteObjectReference and ReadObjectReference live with the archive.

CObjectValue& CObjectValue::operator=(const CObjectValue& other)
{
    if (this == &other) {
        return *this;
    }
    // Take the new reference before dropping the old one: the old object may be what keeps the new one alive.
    if (other.object != nullptr) {
        other.object->AddRef();
    }
    ReleaseRef(std::exchange(object, other.object));
    value = other.value;
    values.SetSize(other.values.GetSize(), other.values.GetGrowBy());
    // memcpy needs valid pointers even for zero bytes, so an empty list skips it.
    if (other.values.GetSize() > 0) {
        std::memcpy(values.GetData(), other.values.GetData(), sizeof(uint32_t) * size_t(other.values.GetSize()));
    }
    return *this;
}

void ObjectValueKind::WriteItem(CStream& stream, const Item& item)
{
    WriteObjectReference(stream, item.object);
    stream.WriteU32(item.value);
    if (!const_cast<CDwordArray&>(item.values).Save(stream)) {
        stream.SetState(kStreamMisuse);
    }
}

void ObjectValueKind::ReadItem(CStream& stream, Item& item)
{
    CRefPersistentObject* object = nullptr;
    ReadObjectReference(stream, object);
    ReleaseRef(std::exchange(item.object, object)); // the read gave the item its own reference
    stream.ReadU32(item.value);
    item.values.Load(stream);
}

CObjectArray* LoadOwnedObjectArray(CStream& stream)
{
    uint8_t present = 0;
    stream.ReadU8(present);
    // Null stands both for a stored absence and for a failed stream; the stream's state tells them
    // apart. A returned array belongs to the caller.
    if (stream.GetState() != kStreamOk || present == 0) {
        return nullptr;
    }
    auto* array = new CObjectArray();
    array->Load(stream);
    return array;
}
