// Level files come from the data folders and from map downloads.
#include "world/level_file.h"
#include "foundation/vector_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the header form: with the kind tag, or the older chunk word after the header.
    uint32_t tag = (data[0] & 1) ? kLevelChunk : 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    LevelFileData level;
    bool ok;
    {
        CVectorStream in(bytes, kStreamRead);
        ok = ReadLevelBody(in, tag, level);
    }
    if (!ok)
        return 0;
    if (!IsValidLevelSize(level.width, level.height, level.border) ||
        level.heights.size() != size_t(level.width) * level.height)
        std::abort();
    std::vector<uint8_t> again;
    {
        CVectorStream out(again, kStreamWrite);
        WriteLevelBody(out, level);
    }
    // The writer gives back exactly the bytes the reader took.
    if (again.size() > bytes.size() || !std::equal(again.begin(), again.end(), bytes.begin()))
        std::abort();
    return 0;
}
