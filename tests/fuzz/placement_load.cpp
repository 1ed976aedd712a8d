// The placement tool comes back with the game view from saved games made on other machines. The input is read
// as its saved form (on a plain stream only empty object references travel), and whatever the reader accepted
// is written again.
#include "foundation/memory_stream.h"
#include "world/placement.h"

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
        CPlacement placement;
        if (placement.Load(in)) {
            void* again = nullptr;
            int32_t againLength = 0;
            {
                CMemoryStream out(&again, &againLength, kStreamWrite);
                placement.Save(out);
                out.Close();
            }
            std::free(again);
        }
    }
    std::free(block);
    return 0;
}
