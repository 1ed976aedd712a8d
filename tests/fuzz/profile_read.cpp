// Profile files lie in the output folder, where anything may put them: reading one must stop at the first bad
// length or count and never read or write out of bounds.
#include "dialogs/player_profile.h"
#include "foundation/memory_stream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    void* block = const_cast<uint8_t*>(data);
    int32_t length = int32_t(size);
    CMemoryStream stream(&block, &length, kStreamRead);
    ReadProfileBody(stream);
    return 0;
}
