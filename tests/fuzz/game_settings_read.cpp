// The settings record comes from a profile file: whatever its bytes, reading it must keep every live value in
// its range and never read or write out of bounds.
#include "dialogs/game_settings.h"
#include "foundation/memory_stream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    void* block = const_cast<uint8_t*>(data);
    int32_t length = int32_t(size);
    CMemoryStream stream(&block, &length, kStreamRead);
    if (GameSettings::Read(stream)) {
        GameSettings live;
        live.Gather();
        if (live.gameSpeed < 5 || live.gameSpeed > 50 || live.panelPosition < 0 || live.panelPosition > 3)
            std::abort();
    }
    return 0;
}
