// The typed lists the game view keeps: its numbered groups, the production groups of its factories, the
// side sounds it holds loaded, the stream form of its command list, and the helpers that find the first live
// member of a selection.
#pragma once
#include "foundation/array.h"
#include "players/object_list.h" // the walks of counted object lists

#include <cstdint>
#include <vector>

class CCommandList;
class CSoundHandle;

// One numbered group: the world its members live on (-1 empty) and the members.
struct SelectionGroup
{
    SelectionGroup() = default;
    SelectionGroup(const SelectionGroup& other) { *this = other; }
    SelectionGroup& operator=(const SelectionGroup& other);

    int32_t world = -1;
    CObjectArray members;
};

struct SelectionGroupKind : RecordKind<SelectionGroup>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 12; // world index, member count and step
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
using CSelectionGroupList = CArray<SelectionGroupKind>;

// An item key of a factory's production list and the numbered group its products join (-1 none).
struct GroupKeyPair
{
    int32_t key = -1;
    int32_t group = -1;
};

struct GroupKeyKind : PlainKind<GroupKeyPair>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 8;
    static void Construct(Item* items, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            items[i] = GroupKeyPair{};
    }
    static void WriteItem(CStream& stream, const Item& item) { stream.WriteI32(item.key).WriteI32(item.group); }
    static void ReadItem(CStream& stream, Item& item) { stream.ReadI32(item.key).ReadI32(item.group); }
};
using CGroupKeyArray = CArray<GroupKeyKind>;

// A factory building (counted) and the group numbers of its production items.
struct ProductionGroupEntry
{
    ProductionGroupEntry() = default;
    ProductionGroupEntry(const ProductionGroupEntry& other) { *this = other; }
    ProductionGroupEntry& operator=(const ProductionGroupEntry& other);
    ~ProductionGroupEntry();

    CRefPersistentObject* building = nullptr;
    CGroupKeyArray keys;
};

struct ProductionGroupKind : RecordKind<ProductionGroupEntry>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 12; // building id, key count and step
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
using CProductionGroupList = CArray<ProductionGroupKind>;

// Shared sound handles kept loaded; emptying the list releases each handle.
class CSoundHandleArray
{
public:
    CSoundHandleArray() = default;
    CSoundHandleArray(const CSoundHandleArray&) = delete;
    CSoundHandleArray& operator=(const CSoundHandleArray&) = delete;
    ~CSoundHandleArray() { Clear(); }

    void Add(CSoundHandle* handle) { handles.push_back(handle); }
    void Clear();
    int32_t GetSize() const { return int32_t(handles.size()); }
    CSoundHandle* operator[](int32_t index) const { return handles[size_t(index)]; }

private:
    std::vector<CSoundHandle*> handles;
};

// The command list's saved form: count, growth step, then per record its code, four values, title, value,
// second text, sort key and description. A record read back starts from code 2, values 0 and sort key -1.
bool SaveCommandList(CStream& stream, const CCommandList& list);
// A read list whose count is beyond the stream or whose record holds a code outside the order codes (0 to 294)
// is refused: the stream goes bad and the list is left empty.
bool LoadCommandList(CStream& stream, CCommandList& list);
bool IsValidCommandCode(int32_t code);

// Drops the dead entries at the front of the slot's array (releasing them); an array left empty is destroyed
// and the slot cleared.
void PruneSelectionArray(CObjectArray*& slot);
// The world index of the player that owns the object; -1 for none.
int32_t ObjectWorldIndex(CRefPersistentObject* object);
// The comparison of sorted pointer lists.
bool ComparePointers(const void* a, const void* b);
