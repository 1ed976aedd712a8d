// File chunks as a peer could send them to a receiving transfer. The transfer's target is a name that is never
// written, so that no input stores a file.
//
// Input: records of u8 sender (2 is the transfer's peer), u16 length, then the chunk message from its kind on.
#include "fuzz/net_lockstep_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzNetSession(true);
    NetBeginReceiveFile(1, 2, "..\\never");
    NetBeginReceiveFile(2, 3, "..\\never");
    size_t at = 0;
    while (at + 3 <= size) {
        const plat::NetId sender = data[at];
        const size_t length = std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, size - at - 3);
        NetDispatchPlayerMessage(data + at + 3, uint32_t(length), sender);
        at += 3 + length;
    }
    NetClearTransfers();
    return 0;
}
