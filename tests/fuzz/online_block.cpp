// A handshake block arrives from a server in reads of any size: the reader must stay inside its bounds, and a
// block it completes must inflate within its bound or be refused.
#include "online/online_services.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte says how long each read is.
    if (size == 0)
        return 0;
    const size_t step = size_t(data[0] % 7) + 1;
    ++data;
    --size;
    OnlineBlockReader reader;
    size_t at = 0;
    while (reader.GetState() == OnlineBlockReader::State::More && at < size) {
        const size_t n = std::min({step, reader.Wanted(), size - at});
        reader.Take(data + at, n);
        at += n;
    }
    std::vector<uint8_t> payload;
    if (reader.Payload(payload) && payload.size() > kOnlineMaxPayload)
        std::abort();
    return 0;
}
