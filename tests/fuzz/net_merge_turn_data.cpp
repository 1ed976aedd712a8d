// Turn data as a client could answer a new host with it after a host migration.
//
// Input: u8 the sender's slot (taken modulo 16), then the turn data from its turn blocks on.
#include "fuzz/net_lockstep_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CNetSession& s = FuzzNetSession(true);
    NetSessionFlags.fetch_or(kNetMigration | kNetAwaitTurnData);
    for (int32_t c = 0; c < 16; ++c)
        s.slots[c] = (s.absentSlots & (1u << c)) ? 0 : kNetUnnumbered;
    s.slots[0] = 1;
    NetMergeTurnData(data + 1, uint32_t(size - 1), data[0] % 16);
    // What the merge left must still play.
    s.handlers.closeTurn();
    s.handlers.runTurn();
    std::vector<uint8_t> packet(8, 0);
    int32_t used = 8;
    s.handlers.buildPacket(packet, used);
    return 0;
}
