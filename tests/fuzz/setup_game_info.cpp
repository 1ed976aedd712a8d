// The host's setup record arrives from the network: reading any bytes must stay inside them, and a record that
// reads must write back to the same bytes.
#include "foundation/memory_stream.h"
#include "net/net_setup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    void* block = std::malloc(size + 1);
    if (size)
        std::memcpy(block, data, size);
    int32_t length = int32_t(size);
    MultiplayerGameInfo info;
    int32_t read;
    int32_t position = 0;
    {
        CMemoryStream in(&block, &length, kStreamRead);
        read = info.Read(in);
        position = in.GetPosition();
    }
    std::free(block);
    if (!read)
        return 0;
    if (info.scriptData.size() > size_t(kSetupMaxScriptData) || info.guids.size() > size_t(kSetupMaxGuids))
        std::abort();
    void* out = nullptr;
    int32_t written = 0;
    {
        CMemoryStream stream(&out, &written, kStreamWrite);
        if (!info.Write(stream) || !stream.Close())
            std::abort();
    }
    if (written != position || std::memcmp(out, data, size_t(written)) != 0)
        std::abort();
    std::free(out);
    return 0;
}
