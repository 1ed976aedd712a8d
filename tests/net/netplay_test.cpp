// The session layer between nodes in one process over real UDP on 127.0.0.1.
#include "net/netplay_fixture.h"
#include "platform/netplay_wire.h"

#include <enet/enet.h>

#include <cstring>
#include <set>

using namespace nettest;
using plat::NetResult;

namespace {

// Packs n into four bytes in this machine's own byte order. The tests compare whole vectors or
// copy the bytes back with memcpy in the same process, so the order never has to be fixed.
std::vector<uint8_t> Bytes(uint32_t n)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &n, 4);
    return b;
}

// Gives up on a silent link after 400 ms, so that tests which kill or deafen a node need not sit
// through the longer default. The other hooks keep their defaults.
plat::NetTestHooks ShortLeave()
{
    plat::NetTestHooks hooks;
    hooks.leaveTimeoutMs = 400;
    return hooks;
}

TEST(NetPlaySessions, CreateEnumerateJoinAndRename)
{
    Node host, good, bad;
    Host(host, "secret");
    const uint16_t port = host.play.Port();
    ASSERT_NE(port, 0);

    plat::NetSessionDesc found;
    // The node that will give the wrong password searches first: finding a protected session takes
    // no password, only joining it does.
    ASSERT_TRUE(Find(bad, port, found));
    EXPECT_EQ(found.name, "GAME");
    EXPECT_TRUE(found.password.empty()) << "enumeration never carries the password";
    EXPECT_NE(found.flags & plat::kNetSessionPasswordRequired, 0u);
    // Without the password-required flag such sessions stay hidden.
    int listed = 0;
    // The callback may get a null description, so only real ones count. This node has just found
    // the session, so a count of zero comes from the filter and not from a host that cannot be
    // reached.
    bad.play.EnumSessions(Desc(), 0, [&](const plat::NetSessionDesc* d) { listed += d != nullptr; return true; },
                          plat::kNetEnumAsync | plat::kNetEnumAvailable);
    EXPECT_EQ(listed, 0);

    // The refused join comes first on purpose: Good still gets id 2, the next after the host's 1,
    // so a failed attempt uses up no id.
    EXPECT_EQ(Join(bad, port, "wrong", "Bad"), NetResult::InvalidPassword);
    EXPECT_EQ(Join(good, port, "secret", "Good"), NetResult::Ok);
    EXPECT_EQ(good.id, 2u);
    uint32_t flags = 0;
    // Flags depend on who asks: a joiner sees the host's player as the server and its own as
    // local. The comparisons are exact, so a stray extra bit fails them too.
    ASSERT_EQ(good.play.GetPlayerFlags(plat::kNetServerPlayer, flags), NetResult::Ok);
    EXPECT_EQ(flags, plat::kNetPlayerServer);
    ASSERT_EQ(good.play.GetPlayerFlags(good.id, flags), NetResult::Ok);
    EXPECT_EQ(flags, plat::kNetPlayerLocal);
    plat::NetSessionDesc joined;
    ASSERT_EQ(good.play.GetSessionDesc(joined), NetResult::Ok);
    EXPECT_TRUE(joined.password.empty());

    // The host's new name reaches an enumerator within a second, and the members too.
    plat::NetSessionDesc renamed;
    // Starts from the description in force and changes only the name, so the other fields go back
    // as they were handed out.
    ASSERT_EQ(host.play.GetSessionDesc(renamed), NetResult::Ok);
    EXPECT_TRUE(renamed.password.empty()) << "kept to check joiners, never handed out";
    renamed.name = "RENAMED";
    ASSERT_EQ(host.play.SetSessionDesc(renamed), NetResult::Ok);
    // A third node that never joins, so it can learn the new name only by searching and not from
    // what the members are told.
    Node watcher;
    watcher.play.InitializeConnection("127.0.0.1", port);
    EXPECT_TRUE(WaitUntil(
        [&] {
            bool seen = false;
            watcher.play.EnumSessions(Desc(), 0, [&](const plat::NetSessionDesc* d) {
                // Keeps an earlier hit: a later call with null or with another session must not
                // turn seen back to false.
                seen = seen || (d && d->name == "RENAMED");
                return true;
            }, 0xD1);
            return seen;
        },
        1000));
    // The call fills joined afresh on each try, so the name compared is the member's current view
    // and not the copy read before the renaming.
    EXPECT_TRUE(WaitUntil([&] { return good.play.GetSessionDesc(joined) == NetResult::Ok && joined.name == "RENAMED"; }));
    EXPECT_EQ(good.play.SetSessionDesc(renamed), NetResult::InvalidParams) << "only the host names the session";
}

TEST(NetPlaySessions, OpenAnswersConnectingWhileForcedAndTheJoinIsUnderWay)
{
    Node host, joiner;
    Host(host);
    plat::NetTestHooks hooks;
    // The next three calls of Open answer Connecting whatever the real state is. The loop below
    // uses up exactly these three, and after it the answers are real.
    hooks.forcedConnecting = 3;
    joiner.play.SetTestHooks(hooks);
    plat::NetSessionDesc found;
    ASSERT_TRUE(Find(joiner, host.play.Port(), found));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(joiner.play.Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus), NetResult::Connecting);
    // Kept outside the lambda because the wait ends on any answer but Connecting, a failure
    // included; only the check after it tells success from refusal.
    NetResult r = NetResult::Connecting;
    EXPECT_TRUE(WaitUntil([&] {
        r = joiner.play.Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus);
        return r != NetResult::Connecting;
    }));
    EXPECT_EQ(r, NetResult::Ok);
}

TEST(NetPlaySessions, SystemMessagesComeInOrder)
{
    // One member does four things in a row, each of which gives the host one system message: it
    // creates its player, sets data, chats and leaves.
    Node host, a;
    Host(host);
    ASSERT_EQ(Join(a, host.play.Port(), "", "Ann"), NetResult::Ok);
    const uint8_t data[3] = {7, 8, 9};
    ASSERT_EQ(a.play.SetPlayerData(a.id, data, 3, plat::kNetSetGuaranteed), NetResult::Ok);
    ASSERT_EQ(a.play.SendChatMessage(a.id, 0, "hello <all>"), NetResult::Ok);
    ASSERT_EQ(a.play.DestroyPlayer(a.id), NetResult::Ok);
    // The departure was sent last, so with order kept everything before it has been received once
    // this one is in.
    ASSERT_TRUE(WaitUntil([&] { return !host.System(plat::kNetSysDestroyPlayer).empty(); }));
    std::vector<uint32_t> order;
    // A sender of 0 marks a message from the system; messages from players are left out. The whole
    // list is compared, so a missing, doubled or extra message fails as well as a swapped one.
    for (const Received& m : host.got)
        if (m.from == 0)
            order.push_back(m.system.type);
    EXPECT_EQ(order, (std::vector<uint32_t>{plat::kNetSysCreatePlayer, plat::kNetSysSetPlayerData, plat::kNetSysChat,
                                            plat::kNetSysDestroyPlayer}));
    EXPECT_EQ(host.System(plat::kNetSysCreatePlayer)[0].text, "Ann");
    EXPECT_EQ(host.System(plat::kNetSysChat)[0].text, "hello <all>");
    EXPECT_EQ(host.System(plat::kNetSysChat)[0].player, a.id);
    EXPECT_TRUE(host.event.IsSet() || !host.got.empty());
}

TEST(NetPlaySessions, PlayerDataReplicatesWithinLimits)
{
    Node host, a, b;
    Host(host);
    ASSERT_EQ(Join(a, host.play.Port(), "", "Ann"), NetResult::Ok);
    ASSERT_EQ(Join(b, host.play.Port(), "", "Bob"), NetResult::Ok);
    // 5000 bytes do not fit one ordinary Ethernet frame. The pattern wraps at 256 (index 37 gives
    // 259, stored as 3), so lost or shifted bytes would show in the comparison.
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    ASSERT_EQ(host.play.SetPlayerData(host.id, data.data(), uint32_t(data.size()), plat::kNetSetGuaranteed),
              NetResult::Ok);
    for (Node* n : {&a, &b}) {
        ASSERT_TRUE(WaitUntil([&] { return !n->System(plat::kNetSysSetPlayerData).empty(); })) << n->id;
        // The size goes in as the room available and comes back as the room needed: 10 in, 5000
        // out. The second call uses that answer to get the data.
        uint32_t size = 10;
        // Filled with 0xEE because the real data begins with 0; a partial copy would change the
        // first byte.
        std::vector<uint8_t> got(10, 0xEE);
        EXPECT_EQ(n->play.GetPlayerData(host.id, got.data(), size), NetResult::BufferTooSmall);
        EXPECT_EQ(size, 5000u);
        EXPECT_EQ(got[0], 0xEE) << "a buffer that is too small receives nothing";
        got.resize(size);
        ASSERT_EQ(n->play.GetPlayerData(host.id, got.data(), size), NetResult::Ok);
        EXPECT_EQ(got, data);
    }
    // One byte over the limit, to test the boundary itself. The call must refuse it by its length.
    std::vector<uint8_t> tooBig(plat::netwire::kMaxPlayerData + 1);
    EXPECT_EQ(a.play.SetPlayerData(a.id, tooBig.data(), uint32_t(tooBig.size()), 1), NetResult::InvalidParams);
    EXPECT_EQ(a.play.SetPlayerData(b.id, data.data(), 4, 1), NetResult::InvalidPlayer) << "only one's own data";
    // A name of 513 characters is over the limit and is refused as a bad parameter; the same
    // length is tried on the wire format in the last test of NetPlayWire.
    EXPECT_EQ(a.play.CreatePlayer(a.id, std::string(513, 'x'), "", nullptr, nullptr, 0, 0), NetResult::InvalidParams);
    // Every member knows every player, including those that came before it.
    EXPECT_EQ(b.play.Players(), (std::vector<plat::NetId>{1, 2, 3}));
    // Bob joined after Ann, so he can only have her names from what he was told on joining.
    std::string shortName, longName;
    ASSERT_EQ(b.play.GetPlayerName(a.id, shortName, longName), NetResult::Ok);
    EXPECT_EQ(shortName, "Ann");
    EXPECT_EQ(longName, "Ann long");
}

TEST(NetPlaySessions, GuaranteedMessagesKeepTheirOrderUnderLoss)
{
    Node host, a;
    Host(host);
    ASSERT_EQ(Join(a, host.play.Port(), "", "Ann"), NetResult::Ok);
    plat::NetTestHooks lossy;
    // Loss starts only after the join, so the join itself cannot fail by it. Both ends drop
    // packets, which hits the messages as well as their acknowledgements, and different seeds keep
    // the two ends from dropping in step.
    lossy.lossRate = 0.3;
    lossy.seed = 7;
    host.play.SetTestHooks(lossy);
    lossy.seed = 8;
    a.play.SetTestHooks(lossy);
    constexpr uint32_t kCount = 200;
    for (uint32_t i = 0; i < kCount; ++i) {
        const std::vector<uint8_t> b = Bytes(i);
        // An asynchronous send answers Pending at once, so all 200 are queued without waiting for
        // one another. The no-complete flag keeps 200 completion messages out of the sender's
        // queue, which the last check confirms.
        ASSERT_EQ(a.play.SendEx(a.id, host.id, plat::kNetSendGuaranteed | plat::kNetSendAsync | plat::kNetSendNoComplete,
                                b.data(), 4, 0, 0, nullptr),
                  NetResult::Pending);
    }
    // Resending takes time, so the wait is long. The count must be exact: a message delivered
    // twice would push it past 200.
    ASSERT_TRUE(WaitUntil([&] { return host.From(a.id).size() == kCount; }, 8000)) << host.From(a.id).size();
    const auto got = host.From(a.id);
    for (uint32_t i = 0; i < kCount; ++i)
        EXPECT_EQ(got[i], Bytes(i)) << i;
    EXPECT_TRUE(a.System(plat::kNetSysSendComplete).empty()) << "nobody asked for completions";
}

// What a settled node sent has arrived, resent where it was lost; data to a dead node never settles.
TEST(NetPlaySessions, SettledMeansWhatWasSentHasArrived)
{
    Node host, a, b;
    Host(host);
    ASSERT_EQ(Join(a, host.play.Port(), "", "Ann"), NetResult::Ok);
    ASSERT_EQ(Join(b, host.play.Port(), "", "Bob"), NetResult::Ok);
    // Everybody must know all three players first, since a sends to b further down and b.id has to
    // be known there.
    ASSERT_TRUE(WaitUntil([&] { return a.play.Players().size() == 3 && b.play.Players().size() == 3; }));
    plat::NetTestHooks lossy;
    lossy.lossRate = 0.3;
    lossy.seed = 5;
    host.play.SetTestHooks(lossy);
    constexpr uint32_t kCount = 60;
    for (uint32_t i = 0; i < kCount; ++i) {
        const std::vector<uint8_t> m = Bytes(i);
        // Odd numbers go asynchronously and answer Pending, even ones synchronously and answer Ok:
        // 30 of each, so both ways of sending count towards being settled.
        const uint32_t async = i % 2 ? plat::kNetSendAsync | plat::kNetSendNoComplete : 0;
        const NetResult r = a.play.SendEx(a.id, host.id, plat::kNetSendGuaranteed | async, m.data(), 4, 0, 0, nullptr);
        ASSERT_EQ(r, async ? NetResult::Pending : NetResult::Ok) << i;
    }
    ASSERT_EQ(a.play.SendChatMessage(a.id, host.id, "last"), NetResult::Ok);
    // Asks both ends, as each knows only about what it sent itself. The limit leaves time for
    // resending at 30 percent loss.
    ASSERT_TRUE(WaitUntil([&] { return a.play.Settled(host.id) && host.play.Settled(a.id); }, 8000));
    // No further wait: settled means here already.
    EXPECT_EQ(host.From(a.id).size(), kCount);
    EXPECT_EQ(host.System(plat::kNetSysChat).size(), 1u);

    // Kill ends the node while the others still list its player, so the send below is accepted. Ok
    // means taken for sending here, not delivered.
    b.play.Kill();
    const std::vector<uint8_t> m = Bytes(99);
    ASSERT_EQ(a.play.SendEx(a.id, b.id, plat::kNetSendGuaranteed, m.data(), 4, 0, 0, nullptr), NetResult::Ok);
    EXPECT_FALSE(a.play.Settled(b.id));
    // Without an id the question covers every link, so the one dead receiver keeps the answer
    // false, while the link to the host still settles on its own.
    EXPECT_FALSE(a.play.Settled());
    EXPECT_TRUE(WaitUntil([&] { return a.play.Settled(host.id); }));
}

// Plain messages carry no promise to arrive: ENet drops some at the sender when the round-trip time rises, as
// it does on a busy machine. Those that arrive are held on the layer's clock and released out of order.
TEST(NetPlaySessions, PlainMessagesMayComeLateAndOutOfOrder)
{
    Node host, a;
    Host(host);
    ASSERT_EQ(Join(a, host.play.Port(), "", "Ann"), NetResult::Ok);
    uint64_t now = 1000;
    std::mutex clockLock;
    // The layer may read the clock from another thread while the test moves it, hence the lock.
    // Time stands still until the test adds to it, so a slow machine cannot release messages
    // early.
    plat::SetNetClock([&] {
        std::lock_guard<std::mutex> guard(clockLock);
        return now;
    });
    plat::NetTestHooks hooks;
    // With 100 ms of delay and 50 of jitter, each plain message gets its own release time, at most
    // 150 ms after it came in. The differing times are what mixes up the order.
    hooks.delayMs = 100;
    hooks.jitterMs = 50;
    hooks.seed = 3;
    host.play.SetTestHooks(hooks);
    constexpr uint32_t kCount = 20;
    for (uint32_t i = 0; i < kCount; ++i) {
        const std::vector<uint8_t> b = Bytes(i);
        // Flags of 0 make it a plain message: not guaranteed, so it may be dropped, and not
        // asynchronous, so the answer is Ok and not Pending.
        ASSERT_EQ(a.play.SendEx(a.id, host.id, 0, b.data(), 4, 0, 45000, nullptr), NetResult::Ok);
    }
    // A guaranteed chat sent after them comes through the same loopback socket behind them: once it is read, so
    // is every plain one that was not dropped, and the clock may move.
    ASSERT_EQ(a.play.SendChatMessage(a.id, host.id, "sent"), NetResult::Ok);
    ASSERT_TRUE(WaitUntil([&] { return host.System(plat::kNetSysChat).size() == 1; }));
    EXPECT_TRUE(host.From(a.id).empty()) << "held until the delay has passed on the layer's clock";
    {
        std::lock_guard<std::mutex> guard(clockLock);
        // 200 is more than the longest hold of 150, so one step makes every held message due.
        now += 200;
    }
    // The host's pass that reads the second chat has released what was due by then.
    ASSERT_EQ(a.play.SendChatMessage(a.id, host.id, "due"), NetResult::Ok);
    ASSERT_TRUE(WaitUntil([&] { return host.System(plat::kNetSysChat).size() == 2; }));
    // The clock is set for the whole process, not per node; a clock that stands still must not
    // stay behind for later tests.
    plat::SetNetClock(nullptr);
    const auto got = host.From(a.id);
    // With fewer than two messages there is no order to judge.
    ASSERT_GE(got.size(), 2u) << "a few may be dropped, not nearly all";
    std::set<uint32_t> seen;
    bool outOfOrder = false;
    uint32_t previous = 0;
    for (const std::vector<uint8_t>& m : got) {
        ASSERT_EQ(m.size(), 4u);
        uint32_t n = 0;
        std::memcpy(&n, m.data(), 4);
        EXPECT_LT(n, kCount);
        EXPECT_TRUE(seen.insert(n).second) << "each at most once: " << n;
        // The first message has no predecessor, so it is skipped: the set already holds it, and
        // its size is 1. Arrivals 0, 2, 1 set the flag at the third, since 1 is less than 2.
        outOfOrder = outOfOrder || (seen.size() > 1 && n < previous);
        previous = n;
    }
    EXPECT_TRUE(outOfOrder);
}

TEST(NetPlaySessions, CompletionsQueueAndCancel)
{
    Node host, a;
    Host(host);
    ASSERT_EQ(Join(a, host.play.Port(), "", "Ann"), NetResult::Ok);
    uint32_t first = 0, second = 0;
    const std::vector<uint8_t> b = Bytes(1);
    // No no-complete flag here, so each send reports back under the id it was given. The second
    // goes to 0, which means everybody, and still yields a single completion.
    ASSERT_EQ(a.play.SendEx(a.id, host.id, plat::kNetSendGuaranteed | plat::kNetSendAsync, b.data(), 4, 0, 0, &first),
              NetResult::Pending);
    ASSERT_EQ(a.play.SendEx(a.id, 0, plat::kNetSendGuaranteed | plat::kNetSendAsync, b.data(), 4, 0, 0, &second),
              NetResult::Pending);
    EXPECT_NE(first, second);
    ASSERT_TRUE(WaitUntil([&] { return a.System(plat::kNetSysSendComplete).size() == 2; }));
    const auto done = a.System(plat::kNetSysSendComplete);
    EXPECT_EQ(done[0].messageId, first);
    EXPECT_EQ(done[0].receiver, host.id);
    EXPECT_EQ(done[0].result, NetResult::Ok);
    EXPECT_EQ(done[1].messageId, second);
    // Starts at 9 so that a result of 0 can only have been written by the call.
    uint32_t messages = 9, bytes = 0;
    ASSERT_EQ(a.play.GetMessageQueue(a.id, host.id, messages, bytes), NetResult::Ok);
    EXPECT_EQ(messages, 0u);

    // A receiver that stopped answering leaves them queued: what was not yet handed over can be cancelled.
    host.play.Kill();
    std::vector<uint32_t> ids(40);
    // Each id is stored in place by reference, so that one particular message can be cancelled
    // below. The host is dead, so none of the 40 can complete.
    for (uint32_t& id : ids)
        ASSERT_EQ(a.play.SendEx(a.id, host.id, plat::kNetSendGuaranteed | plat::kNetSendAsync, b.data(), 4, 0, 0, &id),
                  NetResult::Pending);
    ASSERT_EQ(a.play.GetMessageQueue(a.id, host.id, messages, bytes), NetResult::Ok);
    EXPECT_EQ(messages, 40u);
    // The newest message stands last in the queue and is not yet handed over, so it can still be
    // taken back: 40 become 39.
    EXPECT_EQ(a.play.CancelMessage(ids[39]), NetResult::Ok);
    ASSERT_EQ(a.play.GetMessageQueue(a.id, 0, messages, bytes), NetResult::Ok);
    EXPECT_EQ(messages, 39u);
    // Read without waiting: cancelling files its own completion before it returns. It comes third,
    // after the two from the first half.
    const auto cancelled = a.System(plat::kNetSysSendComplete);
    ASSERT_EQ(cancelled.size(), 3u);
    EXPECT_EQ(cancelled[2].messageId, ids[39]);
    EXPECT_EQ(cancelled[2].result, NetResult::Cancelled);
    // An id of 0 cancels everything not yet handed over. Of the 39 left, 7 go and the 32 already
    // in flight stay, as those can no longer be called back.
    EXPECT_EQ(a.play.CancelMessage(0), NetResult::Ok);
    ASSERT_EQ(a.play.GetMessageQueue(a.id, 0, messages, bytes), NetResult::Ok);
    EXPECT_EQ(messages, 32u) << "only those in flight stay";
}

TEST(NetPlaySessions, ChatGoesToAllOrToOne)
{
    Node host, a, b;
    Host(host);
    ASSERT_EQ(Join(a, host.play.Port(), "", "Ann"), NetResult::Ok);
    ASSERT_EQ(Join(b, host.play.Port(), "", "Bob"), NetResult::Ok);
    ASSERT_EQ(a.play.SendChatMessage(a.id, 0, "to all"), NetResult::Ok);
    ASSERT_EQ(a.play.SendChatMessage(a.id, b.id, "to bob"), NetResult::Ok);
    ASSERT_TRUE(WaitUntil([&] { return b.System(plat::kNetSysChat).size() == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return host.System(plat::kNetSysChat).size() == 1; }));
    // Waiting for a condition cannot prove that nothing comes. The pause gives a private chat sent
    // to the host by mistake time to arrive before the count is checked again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(host.System(plat::kNetSysChat).size(), 1u);
    EXPECT_EQ(host.System(plat::kNetSysChat)[0].text, "to all");
    // Both chats come from the same sender, so they arrive in the order sent and the private one
    // is second.
    EXPECT_EQ(b.System(plat::kNetSysChat)[1].text, "to bob");
    EXPECT_TRUE(a.System(plat::kNetSysChat).empty()) << "the sender hears nothing of its own chat";
}

TEST(NetPlaySessions, TheHostRemovesAPlayer)
{
    Node host, a, b;
    Host(host);
    ASSERT_EQ(Join(a, host.play.Port(), "", "Ann"), NetResult::Ok);
    ASSERT_EQ(Join(b, host.play.Port(), "", "Bob"), NetResult::Ok);
    // The removal must find all three players known to both a and the host; otherwise a could
    // refuse b's id just for not knowing it yet.
    ASSERT_TRUE(WaitUntil([&] { return a.play.Players().size() == 3 && host.play.Players().size() == 3; }));
    EXPECT_EQ(a.play.DestroyPlayer(b.id), NetResult::InvalidPlayer) << "only the host removes others";
    ASSERT_EQ(host.play.DestroyPlayer(b.id), NetResult::Ok);
    // The removed node is told that its session is lost, while the remaining member gets a destroy
    // message naming the player.
    EXPECT_TRUE(WaitUntil([&] { return !b.System(plat::kNetSysSessionLost).empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return !a.System(plat::kNetSysDestroyPlayer).empty(); }));
    EXPECT_EQ(a.System(plat::kNetSysDestroyPlayer)[0].player, b.id);
    EXPECT_EQ(a.play.Players(), (std::vector<plat::NetId>{1, 2}));
    const std::vector<uint8_t> m = Bytes(5);
    // Once the player is gone, its id is refused straight away, even for a plain message that
    // promises nothing.
    EXPECT_EQ(a.play.SendEx(a.id, b.id, 0, m.data(), 4, 0, 0, nullptr), NetResult::InvalidPlayer);
    EXPECT_TRUE(host.System(plat::kNetSysDestroyPlayer).empty()) << "no news to the host that removed it";
}

TEST(NetPlaySessions, WhenTheHostDiesExactlyOneSurvivorBecomesHost)
{
    Node host, a, b, c;
    // Host and joiners all use the short time-out, since each survivor has to notice the silent
    // host for itself.
    Host(host, {}, ShortLeave());
    for (auto [n, name] : {std::pair{&a, "Ann"}, {&b, "Bob"}, {&c, "Cid"}})
        ASSERT_EQ(Join(*n, host.play.Port(), "", name, ShortLeave()), NetResult::Ok);
    // Everybody knows everybody before the host goes.
    ASSERT_TRUE(WaitUntil([&] { return a.play.Players().size() == 4 && b.play.Players().size() == 4; }));
    host.play.Kill();
    for (Node* n : {&a, &b, &c}) {
        ASSERT_TRUE(WaitUntil([&] { return !n->System(plat::kNetSysDestroyPlayer).empty(); })) << n->id;
        const auto gone = n->System(plat::kNetSysDestroyPlayer);
        EXPECT_EQ(gone[0].player, plat::kNetServerPlayer);
        // The message still carries the flags of the player that left, so a receiver can tell that
        // it was the host who went.
        EXPECT_EQ(gone[0].playerFlags, plat::kNetPlayerServer);
    }
    // Leaves time for a second node to claim the role. The joins ran one after another, so a has
    // the lowest id left and is the one expected to take over.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(a.System(plat::kNetSysHost).size(), 1u);
    EXPECT_TRUE(b.System(plat::kNetSysHost).empty());
    EXPECT_TRUE(c.System(plat::kNetSysHost).empty());
    // The survivors still talk to each other, and the new host takes newcomers.
    const std::vector<uint8_t> m = Bytes(9);
    // Sent between two nodes of which neither is the old or the new host: the links among
    // survivors must outlast the loss.
    ASSERT_EQ(c.play.SendEx(c.id, b.id, plat::kNetSendGuaranteed, m.data(), 4, 0, 0, nullptr), NetResult::Ok);
    EXPECT_TRUE(WaitUntil([&] { return b.From(c.id).size() == 1; }));
}

// The host alone loses its link to a member that still talks to the others (a machine that stalled, seen
// from one side): the others must drop it too, or it would wait for good on a host that its view elects but
// that does not know it. That holds too when the member's player reached the others but not yet the host.
TEST(NetPlaySessions, AMemberTheHostLostIsDroppedByEverybodyAndEndsUpAlone)
{
    for (const bool hostKnowsThePlayer : {true, false}) {
        SCOPED_TRACE(hostKnowsThePlayer ? "the host knows its player" : "its player never reached the host");
        Node host, a, x;
        Host(host);
        ASSERT_EQ(Join(a, host.play.Port(), "", "Ann", ShortLeave()), NetResult::Ok);
        // Joins without creating a player, so x's port is known and the host can be made deaf to
        // it before the player is announced.
        ASSERT_EQ(JoinSession(x, host.play.Port(), ""), NetResult::Ok);
        plat::NetTestHooks deaf;
        deaf.deafToPort = x.play.Port();
        if (!hostKnowsThePlayer)
            host.play.SetTestHooks(deaf); // still with long time-outs, so that x's player reaches a meanwhile
        ASSERT_EQ(x.play.CreatePlayer(x.id, "Xan", "Xan long", &x.event, nullptr, 0, 0), NetResult::Ok);
        // Falling silent before the host heard of the player would leave the host nothing to report.
        ASSERT_TRUE(WaitUntil([&] {
            // Counts include the node's own player. In the second round the host stays at 2
            // because it does not hear x, while a and x reach 3.
            return a.play.Players().size() == 3 && x.play.Players().size() == 3 &&
                   host.play.Players().size() == (hostKnowsThePlayer ? 3u : 2u);
        }));
        ASSERT_LT(a.id, x.id) << "x's view would elect a";
        // The links time out within a second; a machine loaded by other tests may service them late.
        constexpr int kLoaded = 15000;
        // Setting hooks replaces the earlier ones, so the deafness is kept in the same struct and
        // the short time-out added. In the first round this is also the moment when the deafness
        // begins.
        deaf.leaveTimeoutMs = ShortLeave().leaveTimeoutMs;
        host.play.SetTestHooks(deaf);
        x.play.SetTestHooks(ShortLeave()); // so that x, which still hears the host, finds the link gone too
        // The link between a and x works throughout, so a can drop x only because the host tells
        // it to. The whole list is compared, so losing the host as well would fail.
        const auto aDroppedX = [&] { return a.play.Players() == std::vector<plat::NetId>{host.id, a.id}; };
        EXPECT_TRUE(WaitUntil(aDroppedX, kLoaded)) << a.play.Players().size() << " players at a";
        ASSERT_EQ(a.System(plat::kNetSysDestroyPlayer).size(), 1u);
        EXPECT_EQ(a.System(plat::kNetSysDestroyPlayer)[0].player, x.id);
        // The host's kick went out after it lost the link, so its own news is in by now.
        const auto hostSaw = host.System(plat::kNetSysDestroyPlayer);
        if (hostKnowsThePlayer) {
            ASSERT_EQ(hostSaw.size(), 1u);
            EXPECT_EQ(hostSaw[0].player, x.id);
        } else {
            EXPECT_TRUE(hostSaw.empty()) << "no news of a player the host never had";
        }
        EXPECT_EQ(host.play.Players(), (std::vector<plat::NetId>{host.id, a.id}));
        // x ends with itself alone in its list, neither stuck with the host nor still counting a.
        EXPECT_TRUE(WaitUntil([&] { return x.play.Players() == std::vector<plat::NetId>{x.id}; }, kLoaded))
            << x.play.Players().size() << " players at x";
        EXPECT_TRUE(WaitUntil([&] { return x.System(plat::kNetSysHost).size() == 1; }, kLoaded)) << "x goes on alone";
        EXPECT_TRUE(a.System(plat::kNetSysHost).empty());
        // The others go on together.
        const std::vector<uint8_t> m = Bytes(7);
        // Shows that the link between host and member came through the removal; the count of 1
        // also rules out leftovers, as nothing else was sent that way.
        ASSERT_EQ(a.play.SendEx(a.id, host.id, plat::kNetSendGuaranteed, m.data(), 4, 0, 0, nullptr), NetResult::Ok);
        EXPECT_TRUE(WaitUntil([&] { return host.From(a.id).size() == 1; }, kLoaded));
    }
}

TEST(NetPlaySessions, OnlyTheSessionsMembersAreHeard)
{
    Node host, a;
    Host(host);
    ASSERT_EQ(Join(a, host.play.Port(), "", "Ann"), NetResult::Ok);

    // A stranger that links up without joining and claims to be a member is dropped and counted; so is one
    // that says hello for another session, and one that sends bytes that are no packet.
    ASSERT_EQ(enet_initialize(), 0);
    // The host's count of bad packets only grows, so expected is a running total and the three
    // calls must keep their order: 1, 2, 3.
    auto stranger = [&](const std::vector<uint8_t>& bytes, uint32_t expected) {
        ENetHost* node = enet_host_create(nullptr, 1, 2, 0, 0);
        ASSERT_NE(node, nullptr);
        // Both ends must use the same checksum. Without it the host would discard the datagrams
        // below the session layer, and the connection would never come up.
        node->checksum = enet_crc32;
        ENetAddress to{};
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = host.play.Port();
        ENetPeer* peer = enet_host_connect(node, &to, 2, 0);
        ENetEvent ev;
        bool connected = false;
        // Up to 200 turns of 10 ms, so about two seconds, for the handshake. Events of other kinds
        // do not end the loop.
        for (int i = 0; i < 200 && !connected; ++i)
            connected = enet_host_service(node, &ev, 10) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT;
        ASSERT_TRUE(connected);
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(node);
        EXPECT_TRUE(WaitUntil([&] {
            // ENet does its work only while it is serviced, so the stranger has to be kept running
            // for its packet to be resent if needed.
            enet_host_service(node, &ev, 1);
            return host.play.BadPacketCount() >= expected;
        }));
        enet_host_destroy(node);
    };
    plat::netwire::Packet forged;
    forged.kind = plat::netwire::kMessage;
    // Carries the id of a real member but comes in over a link that never joined: the id in the
    // packet must not be believed.
    forged.id = a.id;
    forged.payload = {1, 2, 3, 4};
    stranger(plat::netwire::Encode(forged), 1);
    plat::netwire::Packet hello;
    hello.kind = plat::netwire::kHello;
    // The hello is well formed and names a real member's id; what sets it apart is the session it
    // names, which is not the host's.
    hello.instance = plat::Guid{1, 2, 3, {}};
    hello.id = a.id;
    hello.token = 1234;
    stranger(plat::netwire::Encode(hello), 2);
    stranger({200, 1, 2}, 3);
    EXPECT_TRUE(host.From(a.id).empty());

    // A member's message names its real sender.
    const std::vector<uint8_t> m = Bytes(3);
    ASSERT_EQ(a.play.SendEx(a.id, host.id, plat::kNetSendGuaranteed, m.data(), 4, 0, 0, nullptr), NetResult::Ok);
    EXPECT_TRUE(WaitUntil([&] { return host.From(a.id).size() == 1; }));
    // The host's player does not belong to this node, so the send is refused locally, before
    // anything reaches the network.
    EXPECT_EQ(a.play.SendEx(host.id, 0, 0, m.data(), 4, 0, 0, nullptr), NetResult::InvalidParams)
        << "nobody sends in another player's name";
}

TEST(NetPlayWire, SystemMessagesAndPacketsRoundTripAndRefuseBadLengths)
{
    plat::NetSystemMessage m;
    m.type = plat::kNetSysChat;
    m.player = 3;
    m.text = "hi";
    const std::vector<uint8_t> bytes = plat::EncodeSystemMessage(m);
    plat::NetSystemMessage back;
    ASSERT_TRUE(plat::DecodeSystemMessage(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.text, "hi");
    // One byte short is enough to be refused, so a truncated message is never half accepted.
    EXPECT_FALSE(plat::DecodeSystemMessage(bytes.data(), bytes.size() - 1, back));

    plat::netwire::Packet p;
    p.kind = plat::netwire::kCreatePlayer;
    p.players.push_back(plat::netwire::PlayerInfo{2, 0, "Ann", "Ann long", {1, 2}});
    std::vector<uint8_t> wire = plat::netwire::Encode(p);
    plat::netwire::Packet q;
    ASSERT_TRUE(plat::netwire::Decode(wire.data(), wire.size(), q));
    EXPECT_EQ(q.players[0].longName, "Ann long");
    struct Case
    {
        const char* what;
        // Spoils the encoded packet in place. Each change is meant to break one rule, so a failure
        // names the check that is missing.
        std::function<void(std::vector<uint8_t>&)> change;
    };
    const Case cases[] = {
        {"cut short", [](std::vector<uint8_t>& w) { w.pop_back(); }},
        {"a byte too many", [](std::vector<uint8_t>& w) { w.push_back(0); }},
        {"a name longer than the datagram", [](std::vector<uint8_t>& w) { w[9] = 0xFF; }},
        {"a name past the limit", [](std::vector<uint8_t>& w) {
             // The length is stored low byte first, so 0x01 and 0x02 give 0x0201, which is 513.
             // Ann already supplies 3 characters and 510 are put in, so the length matches the
             // bytes present and only the limit can refuse it.
             w[9] = 0x01;
             w[10] = 0x02;
             w.insert(w.begin() + 13, 513 - 3, 'x');
         }},
        {"unknown kind", [](std::vector<uint8_t>& w) { w[0] = 99; }},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy of the good packet, so the changes do not add up.
        std::vector<uint8_t> w = wire;
        c.change(w);
        EXPECT_FALSE(plat::netwire::Decode(w.data(), w.size(), q)) << c.what;
    }
}

} // namespace

// The first joiner's join is done on the network's side, but its caller has not asked Open again yet; a second
// joiner greets it meanwhile and must get in.
TEST(NetPlaySessions, AJoinerThatHasNotLookedYetLetsTheNextJoinerIn)
{
    Node host, first, second;
    Host(host);
    plat::NetSessionDesc found;
    ASSERT_TRUE(Find(first, host.play.Port(), found));
    // This first call starts the join. No further call is made for first until the end, so its
    // caller does not yet know the outcome.
    EXPECT_EQ(first.play.Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus), NetResult::Connecting);
    // Time for the network side to finish the join by itself, without the caller asking again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Join(second, host.play.Port(), "", "Second"), NetResult::Ok);
    // A single call, not a wait: the join was finished long ago, so the next question must be
    // answered Ok at once, even with another member added meanwhile.
    EXPECT_EQ(first.play.Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus), NetResult::Ok);
}
