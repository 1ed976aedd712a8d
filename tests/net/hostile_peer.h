// A node that speaks the session layer's wire format wrongly on purpose: a bare ENet host of its own on
// 127.0.0.1, whose thread keeps its links alive and collects what arrives, and which sends only what the test
// gives it. It answers nothing by itself: a greeting sent to it stays unanswered.
#pragma once
#include "platform/netplay_wire.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace hostile_peer {

class HostilePeer
{
public:
    explicit HostilePeer(size_t links = 1)
    {
        static const bool started = enet_initialize() == 0;
        EXPECT_TRUE(started);
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = 0;
        host_ = enet_host_create(&a, links + 4, 2, 0, 0);
        EXPECT_NE(host_, nullptr);
        if (!host_)
            return;
        host_->checksum = enet_crc32;
        ENetAddress bound{};
        enet_socket_get_address(host_->socket, &bound);
        port_ = bound.port;
        thread_ = std::thread([this] { Run(); });
    }
    ~HostilePeer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (host_)
            enet_host_destroy(host_);
    }
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    uint16_t Port() const { return port_; }

    // Asks for count links to the port; how many came up within the time.
    size_t Connect(uint16_t port, size_t count = 1, int ms = 5000)
    {
        size_t wanted = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            ENetAddress to{};
            enet_address_set_host_ip(&to, "127.0.0.1");
            to.port = port;
            for (size_t i = 0; i < count; ++i)
                if (ENetPeer* peer = enet_host_connect(host_, &to, 2, 0))
                    outgoing_.push_back(peer);
            wanted = outgoing_.size();
        }
        Wait([&] { return Up() >= wanted; }, ms);
        return Up();
    }

    // One more link to the port: its number once it is up, else -1.
    int NewLink(uint16_t port, int ms = 5000)
    {
        ENetPeer* peer = nullptr;
        size_t index = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            ENetAddress to{};
            enet_address_set_host_ip(&to, "127.0.0.1");
            to.port = port;
            peer = enet_host_connect(host_, &to, 2, 0);
            if (!peer)
                return -1;
            index = outgoing_.size();
            outgoing_.push_back(peer);
        }
        const bool up = Wait([&] {
            std::lock_guard<std::mutex> guard(lock_);
            return up_.count(peer) != 0;
        }, ms);
        return up ? int(index) : -1;
    }

    // The links it asked for that are up now (the other side may close them).
    size_t Up()
    {
        std::lock_guard<std::mutex> guard(lock_);
        size_t n = 0;
        for (ENetPeer* peer : outgoing_)
            n += up_.count(peer);
        return n;
    }
    // Links that others opened to it and that are up.
    size_t Incoming()
    {
        std::lock_guard<std::mutex> guard(lock_);
        size_t n = 0;
        for (ENetPeer* peer : up_)
            n += std::find(outgoing_.begin(), outgoing_.end(), peer) == outgoing_.end();
        return n;
    }

    void Send(size_t link, const std::vector<uint8_t>& bytes, bool reliable = true)
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (link >= outgoing_.size() || !up_.count(outgoing_[link]))
            return;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                                reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        if (enet_peer_send(outgoing_[link], reliable ? 0 : 1, packet) != 0)
            enet_packet_destroy(packet);
        enet_host_flush(host_);
    }
    void Send(size_t link, const plat::netwire::Packet& p, bool reliable = true)
    {
        Send(link, plat::netwire::Encode(p), reliable);
    }

    // Joins the session on link 0 as a joiner should and says nothing more: the reply, or none.
    bool Join(uint16_t port, const plat::Guid& application, const plat::Guid& instance, plat::netwire::Packet& reply,
              const std::string& password = {})
    {
        if (Connect(port, 1) < 1)
            return false;
        plat::netwire::Packet join;
        join.kind = plat::netwire::kJoin;
        join.application = application;
        join.instance = instance;
        join.password = password;
        Send(0, join);
        if (!Wait([&] { return !Arrived(plat::netwire::kJoinReply).empty(); }, 5000))
            return false;
        reply = Arrived(plat::netwire::kJoinReply).front();
        return reply.result == plat::netwire::kJoinOk;
    }

    // The packets of that kind that arrived, decoded.
    std::vector<plat::netwire::Packet> Arrived(plat::netwire::Kind kind)
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<plat::netwire::Packet> out;
        for (const plat::netwire::Packet& p : arrived_)
            if (p.kind == kind)
                out.push_back(p);
        return out;
    }

    static bool Wait(const std::function<bool()>& condition, int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    void Run()
    {
        while (!stop_) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                ENetEvent ev;
                while (enet_host_service(host_, &ev, 0) > 0) {
                    if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                        up_.insert(ev.peer);
                    } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                        up_.erase(ev.peer);
                    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                        plat::netwire::Packet p;
                        if (plat::netwire::Decode(ev.packet->data, ev.packet->dataLength, p))
                            arrived_.push_back(std::move(p));
                        enet_packet_destroy(ev.packet);
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<ENetPeer*> outgoing_;
    std::set<ENetPeer*> up_;
    std::vector<plat::netwire::Packet> arrived_;
};

} // namespace hostile_peer
