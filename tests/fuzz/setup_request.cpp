// A client's request arrives as player data from any peer: reading must stay inside the bytes and their bounds,
// and a request that reads must write back to bytes that read as the same request.
#include "net/net_setup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetupRequest request;
    if (!ReadSetupRequest(data, size, request))
        return 0;
    if (request.guids.size() > size_t(kSetupMaxBannerGuids))
        std::abort();
    const std::vector<uint8_t> again = WriteSetupRequest(request);
    SetupRequest back;
    if (!ReadSetupRequest(again.data(), again.size(), back) || back.kind != request.kind ||
        back.sender != request.sender || back.value != request.value || back.guids != request.guids ||
        back.slot != request.slot || back.race != request.race || back.guid != request.guid ||
        back.fileKind != request.fileKind)
        std::abort();
    return 0;
}
