// Unit designs arrive from other players: their saved form must never read out of bounds, whatever the bytes.
#include "objects/unit_design.h"
#include "foundation/memory_stream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    void* block = const_cast<uint8_t*>(data);
    int32_t length = int32_t(size);
    CMemoryStream stream(&block, &length, kStreamRead);
    CUnitDesign design;
    design.Load(stream);
    CUnitDesignEntry entry(design);
    entry.Matches(design);
    return 0;
}
