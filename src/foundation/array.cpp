#include "foundation/array.h"

#include "platform/log.h"

#include <algorithm>
#include <cstdlib>

void ArraySizeFault(int64_t items)
{
    plat::Log("Array: %lld items are beyond what an array can hold.\n", static_cast<long long>(items));
    std::abort();
}

CStringArray& CStringArray::operator=(const CStringArray& other)
{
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
    std::sort(begin(), end(), [caseSensitive](const CString& a, const CString& b) {
        return CompareBytes(a, b, caseSensitive) < 0;
    });
}

// WriteObjectReference and ReadObjectReference live with the archive.

CObjectArray* LoadOwnedObjectArray(CStream& stream)
{
    uint8_t present = 0;
    stream.ReadU8(present);
    if (stream.GetState() != kStreamOk || present == 0) {
        return nullptr;
    }
    auto* array = new CObjectArray();
    array->Load(stream);
    return array;
}
