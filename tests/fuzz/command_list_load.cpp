// The command buttons come back with the game view from saved games made on other machines. The input is read as
// the list's saved form; a list that was accepted holds only known codes and is written again.
#include "foundation/memory_stream.h"
#include "gameview/view_arrays.h"
#include "objects/command_list.h"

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
        CCommandList list;
        if (LoadCommandList(in, list)) {
            for (int32_t i = 0; i < list.GetCount(); ++i)
                if (!IsValidCommandCode(list[i].code))
                    std::abort();
            void* again = nullptr;
            int32_t againLength = 0;
            {
                CMemoryStream out(&again, &againLength, kStreamWrite);
                SaveCommandList(out, list);
                out.Close();
            }
            std::free(again);
        } else if (list.GetCount() != 0) {
            std::abort();
        }
    }
    std::free(block);
    return 0;
}
