// The records every saved object starts with, over arbitrary bytes: the counted base (flags, count), a reference
// presence byte, the small fixed records and a class id, read in a loop until the stream fails, as a loader of a
// corrupt save would. Objects made from class ids are destroyed as a failed load destroys them.
#include "foundation/class_registry.h"
#include "foundation/memory_stream.h"
#include "foundation/object_base.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    void* block = size > 0 ? std::malloc(size) : nullptr;
    if (block != nullptr) {
        std::memcpy(block, data, size);
    }
    int32_t blockSize = static_cast<int32_t>(size);
    {
        CMemoryStream in(&block, &blockSize, 0x1);
        for (int round = 0; round < 64 && in.GetState() == kStreamOk; ++round) {
            CRefPersistentObject base;
            base.Load(in);
            uint8_t present = 0;
            in.ReadU8(present);
            int16_t triple[3] = {};
            ReadShort3(in, triple);
            uint8_t colour[3] = {};
            ReadByte3(in, colour);
            uint8_t guid[16] = {};
            ReadGuid(in, guid);
            if (present != 0) {
                delete ReadClassIdAndCreate(in);
            }
        }
    }
    std::free(block);
    return 0;
}
