// Text pasted from the system clipboard arrives as UTF-8 from other programs: any bytes become Latin-1 text
// without zeros, and that text survives the way back unchanged.
#include "platform/text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    const std::string latin1 = plat::Latin1FromUtf8(utf8);
    if (latin1.size() > utf8.size() || latin1.find('\0') != std::string::npos)
        std::abort();
    if (plat::Latin1FromUtf8(plat::Utf8FromLatin1(latin1)) != latin1)
        std::abort();
    return 0;
}
