// Lists of 32-bit object ids for the network order path: a player's selection as last sent or received, and
// the ids of one message. No virtual table and no stream form; they live as long as the view.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CIdList
{
public:
    int32_t GetCount() const { return count; }
    int32_t GetCapacity() const { return int32_t(data.size()); }
    const uint32_t* GetData() const { return data.data(); }
    uint32_t* GetData() { return data.data(); }
    uint32_t operator[](int32_t index) const { return data[size_t(index)]; }

    void Clear() { count = 0; }
    // Copies the other list; grows to exactly the other's count when too small.
    void Assign(const CIdList& other);
    // Becomes the n values.
    void SetFrom(const uint32_t* values, int32_t n);
    // Appends n values; grows to exactly the new count.
    void Append(const uint32_t* values, int32_t n);
    // Appends one value; grows by 10 entries when full.
    void Add(uint32_t value);
    // Drops one entry for each of the n values (each value removes at most one entry, the first it meets);
    // the kept entries keep their order.
    void RemoveValues(const uint32_t* values, int32_t n);
    bool operator==(const CIdList& other) const;

private:
    void Reserve(int32_t capacity);

    int32_t count = 0;
    std::vector<uint32_t> data; // its size is the capacity
};
