// Text reading over arbitrary bytes: byte 0 picks the flags and the reader, byte 1 the line length, the rest is
// the stream's content (bit 7 of byte 0: read it through zlib).
#include "foundation/memory_stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    int32_t flags = data[0] & 0x0F;
    bool useUntil = (data[0] & 0x10) != 0;
    uint32_t mode = (data[0] & 0x80) != 0 ? 0x6001 : 0x1;
    int32_t max = data[1] % 64;
    void* block = size > 2 ? std::malloc(size - 2) : nullptr;
    if (block != nullptr) {
        std::memcpy(block, data + 2, size - 2);
    }
    int32_t blockSize = static_cast<int32_t>(size - 2);
    {
        CMemoryStream in(&block, &blockSize, mode);
        std::vector<char> text(static_cast<size_t>(max) + 1, 0);
        int32_t lines = 0;
        // Every call either consumes input or ends the stream, so this many rounds always reach the end.
        for (size_t round = 0; round < 4 * size + 8 && in.GetState() == kStreamOk; ++round) {
            if (useUntil) {
                in.ReadUntil(text.data(), max, static_cast<char>(data[1]));
            } else {
                in.ReadLine(text.data(), max, flags, &lines);
            }
            if (std::strlen(text.data()) > static_cast<size_t>(max)) {
                std::abort();
            }
            if (max == 0) {
                break;
            }
        }
    }
    std::free(block);
    return 0;
}
