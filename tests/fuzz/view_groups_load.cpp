// The game view's mode table, numbered groups and production groups come back from saved games made on other
// machines. The input is read as the three saved forms in a row (on a plain stream only empty object references
// travel), and whatever the readers accepted is written again.
#include "foundation/memory_stream.h"
#include "gameview/view_arrays.h"
#include "objects/mode_table.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    void* block = std::malloc(size ? size : 1);
    if (size)
        std::memcpy(block, data, size);
    int32_t length = int32_t(size);
    {
        CMemoryStream in(&block, &length, kStreamRead);
        CModeTable table;
        CSelectionGroupList groups;
        CProductionGroupList production;
        table.Load(in);
        groups.Load(in);
        production.Load(in);
        for (int32_t i = 0; i < CModeTable::kEntries; ++i)
            if (!IsValidActionKind(table.Get(i)))
                std::abort();
        void* again = nullptr;
        int32_t againLength = 0;
        {
            CMemoryStream out(&again, &againLength, kStreamWrite);
            table.Save(out);
            groups.Save(out);
            production.Save(out);
            out.Close();
        }
        std::free(again);
    }
    std::free(block);
    return 0;
}
