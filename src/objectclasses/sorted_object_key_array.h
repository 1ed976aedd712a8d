// A growable array of (counted object reference, 32-bit key) pairs kept in order of greater key first: the
// victims of an area wave with their distances from its centre. The growth step, when not set, is count / 8
// clamped to 4..1024, as in the other growable arrays.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CGameObject;
class CStream;

class CSortedObjectKeyArray
{
public:
    struct Entry
    {
        CGameObject* object = nullptr; // counted
        int32_t key = 0;
    };

    CSortedObjectKeyArray() = default;
    ~CSortedObjectKeyArray();
    CSortedObjectKeyArray(const CSortedObjectKeyArray&) = delete;
    CSortedObjectKeyArray& operator=(const CSortedObjectKeyArray&) = delete;

    int32_t GetSize() const { return int32_t(m_entries.size()); }
    const Entry& operator[](int32_t index) const { return m_entries[size_t(index)]; }
    // Appends the pair, taking a reference to the object.
    void Add(CGameObject* object, int32_t key);
    // Removes entry index and releases its reference.
    void RemoveAt(int32_t index);
    // Releases every reference; count and capacity 0.
    void RemoveAll();
    // Greater keys first (a quicksort around the middle element).
    void Sort();

    // Stream form: count i32, growth step i32 (-1 on reading keeps the array's own), then count pairs of (object
    // reference, i32 key). Reading releases what the array held first; a count beyond what the stream can hold
    // or an entry that is no game object fails the stream.
    bool Save(CStream& stream) const;
    bool Load(CStream& stream);

    int32_t growthStep = 0;

private:
    void Reserve(size_t wanted);
    void QuickSort(int32_t low, int32_t high);
    std::vector<Entry> m_entries;
};
