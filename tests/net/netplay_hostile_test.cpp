// Hostile links against a real host and a real joiner of the session layer, on 127.0.0.1: malformed, forged and
// out-of-role packets from a stranger and from a member, a flood, links that connect and say nothing, and a
// member that never answers a newcomer's greeting. Each is refused or outlived, and host and joiner go on
// talking.
#include "hostile_peer.h"
#include "net/netplay_fixture.h"
#include "platform/netplay_wire.h"

#include <chrono>
#include <cstring>

namespace netplay_hostile_test {

using hostile_peer::HostilePeer;
using namespace nettest;
using plat::NetResult;
namespace w = plat::netwire;

// Packets by hand, field by field, so that a length or a count can say what it likes.
struct Raw
{
    std::vector<uint8_t> b;
    Raw& U8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Raw& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    Raw& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    Raw& U64(uint64_t v) { return U32(uint32_t(v)).U32(uint32_t(v >> 32)); }
    Raw& Id(const plat::Guid& g)
    {
        uint8_t bytes[16];
        g.ToBytes(bytes);
        b.insert(b.end(), bytes, bytes + 16);
        return *this;
    }
    // A length field followed by fewer (or more) bytes than it says.
    Raw& Text(uint32_t said, const std::string& bytes) { return U32(said).Bytes(bytes); }
    Raw& Bytes(const std::string& bytes)
    {
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }
};

w::Packet Of(w::Kind kind)
{
    w::Packet p;
    p.kind = kind;
    return p;
}

std::vector<uint8_t> Number(uint32_t n)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &n, 4);
    return b;
}

plat::NetTestHooks Quick(uint32_t strangerMs, uint32_t leaveMs = 400)
{
    plat::NetTestHooks hooks;
    hooks.strangerTimeoutMs = strangerMs;
    hooks.leaveTimeoutMs = leaveMs;
    return hooks;
}

// Joins as the fixture does, but tries again while the time lasts: a host whose places are all taken lets a
// joiner in only once one is free.
NetResult JoinWithin(Node& node, uint16_t port, int ms)
{
    plat::NetSessionDesc found;
    if (!Find(node, port, found))
        return NetResult::NoSession;
    NetResult r = NetResult::Connecting;
    WaitUntil([&] {
        r = node.play.Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus);
        return r == NetResult::Ok;
    }, ms);
    if (r == NetResult::Ok)
        r = node.play.CreatePlayer(node.id, "Ann", "Ann long", &node.event, nullptr, 0, 0);
    return r;
}

plat::Guid Instance(Node& host)
{
    plat::NetSessionDesc desc;
    EXPECT_EQ(host.play.GetSessionDesc(desc), NetResult::Ok);
    return desc.instance;
}

// A guaranteed message each way between two nodes still gets through.
void ExpectTalking(Node& a, Node& b, uint32_t n)
{
    const std::vector<uint8_t> m = Number(n);
    const size_t atB = b.From(a.id).size(), atA = a.From(b.id).size();
    ASSERT_EQ(a.play.SendEx(a.id, b.id, plat::kNetSendGuaranteed, m.data(), 4, 0, 0, nullptr), NetResult::Ok);
    ASSERT_EQ(b.play.SendEx(b.id, a.id, plat::kNetSendGuaranteed, m.data(), 4, 0, 0, nullptr), NetResult::Ok);
    EXPECT_TRUE(WaitUntil([&] { return b.From(a.id).size() == atB + 1 && a.From(b.id).size() == atA + 1; }, 8000))
        << a.id << " and " << b.id << " no longer talk";
}

// Every kind of the wire cut short, with a byte too many, and with lengths and counts of 0, -1, 0x7FFFFFFF and
// one past the end: no node can read them, whoever sends them.
std::vector<std::pair<std::string, std::vector<uint8_t>>> MalformedPackets(const plat::Guid& instance, uint32_t sender)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    cases.push_back({"nothing", {}});
    for (uint8_t kind : {0, 14, 99, 255})
        cases.push_back({"kind " + std::to_string(kind), Raw().U8(kind).U32(sender).b});
    w::Packet join = Of(w::kJoin);
    join.application = App();
    join.instance = instance;
    join.password = "pw";
    w::Packet reply = Of(w::kJoinReply);
    reply.text = "GAME";
    reply.nodes.push_back(w::NodeInfo{5, 0x0100007F, 1, 2});
    reply.players.push_back(w::PlayerInfo{5, 0, "A", "B", {1}});
    w::Packet hello = Of(w::kHello);
    hello.instance = instance;
    hello.id = sender;
    w::Packet player = Of(w::kCreatePlayer);
    player.players.push_back(w::PlayerInfo{sender, 0, "Eve", "Eve long", {1, 2, 3}});
    w::Packet chat = Of(w::kChat);
    chat.id = sender;
    chat.text = "hi";
    w::Packet message = Of(w::kMessage);
    message.id = sender;
    message.messageId = 7;
    message.payload = {1, 2, 3, 4};
    w::Packet desc = Of(w::kSessionDesc);
    desc.text = "NAME";
    w::Packet kick = Of(w::kKick);
    kick.id = sender;
    for (const w::Packet& p : {join, reply, hello, player, chat, message, desc, kick}) {
        const std::vector<uint8_t> whole = w::Encode(p);
        const std::string kind = "kind " + std::to_string(int(p.kind));
        for (size_t cut : {size_t(1), whole.size() / 2, whole.size() - 1})
            if (cut < whole.size() && cut > 0)
                cases.push_back({kind + " cut to " + std::to_string(cut), {whole.begin(), whole.begin() + ptrdiff_t(cut)}});
        std::vector<uint8_t> longer = whole;
        longer.push_back(0);
        cases.push_back({kind + " with a byte too many", longer});
    }
    for (uint32_t said : {0xFFFFFFFFu, 0x7FFFFFFFu, 3u, 0u}) {
        const std::string n = std::to_string(said);
        cases.push_back({"password length " + n, Raw().U8(w::kJoin).Id(App()).Id(instance).Text(said, "pw").b});
        cases.push_back({"chat length " + n, Raw().U8(w::kChat).U32(sender).U32(0).Text(said, "hi").b});
        cases.push_back({"payload length " + n, Raw().U8(w::kMessage).U32(sender).U32(0).U32(0).Text(said, "ab").b});
        cases.push_back({"name length " + n,
                         Raw().U8(w::kCreatePlayer).U32(sender).U32(0).Text(said, "E").Text(0, "").Text(0, "").b});
        cases.push_back({"session name length " + n, Raw().U8(w::kSessionDesc).U32(0).U32(0).Text(said, "NA").b});
        // The reply's node and player counts.
        Raw counted;
        counted.U8(w::kJoinReply).U8(0).U32(5).U64(1).U32(1).U32(6).U32(0).U32(15).Text(0, "").U32(said);
        cases.push_back({"node count " + n, counted.b});
    }
    // Values past the limits, with the bytes to match.
    cases.push_back({"a chat past its limit",
                     Raw().U8(w::kChat).U32(sender).U32(0).Text(w::kMaxChat + 1, std::string(w::kMaxChat + 1, 'x')).b});
    cases.push_back({"65 nodes", Raw().U8(w::kJoinReply).U8(0).U32(5).U64(1).U32(1).U32(6).U32(0).U32(15).Text(0, "")
                                     .U32(w::kMaxNodes + 1).b});
    cases.push_back({"player data past its limit",
                     Raw().U8(w::kSetData).U32(sender).U32(0).Text(0, "").Text(0, "")
                         .Text(w::kMaxPlayerData + 1, std::string(w::kMaxPlayerData + 1, 'd')).b});
    return cases;
}

TEST(NetPlayHostile, MalformedForgedAndOutOfRolePacketsAreRefusedAndTheSessionGoesOn)
{
    Node host, ann;
    Host(host, {}, Quick(60000, 0)); // the strangers' links stay open while the cases take their turns
    ASSERT_EQ(Join(ann, host.play.Port(), "", "Ann"), NetResult::Ok);
    const plat::Guid instance = Instance(host);

    // A member that joined as it should and sends what a member must not.
    HostilePeer eve;
    w::Packet reply;
    ASSERT_TRUE(eve.Join(host.play.Port(), App(), instance, reply));
    const uint32_t eveId = reply.id;
    w::Packet own = Of(w::kCreatePlayer);
    own.players.push_back(w::PlayerInfo{eveId, 0, "Eve", "Eve long", {}});
    eve.Send(0, own);
    ASSERT_TRUE(WaitUntil([&] { return host.play.Players().size() == 3; }));

    const auto refused = [&](const std::string& what, const std::function<void()>& send) {
        SCOPED_TRACE(what);
        const uint32_t before = host.play.BadPacketCount();
        send();
        EXPECT_TRUE(WaitUntil([&] { return host.play.BadPacketCount() >= before + 1; }, 3000));
    };
    // Out of role or in another's name, from the member.
    const auto forged = [&](w::Kind kind, auto fill) {
        w::Packet p = Of(kind);
        fill(p);
        refused("forged kind " + std::to_string(int(kind)), [&] { eve.Send(0, p); });
    };
    forged(w::kJoinReply, [&](w::Packet& p) { p.id = 9; });
    forged(w::kNodeAdded, [&](w::Packet& p) { p.instance = instance, p.id = 9, p.token = 1; });
    forged(w::kHello, [&](w::Packet& p) { p.instance = instance, p.id = ann.id; });
    forged(w::kJoin, [&](w::Packet& p) { p.application = App(), p.instance = instance; });
    forged(w::kCreatePlayer, [&](w::Packet& p) { p.players.push_back(w::PlayerInfo{ann.id, 0, "Ann", "x", {}}); });
    forged(w::kCreatePlayer, [&](w::Packet& p) {
        p.players.push_back(w::PlayerInfo{plat::kNetServerPlayer, plat::kNetPlayerServer, "Boss", "x", {}});
    });
    forged(w::kSetData, [&](w::Packet& p) { p.players.push_back(w::PlayerInfo{ann.id, 0, "", "", {6, 6, 6}}); });
    forged(w::kDestroyPlayer, [&](w::Packet& p) { p.id = ann.id; });
    forged(w::kKick, [&](w::Packet& p) { p.id = ann.id; });
    forged(w::kChat, [&](w::Packet& p) { p.id = ann.id, p.text = "I am Ann"; });
    forged(w::kChat, [&](w::Packet& p) { p.id = eveId, p.to = ann.id, p.text = "not for the host"; });
    forged(w::kMessage, [&](w::Packet& p) { p.id = ann.id, p.payload = Number(666); });
    forged(w::kMessage, [&](w::Packet& p) { p.id = eveId, p.to = 0x7FFFFFFF, p.payload = Number(666); });
    forged(w::kAck, [&](w::Packet& p) { p.messageId = 0xFFFFFFFF; });
    forged(w::kSessionDesc, [&](w::Packet& p) { p.text = "TAKEN", p.maxPlayers = 1; });
    // Malformed, from the member and from a stranger; the stranger's link is refused, so each has a link of its
    // own.
    const auto malformed = MalformedPackets(instance, eveId);
    HostilePeer strangers(malformed.size() + 8);
    const auto stranger = [&](const std::vector<uint8_t>& bytes) {
        const int link = strangers.NewLink(host.play.Port());
        ASSERT_GE(link, 0);
        strangers.Send(size_t(link), bytes);
    };
    for (const auto& [what, bytes] : malformed) {
        refused("member: " + what, [&] { eve.Send(0, bytes); });
        refused("stranger: " + what, [&] { stranger(bytes); });
    }
    // What only a member may send, from a stranger; and a greeting with a token the host never gave.
    for (w::Kind kind : {w::kChat, w::kMessage, w::kCreatePlayer, w::kKick, w::kAck}) {
        w::Packet p = Of(kind);
        p.id = ann.id;
        if (kind == w::kCreatePlayer)
            p.players.push_back(w::PlayerInfo{ann.id, 0, "Ann", "x", {}});
        refused("stranger sends kind " + std::to_string(int(kind)), [&] { stranger(w::Encode(p)); });
    }
    w::Packet hello = Of(w::kHello);
    hello.instance = instance;
    hello.id = eveId + 1;
    hello.token = 12345;
    stranger(w::Encode(hello)); // an id the host never announced: held until its time is up
    w::Packet wrongSession = Of(w::kJoin);
    wrongSession.application = App();
    wrongSession.instance = plat::Guid{1, 2, 3, {}};
    stranger(w::Encode(wrongSession));
    EXPECT_TRUE(WaitUntil([&] { return !strangers.Arrived(w::kJoinReply).empty(); }));
    EXPECT_EQ(strangers.Arrived(w::kJoinReply).front().result, w::kJoinWrongSession);

    // Nothing of it took: the same players, no message or chat in another's name, the session as it was.
    EXPECT_EQ(host.play.Players(), (std::vector<plat::NetId>{host.id, ann.id, eveId}));
    EXPECT_EQ(ann.play.Players(), (std::vector<plat::NetId>{host.id, ann.id}));
    EXPECT_TRUE(host.From(ann.id).empty());
    EXPECT_TRUE(host.From(eveId).empty());
    EXPECT_TRUE(host.System(plat::kNetSysChat).empty());
    EXPECT_TRUE(host.System(plat::kNetSysDestroyPlayer).empty());
    EXPECT_TRUE(ann.System(plat::kNetSysSessionLost).empty());
    plat::NetSessionDesc now;
    ASSERT_EQ(host.play.GetSessionDesc(now), NetResult::Ok);
    EXPECT_EQ(now.name, "GAME");
    EXPECT_EQ(now.maxPlayers, 15u);
    ExpectTalking(ann, host, 1);
    // The member's own words still count as its own.
    w::Packet chat = Of(w::kChat);
    chat.id = eveId;
    chat.text = "my own";
    eve.Send(0, chat);
    EXPECT_TRUE(WaitUntil([&] { return host.System(plat::kNetSysChat).size() == 1; }));
}

// A member sends as fast as it can for a second: junk, forged messages and its own, on both channels. The host
// drops what it must and stays with the session.
TEST(NetPlayHostile, AFloodFromAMemberLeavesHostAndJoinerTalking)
{
    Node host, ann;
    Host(host);
    ASSERT_EQ(Join(ann, host.play.Port(), "", "Ann"), NetResult::Ok);
    HostilePeer eve;
    w::Packet reply;
    ASSERT_TRUE(eve.Join(host.play.Port(), App(), Instance(host), reply));
    w::Packet forged = Of(w::kMessage);
    forged.id = ann.id;
    forged.payload = Number(13);
    w::Packet own = Of(w::kMessage);
    own.id = reply.id;
    own.to = host.id;
    own.payload = std::vector<uint8_t>(1000, 0xEE);
    const std::vector<uint8_t> junk = Raw().U8(w::kChat).U32(reply.id).U32(0).Text(0xFFFFFFFF, "x").b;
    size_t sent = 0;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
         std::chrono::steady_clock::now() < until; ++sent) {
        eve.Send(0, sent % 3 == 0 ? w::Encode(forged) : sent % 3 == 1 ? junk : w::Encode(own), sent % 2 == 0);
        if (sent % 256 == 0)
            ExpectTalking(ann, host, uint32_t(sent)); // host and joiner talk right through it
    }
    EXPECT_GT(sent, 500u);
    EXPECT_GT(host.play.BadPacketCount(), 100u);
    ExpectTalking(ann, host, 0);
    for (const std::vector<uint8_t>& m : host.From(ann.id))
        EXPECT_NE(m, Number(13)) << "a forged message got through";
}

// Links that connect and never say a word take every place the host has; they are closed in time, and a joiner
// gets in.
TEST(NetPlayHostile, SilentLinksAreClosedInTimeSoThatJoinersGetIn)
{
    Node host, ann;
    Host(host, {}, Quick(800));
    HostilePeer crowd(64);
    EXPECT_EQ(crowd.Connect(host.play.Port(), 64), 64u) << "the host has room for 64 links";
    // Without a deadline they would stay as long as they like: far past this wait.
    ASSERT_EQ(JoinWithin(ann, host.play.Port(), 12000), NetResult::Ok);
    EXPECT_TRUE(WaitUntil([&] { return crowd.Up() == 0; })) << crowd.Up() << " silent links still open";
    ExpectTalking(ann, host, 1);
}

// A member that joined and never answers a newcomer's greeting: the newcomer joins without a link to it, and
// hears of its departure through the host.
TEST(NetPlayHostile, AMemberThatNeverAnswersAGreetingKeepsNobodyOut)
{
    Node host, ann, bob;
    Host(host, {}, Quick(600));
    auto silent = std::make_unique<HostilePeer>();
    w::Packet reply;
    ASSERT_TRUE(silent->Join(host.play.Port(), App(), Instance(host), reply));
    const plat::NetId silentId = reply.id;
    w::Packet own = Of(w::kCreatePlayer);
    own.players.push_back(w::PlayerInfo{silentId, 0, "Sid", "Sid long", {}});
    silent->Send(0, own);
    ASSERT_TRUE(WaitUntil([&] { return host.play.Players().size() == 2; }));

    ASSERT_EQ(Join(ann, host.play.Port(), "", "Ann", Quick(600)), NetResult::Ok);
    EXPECT_FALSE(silent->Arrived(w::kHello).empty()) << "Ann greeted it";
    ASSERT_EQ(Join(bob, host.play.Port(), "", "Bob", Quick(600)), NetResult::Ok);
    EXPECT_TRUE(WaitUntil([&] { return silent->Incoming() == 0; })) << "the unanswered greetings' links are closed";
    const std::vector<plat::NetId> everybody{host.id, silentId, ann.id, bob.id};
    EXPECT_TRUE(WaitUntil([&] { return ann.play.Players() == everybody && bob.play.Players() == everybody; }))
        << ann.play.Players().size() << " players at Ann, " << bob.play.Players().size() << " at Bob";
    ExpectTalking(ann, host, 1);
    ExpectTalking(bob, ann, 2);

    // It goes: the host's word removes it where no link of its own could.
    silent.reset();
    for (Node* n : {&ann, &bob}) {
        EXPECT_TRUE(WaitUntil([&] { return !n->System(plat::kNetSysDestroyPlayer).empty(); }, 8000)) << n->id;
        EXPECT_EQ(n->play.Players(), (std::vector<plat::NetId>{host.id, ann.id, bob.id})) << n->id;
    }
}

} // namespace netplay_hostile_test
