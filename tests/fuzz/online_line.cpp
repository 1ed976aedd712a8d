// The server's text lines on a network setup screen: assembling them from reads and handling each (records,
// keywords, arguments that do not read) must stay inside the line and the client's lists.
#include "gameview/interface_mode.h"
#include "gameview/game_interface.h"
#include "online/online_services.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        // Screen 7 reads lines; its chat is the received chat lines, which need no session to be dropped.
        InterfaceFlags = (InterfaceFlags & ~uint32_t(kIfScreenCodeMask)) | (uint32_t(0x87) << 8);
        OnlineLoginReply reply;
        reply.lists[0] = {{0, "idle"}, {1, "demo"}};
        reply.lists[1] = {{0, "melee"}};
        reply.lists[2] = {{0, "ladder"}};
        OnlineTakeLoginReply(reply, "fuzz");
        return true;
    }();
    (void)ready;
    OnlineLineReader reader;
    std::vector<std::string> lines;
    reader.Take(data, size, lines);
    for (const std::string& line : lines) {
        OnlineHandleServerLine(line);
        OnlineUserInfo info;
        OnlineReadWhois(line, info);
    }
    OnlineUsers().RemoveAll();
    OnlineChannels().RemoveAll();
    OnlineGames().RemoveAll();
    return 0;
}
