// The host's publication arrives as player data: reading must stay inside the bytes and their bounds, a bad
// block must leave the stamp and the serial alone, and a publication that reads must write back to the same
// inflated bytes.
#include "net/net_setup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const plat::Guid stamp = ProgramStamp;
    const int32_t serial = SetupSerial;
    SetupPublication publication;
    if (!ReadSetupPublication(data, size, publication)) {
        if (!(ProgramStamp == stamp) || SetupSerial != serial)
            std::abort();
        return 0;
    }
    for (const SetupNameEntry& entry : publication.names)
        if (entry.id == 0 || entry.name.size() > size_t(kSetupMaxNameBytes))
            std::abort();
    std::vector<uint8_t> inflated, rewritten;
    if (!InflateSetupBlock(data, size, kSetupMaxPublication, inflated))
        std::abort();
    const std::vector<uint8_t> again = WriteSetupPublication(publication);
    if (!InflateSetupBlock(again.data(), again.size(), kSetupMaxPublication, rewritten) || rewritten != inflated)
        std::abort();
    return 0;
}
