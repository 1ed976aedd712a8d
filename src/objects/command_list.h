// The list of commands that the selected objects offer to the interface's command panel: each object adds its
// entries, entries of one command from several objects are merged, and the panel sorts the list with its own
// comparison and finds entries by command code.
#pragma once
#include "foundation/array.h"
#include "foundation/string.h"

#include <cstdint>

struct CCommandEntry
{
    int32_t code = 2;            // the order code of the command
    int32_t hasArgumentText = 0; // 1 when the entry carries the argument text
    int32_t mixed = 0;           // 1 when merged entries disagreed on the name
    int32_t allFlag = 0;         // stays set only while every merged entry has it
    int32_t anyFlag = 0;         // set when any merged entry has it
    CString name;                // the command's shown name
    int32_t argument = 0;        // the command's integer argument
    CString argumentText;
    int32_t icon = -1;
    CString description;
};

class CCommandList
{
public:
    // Whether entry a goes before entry b; chosen by the list's owner.
    using Compare = bool (*)(const CCommandEntry& a, const CCommandEntry& b);

    // Merges the entry into the entry of the same command, or appends a copy when there is none. Entries of a
    // command whose order takes one integer argument stand apart when their arguments differ.
    void Add(const CCommandEntry& entry);
    // The index of the first entry with the code, or -1.
    int32_t Find(int32_t code) const;
    // Releases every entry's texts; the count becomes 0 and the storage stays.
    void Clear();
    // Quicksort of the whole list with the owner's comparison (none: the list stays as it is).
    void Sort();
    // New entries are fresh (code 2, icon -1, empty texts); entries cut off release their texts; count 0 with
    // free releases the storage.
    void SetSize(int32_t count, int32_t growBy = -1, bool free = true) { m_entries.SetSize(count, growBy, free); }

    int32_t GetCount() const { return m_entries.GetSize(); }
    int32_t GetGrowBy() const { return m_entries.GetGrowBy(); }
    CCommandEntry& operator[](int32_t index) { return m_entries[index]; }
    const CCommandEntry& operator[](int32_t index) const { return m_entries[index]; }
    void SetCompare(Compare compare) { m_compare = compare; }
    Compare GetCompare() const { return m_compare; }

private:
    void SortRange(int32_t first, int32_t last);

    CArray<RecordKind<CCommandEntry>> m_entries;
    Compare m_compare = nullptr;
};
