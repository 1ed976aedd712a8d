// Datagrams of the session layer come from the network: reading any bytes as a packet, an enumeration datagram
// or a system message must never crash or over-allocate, and whatever reads back must write back the same.
#include "platform/netplay.h"
#include "platform/netplay_wire.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    plat::netwire::Packet packet;
    if (plat::netwire::Decode(data, size, packet)) {
        const std::vector<uint8_t> again = plat::netwire::Encode(packet);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data))
            std::abort();
    }
    plat::netwire::EnumQuery query;
    plat::netwire::DecodeQuery(data, size, query);
    plat::netwire::EnumReply reply;
    plat::netwire::DecodeReply(data, size, reply);
    plat::NetSystemMessage message;
    plat::DecodeSystemMessage(data, size, message);
    return 0;
}
