/*
 * Answers connection enumeration with a new one-entry list on each call, without looking at the
 * machine's network.
 */
#include "platform/netplay.h"

namespace plat {

// {36E95EE0-8577-11CF-960C-0080C7534E82}
const Guid kNetConnectionTcpIp{0x36E95EE0, 0x8577, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0x53, 0x4E, 0x82}};

std::vector<NetConnectionType> NetEnumConnections()
{
    return {{kNetConnectionTcpIp, "TCP/IP"}};
}

} // namespace plat
