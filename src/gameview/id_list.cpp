/*
 * Stores ids in a vector whose size is the capacity, while count says how many entries from the
 * front are valid. Growing never lowers the capacity, and clearing or removing only lowers count,
 * so a list reuses its memory.
 */
#include "gameview/id_list.h"

#include <algorithm>
#include <cstring>

void CIdList::Reserve(int32_t capacity)
{
    if (capacity > GetCapacity())
        data.resize(size_t(capacity));
}

void CIdList::Assign(const CIdList& other)
{
    SetFrom(other.GetData(), other.count);
}

void CIdList::SetFrom(const uint32_t* values, int32_t n)
{
    // A negative n counts as 0 and empties the list.
    n = std::max(n, 0);
    Reserve(n);
    // Skipping the copy at 0 matters because an empty source may hand over a null pointer.
    if (n > 0)
        std::memmove(data.data(), values, size_t(n) * 4);
    count = n;
}

// The values must not lie in this list's own buffer if it has to grow, as growing may move it.
void CIdList::Append(const uint32_t* values, int32_t n)
{
    if (n <= 0)
        return;
    Reserve(count + n);
    std::memmove(data.data() + count, values, size_t(n) * 4);
    count += n;
}

void CIdList::Add(uint32_t value)
{
    if (count >= GetCapacity())
        Reserve(count + 10);
    data[size_t(count++)] = value;
}

void CIdList::RemoveValues(const uint32_t* values, int32_t n)
{
    if (!values || n <= 0 || count == 0)
        return;
    // One work list a process: removals run on the tick thread only, one at a time.
    static std::vector<uint32_t> work;
    // The copy can be used up freely and leaves the caller's values unchanged. Removing 5, 9 from
    // 5, 7, 5, 9 leaves 7, 5: the first 5 uses up its value, so the second stays.
    work.assign(values, values + n);
    int32_t left = n;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t entry = data[size_t(i)];
        int32_t found = -1;
        for (int32_t k = 0; k < left; ++k)
            if (work[size_t(k)] == entry) {
                found = k;
                break;
            }
        if (found >= 0) {
            // The last open value fills the gap, as the order of the work list does not matter.
            work[size_t(found)] = work[size_t(left - 1)];
            --left;
            continue;
        }
        data[size_t(kept++)] = entry;
    }
    count = kept;
}

// Order counts, capacity does not.
bool CIdList::operator==(const CIdList& other) const
{
    return count == other.count && (count == 0 || std::memcmp(data.data(), other.data.data(), size_t(count) * 4) == 0);
}
