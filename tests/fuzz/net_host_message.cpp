// Player messages as clients could send them to a host in a running game, then the turns that follow.
//
// Input: records of u8 sender (1 to 4 are the players, others unknown), u16 length, then that many bytes of
// the message from its kind on (cut short at the end of the input). Every fourth record plays a turn.
#include "fuzz/net_lockstep_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CNetSession& s = FuzzNetSession(true);
    size_t at = 0;
    for (int n = 0; at + 3 <= size; ++n) {
        const plat::NetId sender = data[at];
        const size_t length = std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, size - at - 3);
        NetDispatchPlayerMessage(data + at + 3, uint32_t(length), sender);
        at += 3 + length;
        if (n % 4 == 3) {
            s.handlers.onTick();
            s.handlers.closeTurn();
            s.handlers.runTurn();
            std::vector<uint8_t> packet(8, 0);
            int32_t used = 8;
            s.handlers.buildPacket(packet, used);
            s.handlers.onTimeout(255);
        }
    }
    return 0;
}
