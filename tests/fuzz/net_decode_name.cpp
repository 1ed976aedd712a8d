// Session names come from the network: decoding any letters must stay inside the buffer and give back the
// encoding of what it decoded when the letters were A to P.
#include "net/net_services.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t needed = NetDecodeName(text, nullptr, 0);
    if (needed != size / 2)
        std::abort();
    std::vector<uint8_t> small(needed ? needed - 1 : 0);
    NetDecodeName(text, small.data(), small.size());
    std::vector<uint8_t> bytes(needed);
    NetDecodeName(text, bytes.data(), bytes.size());
    bool letters = true;
    for (size_t i = 0; i < needed * 2; ++i)
        letters = letters && text[i] >= 'A' && text[i] <= 'P';
    if (letters && NetEncodeName(bytes.data(), bytes.size()) != text.substr(0, needed * 2))
        std::abort();
    return 0;
}
