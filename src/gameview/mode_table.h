// The pointer shape the game view shows for each hover situation; every selected object may change entries.
#pragma once
#include <cstdint>

class CModeTable
{
public:
    // Situations 0 to 50 as the view counts them; vehicles also write situation 51, so one more word is kept.
    static constexpr int32_t kEntries = 52;

    // Six situations show shape 0, the next thirty-nine shape 2, the last six 0 again.
    CModeTable();

    int32_t Get(int32_t entry) const { return entry >= 0 && entry < kEntries ? shapes[entry] : 0; }
    // Entries outside the table are ignored.
    void Set(int32_t entry, int32_t shape)
    {
        if (entry >= 0 && entry < kEntries)
            shapes[entry] = shape;
    }

    int32_t shapes[kEntries] = {};
};
