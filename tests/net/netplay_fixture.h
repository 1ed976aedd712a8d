// Nodes of the session layer in one process, on 127.0.0.1 with ports the system picks: a host, joiners, and
// the waits and collections the tests need.
#pragma once
#include "platform/netplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

inline const plat::Guid& App()
{
    static const plat::Guid app{0x5A17E001, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    return app;
}

// Polls until the condition holds or the time is up; the network works on its own threads meanwhile.
inline bool WaitUntil(const std::function<bool()>& condition, int ms = 4000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct Received
{
    plat::NetId from = 0;
    std::vector<uint8_t> bytes;
    plat::NetSystemMessage system; // when from is 0
};

struct Node
{
    plat::Event event{false, false}; // outlives the layer, which sets it
    plat::NetPlay play;
    plat::NetId id = 0;
    std::vector<Received> got;

    // Takes everything that arrived into got.
    void Drain()
    {
        std::vector<uint8_t> buffer(16);
        for (;;) {
            plat::NetId from = 0, to = 0;
            uint32_t size = uint32_t(buffer.size());
            const plat::NetResult r = play.Receive(from, to, buffer.data(), size);
            if (r == plat::NetResult::BufferTooSmall) {
                buffer.resize(size);
                continue;
            }
            if (r != plat::NetResult::Ok)
                return;
            Received m;
            m.from = from;
            m.bytes.assign(buffer.begin(), buffer.begin() + size);
            if (from == plat::kNetIdSystem) {
                EXPECT_TRUE(plat::DecodeSystemMessage(m.bytes.data(), m.bytes.size(), m.system));
            }
            got.push_back(std::move(m));
        }
    }
    // The system messages of one type that arrived so far.
    std::vector<plat::NetSystemMessage> System(uint32_t type)
    {
        Drain();
        std::vector<plat::NetSystemMessage> out;
        for (const Received& m : got)
            if (m.from == plat::kNetIdSystem && m.system.type == type)
                out.push_back(m.system);
        return out;
    }
    std::vector<std::vector<uint8_t>> From(plat::NetId sender)
    {
        Drain();
        std::vector<std::vector<uint8_t>> out;
        for (const Received& m : got)
            if (m.from == sender)
                out.push_back(m.bytes);
        return out;
    }
};

inline plat::NetSessionDesc Desc(const std::string& password = {})
{
    plat::NetSessionDesc d;
    d.application = App();
    d.flags = plat::kNetSessionMigrateHost | plat::kNetSessionReliableProtocol |
              (password.empty() ? 0 : plat::kNetSessionPasswordRequired);
    d.maxPlayers = 15;
    d.name = "GAME";
    d.password = password;
    return d;
}

// Creates the session and its server player.
inline void Host(Node& host, const std::string& password = {}, const plat::NetTestHooks& hooks = {})
{
    host.play.SetTestHooks(hooks);
    ASSERT_EQ(host.play.InitializeConnection("127.0.0.1", plat::NetPlay::kNetAnyPort), plat::NetResult::Ok);
    ASSERT_EQ(host.play.Open(Desc(password), plat::kNetOpenCreate), plat::NetResult::Ok);
    ASSERT_EQ(host.play.CreatePlayer(host.id, "Host", "Host long", &host.event, nullptr, 0, plat::kNetPlayerServer),
              plat::NetResult::Ok);
    ASSERT_EQ(host.id, plat::kNetServerPlayer);
}

// Finds the session at the host's port by enumeration.
inline bool Find(Node& node, uint16_t port, plat::NetSessionDesc& found, uint32_t enumFlags = 0xD1)
{
    node.play.InitializeConnection("127.0.0.1", port);
    return WaitUntil([&] {
        bool seen = false;
        node.play.EnumSessions(Desc(), 0,
                               [&](const plat::NetSessionDesc* d) {
                                   if (d) {
                                       found = *d;
                                       seen = true;
                                   }
                                   return true;
                               },
                               enumFlags);
        return seen;
    });
}

// Enumerates and joins with the password, making no player yet; the outcome of the join.
inline plat::NetResult JoinSession(Node& node, uint16_t port, const std::string& password,
                                   const plat::NetTestHooks& hooks = {})
{
    node.play.SetTestHooks(hooks);
    plat::NetSessionDesc found;
    if (!Find(node, port, found))
        return plat::NetResult::NoSession;
    found.password = password;
    plat::NetResult r = plat::NetResult::Connecting;
    WaitUntil([&] {
        r = node.play.Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus);
        return r != plat::NetResult::Connecting;
    });
    return r;
}

// Enumerates, joins with the password and makes the player; the outcome of the join.
inline plat::NetResult Join(Node& node, uint16_t port, const std::string& password, const std::string& name,
                            const plat::NetTestHooks& hooks = {})
{
    plat::NetResult r = JoinSession(node, port, password, hooks);
    if (r == plat::NetResult::Ok)
        r = node.play.CreatePlayer(node.id, name, name + " long", &node.event, nullptr, 0, 0);
    return r;
}

} // namespace nettest
