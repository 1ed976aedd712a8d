// The credits file comes from the language folder, which anyone may replace: whatever its bytes, reading it
// either refuses it and leaves the text alone, or appends a text made only of the file's lines and the codes.
#include "dialogs/credits_screen.h"
#include "foundation/memory_stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    void* block = size > 0 ? std::malloc(size) : nullptr;
    if (block != nullptr)
        std::memcpy(block, data, size);
    int32_t blockSize = int32_t(size);
    {
        CMemoryStream in(&block, &blockSize, kStreamRead);
        CString text("kept");
        const int32_t read = ReadCreditsFrom(in, text);
        if (!read && std::strcmp(text.c_str(), "kept") != 0)
            __builtin_trap();
        // Each line yields at most its own bytes and a colour code; each group line a code and a line feed.
        if (read && size_t(text.GetLength()) > 4 + 16 * (size + 2))
            __builtin_trap();
    }
    std::free(block);
    return 0;
}
