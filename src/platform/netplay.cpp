/*
 * Runs a game session between nodes linked over ENet: finding sessions, hosting or joining one,
 * and passing players, chat and messages. The public methods work on one Node under its lock,
 * while a service thread takes the same lock to pump ENet and fill the inbox that Receive empties.
 * A joiner asks the host, which announces it to the members with a token; the joiner then greets
 * each member with that token. Open must succeed before CreatePlayer, and a node needs its player
 * before it can send. Close joins the thread before the ENet host is destroyed.
 */
#include "platform/netplay.h"

#include "platform/clock.h"
#include "platform/netplay_wire.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace plat {

namespace w = netwire;

namespace {

constexpr uint32_t kWindow = 32;          // guaranteed messages in flight per link
constexpr uint64_t kJoinTimeoutMs = 10000;
// A link that has neither joined nor been greeted by then is closed; so is a member's link that leaves a
// newcomer's greeting unanswered. Well within the join's own time, so that the newcomer joins without it.
constexpr uint64_t kStrangerTimeoutMs = 4000;
// EnumSessions may be polled as often as the caller likes; a new query goes out only when this
// much time has passed since the last.
constexpr uint64_t kQueryIntervalMs = 250;
constexpr uint64_t kSessionKeptMs = 5000; // an enumerated session not heard of for this long is forgotten
// The longest wait of the service thread between two pumps, and the pause between two looks at the
// outcome in Open.
constexpr uint32_t kServiceWaitMs = 4;
// ENet channel numbers. Both must stay below the channel count of 2 given when hosts and
// connections are made.
constexpr uint8_t kReliable = 0;
constexpr uint8_t kPlain = 1;

std::mutex& ClockLock()
{
    static std::mutex lock;
    return lock;
}

std::function<uint64_t()>& ClockFunction()
{
    static std::function<uint64_t()> clock;
    return clock;
}

// The static makes ENet start once per process, on first use and from whichever thread comes
// first. A failure is not reported here; it shows when a host or socket cannot be made.
void EnsureEnet()
{
    static const bool ok = enet_initialize() == 0;
    (void)ok;
}

// Chooses the address to bind. A configured address whose first byte is 127 keeps the socket on
// the loopback interface; anything else, including an empty or unreadable address, binds to all
// interfaces. ENet holds the host in network order, hence ntohl before the top byte is taken.
uint32_t LoopbackOrAny(const std::string& address)
{
    ENetAddress a{};
    if (!address.empty() && enet_address_set_host_ip(&a, address.c_str()) == 0 && (ntohl(a.host) >> 24) == 127)
        return a.host;
    return ENET_HOST_ANY;
}

} // namespace

uint64_t NetClockMs()
{
    std::function<uint64_t()> clock;
    {
        std::lock_guard<std::mutex> guard(ClockLock());
        // The function is copied and then called outside the lock, so a slow clock does not hold
        // up other callers and a clock may itself call SetNetClock.
        clock = ClockFunction();
    }
    return clock ? clock() : MonotonicNanoseconds() / 1000000;
}

// Replaces the clock for every node in the process; an empty function brings the monotonic clock
// back. Nodes ask for the time while holding their own lock, so the given function must not call
// into a NetPlay.
void SetNetClock(std::function<uint64_t()> clock)
{
    std::lock_guard<std::mutex> guard(ClockLock());
    ClockFunction() = std::move(clock);
}

// Lays a system message out as seven 32-bit words, lowest byte first, followed by the text without
// a terminator. The last word is the text length: "Bob" gives 28 + 3 = 31 bytes, with the 3 at
// offset 24.
std::vector<uint8_t> EncodeSystemMessage(const NetSystemMessage& m)
{
    std::vector<uint8_t> out(28 + m.text.size());
    const uint32_t words[7] = {m.type,       m.player,   m.playerFlags, m.messageId, uint32_t(m.result),
                               m.receiver, uint32_t(m.text.size())};
    for (int i = 0; i < 7; ++i)
        for (int b = 0; b < 4; ++b)
            out[i * 4 + b] = uint8_t(words[i] >> (8 * b));
    std::memcpy(out.data() + 28, m.text.data(), m.text.size());
    return out;
}

bool DecodeSystemMessage(const void* data, size_t size, NetSystemMessage& m)
{
    if (!data || size < 28)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t words[7];
    for (int i = 0; i < 7; ++i)
        words[i] = uint32_t(p[i * 4]) | uint32_t(p[i * 4 + 1]) << 8 | uint32_t(p[i * 4 + 2]) << 16 |
                   uint32_t(p[i * 4 + 3]) << 24;
    // The length must match exactly: a block of 31 bytes has to announce 3 bytes of text, and both
    // a short block and trailing bytes are refused. The result is range-checked before the cast,
    // and `m` is still untouched when this fails.
    if (words[6] != size - 28 || words[4] > uint32_t(NetResult::Failed))
        return false;
    m.type = words[0];
    m.player = words[1];
    m.playerFlags = words[2];
    m.messageId = words[3];
    m.result = NetResult(words[4]);
    m.receiver = words[5];
    m.text.assign(reinterpret_cast<const char*>(p + 28), words[6]);
    return true;
}

// The state behind a NetPlay. `lock` guards everything in it but the atomics, and the methods of
// Node expect it to be held, apart from StopService, ServiceLoop and the destructor. The mutex is
// not recursive, so they must not call back into the public methods.
struct NetPlay::Node
{
    struct Player
    {
        uint32_t flags = 0;
        std::string shortName, longName;
        std::vector<uint8_t> data;
    };
    struct Message
    {
        NetId from = 0, to = 0;
        std::vector<uint8_t> bytes;
    };
    // A guaranteed message, already encoded, that waits for room in its link's window. The same id
    // stands in the queue of each member the message goes to.
    struct Queued
    {
        uint32_t id = 0;
        std::vector<uint8_t> packet;
    };
    // One connection to another node. It starts as a stranger and becomes a member through the
    // join or the greeting. The ENet peer's data points back at it, which works because the list
    // holds links by pointer and their addresses do not change as it grows.
    struct Link
    {
        ENetPeer* peer = nullptr;
        // 0 until the other node is known. On a link made by Joined it is set before the greeting
        // is answered, so it counts only together with `member`.
        NetId id = 0;
        bool member = false;
        bool outgoing = false; // this node asked for the link (to the host, or to a member after joining)
        bool toHost = false;   // the joining link
        NetId helloId = 0;     // a hello that came before the host announced its sender
        uint64_t helloToken = 0;
        uint64_t since = 0;    // when the link came up or was asked for: a stranger has a deadline
        std::deque<Queued> queue;
        // Ids of guaranteed messages sent on this link and not yet acknowledged by the other
        // node's kAck packet.
        std::set<uint32_t> inFlight;
        size_t inFlightBytes = 0;
    };
    // The bookkeeping of one guaranteed message over all the links it went to. Settle is called
    // once per link and drops the entry with the last of them.
    struct Pending
    {
        NetId to = 0;
        uint32_t remaining = 0;
        bool wantComplete = false;
        // Set when the message failed or was cancelled on at least one link, so that the final
        // report is not Ok.
        bool cancelled = false;
    };
    struct Delayed
    {
        uint64_t due = 0;
        // Counts up with each delayed message and keeps those due in the same millisecond in order
        // of arrival.
        uint64_t order = 0;
        Message message;
    };
    struct Enumerated
    {
        NetSessionDesc desc;
        // Where to join: the sender's address as seen here, with the port that the reply names.
        ENetAddress address{};
        uint64_t seen = 0;
    };
    // Joining lasts until a call of Open picks up the outcome, even if the service thread has long
    // finished the join. Lost follows a kick or the loss of a host that is not replaced, and only
    // Close leads out of it.
    enum class State { None, Joining, Open, Lost };

    mutable std::mutex lock;
    std::thread service;
    std::atomic<bool> running{false};
    std::atomic<bool> killed{false};
    ENetHost* host = nullptr;

    std::string address;
    uint16_t port = kNetDefaultPort;

    State state = State::None;
    bool isHost = false;
    NetSessionDesc desc;
    // This node's id, given by the host. A player has the id of its node, so `local` is either 0
    // or equal to this.
    NetId self = 0;
    uint64_t selfToken = 0;
    NetId hostId = 0;
    // The next id to give out. Members track it too, so that one of them can go on from there if
    // it is elected host.
    NetId nextId = 2;
    std::map<NetId, uint64_t> announced; // nodes the host announced: their hello is accepted with this token
    std::vector<std::unique_ptr<Link>> links;
    std::map<NetId, Player> players;
    NetId local = 0;
    Event* event = nullptr;
    std::deque<Message> inbox;
    std::vector<Delayed> delayed;
    uint64_t delayOrder = 0;

    // Members that a joining node has asked for a link and that have neither answered nor been
    // given up. The join succeeds when this reaches 0.
    uint32_t helloWaiting = 0;
    // Written by the service thread as the join goes on, and read by Open. The first result other
    // than Connecting decides.
    NetResult joinOutcome = NetResult::Connecting;
    uint64_t joinStarted = 0;

    uint32_t nextMessageId = 1;
    std::map<uint32_t, Pending> pending;

    ENetSocket enumSocket = ENET_SOCKET_NULL;
    std::map<Guid, Enumerated> sessions;
    uint64_t lastQuery = 0;
    bool queried = false;
    // Whether a valid reply has come in since enumeration began; EnumSessions uses it to tell
    // "still waiting" from "done".
    bool heard = false;

    NetTestHooks hooks;
    std::mt19937 random{1};
    std::atomic<uint32_t> bad{0};

    ~Node()
    {
        // The thread uses the host and the lock, so it has to end before either goes.
        StopService();
        DestroyHost(false);
        if (enumSocket != ENET_SOCKET_NULL)
            enet_socket_destroy(enumSocket);
    }

    // --- the transport -------------------------------------------------------------------------------------

    static thread_local Node* pumping;

    // ENet calls this for each datagram before looking at it itself. Returning 1 swallows the
    // datagram and 0 lets ENet process it. This is how session queries, which are not ENet
    // traffic, can share the game's port. It runs inside Pump, so the node's lock is already held.
    static int Intercept(ENetHost* h, ENetEvent*)
    {
        // The callback has no user pointer, so Pump leaves the node here. It is per thread because
        // several nodes in one process each have their own service thread.
        Node* n = pumping;
        if (!n || n->host != h)
            return 0;
        // With a loss rate of 0.25 about one datagram in four vanishes here, acknowledgements and
        // queries included, so ENet has to resend just as on a bad line.
        if (n->hooks.lossRate > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(n->random) < n->hooks.lossRate)
            return 1;
        if (n->hooks.deafToPort != 0 && h->receivedAddress.port == n->hooks.deafToPort)
            return 1;
        w::EnumQuery query;
        if (!w::DecodeQuery(h->receivedData, h->receivedDataLength, query))
            return 0;
        // Only the host of an open session answers, and only for its own application. A query that
        // gets no answer is still swallowed below, since ENet could do nothing with it.
        if (n->state == State::Open && n->isHost && query.application == n->desc.application) {
            w::EnumReply reply;
            reply.nonce = query.nonce;
            reply.instance = n->desc.instance;
            reply.application = n->desc.application;
            reply.flags = n->desc.flags;
            reply.maxPlayers = n->desc.maxPlayers;
            reply.currentPlayers = uint32_t(n->NodeCount());
            reply.port = n->Port();
            reply.name = n->desc.name;
            const std::vector<uint8_t> bytes = w::EncodeReply(reply);
            ENetBuffer buffer{const_cast<uint8_t*>(bytes.data()), bytes.size()};
            enet_socket_send(h->socket, &h->receivedAddress, &buffer, 1);
        }
        return 1;
    }

    // Creates the ENet host and starts the service thread. A port of 0 lets the system choose one,
    // which Port then reports. The caller holds the lock, so the new thread's first pump waits
    // until the caller has set up its state.
    bool MakeHost(uint32_t bindHost, uint16_t bindPort)
    {
        EnsureEnet();
        ENetAddress a{};
        a.host = bindHost;
        a.port = bindPort;
        host = enet_host_create(&a, w::kMaxNodes, 2, 0, 0);
        if (!host)
            return false;
        // Both ends of a link must use the same checksum, or they drop each other's datagrams.
        host->checksum = enet_crc32;
        host->intercept = Intercept;
        running = true;
        service = std::thread([this] { ServiceLoop(); });
        return true;
    }

    uint16_t Port() const
    {
        ENetAddress a{};
        if (host && enet_socket_get_address(host->socket, &a) == 0)
            return a.port;
        return 0;
    }

    // Must be called without the lock: the thread takes it on every round, and joining it while
    // holding the lock would never return. Calling it again does no harm.
    void StopService()
    {
        running = false;
        if (service.joinable())
            service.join();
    }

    // Leaving politely tells every link at once; a killed node just stops.
    void DestroyHost(bool polite)
    {
        if (!host)
            return;
        if (polite && !killed) {
            for (auto& l : links)
                if (l->peer)
                    enet_peer_disconnect(l->peer, 0);
            enet_host_flush(host);
        }
        enet_host_destroy(host);
        host = nullptr;
        links.clear();
    }

    // Pumps under the lock and waits outside it, so that public calls are not held up by the wait.
    // The socket is copied first; it stays valid because the host is destroyed only after this
    // thread has been joined.
    void ServiceLoop()
    {
        while (running) {
            ENetSocket socket = ENET_SOCKET_NULL;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (host && !killed) {
                    Pump();
                    socket = host->socket;
                }
            }
            if (socket != ENET_SOCKET_NULL) {
                enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
                enet_socket_wait(socket, &condition, kServiceWaitMs);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(kServiceWaitMs));
            }
        }
    }

    // One round of work: handle all waiting events, then release, fill and expire. The windows are
    // filled after the events, because acknowledgements just handled have made room in them, and
    // the flush at the end sends what all the steps have queued.
    void Pump()
    {
        pumping = this;
        ENetEvent ev;
        while (host && enet_host_service(host, &ev, 0) > 0)
            Handle(ev);
        pumping = nullptr;
        if (!host)
            return;
        ReleaseDelayed();
        FillWindows();
        ExpireStrangers();
        if (state == State::Joining && NetClockMs() - joinStarted > kJoinTimeoutMs)
            joinOutcome = NetResult::Failed;
        enet_host_flush(host);
    }

    uint64_t StrangerTimeout() const
    {
        return hooks.strangerTimeoutMs > 0 ? hooks.strangerTimeoutMs : kStrangerTimeoutMs;
    }

    // Links that neither joined nor were greeted in time go at once: one that lingered in a polite disconnect
    // would hold its place until the transport gave up on it. The link to the host has the join's own time.
    void ExpireStrangers()
    {
        const uint64_t now = NetClockMs();
        std::vector<Link*> late;
        // The late links are gathered first because Lose erases from the list being walked. The
        // test against `since` keeps the unsigned difference from wrapping when the clock has been
        // set back.
        for (auto& l : links)
            if (!l->member && !l->toHost && now > l->since && now - l->since > StrangerTimeout())
                late.push_back(l.get());
        for (Link* l : late) {
            if (l->peer) {
                // This kind of disconnect raises no event, so the link is taken off the peer here
                // and Lose is called directly.
                l->peer->data = nullptr;
                enet_peer_disconnect_now(l->peer, 0);
                l->peer = nullptr;
            }
            Lose(l);
        }
    }

    Link* LinkOf(ENetPeer* peer) { return static_cast<Link*>(peer->data); }

    // Finds a member by node id. Strangers are passed over even when their id is filled in, so a
    // member that has not answered the greeting yet is not found.
    Link* MemberLink(NetId id)
    {
        for (auto& l : links)
            if (l->member && l->id == id)
                return l.get();
        return nullptr;
    }

    // Nodes in the session, this one included. A node counts from the moment it has joined, before
    // it has created a player.
    size_t NodeCount() const
    {
        size_t n = state == State::Open || state == State::Joining ? 1 : 0;
        for (auto& l : links)
            n += l->member ? 1 : 0;
        return n;
    }

    void Send(Link* l, const w::Packet& p, bool reliable = true)
    {
        if (!l || !l->peer)
            return;
        const std::vector<uint8_t> bytes = w::Encode(p);
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                                reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        // ENet owns the packet once it has been queued; if queueing fails it still belongs to this
        // code and must be destroyed.
        if (packet && enet_peer_send(l->peer, reliable ? kReliable : kPlain, packet) != 0)
            enet_packet_destroy(packet);
    }

    void SendToMembers(const w::Packet& p)
    {
        for (auto& l : links)
            if (l->member)
                Send(l.get(), p);
    }

    // Asks for a link and records it at once, long before the other side answers. The caller sets
    // `toHost` or `id` afterwards, still under the lock, so Handle sees the finished link when the
    // connect event comes.
    Link* Connect(const ENetAddress& a)
    {
        ENetPeer* peer = enet_host_connect(host, &a, 2, 0);
        if (!peer)
            return nullptr;
        ApplyTimeout(peer);
        auto link = std::make_unique<Link>();
        link->peer = peer;
        link->outgoing = true;
        link->since = NetClockMs();
        peer->data = link.get();
        links.push_back(std::move(link));
        return links.back().get();
    }

    void ApplyTimeout(ENetPeer* peer)
    {
        // Without the hook ENet's own time-outs stay. With 1000 ms a silent peer is dropped after
        // 1000 ms and repeated resends, or after 2000 ms at the latest, and is pinged every 250
        // ms; the ping interval does not go below 10 ms.
        if (hooks.leaveTimeoutMs > 0) {
            // Silent for the time-out after several resends, or for twice that in any case: a busy machine that
            // stalls for a moment is not taken for gone.
            enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, hooks.leaveTimeoutMs, 2 * hooks.leaveTimeoutMs);
            enet_peer_ping_interval(peer, std::max<uint32_t>(hooks.leaveTimeoutMs / 4, 10));
        }
    }

    // Counts a bad packet and sends a stranger away. A member is only counted, so one odd packet
    // does not throw a player out. The link itself stays until the disconnect event or the
    // stranger's deadline removes it.
    void Refuse(Link* l)
    {
        ++bad;
        if (l && l->peer && !l->member)
            enet_peer_disconnect_later(l->peer, 0);
    }

    // Puts a message in the inbox for Receive and wakes the game through the event it gave to
    // CreatePlayer, if it gave one.
    void Post(NetId from, NetId to, std::vector<uint8_t> bytes)
    {
        inbox.push_back(Message{from, to, std::move(bytes)});
        if (event)
            event->Set();
    }

    void PostSystem(const NetSystemMessage& m) { Post(kNetIdSystem, local, EncodeSystemMessage(m)); }

    void Handle(ENetEvent& ev)
    {
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            // Empty data means that the other side asked for the link. ENet uses its peers again,
            // so the data must be cleared whenever a link ends; otherwise the next incoming
            // connection would be taken for one of our own.
            if (!ev.peer->data) {
                auto link = std::make_unique<Link>();
                link->peer = ev.peer;
                link->since = NetClockMs();
                ev.peer->data = link.get();
                links.push_back(std::move(link));
                ApplyTimeout(ev.peer);
            } else if (Link* l = LinkOf(ev.peer); l->toHost) {
                w::Packet join;
                join.kind = w::kJoin;
                join.application = desc.application;
                join.instance = desc.instance;
                join.password = desc.password;
                Send(l, join);
            } else {
                w::Packet hello;
                hello.kind = w::kHello;
                hello.instance = desc.instance;
                hello.id = self;
                hello.token = selfToken;
                Send(l, hello);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            // Packets still arriving on a peer whose link has been dropped are thrown away. The
            // packet is ours to destroy either way.
            if (Link* l = LinkOf(ev.peer))
                Receive(*l, ev.channelID, ev.packet->data, ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (Link* l = LinkOf(ev.peer)) {
                // The connection is already gone, so the peer is cleared to keep Lose from
                // disconnecting it again.
                ev.peer->data = nullptr;
                l->peer = nullptr;
                Lose(l);
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }

    // Ends a link and draws the consequences: settles its messages, removes the player, and deals
    // with a lost host. The link is freed halfway, so what is needed later is copied first, and
    // callers must not use the pointer afterwards.
    void Lose(Link* l)
    {
        const bool wasMember = l->member;
        const NetId id = l->id;
        // A refusal that came first keeps its reason. A member that does not answer the greeting is left out:
        // the join goes on without a link to it.
        if (state == State::Joining && joinOutcome == NetResult::Connecting) {
            if (l->toHost)
                joinOutcome = NetResult::Failed;
            else if (!l->member && l->outgoing && helloWaiting > 0 && --helloWaiting == 0)
                joinOutcome = NetResult::Ok;
        }
        // Messages still on this link count as failed for it. Without this their Pending entries
        // would wait for acknowledgements that cannot come.
        for (uint32_t msg : l->inFlight)
            Settle(msg, NetResult::Failed);
        for (const Queued& q : l->queue)
            Settle(q.id, NetResult::Failed);
        if (l->peer) {
            l->peer->data = nullptr;
            enet_peer_disconnect_later(l->peer, 0);
        }
        links.erase(std::remove_if(links.begin(), links.end(), [l](auto& p) { return p.get() == l; }), links.end());
        // Strangers had no player here, and in the other states there is no running session to
        // report on.
        if (!wasMember || state != State::Open)
            return;
        RemovePlayer(id, true);
        if (isHost) {
            // Links fail one by one: a member that still hears this one would keep it, and it would wait on a
            // host that only its own view elects.
            w::Packet kick;
            kick.kind = w::kKick;
            kick.id = id;
            SendToMembers(kick);
            return;
        }
        // A member other than the host just leaves; only the loss of the host touches the session
        // itself.
        if (id != hostId)
            return;
        if (desc.flags & kNetSessionMigrateHost) {
            ElectHost();
        } else {
            state = State::Lost;
            NetSystemMessage m;
            m.type = kNetSysSessionLost;
            PostSystem(m);
        }
    }

    // Drops a player and, when `tell` is set and there is a local player to tell, reports it. An
    // unknown id does nothing, so hearing of one departure twice gives one message.
    void RemovePlayer(NetId id, bool tell)
    {
        auto it = players.find(id);
        if (it == players.end())
            return;
        NetSystemMessage m;
        m.type = kNetSysDestroyPlayer;
        m.player = id;
        m.playerFlags = it->second.flags;
        players.erase(it);
        if (tell && local)
            PostSystem(m);
    }

    // Every survivor knows the same members, so the lowest id is the same choice everywhere.
    void ElectHost()
    {
        // The lost host's link has been erased before this, so it is not counted. If nodes 2, 3
        // and 5 remain, all three settle on 2; node 2 becomes host and tells its game, while 3 and
        // 5 only change `hostId`.
        NetId lowest = self;
        for (auto& l : links)
            if (l->member)
                lowest = std::min(lowest, l->id);
        hostId = lowest;
        if (lowest == self && !isHost) {
            isHost = true;
            NetSystemMessage m;
            m.type = kNetSysHost;
            m.player = self;
            PostSystem(m);
        }
    }

    // Takes a packet from a link. Strangers go through a narrower set of packets; members are
    // dispatched by kind, and each kind checks that the sender speaks only for itself, or is the
    // host where only the host may speak.
    void Receive(Link& l, uint8_t channel, const uint8_t* data, size_t size)
    {
        w::Packet p;
        if (!w::Decode(data, size, p)) {
            Refuse(&l);
            return;
        }
        if (!l.member) {
            ReceiveFromStranger(l, p);
            return;
        }
        switch (p.kind) {
        case w::kJoinReply:
            if (l.toHost && state == State::Joining)
                Joined(l, p);
            else
                ++bad;
            break;
        case w::kNodeAdded:
            // Only the host may announce newcomers, and only for this session; a node does not
            // expect its own announcement.
            if (l.id != hostId || p.instance != desc.instance || p.id == self) {
                ++bad;
                break;
            }
            announced[p.id] = p.token;
            nextId = std::max(nextId, p.id + 1);
            // The newcomer's greeting may have overtaken this announcement, since they come over
            // different links. It was then noted on its link and is accepted now.
            for (auto& other : links)
                if (!other->member && other->helloId == p.id)
                    AcceptHello(*other, p.id, other->helloToken);
            break;
        case w::kHelloAck:
            if (l.outgoing && state == State::Joining && helloWaiting > 0 && --helloWaiting == 0)
                joinOutcome = NetResult::Ok;
            break;
        case w::kCreatePlayer:
        case w::kSetData: {
            w::PlayerInfo& info = p.players[0];
            // A node may create or change only the player that bears its own id.
            if (info.id != l.id || info.longName.size() > w::kMaxName) {
                ++bad;
                break;
            }
            const bool known = players.count(info.id) != 0;
            if (p.kind == w::kSetData && !known) {
                ++bad;
                break;
            }
            Player& player = players[info.id];
            NetSystemMessage m;
            m.player = info.id;
            if (p.kind == w::kCreatePlayer) {
                // The flags come from another machine, so only the server bit is taken; "local" in
                // particular is for this node to decide.
                player.flags = info.flags & kNetPlayerServer;
                player.shortName = info.shortName;
                player.longName = info.longName;
                m.type = kNetSysCreatePlayer;
                m.playerFlags = player.flags;
                m.text = player.shortName;
            } else {
                m.type = kNetSysSetPlayerData;
            }
            player.data = std::move(info.data);
            // A creation can arrive twice, once in the host's list and once from the member
            // itself. The data is refreshed each time, but the game hears of a new player once.
            if (local && (p.kind == w::kSetData || !known))
                PostSystem(m);
            break;
        }
        case w::kDestroyPlayer:
            if (p.id != l.id) {
                ++bad;
                break;
            }
            RemovePlayer(p.id, true);
            break;
        case w::kKick:
            if (l.id != hostId) {
                ++bad;
                break;
            }
            if (p.id == self) {
                state = State::Lost;
                NetSystemMessage m;
                m.type = kNetSysSessionLost;
                PostSystem(m);
                // Leaves every link as well. The losses that follow find the state no longer Open
                // and stay silent, so the game gets one message.
                for (auto& other : links)
                    if (other->peer)
                        enet_peer_disconnect_later(other->peer, 0);
            } else if (Link* gone = MemberLink(p.id); gone && gone != &l) {
                Lose(gone);
            } else if (!gone && p.id != hostId) {
                RemovePlayer(p.id, true); // a member this node never linked with (it left our greeting unanswered)
            }
            break;
        case w::kChat:
            if (p.id != l.id || (p.to != 0 && p.to != local)) {
                ++bad;
                break;
            }
            if (local) {
                NetSystemMessage m;
                m.type = kNetSysChat;
                m.player = p.id;
                m.receiver = p.to;
                m.text = p.text;
                PostSystem(m);
            }
            break;
        case w::kMessage:
            if (p.id != l.id || (p.to != 0 && p.to != local)) {
                ++bad;
                break;
            }
            // Acknowledged even when there is no local player to take the message, because
            // otherwise it would hold a place in the sender's window for good.
            if (p.messageId != 0) {
                w::Packet ack;
                ack.kind = w::kAck;
                ack.messageId = p.messageId;
                Send(&l, ack);
            }
            if (!local)
                break;
            // Only plain messages are delayed. Guaranteed ones go straight to the inbox and so
            // keep their order.
            if (channel == kPlain && (hooks.delayMs > 0 || hooks.jitterMs > 0)) {
                const uint32_t jitter =
                    hooks.jitterMs ? std::uniform_int_distribution<uint32_t>(0, hooks.jitterMs)(random) : 0;
                delayed.push_back(Delayed{NetClockMs() + hooks.delayMs + jitter, delayOrder++,
                                          Message{p.id, p.to, std::move(p.payload)}});
            } else {
                Post(p.id, p.to, std::move(p.payload));
            }
            break;
        case w::kAck:
            // One acknowledgement settles the message for this link only. An id that is not in
            // flight here counts as a bad packet.
            if (l.inFlight.erase(p.messageId)) {
                l.inFlightBytes = 0;
                Settle(p.messageId, NetResult::Ok);
            } else {
                ++bad;
            }
            break;
        case w::kSessionDesc:
            if (l.id != hostId) {
                ++bad;
                break;
            }
            desc.flags = p.sessionFlags;
            desc.maxPlayers = p.maxPlayers;
            desc.name = p.text;
            break;
        default:
            ++bad;
            break;
        }
    }

    // Handles the few packets a link may send before it is a member: a join request to the host,
    // the host's reply, a greeting and its answer. Anything else gets the link refused.
    void ReceiveFromStranger(Link& l, const w::Packet& p)
    {
        if (p.kind == w::kJoin && isHost && state == State::Open) {
            ReceiveJoin(l, p);
            return;
        }
        // A node that is still joining (or whose caller has not asked Open again) is greeted by a joiner that the
        // host let in after it: the greeting waits for the host's announcement like any other.
        const bool greeted = state == State::Open || state == State::Joining;
        // A second link from a node that is already a member is refused, as is a greeting for
        // another session or one that bears this node's own id.
        if (p.kind == w::kHello && greeted && p.instance == desc.instance && p.id != self &&
            !MemberLink(p.id)) {
            if (announced.count(p.id))
                AcceptHello(l, p.id, p.token);
            else {
                l.helloId = p.id; // the host's announcement may still be on its way
                l.helloToken = p.token;
            }
            return;
        }
        if (p.kind == w::kJoinReply && l.toHost && state == State::Joining) {
            Joined(l, p);
            return;
        }
        // The id was set when Joined made the link, so the member's answer only has to confirm it.
        // The last answer awaited completes the join.
        if (p.kind == w::kHelloAck && l.outgoing && !l.toHost && state == State::Joining) {
            l.member = true;
            if (helloWaiting > 0 && --helloWaiting == 0)
                joinOutcome = NetResult::Ok;
            return;
        }
        Refuse(&l);
    }

    // Makes a stranger a member if its token is the one the host announced for that id. This ties
    // the new link to the node that the host let in.
    void AcceptHello(Link& l, NetId id, uint64_t token)
    {
        auto it = announced.find(id);
        if (it == announced.end() || it->second != token) {
            Refuse(&l);
            return;
        }
        // Each announcement serves for one greeting.
        announced.erase(it);
        l.member = true;
        l.id = id;
        l.helloId = 0;
        w::Packet ack;
        ack.kind = w::kHelloAck;
        Send(&l, ack);
        // The host may have told the newcomer of the players before this one's own player reached it.
        if (auto it = players.find(local); local && it != players.end()) {
            w::Packet own;
            own.kind = w::kCreatePlayer;
            own.players.push_back(
                w::PlayerInfo{local, it->second.flags, it->second.shortName, it->second.longName, it->second.data});
            Send(&l, own);
        }
    }

    // The host's answer to a join request. A refusal carries its reason and closes the link after
    // the reply has gone out. An admission gives the newcomer an id and a token, tells the
    // members, and sends the newcomer the session, its nodes and its players.
    void ReceiveJoin(Link& l, const w::Packet& p)
    {
        w::Packet reply;
        reply.kind = w::kJoinReply;
        if (p.application != desc.application || p.instance != desc.instance)
            reply.result = w::kJoinWrongSession;
        else if ((desc.flags & kNetSessionPasswordRequired) && p.password != desc.password)
            reply.result = w::kJoinBadPassword;
        else if (desc.maxPlayers != 0 && NodeCount() >= desc.maxPlayers)
            reply.result = w::kJoinFull;
        if (reply.result != w::kJoinOk) {
            Send(&l, reply);
            enet_peer_disconnect_later(l.peer, 0);
            return;
        }
        // With nextId at 2 the first joiner becomes node 2 and is told that 3 comes next; the
        // second becomes node 3, and node 2 receives the announcement of it.
        const NetId id = nextId++;
        const uint64_t token = (uint64_t(random()) << 32) ^ random() ^ (NetClockMs() << 20);
        w::Packet added;
        added.kind = w::kNodeAdded;
        added.instance = desc.instance;
        added.id = id;
        added.token = token;
        // Sent while the newcomer is still a stranger, so it does not receive its own
        // announcement. For the same reason the node list below is built before `member` is set.
        SendToMembers(added);
        reply.id = id;
        reply.token = token;
        reply.hostId = self;
        reply.nextId = nextId;
        reply.sessionFlags = desc.flags;
        reply.maxPlayers = desc.maxPlayers;
        reply.text = desc.name;
        for (auto& other : links)
            if (other->member && other->peer)
                reply.nodes.push_back(w::NodeInfo{other->id, other->peer->address.host, other->peer->address.port, 0});
        for (auto& [pid, player] : players)
            reply.players.push_back(w::PlayerInfo{pid, player.flags, player.shortName, player.longName, player.data});
        l.member = true;
        l.id = id;
        Send(&l, reply);
    }

    // The joining side of the host's reply. It takes over the id, the session and the players,
    // then asks each other member for a link. The join is complete only when those links are
    // settled, so that the game starts with everyone reachable.
    void Joined(Link& l, const w::Packet& p)
    {
        if (p.result != w::kJoinOk) {
            joinOutcome = p.result == w::kJoinBadPassword ? NetResult::InvalidPassword : NetResult::Failed;
            enet_peer_disconnect_later(l.peer, 0);
            return;
        }
        self = p.id;
        selfToken = p.token;
        hostId = p.hostId;
        // Keeps the next id above this node's own, whatever the host sent.
        nextId = std::max(p.nextId, self + 1);
        desc.flags = p.sessionFlags;
        desc.maxPlayers = p.maxPlayers;
        desc.name = p.text;
        l.member = true;
        l.id = hostId;
        // The game gets no system messages for these players, as it has no local player yet; it
        // can ask Players for them once Open has returned.
        for (const w::PlayerInfo& info : p.players) {
            Player& player = players[info.id];
            player.flags = info.flags & kNetPlayerServer;
            player.shortName = info.shortName;
            player.longName = info.longName;
            player.data = info.data;
        }
        helloWaiting = 0;
        // The host's own link is there already. Suppose two other members are listed: helloWaiting
        // becomes 2, one answers and leaves 1, the other stays silent until its link expires, and
        // at 0 the join ends with Ok.
        for (const w::NodeInfo& n : p.nodes) {
            if (n.id == self || n.id == hostId)
                continue;
            ENetAddress a{};
            a.host = n.ipv4;
            a.port = n.port;
            if (Link* member = Connect(a)) {
                member->id = n.id;
                ++helloWaiting;
            }
        }
        if (helloWaiting == 0)
            joinOutcome = NetResult::Ok;
    }

    // Records how a message ended on one link and reports to the game once the last link is done.
    // For three members, Ok, Failed and Ok take `remaining` from 3 to 0, and the report is Failed
    // because `cancelled` was set on the way. Unknown ids are ignored.
    void Settle(uint32_t id, NetResult result)
    {
        auto it = pending.find(id);
        if (it == pending.end())
            return;
        Pending& s = it->second;
        if (result != NetResult::Ok && result != NetResult::Cancelled)
            s.cancelled = true;
        if (result == NetResult::Cancelled)
            s.cancelled = true;
        if (s.remaining > 0 && --s.remaining > 0)
            return;
        if (s.wantComplete && local) {
            NetSystemMessage m;
            m.type = kNetSysSendComplete;
            m.messageId = id;
            m.receiver = s.to;
            // When the last link ended well but an earlier one did not, the report is Failed;
            // otherwise the last link's own result is given.
            m.result = s.cancelled ? (result == NetResult::Ok ? NetResult::Failed : result) : NetResult::Ok;
            PostSystem(m);
        }
        pending.erase(it);
    }

    void FillWindows()
    {
        for (auto& l : links) {
            if (!l->member || !l->peer)
                continue;
            // With 40 messages waiting, 32 go out and 8 stay queued; each acknowledgement lets one
            // more leave on the next pass. What is still queued can be cancelled, what is in
            // flight cannot.
            while (l->inFlight.size() < kWindow && !l->queue.empty()) {
                Queued q = std::move(l->queue.front());
                l->queue.pop_front();
                ENetPacket* packet = enet_packet_create(q.packet.data(), q.packet.size(), ENET_PACKET_FLAG_RELIABLE);
                if (packet && enet_peer_send(l->peer, kReliable, packet) == 0)
                    l->inFlight.insert(q.id);
                else {
                    if (packet)
                        enet_packet_destroy(packet);
                    Settle(q.id, NetResult::Failed);
                }
            }
        }
    }

    void ReleaseDelayed()
    {
        if (delayed.empty())
            return;
        const uint64_t now = NetClockMs();
        // Jitter can make a later message due earlier, and sorting by due time is what brings such
        // reordering about. Equal times fall back to the order of arrival.
        std::sort(delayed.begin(), delayed.end(),
                  [](const Delayed& a, const Delayed& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
        size_t n = 0;
        while (n < delayed.size() && delayed[n].due <= now) {
            Post(delayed[n].message.from, delayed[n].message.to, std::move(delayed[n].message.bytes));
            ++n;
        }
        delayed.erase(delayed.begin(), delayed.begin() + n);
    }

    // --- enumeration ---------------------------------------------------------------------------------------

    bool OpenEnumSocket()
    {
        if (enumSocket != ENET_SOCKET_NULL)
            return true;
        EnsureEnet();
        enumSocket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        if (enumSocket == ENET_SOCKET_NULL)
            return false;
        // DrainReplies reads until nothing is left, so a blocking socket would stop it there while
        // it holds the lock.
        enet_socket_set_option(enumSocket, ENET_SOCKOPT_NONBLOCK, 1);
        enet_socket_set_option(enumSocket, ENET_SOCKOPT_BROADCAST, 1);
        ENetAddress a{};
        a.host = LoopbackOrAny(address);
        a.port = 0;
        if (enet_socket_bind(enumSocket, &a) != 0) {
            enet_socket_destroy(enumSocket);
            enumSocket = ENET_SOCKET_NULL;
            return false;
        }
        return true;
    }

    // Reads every waiting reply and notes or refreshes its session, keyed by instance. Replies
    // that do not decode or belong to another application count as bad packets.
    void DrainReplies(const Guid& application)
    {
        uint8_t data[8192];
        for (;;) {
            ENetAddress from{};
            ENetBuffer buffer{data, sizeof data};
            const int got = enet_socket_receive(enumSocket, &from, &buffer, 1);
            if (got <= 0)
                break;
            w::EnumReply reply;
            if (!w::DecodeReply(data, size_t(got), reply) || reply.application != application) {
                ++bad;
                continue;
            }
            heard = true;
            Enumerated& e = sessions[reply.instance];
            e.desc.instance = reply.instance;
            e.desc.application = reply.application;
            e.desc.flags = reply.flags;
            e.desc.maxPlayers = reply.maxPlayers;
            e.desc.currentPlayers = reply.currentPlayers;
            e.desc.name = reply.name;
            e.address = from;
            e.address.port = reply.port;
            e.seen = NetClockMs();
        }
    }

    void Query(const Guid& application)
    {
        ENetAddress to{};
        to.port = port;
        // Without a usable address the query goes to the whole local network, and every host
        // listening on that port may answer.
        if (address.empty() || enet_address_set_host_ip(&to, address.c_str()) != 0)
            to.host = ENET_HOST_BROADCAST;
        const std::vector<uint8_t> bytes = w::EncodeQuery(w::EnumQuery{application, uint32_t(random())});
        ENetBuffer buffer{const_cast<uint8_t*>(bytes.data()), bytes.size()};
        enet_socket_send(enumSocket, &to, &buffer, 1);
        lastQuery = NetClockMs();
        queried = true;
    }
};

thread_local NetPlay::Node* NetPlay::Node::pumping = nullptr;

NetPlay::NetPlay() : node_(std::make_unique<Node>()) {}

NetPlay::~NetPlay()
{
    Close();
}

NetResult NetPlay::InitializeConnection(const std::string& address, uint16_t port)
{
    std::lock_guard<std::mutex> guard(node_->lock);
    node_->address = address;
    node_->port = port == 0 ? kNetDefaultPort : port;
    return NetResult::Ok;
}

uint16_t NetPlay::Port() const
{
    std::lock_guard<std::mutex> guard(node_->lock);
    return node_->Port();
}

NetResult NetPlay::EnumSessions(const NetSessionDesc& filter, uint32_t,
                                const std::function<bool(const NetSessionDesc*)>& callback, uint32_t flags)
{
    std::vector<NetSessionDesc> found;
    bool heard = false;
    {
        // The lock ends with this block. The callback below runs without it, so it may call other
        // methods of this object, such as Open, without blocking on itself.
        Node& n = *node_;
        std::lock_guard<std::mutex> guard(n.lock);
        // Ends the enumeration but keeps the sessions found, since Open looks up the address to
        // join among them.
        if (flags & kNetEnumStopAsync) {
            if (n.enumSocket != ENET_SOCKET_NULL)
                enet_socket_destroy(n.enumSocket);
            n.enumSocket = ENET_SOCKET_NULL;
            n.queried = n.heard = false;
            return NetResult::Ok;
        }
        if (!n.OpenEnumSocket())
            return NetResult::Failed;
        // Replies are read before the next query goes out, so the answers to a query show up in a
        // later call and the caller has to poll.
        n.DrainReplies(filter.application);
        // Taken after the replies were read, so it is not earlier than the time noted for them and
        // the unsigned age cannot wrap.
        const uint64_t now = NetClockMs();
        if (!n.queried || now - n.lastQuery >= kQueryIntervalMs)
            n.Query(filter.application);
        for (auto it = n.sessions.begin(); it != n.sessions.end();) {
            if (now - it->second.seen > kSessionKeptMs) {
                it = n.sessions.erase(it);
                continue;
            }
            const NetSessionDesc& d = it->second.desc;
            // A limit of 0 means no limit. With a limit of 4 and 4 present the session is full,
            // and it is left out only when the caller asks for available ones. Sessions with a
            // password are left out unless asked for.
            const bool full = d.maxPlayers != 0 && d.currentPlayers >= d.maxPlayers;
            const bool locked = (d.flags & kNetSessionPasswordRequired) != 0;
            if (!(full && (flags & kNetEnumAvailable)) && !(locked && !(flags & kNetEnumPasswordRequired)))
                found.push_back(d);
            ++it;
        }
        heard = n.heard;
    }
    for (const NetSessionDesc& d : found)
        if (!callback(&d))
            break;
    // The null marks the end of the list and is sent even when the callback stopped early or
    // nothing was found.
    callback(nullptr);
    return heard || !(flags & kNetEnumReturnStatus) ? NetResult::Ok : NetResult::Connecting;
}

// Creates a session at once, or joins one in steps. The first join call sends the request and
// later calls look at the outcome. With kNetOpenReturnStatus each call returns Connecting while
// the join goes on; without it the call waits here. Either way only a call of Open moves the node
// from Joining to Open.
NetResult NetPlay::Open(const NetSessionDesc& desc, uint32_t flags)
{
    Node& n = *node_;
    {
        std::lock_guard<std::mutex> guard(n.lock);
        // A test hook that makes the next calls answer Connecting without doing anything.
        if (n.hooks.forcedConnecting > 0) {
            --n.hooks.forcedConnecting;
            return NetResult::Connecting;
        }
        if (flags & kNetOpenCreate) {
            if (n.state != Node::State::None)
                return NetResult::InvalidParams;
            const uint16_t port = n.port == kNetAnyPort ? 0 : n.port;
            if (!n.host && !n.MakeHost(LoopbackOrAny(n.address), port))
                return NetResult::Failed;
            n.desc = desc;
            n.desc.password = desc.password.substr(0, netwire::kMaxPassword);
            n.desc.name = desc.name.substr(0, netwire::kMaxSessionName);
            if (!NewGuid(n.desc.instance))
                return NetResult::Failed;
            n.state = Node::State::Open;
            n.isHost = true;
            n.self = kNetServerPlayer;
            n.hostId = kNetServerPlayer;
            n.nextId = 2;
            return NetResult::Ok;
        }
        if (!(flags & kNetOpenJoin))
            return NetResult::InvalidParams;
        if (n.state == Node::State::None) {
            ENetAddress to{};
            auto known = n.sessions.find(desc.instance);
            // A session found by enumeration is joined where its reply came from; otherwise the
            // configured address and port have to do.
            if (known != n.sessions.end()) {
                to = known->second.address;
            } else {
                to.port = n.port == kNetAnyPort ? kNetDefaultPort : n.port;
                if (n.address.empty() || enet_address_set_host_ip(&to, n.address.c_str()) != 0)
                    return NetResult::NoSession;
            }
            if (!n.host && !n.MakeHost(LoopbackOrAny(n.address), 0))
                return NetResult::Failed;
            n.desc = desc;
            n.state = Node::State::Joining;
            n.isHost = false;
            n.joinOutcome = NetResult::Connecting;
            n.joinStarted = NetClockMs();
            Node::Link* link = n.Connect(to);
            if (!link)
                return NetResult::Failed;
            // Marks the link whose connect event sends the join request instead of a greeting. The
            // lock is held since Connect, so the service thread cannot handle that event too
            // early.
            link->toHost = true;
        } else if (n.state != Node::State::Joining) {
            return NetResult::InvalidParams;
        }
    }
    // Without the status flag the caller waits here for the outcome.
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(n.lock);
            if (n.state != Node::State::Joining)
                return NetResult::InvalidParams;
            const NetResult outcome = n.joinOutcome;
            if (outcome == NetResult::Ok) {
                n.state = Node::State::Open;
                n.desc.password.clear(); // a member has no use for it
                return NetResult::Ok;
            }
            // Puts everything back so that Open can be tried again. The ENet host stays for the
            // next attempt. The peers' data is cleared because the links it points to are freed
            // here.
            if (outcome != NetResult::Connecting) {
                n.state = Node::State::None;
                n.desc = NetSessionDesc{};
                n.players.clear();
                for (auto& l : n.links)
                    if (l->peer) {
                        l->peer->data = nullptr;
                        enet_peer_disconnect_now(l->peer, 0);
                    }
                n.links.clear();
                return outcome;
            }
            if (flags & kNetOpenReturnStatus)
                return NetResult::Connecting;
        }
        // Slept without the lock; the service thread needs it to carry the join forward.
        std::this_thread::sleep_for(std::chrono::milliseconds(kServiceWaitMs));
    }
}

// Leaves the session and returns to the state in which Open may be called anew. The address, the
// port and the sessions found are kept. Closing twice does no harm.
NetResult NetPlay::Close()
{
    Node& n = *node_;
    // Before the lock is taken, since the thread needs that lock to finish its round.
    n.StopService();
    std::lock_guard<std::mutex> guard(n.lock);
    n.DestroyHost(true);
    n.state = Node::State::None;
    n.isHost = false;
    n.players.clear();
    n.local = 0;
    n.self = 0;
    n.event = nullptr;
    n.inbox.clear();
    n.delayed.clear();
    n.pending.clear();
    n.announced.clear();
    n.killed = false;
    return NetResult::Ok;
}

NetResult NetPlay::GetSessionDesc(NetSessionDesc& out) const
{
    std::lock_guard<std::mutex> guard(node_->lock);
    if (node_->state != Node::State::Open)
        return NetResult::NoSession;
    out = node_->desc;
    out.password.clear(); // kept to check those who join, never handed out
    out.currentPlayers = uint32_t(node_->NodeCount());
    return NetResult::Ok;
}

// Changes the session as its host and sends the change to the members. The password stays with the
// host; an empty one in `desc` keeps the old password.
NetResult NetPlay::SetSessionDesc(const NetSessionDesc& desc)
{
    Node& n = *node_;
    std::lock_guard<std::mutex> guard(n.lock);
    if (n.state != Node::State::Open)
        return NetResult::NoSession;
    if (!n.isHost)
        return NetResult::InvalidParams;
    n.desc.flags = desc.flags;
    n.desc.maxPlayers = desc.maxPlayers;
    n.desc.name = desc.name.substr(0, netwire::kMaxSessionName);
    if (!desc.password.empty())
        n.desc.password = desc.password.substr(0, netwire::kMaxPassword);
    netwire::Packet p;
    p.kind = netwire::kSessionDesc;
    p.sessionFlags = n.desc.flags;
    p.maxPlayers = n.desc.maxPlayers;
    p.text = n.desc.name;
    n.SendToMembers(p);
    enet_host_flush(n.host);
    return NetResult::Ok;
}

NetResult NetPlay::CreatePlayer(NetId& id, const std::string& shortName, const std::string& longName, Event* event,
                                const void* data, uint32_t size, uint32_t flags)
{
    Node& n = *node_;
    std::lock_guard<std::mutex> guard(n.lock);
    if (n.state != Node::State::Open)
        return NetResult::NoSession;
    // A node has at most one player, and only the node with the id kNetServerPlayer may flag its
    // player as server. Names and data are limited to what the wire format allows.
    if (n.local != 0 || ((flags & kNetPlayerServer) && n.self != kNetServerPlayer) ||
        shortName.size() > netwire::kMaxName || longName.size() > netwire::kMaxName ||
        size > netwire::kMaxPlayerData || (size > 0 && !data))
        return NetResult::InvalidParams;
    Node::Player& p = n.players[n.self];
    p.flags = flags & kNetPlayerServer;
    p.shortName = shortName;
    p.longName = longName;
    p.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    n.local = n.self;
    n.event = event;
    netwire::Packet packet;
    packet.kind = netwire::kCreatePlayer;
    packet.players.push_back(netwire::PlayerInfo{n.self, p.flags, p.shortName, p.longName, p.data});
    n.SendToMembers(packet);
    enet_host_flush(n.host);
    id = n.self;
    return NetResult::Ok;
}

// Removes the local player, which works even after the session is lost, or, on the host, sends
// another member away. The node stays in the session when only its own player goes.
NetResult NetPlay::DestroyPlayer(NetId id)
{
    Node& n = *node_;
    std::lock_guard<std::mutex> guard(n.lock);
    if (n.state != Node::State::Open && n.state != Node::State::Lost)
        return NetResult::NoSession;
    netwire::Packet p;
    p.id = id;
    if (id == n.local && id != 0) {
        p.kind = netwire::kDestroyPlayer;
        n.SendToMembers(p);
        enet_host_flush(n.host);
        n.players.erase(id);
        n.local = 0;
        n.event = nullptr;
        return NetResult::Ok;
    }
    Node::Link* link = n.MemberLink(id);
    if (!link || !n.isHost)
        return NetResult::InvalidPlayer;
    p.kind = netwire::kKick;
    // Sent while the member is still in the list, so it receives the kick too and learns that its
    // session is over. The disconnect below waits until that packet is out.
    n.SendToMembers(p);
    enet_host_flush(n.host);
    n.players.erase(id);
    link->member = false; // its departure is no news to the one who sent it away
    link->since = NetClockMs(); // a stranger from now on: it has that long to take its leave
    link->queue.clear();
    if (link->peer)
        enet_peer_disconnect_later(link->peer, 0);
    return NetResult::Ok;
}

NetResult NetPlay::GetPlayerFlags(NetId id, uint32_t& flags) const
{
    std::lock_guard<std::mutex> guard(node_->lock);
    auto it = node_->players.find(id);
    if (it == node_->players.end())
        return NetResult::InvalidPlayer;
    flags = it->second.flags | (id == node_->local ? kNetPlayerLocal : 0);
    return NetResult::Ok;
}

NetResult NetPlay::GetPlayerName(NetId id, std::string& shortName, std::string& longName) const
{
    std::lock_guard<std::mutex> guard(node_->lock);
    auto it = node_->players.find(id);
    if (it == node_->players.end())
        return NetResult::InvalidPlayer;
    shortName = it->second.shortName;
    longName = it->second.longName;
    return NetResult::Ok;
}

std::vector<NetId> NetPlay::Players() const
{
    std::lock_guard<std::mutex> guard(node_->lock);
    std::vector<NetId> ids;
    for (auto& [id, player] : node_->players)
        ids.push_back(id);
    return ids;
}

// `size` is the room in the buffer on entry and the size of the data on return. Calling with a
// null buffer gives BufferTooSmall and the size needed, even when the data is empty.
NetResult NetPlay::GetPlayerData(NetId id, void* buffer, uint32_t& size) const
{
    std::lock_guard<std::mutex> guard(node_->lock);
    auto it = node_->players.find(id);
    if (it == node_->players.end())
        return NetResult::InvalidPlayer;
    const std::vector<uint8_t>& data = it->second.data;
    const bool fits = buffer && size >= data.size();
    if (fits && !data.empty())
        std::memcpy(buffer, data.data(), data.size());
    size = uint32_t(data.size());
    return fits ? NetResult::Ok : NetResult::BufferTooSmall;
}

NetResult NetPlay::SetPlayerData(NetId id, const void* data, uint32_t size, uint32_t)
{
    Node& n = *node_;
    std::lock_guard<std::mutex> guard(n.lock);
    if (id == 0 || id != n.local)
        return NetResult::InvalidPlayer;
    if (size > netwire::kMaxPlayerData || (size > 0 && !data))
        return NetResult::InvalidParams;
    Node::Player& p = n.players[id];
    p.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    netwire::Packet packet;
    packet.kind = netwire::kSetData;
    packet.players.push_back(netwire::PlayerInfo{id, p.flags, {}, {}, p.data});
    n.SendToMembers(packet);
    enet_host_flush(n.host);
    return NetResult::Ok;
}

// Hands out the oldest message and removes it. When the buffer is null or too small, the message
// stays, `size` tells the room it needs, and `from` and `to` are not set.
NetResult NetPlay::Receive(NetId& from, NetId& to, void* buffer, uint32_t& size)
{
    std::lock_guard<std::mutex> guard(node_->lock);
    if (node_->inbox.empty())
        return NetResult::NoMessages;
    Node::Message& m = node_->inbox.front();
    if (!buffer || size < m.bytes.size()) {
        size = uint32_t(m.bytes.size());
        return NetResult::BufferTooSmall;
    }
    if (!m.bytes.empty())
        std::memcpy(buffer, m.bytes.data(), m.bytes.size());
    size = uint32_t(m.bytes.size());
    from = m.from;
    to = m.to;
    node_->inbox.pop_front();
    return NetResult::Ok;
}

// Sends to one member, or to all others when `to` is 0. A plain message is sent once and
// forgotten. A guaranteed one is queued on each target's link; Ok or Pending then means queued,
// and with kNetSendAsync a system message later reports how it ended, unless kNetSendNoComplete is
// set.
NetResult NetPlay::SendEx(NetId from, NetId to, uint32_t flags, const void* data, uint32_t size, uint32_t, uint32_t,
                          uint32_t* messageId)
{
    Node& n = *node_;
    std::lock_guard<std::mutex> guard(n.lock);
    if (n.state != Node::State::Open)
        return NetResult::NoSession;
    if (from == 0 || from != n.local || (size > 0 && !data) || size > netwire::kMaxMessage)
        return NetResult::InvalidParams;
    std::vector<Node::Link*> targets;
    for (auto& l : n.links)
        if (l->member && (to == 0 || l->id == to))
            targets.push_back(l.get());
    if (to != 0 && targets.empty())
        return NetResult::InvalidPlayer;
    netwire::Packet p;
    p.kind = netwire::kMessage;
    p.id = from;
    p.to = to;
    p.payload.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    if (!(flags & kNetSendGuaranteed)) {
        for (Node::Link* l : targets)
            n.Send(l, p, false);
        enet_host_flush(n.host);
        return NetResult::Ok;
    }
    p.messageId = n.nextMessageId++;
    // The counter skips 0 when it wraps, because 0 in a packet asks for no acknowledgement and in
    // CancelMessage stands for all messages.
    if (n.nextMessageId == 0)
        n.nextMessageId = 1;
    const bool async = (flags & kNetSendAsync) != 0;
    Node::Pending& pend = n.pending[p.messageId];
    pend.to = to;
    pend.remaining = uint32_t(targets.size());
    pend.wantComplete = async && !(flags & kNetSendNoComplete);
    const std::vector<uint8_t> bytes = netwire::Encode(p);
    for (Node::Link* l : targets)
        l->queue.push_back(Node::Queued{p.messageId, bytes});
    // Sending to everyone while alone in the session has nobody to wait for, so the message is
    // complete at once.
    if (targets.empty())
        n.Settle(p.messageId, NetResult::Ok);
    n.FillWindows();
    enet_host_flush(n.host);
    if (messageId)
        *messageId = p.messageId;
    return async ? NetResult::Pending : NetResult::Ok;
}

// Cancels what still waits in the queues, either one message or, with 0, all of them. Copies
// already sent run their course. Naming a message that is queued nowhere gives InvalidParams.
NetResult NetPlay::CancelMessage(uint32_t messageId)
{
    Node& n = *node_;
    std::lock_guard<std::mutex> guard(n.lock);
    std::vector<uint32_t> cancelled;
    for (auto& l : n.links)
        for (auto it = l->queue.begin(); it != l->queue.end();) {
            if (messageId == 0 || it->id == messageId) {
                cancelled.push_back(it->id);
                it = l->queue.erase(it);
            } else {
                ++it;
            }
        }
    // An id appears once for each link it was queued on, and each settles one link. If some copies
    // are in flight, the report waits for them.
    for (uint32_t id : cancelled)
        n.Settle(id, NetResult::Cancelled);
    return cancelled.empty() && messageId != 0 ? NetResult::InvalidParams : NetResult::Ok;
}

NetResult NetPlay::GetMessageQueue(NetId, NetId to, uint32_t& messages, uint32_t& bytes) const
{
    std::lock_guard<std::mutex> guard(node_->lock);
    messages = bytes = 0;
    for (auto& l : node_->links)
        if (l->member && (to == 0 || l->id == to)) {
            // Counts per link, so a message queued for three members counts three times. The bytes
            // cover only the messages still in the queues.
            messages += uint32_t(l->queue.size() + l->inFlight.size());
            for (const Node::Queued& q : l->queue)
                bytes += uint32_t(q.packet.size());
        }
    return NetResult::Ok;
}

namespace {

// Commands that carry data and still wait to be sent or acknowledged; the transport's own pings and
// handshakes come and go on their own.
bool CarriesData(ENetList& commands)
{
    // ENet puts the list node first in each command, so the iterator can be cast to the command
    // itself.
    for (ENetListIterator it = enet_list_begin(&commands); it != enet_list_end(&commands); it = enet_list_next(it))
        if (reinterpret_cast<ENetOutgoingCommand*>(it)->packet)
            return true;
    return false;
}

} // namespace

// Tells whether nothing is on its way any more: no queued or unacknowledged message to the given
// members, no data left in ENet's own lists, and no datagram waiting unread. A node without a
// host, or a killed one, has nothing to wait for.
bool NetPlay::Settled(NetId to) const
{
    std::lock_guard<std::mutex> guard(node_->lock);
    Node& n = *node_;
    if (!n.host || n.killed)
        return true;
    for (auto& l : n.links) {
        if (!l->member || (to != 0 && l->id != to))
            continue;
        if (!l->queue.empty() || !l->inFlight.empty())
            return false;
        if (l->peer && (CarriesData(l->peer->outgoingCommands) || CarriesData(l->peer->sentReliableCommands)))
            return false;
    }
    // A wait of 0 only looks; a readable socket means that the service thread still has something
    // to handle.
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    return enet_socket_wait(n.host->socket, &condition, 0) == 0 && !(condition & ENET_SOCKET_WAIT_RECEIVE);
}

// Chat goes over the reliable channel but outside the window, so it has no message id, gives no
// completion message and cannot be cancelled. Sending to everyone while alone is Ok; a single
// receiver must be a member.
NetResult NetPlay::SendChatMessage(NetId from, NetId to, const std::string& text)
{
    Node& n = *node_;
    std::lock_guard<std::mutex> guard(n.lock);
    if (n.state != Node::State::Open)
        return NetResult::NoSession;
    if (from == 0 || from != n.local || text.size() > netwire::kMaxChat)
        return NetResult::InvalidParams;
    netwire::Packet p;
    p.kind = netwire::kChat;
    p.id = from;
    p.to = to;
    p.text = text;
    bool sent = false;
    for (auto& l : n.links)
        if (l->member && (to == 0 || l->id == to)) {
            n.Send(l.get(), p);
            sent = true;
        }
    enet_host_flush(n.host);
    return sent || to == 0 ? NetResult::Ok : NetResult::InvalidPlayer;
}

void NetPlay::SetTestHooks(const NetTestHooks& hooks)
{
    std::lock_guard<std::mutex> guard(node_->lock);
    node_->hooks = hooks;
    node_->random.seed(hooks.seed);
    // Time-outs are otherwise set only when a link comes up, so links that already exist are given
    // the new ones here.
    for (auto& l : node_->links)
        if (l->peer)
            node_->ApplyTimeout(l->peer);
}

// Makes the node fall silent as if its machine had failed: the others get no goodbye and must find
// out by time-out. The flag also keeps a later Close from sending one.
void NetPlay::Kill()
{
    node_->killed = true;
    node_->StopService();
}

uint32_t NetPlay::BadPacketCount() const
{
    return node_->bad.load();
}

} // namespace plat
