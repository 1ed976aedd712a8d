// The session screen's list takes every session that enumeration reports, names and all, from the network: any
// sequence of reports must keep each list row tied to exactly one known session.
#include "net/net_connection.h"
#include "net/net_services.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NetSessionScreenState& screen = NetSessionScreen();
    screen.sessions.clear();
    screen.rows.clear();
    // Each report: the session (one byte of its identity), its player count, a name length and the name.
    size_t at = 0;
    while (at + 3 <= size) {
        plat::NetSessionDesc desc;
        desc.instance.data1 = data[at];
        desc.currentPlayers = data[at + 1];
        desc.maxPlayers = 15;
        const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
        desc.name.assign(reinterpret_cast<const char*>(data + at + 3), length);
        at += 3 + length;
        if (NetEnumSessionsCallback(&desc, nullptr) != 1)
            std::abort();
        for (size_t i = 0; i < screen.rows.size(); ++i) {
            size_t known = 0;
            for (const SessionListEntry& entry : screen.sessions)
                known += entry.desc.instance == screen.rows[i];
            if (known != 1)
                std::abort();
            for (size_t j = i + 1; j < screen.rows.size(); ++j)
                if (screen.rows[j] == screen.rows[i])
                    std::abort();
        }
        if (NetSessionLetter(desc.name) == '1' && NetSessionVisibleName(desc.name).size() + 1 != length / 2)
            std::abort();
    }
    if (NetEnumSessionsCallback(nullptr, nullptr) != 0)
        std::abort();
    screen.sessions.clear();
    screen.rows.clear();
    return 0;
}
