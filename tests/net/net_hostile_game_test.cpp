// A member that joins a running network game without a place in it and sends the game's own messages wrongly on
// purpose, to the host and to the client: lengths and counts of 0, -1, 0x7FFFFFFF and past the end, bundles in
// bundles, chunks of transfers nobody began, turn numbers at the edge of their range, control words of every
// kind, and a burst of them all. The machines drop what is not theirs and run the same commands at the same turns
// for 300 ticks.
#include "fixtures/hostile_game_messages.h"
#include "lockstep_machines.h"

#include <random>

namespace net_hostile_game_test {

using lockstep_machines::Executed;
using lockstep_machines::Machines;

// The turns that both machines ran, up to the last turn both reached, are the same.
void ExpectSameRuns(Machines& m)
{
    const int32_t common = std::min(m[0].executed.empty() ? 0 : m[0].executed.back().turn,
                                    m[1].executed.empty() ? 0 : m[1].executed.back().turn);
    std::vector<Executed> runs[2];
    for (int i = 0; i < 2; ++i)
        for (const Executed& e : m[i].executed)
            if (e.turn <= common)
                runs[i].push_back(e);
    ASSERT_EQ(runs[0].size(), runs[1].size()) << "up to turn " << common;
    for (size_t k = 0; k < runs[0].size(); ++k)
        ASSERT_TRUE(runs[0][k] == runs[1][k]) << "entry " << k << ": turn " << runs[0][k].turn << " "
                                              << runs[0][k].bytes << " against turn " << runs[1][k].turn << " "
                                              << runs[1][k].bytes;
}

TEST(NetHostileGame, AMemberWithoutAPlaceSendsTheGamesMessagesWronglyAndTheMachinesStayInStep)
{
    Machines m(2);
    for (int k = 0; k < 20; ++k)
        m.Step();
    nettest::Node eve;
    ASSERT_EQ(nettest::Join(eve, m.Session(0).play->Port(), "", "Eve"), plat::NetResult::Ok);
    const plat::NetId targets[2] = {m.Session(0).ownId, m.Session(1).ownId};
    const uint32_t droppedBefore[2] = {m.Session(0).droppedMessages, m.Session(1).droppedMessages};

    const std::vector<std::vector<uint8_t>> junk = hostile_game_messages::GameJunk();
    std::mt19937 random(142);
    size_t next = 0;
    int counter = 0;
    // Every tick a few of them to each machine, some guaranteed and some plain; once in a while a burst of all.
    while (m[0].ticks < 300) {
        for (int burst = (m[0].ticks % 100 == 50 ? int(junk.size()) : 3); burst > 0; --burst, ++next) {
            const std::vector<uint8_t>& bytes = junk[next % junk.size()];
            const plat::NetId to = targets[next % 2];
            const uint32_t flags = next % 3 ? plat::kNetSendGuaranteed : 0;
            ASSERT_EQ(eve.play.SendEx(eve.id, to, flags, bytes.data(), uint32_t(bytes.size()), 0, 0, nullptr),
                      plat::NetResult::Ok);
        }
        if (random() % 2 == 0) {
            const int who = int(random() % 2);
            m.Queue(who, "c" + std::to_string(who) + "." + std::to_string(counter++));
        }
        ASSERT_TRUE(m.AwaitDelivery());
        m.Step();
    }
    for (int k = 0; k < 200 && m.Turn(1) < m.Turn(0); ++k) {
        ASSERT_TRUE(m.AwaitDelivery());
        m.Step();
    }
    EXPECT_GE(next, junk.size() * 2) << "every case went to both machines";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m[i].leaves, 0) << "machine " << i;
        EXPECT_GT(m.Session(i).droppedMessages, droppedBefore[i] + 100) << "machine " << i;
        EXPECT_EQ(m.Session(i).hostId, m.Session(0).ownId) << "machine " << i;
    }
    EXPECT_GT(m.Turn(1), 50);
    EXPECT_GT(counter, 100);
    ExpectSameRuns(m);
    // Nothing of the junk ran: only the machines' own commands did.
    for (const Executed& e : m[0].executed)
        EXPECT_TRUE(e.bytes.rfind("c0.", 0) == 0 || e.bytes.rfind("c1.", 0) == 0) << e.bytes;
}

} // namespace net_hostile_game_test
