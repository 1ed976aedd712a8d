/*
 * Stores counted object pointers with integer keys and orders them by descending key on request.
 * Add and Load append without sorting, so the order holds only after Sort. Each non-null entry
 * owns one reference, taken in Add or handed over by the stream read, and given back by RemoveAt,
 * RemoveAll or the destructor.
 */
#include "objectclasses/sorted_object_key_array.h"

#include "foundation/archive.h"
#include "foundation/array.h"
#include "objectclasses/object_field.h"
#include "objects/game_object.h"
#include "objects/stream_values.h"

#include <algorithm>
#include <utility>

namespace {

// Every saved pair takes at least eight bytes; a count above this cannot be a real wave.
constexpr int32_t kMaxLoadedEntries = 1 << 20;

} // namespace

CSortedObjectKeyArray::~CSortedObjectKeyArray()
{
    RemoveAll();
}

void CSortedObjectKeyArray::Reserve(size_t wanted)
{
    if (wanted <= m_entries.capacity())
        return;
    // With no step set, 100 entries grow by 12, 8 entries by the minimum of 4 and 10000 by the
    // maximum of 1024.
    size_t step = growthStep > 0 ? size_t(growthStep) : std::clamp<size_t>(m_entries.size() / 8, 4, 1024);
    m_entries.reserve(std::max(wanted, m_entries.capacity() + step));
}

void CSortedObjectKeyArray::Add(CGameObject* object, int32_t key)
{
    Reserve(m_entries.size() + 1);
    if (object)
        object->AddRef();
    m_entries.push_back(Entry{object, key});
}

void CSortedObjectKeyArray::RemoveAt(int32_t index)
{
    if (index < 0 || index >= GetSize())
        return;
    // The pointer is copied out and the entry erased first, so anything the release sets off finds
    // the array already consistent.
    CGameObject* object = m_entries[size_t(index)].object;
    m_entries.erase(m_entries.begin() + index);
    ReleaseRef(object);
}

void CSortedObjectKeyArray::RemoveAll()
{
    std::vector<Entry> old;
    // Swapping with a fresh vector empties the member before the first release and also drops its
    // capacity to 0.
    old.swap(m_entries);
    for (Entry& entry : old)
        ReleaseRef(entry.object);
}

void CSortedObjectKeyArray::QuickSort(int32_t low, int32_t high)
{
    while (low < high) {
        const int32_t pivot = m_entries[size_t(low + (high - low) / 2)].key;
        int32_t i = low;
        int32_t j = high;
        while (i <= j) {
            // Both scans stop at a key equal to the pivot, which keeps the indices inside the
            // range. Keys 1, 5, 3 have pivot 5: the first pass swaps 1 and 5, and the next one
            // orders 1, 3 into 3, 1. Entries with equal keys may change places.
            while (m_entries[size_t(i)].key > pivot)
                ++i;
            while (m_entries[size_t(j)].key < pivot)
                --j;
            if (i <= j) {
                std::swap(m_entries[size_t(i)], m_entries[size_t(j)]);
                ++i;
                --j;
            }
        }
        // The smaller side recursively, the larger one in the loop: the depth stays logarithmic.
        if (j - low < high - i) {
            QuickSort(low, j);
            low = i;
        } else {
            QuickSort(i, high);
            high = j;
        }
    }
}

void CSortedObjectKeyArray::Sort()
{
    // An empty array passes -1 as the upper bound and the loop does not run.
    QuickSort(0, GetSize() - 1);
}

bool CSortedObjectKeyArray::Save(CStream& stream) const
{
    WriteInt32(stream, GetSize());
    WriteInt32(stream, growthStep);
    for (const Entry& entry : m_entries) {
        WriteObjectRef(stream, entry.object);
        WriteInt32(stream, entry.key);
    }
    return StreamOk(stream);
}

bool CSortedObjectKeyArray::Load(CStream& stream)
{
    RemoveAll();
    int32_t count = 0;
    int32_t step = 0;
    if (!ReadInt32(stream, count) || !ReadInt32(stream, step))
        return false;
    // A step like a corrupt one would make the first append reserve gigabytes.
    if (count < 0 || count > kMaxLoadedEntries || (step != -1 && (step < 0 || step > kMaxLoadedGrowStep))) {
        FailStream(stream);
        return false;
    }
    if (step != -1)
        growthStep = step;
    for (int32_t i = 0; i < count; ++i) {
        CGameObject* object = nullptr;
        ReadObjectField(stream, object);
        int32_t key = 0;
        ReadInt32(stream, key);
        // No entry owns the object yet, so a failed read has to release it here; pairs read before
        // it stay in the array.
        if (!StreamOk(stream)) {
            ReleaseRef(object);
            return false;
        }
        // The entry keeps the reference the read gave.
        Reserve(m_entries.size() + 1);
        m_entries.push_back(Entry{object, key});
    }
    return true;
}
