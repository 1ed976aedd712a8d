// Saved arrays over arbitrary bytes: byte 0 picks the kind and whether the rest is read through zlib; the rest is
// loaded again and again until the stream fails, as a loader of a corrupt file would.
#include "foundation/array.h"
#include "foundation/memory_stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    uint32_t mode = (data[0] & 0x80) != 0 ? 0x6001 : 0x1;
    void* block = size > 1 ? std::malloc(size - 1) : nullptr;
    if (block != nullptr) {
        std::memcpy(block, data + 1, size - 1);
    }
    int32_t blockSize = static_cast<int32_t>(size - 1);
    {
        CMemoryStream in(&block, &blockSize, mode);
        for (int round = 0; round < 64 && in.GetState() == kStreamOk; ++round) {
            if ((data[0] & 1) != 0) {
                CStringList list;
                list.Load(in);
            } else {
                CDwordArray words;
                words.Load(in);
            }
        }
    }
    std::free(block);
    return 0;
}
