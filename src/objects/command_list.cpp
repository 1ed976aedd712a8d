/*
 * Keeps the command list by linear search: Add folds an incoming entry into the first one with its
 * code, and appends it only when the code is new or an integer argument differs. Adding keeps no
 * order, so the list has to be sorted afterwards through the comparison set by the owner.
 */
#include "objects/command_list.h"

#include "vehicles/order_descriptor.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint8_t kIntegerArgument = OrderArgumentChoice;

// The lengths are compared first, so the byte comparison cannot read past the shorter text.
bool SameText(const CString& a, const CString& b)
{
    return a.GetLength() == b.GetLength() && std::memcmp(a.c_str(), b.c_str(), size_t(a.GetLength())) == 0;
}

} // namespace

void CCommandList::Add(const CCommandEntry& entry)
{
    const int32_t index = Find(entry.code);
    if (index < 0) {
        m_entries.Add(entry);
        return;
    }
    CCommandEntry& found = m_entries[index];
    // Flags count only as zero or non-zero, so 1 and 2 agree.
    if ((found.allFlag != 0) != (entry.allFlag != 0))
        found.allFlag = 0;
    if ((found.anyFlag != 0) != (entry.anyFlag != 0))
        found.anyFlag = 1;
    if (found.hasArgumentText && !found.mixed) {
        if (!SameText(found.name, entry.name))
            found.mixed = 1;
        return;
    }
    if (found.argument == entry.argument)
        return;
    // Without a descriptor, or with another argument kind, the differing argument is dropped and
    // the first one stays.
    const COrderDescriptor* descriptor = FindOrderDescriptor(entry.code);
    if (descriptor && descriptor->argumentKind == kIntegerArgument)
        m_entries.Add(entry);
}

int32_t CCommandList::Find(int32_t code) const
{
    for (int32_t i = 0; i < m_entries.GetSize(); ++i)
        if (m_entries[i].code == code)
            return i;
    return -1;
}

void CCommandList::Clear()
{
    for (int32_t i = 0; i < m_entries.GetSize(); ++i) {
        m_entries[i].name.Release();
        m_entries[i].argumentText.Release();
        m_entries[i].description.Release();
    }
    m_entries.SetSize(0, -1, false);
}

void CCommandList::Sort()
{
    if (m_compare && m_entries.GetSize() > 1)
        SortRange(0, m_entries.GetSize() - 1);
}

void CCommandList::SortRange(int32_t first, int32_t last)
{
    // The smaller part recurses and the larger one loops, so the depth stays logarithmic.
    while (first < last) {
        // A copy, because the swaps can move the middle entry while it is still being compared
        // against.
        const CCommandEntry pivot = m_entries[(first + last) / 2];
        int32_t i = first, j = last;
        while (i <= j) {
            // The comparison must be strict: answering true for equal entries would let this scan
            // run past the range.
            while (m_compare(m_entries[i], pivot))
                ++i;
            while (m_compare(pivot, m_entries[j]))
                --j;
            if (i <= j) {
                std::swap(m_entries[i], m_entries[j]);
                ++i;
                --j;
            }
        }
        if (j - first < last - i) {
            if (first < j)
                SortRange(first, j);
            first = i;
        } else {
            if (i < last)
                SortRange(i, last);
            last = j;
        }
    }
}
