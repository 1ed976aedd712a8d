// The bytes of every lockstep message as a peer receives them: turn blocks, command blocks, resend requests,
// progress, the controls, turn data, file chunks, bundles, and the old material that small packets carry again.
#include "net/net_services.h"
#include "net/netplay_fixture.h"

#include <cstdio>

namespace net_messages_test {

using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& bytes)
{
    std::string out;
    char two[4];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        out += two;
    }
    return out;
}

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

NetTurnEntry Entry(int32_t number, int32_t sequence, uint8_t slot, const std::string& bytes, uint16_t confirmed = 0)
{
    NetTurnEntry e;
    e.turn = number;
    e.sequence = sequence;
    e.slot = slot;
    e.bytes = Text(bytes);
    e.confirmed = confirmed;
    return e;
}

// This machine and one peer of the session layer; `hosting` says which of the two runs the session object's host.
class Wire : public ::testing::Test
{
protected:
    void Start(bool hosting)
    {
        NetSessionFlags = 0;
        session = std::make_unique<CNetSession>();
        session->settings.runThread = false;
        session->settings.closeLingerMs = 0;
        session->hooks.setClock = [this](bool run) { clock = run; };
        session->hooks.clockRuns = [this] { return clock; };
        session->hooks.ticksOverdue = [] { return 0; };
        session->hooks.sleep = [](uint32_t) {};
        session->hooks.setMessageText = [](const std::string&) {};
        session->hooks.restartTickTiming = [] {};
        if (hosting) {
            NetSetConnection("127.0.0.1", plat::NetPlay::kNetAnyPort);
            ASSERT_EQ(session->play->Open(nettest::Desc(), plat::kNetOpenCreate), plat::NetResult::Ok);
            ASSERT_EQ(NetStartSession(1), 1);
            ASSERT_EQ(nettest::Join(peer, session->play->Port(), "", "Peer"), plat::NetResult::Ok);
        } else {
            nettest::Host(peer);
            NetSetConnection("127.0.0.1", peer.play.Port());
            plat::NetSessionDesc found;
            ASSERT_TRUE(nettest::WaitUntil([&] {
                bool seen = false;
                session->play->EnumSessions(nettest::Desc(), 0,
                                            [&](const plat::NetSessionDesc* d) {
                                                if (d)
                                                    found = *d, seen = true;
                                                return true;
                                            },
                                            0xD1);
                return seen;
            }));
            plat::NetResult r = plat::NetResult::Connecting;
            nettest::WaitUntil([&] {
                r = session->play->Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus);
                return r != plat::NetResult::Connecting;
            });
            ASSERT_EQ(r, plat::NetResult::Ok);
            ASSERT_EQ(NetStartSession(0), 1);
        }
        ASSERT_TRUE(nettest::WaitUntil([&] {
            Service();
            return session->players.size() == 2;
        }));
        for (NetPlayerEntry& p : session->players)
            p.state = p.id == plat::kNetServerPlayer ? 0 : 1;
        NetSetTicksPerTurn(5);
        NetStartLockstep(hosting);
        peer.got.clear();
    }
    void TearDown() override
    {
        NetSessionFlags = NetSessionFlags.load() & ~kNetGameRunning;
        session.reset();
        NetSessionFlags = 0;
    }
    void Service()
    {
        NetLockSession();
        NetServiceMessages(false);
        NetUnlockSession();
    }
    // The next player message the peer got from this machine, whole.
    Bytes Next()
    {
        Bytes message;
        EXPECT_TRUE(nettest::WaitUntil([&] {
            peer.Drain();
            for (size_t i = 0; i < peer.got.size(); ++i)
                if (peer.got[i].from == session->ownId) {
                    message = peer.got[i].bytes;
                    peer.got.erase(peer.got.begin() + ptrdiff_t(i));
                    return true;
                }
            return false;
        }));
        return message;
    }
    // Sends a message from the peer to this machine and lets it be handled.
    void FromPeer(const Bytes& message)
    {
        peer.play.SendEx(peer.id, session->ownId, plat::kNetSendGuaranteed, message.data(), uint32_t(message.size()), 0,
                         0, nullptr);
        const uint32_t before = session->droppedMessages;
        (void)before;
        for (int i = 0; i < 50; ++i) {
            Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    Bytes Build()
    {
        Bytes packet(8, 0);
        int32_t used = 8;
        session->handlers.buildPacket(packet, used);
        packet.resize(size_t(used));
        return packet;
    }
    void Send(Bytes packet)
    {
        NetSendPacket((NetSessionFlags.load() & kNetClient) ? session->hostId : peer.id, packet, int32_t(packet.size()),
                      true);
    }

    std::unique_ptr<CNetSession> session;
    nettest::Node peer;
    bool clock = true;
};

TEST_F(Wire, TheHostsPacketCarriesTurnsTheLimitRequestsProgressAndRecentTurnsInOneBundle)
{
    Start(true);
    CNetSession& s = *session;
    NetSessionFlags.fetch_or(kNetTurnLimit);
    s.currentTurn = 3;
    s.waitByte = 255;
    s.turns = {Entry(1, 2, 0, "", uint16_t(s.absentSlots | 1)), Entry(~2, 3, 1, "ab", s.absentSlots)};
    s.slots[1] = 4;
    s.pending = {Entry(6, 0, 1, "q")};
    const Bytes packet = Build();
    EXPECT_EQ(Hex(packet).substr(16),
              // turn 1 again (a small packet carries it), slot byte counting its first sending
              "11000000" "01000000" "09000000" "02000000" "00"
              // turn 2, new
              "13000000" "02000000" "0B000000" "03000000" "01" "6162"
              // the turn limit while holding
              "10000000" "FBFFFFFF" "02000000" "03000000"
              // the blocks slot 1 owes: 4 and 5
              "11000000" "FEFFFFFF" "01" "04000000" "05000000"
              // progress: all confirmed up to turn 0, nothing awaited
              "0D000000" "FCFFFFFF" "00000000" "FF");
    EXPECT_EQ(s.turns[0].slot, 0x10);
    EXPECT_EQ(s.turns[1].slot, 0x11) << "sent once";
    Send(packet);
    const Bytes got = Next();
    ASSERT_EQ(got.size(), packet.size());
    EXPECT_EQ(Hex(got).substr(0, 16), "5A000000FFFFFFFF") << "a bundle as long as the packet";
    EXPECT_EQ(Hex(got).substr(16), Hex(packet).substr(16));
}

TEST_F(Wire, OnlyRecentTurnsThatKeepThePacketBelow512BytesRideAlong)
{
    Start(true);
    CNetSession& s = *session;
    NetSessionFlags.fetch_and(~kNetTurnLimit);
    s.turns.clear();
    s.currentTurn = 12;
    for (int32_t turn = 1; turn <= 10; ++turn)
        s.turns.push_back(Entry(turn, turn, 1, std::string(100, char('a' + turn)), s.absentSlots));
    s.turns.push_back(Entry(~11, 11, 1, std::string(100, 'z'), s.absentSlots));
    const Bytes packet = Build();
    // 8 + the new turn (117) + three old ones (117 each) stay below 512; a fourth would not.
    EXPECT_EQ(packet.size(), 8u + 4 * 117 + 13);
    std::vector<int32_t> sent;
    for (const NetTurnEntry& e : s.turns)
        if (e.slot & 0xF0)
            sent.push_back(e.turn);
    EXPECT_EQ(sent, (std::vector<int32_t>{8, 9, 10, 11}));
}

TEST_F(Wire, TheClientsPacketCarriesBlocksControlsProgressAndTheTurnsItLacks)
{
    Start(false);
    CNetSession& s = *session;
    NetSessionFlags.fetch_or(kNetSync | kNetPauseRequest);
    s.currentTurn = 4;
    s.slots[0] = 9;
    s.turns = {Entry(0, 0, 0, ""), Entry(4, 1, 0, "t4"), Entry(6, 2, 0, "t6")};
    s.runPosition = 1;
    s.ticksLeft = 5;
    s.nextSequence = 4;
    s.pending = {Entry(3, 0, 1, "old"), Entry(kNetUnnumbered, 0, 1, "xyz")};
    const Bytes packet = Build();
    EXPECT_EQ(Hex(packet).substr(16),
              // the sent block 3 again (there is room), then the new command as block 4
              "0F000000" "03000000" "07000000" "6F6C64"
              "0F000000" "04000000" "07000000" "78797A"
              // synchronise, pause asked for
              "0C000000" "FBFFFFFF" "02000000"
              "0D000000" "FBFFFFFF" "03000000" "01"
              // progress: turn 3 ran, block 4 was the last handed out
              "10000000" "FCFFFFFF" "03000000" "04000000"
              // turn 5 is missing within the horizon
              "0C000000" "FEFFFFFF" "05000000");
    EXPECT_EQ(s.pending[1].turn, 4);
    s.pending.clear();
    NetSessionFlags.fetch_and(~(kNetSync | kNetPauseRequest));
    s.turns = {Entry(0, 0, 0, ""), Entry(4, 1, 0, "t4"), Entry(5, 1, 0, "t5"), Entry(6, 2, 0, "t6")};
    Bytes alone = Build();
    EXPECT_EQ(Hex(alone).substr(16), "10000000FCFFFFFF0300000004000000") << "progress goes out always";
    Send(alone);
    EXPECT_EQ(Hex(Next()), "10000000FCFFFFFF0300000004000000") << "one message goes without a bundle";
}

TEST_F(Wire, AFileChunkNamesItsTransferItsNumberAndTheNextOne)
{
    Start(true);
    const int32_t id = NetBeginSendBytes({1, 2, 3}, 1);
    EXPECT_EQ(id, 1);
    NetSendFileData(id);
    EXPECT_EQ(Hex(Next()), "17000000" "FDFFFFFF" "01000000" "00000000" "FFFFFFFF" "010203");
}

TEST_F(Wire, MigrationAsksForTurnDataMergesTheAnswerAndTellsEverybody)
{
    Start(false);
    CNetSession& s = *session;
    s.currentTurn = 7;
    s.ticksLeft = 3;
    s.nextSequence = 5;
    s.turns = {Entry(5, 9, 0, "h5"), Entry(6, 3, 1, "mine"), Entry(7, 10, 0, "h7"), Entry(7, 4, 1, "mine2")};
    s.runPosition = 2; // turns 5 and 6 ran
    s.pending = {Entry(kNetUnnumbered, 0, 1, "new")};
    // The old host leaves; the peer counts as a third machine that stays.
    s.departedHostSlot = 255;
    NetBecomeHost();
    EXPECT_EQ(NetSessionFlags.load() & (kNetStateBits | kNetMigration | kNetAwaitTurnData),
              0xCu | kNetMigration | kNetAwaitTurnData);
    EXPECT_EQ(Hex(Next()), "10000000" "FBFFFFFF" "04000000" "07000000") << "the first turn it decides: 7";
    ASSERT_EQ(s.pending.size(), 2u);
    EXPECT_EQ(s.pending[0].turn, 4) << "its own command of turn 7 is back";
    EXPECT_EQ(s.pending[1].turn, 5) << "a fresh number for the new one";
    EXPECT_EQ(s.slots[1], 4);
    EXPECT_EQ(s.slots[0], kNetUnnumbered);
    // The peer answers for slot 0: it ran turn 7 already, and one command of its own still waits.
    FromPeer(Bytes{0x31, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0,
                         // turn 7: one entry, block 10 of slot 0
                         0x13, 0, 0, 0, 7, 0, 0, 0, 0x0B, 0, 0, 0, 10, 0, 0, 0, 0, 'h', '7',
                         8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 11, 0, 0, 0, 6, 0, 0, 0, 'h', '8'});
    EXPECT_EQ(s.droppedMessages, 0u);
    EXPECT_FALSE(NetSessionFlags.load() & (kNetMigration | kNetAwaitTurnData));
    EXPECT_EQ(s.slots[0], 11);
    EXPECT_EQ(s.currentTurn, 8);
    EXPECT_EQ(Hex(Next()), "10000000" "FBFFFFFF" "06000000" "08000000") << "migration done at turn 8";
}

TEST_F(Wire, AClientsTurnDataCarriesTheTurnsItRanAndItsPendingCommands)
{
    Start(false);
    CNetSession& s = *session;
    s.currentTurn = 7;
    s.ticksLeft = 3;
    s.nextSequence = 5;
    s.turns = {Entry(5, 9, 0, "h5"), Entry(6, 3, 1, "mine")};
    s.runPosition = 2;
    s.pending = {Entry(~4, 0, 1, "p")};
    NetSendTurnData(5);
    EXPECT_EQ(Hex(Next()), "45000000" "FBFFFFFF" "05000000"
                           // the turns it ran from turn 5 on, each a whole turn block
                           "13000000" "05000000" "0B000000" "09000000" "00" "6835"
                           "15000000" "06000000" "0D000000" "03000000" "01" "6D696E65"
                           "08000000" "FFFFFFFF"
                           // its first pending number and its pending commands
                           "04000000" "05000000" "70");
    ASSERT_EQ(s.pending.size(), 1u);
    EXPECT_EQ(s.pending[0].turn, 4) << "no longer marked for sending";
}

} // namespace net_messages_test
