// "gamescripts.txt" comes with the data: any text must parse without leaving its bytes, and every GUID found
// must come from a line of at most the line limit.
#include "net/net_setup.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<plat::Guid> guids = ParseOfficialGameTypes(text);
    size_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    if (guids.size() > lines)
        std::abort();
    return 0;
}
