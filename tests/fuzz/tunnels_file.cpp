// The tunnels file comes with the data folder and with mods.
#include "scene/terrain/tunnel_table.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TunnelPiece table[kTunnelPieces];
    ParseTunnels(reinterpret_cast<const char*>(data), size, table, 255.0f);
    return 0;
}
