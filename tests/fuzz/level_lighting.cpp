// Level lighting files come with every terrain, from data folders and mods.
#include "foundation/memory_stream.h"
#include "scene/graph_settings.h"
#include "scene/level_lighting.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::vector<uint8_t> text(data, data + size);
    text.push_back(0); // the stream needs a block even for an empty input
    void* block = text.data();
    int32_t length = int32_t(size);
    CMemoryStream stream(&block, &length, kStreamRead);
    ResetLevelLightKeys();
    ReadLevelLighting(stream);
    // Whatever the file says, the angle stays one the sine table has.
    if (GraphSettings.sunLightAngle < 0 || GraphSettings.sunLightAngle > 64)
        std::abort();
    return 0;
}
