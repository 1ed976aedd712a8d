// Interface data files come from data folders and look-set mods: every input is read as the content of one
// (after its type word) into empty tables, which are emptied again, on a screen of 160 by 120.
#include "foundation/memory_stream.h"
#include "ui/interface_tables.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    // A small screen: the fonts of a file scale with it, and drawing their glyphs took nearly all of each run.
    InterfaceTables.screenWidth = 160;
    InterfaceTables.screenHeight = 120;
    void* block = const_cast<uint8_t*>(data);
    int32_t length = static_cast<int32_t>(size);
    {
        CMemoryStream stream(&block, &length, kStreamRead);
        ReadInterfaceStream(stream, "Interface\\Fuzz.dat");
    }
    ReleaseInterfaceData();
    return 0;
}
