// The login reply and the first reply come from a server: reading must stay inside the payload and keep every
// text and list within its bound.
#include "online/online_services.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OnlineLoginReply reply;
    if (ReadOnlineLoginReply(data, size, reply)) {
        if (reply.textA.size() > kOnlineMaxText || reply.textB.size() > kOnlineMaxText ||
            reply.channel.size() > kOnlineMaxText || reply.message.size() > kOnlineMaxText)
            std::abort();
        for (const auto& list : reply.lists)
            if (list.size() > kOnlineMaxIndexEntries)
                std::abort();
        OnlineTakeLoginReply(reply, "fuzz");
        OnlineClearSession();
    }
    OnlineFirstReply first;
    ReadOnlineFirstReply(data, size, first);
    return 0;
}
