// The campaign block of a saved game, byte by byte, and what a damaged one leaves; and the travel times that
// the campaign's missions give between worlds.
#include "fixtures/memory_archive.h"
#include "shell/campaign_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace campaign_block_test {

// The first two tests compare or feed the campaign's loader and saver with bytes laid out by hand.
// A small writer builds the expected block, which is held against what SaveCampaign puts in a
// memory archive and is then loaded into a cleared state; the same block with a huge mission count
// serves as the damaged one. The last test needs no archive and fills mission records directly to
// look up travel times. All of them work on the one global campaign state, so the fixture resets
// it before and after each test.
class Bytes
{
public:
    // The low byte goes first: 0x31 becomes 31 00 00 00, and -20 passed as unsigned becomes EC FF
    // FF FF.
    Bytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // A length word and then the characters, with no closing zero: "Hold" takes 4 + 4 = 8 bytes.
    Bytes& Text(const std::string& text)
    {
        U32(uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    std::vector<uint8_t> bytes;
};

class CampaignBlock : public testing::Test
{
protected:
    void SetUp() override { GetCampaignState() = CampaignState{}; }
    void TearDown() override
    {
        // Runs while the state is as the test left it; the reset after it would wipe what there is
        // to end.
        EndCampaign();
        GetCampaignState() = CampaignState{};
    }
};

// The block of a campaign with one mission (state 0x31, groups 6, at 10/-20, values 4 to 6, extras 1 to 4).
Bytes GoldenBlock(uint32_t count = 1)
{
    Bytes b;
    // Current mission, choice offered, mission count, growth step. A different count changes this
    // word alone, and one record still follows.
    b.U32(2).U32(1).U32(count).U32(uint32_t(-1));
    b.Text("Mission").Text("Main").Text("Hold");
    for (uint32_t v : {0x31u, 6u, 10u, uint32_t(-20), 0u, 4u, 5u, 6u, 1u, 2u, 3u, 4u})
        b.U32(v);
    // Eight timer periods, where 0x7FFFFFFF means off. Timer 0 runs every 20 and timer 2 holds a
    // plain 0.
    for (uint32_t period : {20u, 0x7FFFFFFFu, 0u, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu})
        b.U32(period);
    b.U32(uint32_t(-1)); // AI.StartMission
    b.U32(0);            // no script instance
    b.U32(3).U32(1).U32(0).U32(2);
    // The missions on the four world slots: mission 2 on slot 0, and -1 for the empty ones.
    b.U32(2).U32(uint32_t(-1)).U32(uint32_t(-1)).U32(uint32_t(-1));
    b.U32(9).U32(7);
    return b;
}

TEST_F(CampaignBlock, TheBlockIsWrittenFieldByFieldAndReadBack)
{
    CampaignState& state = GetCampaignState();
    state.currentMission = 2;
    state.missionChoiceOffered = 1;
    state.growthStep = -1;
    state.missions.resize(1);
    MissionRecord& record = state.missions[0];
    record.scriptName = "Mission";
    record.levelName = "Main";
    record.description = "Hold";
    record.state = 0x31;
    record.groups = 6;
    record.longitude = 10;
    record.latitude = -20;
    record.value4 = 4;
    record.value5 = 5;
    record.value6 = 6;
    for (int k = 0; k < 4; ++k)
        record.extra[k] = k + 1;
    for (uint32_t& period : state.timerPeriods)
        period = kCampaignTimerOff;
    state.timerPeriods[0] = 20;
    state.timerPeriods[2] = 0;
    state.startRequest = -1;
    state.availableWorlds = 3;
    state.switchRequested = 1;
    state.aiLevel = 2;
    state.slotMissions[0] = 2;
    for (int k = 1; k < 4; ++k)
        state.slotMissions[k] = -1;
    state.campaignStage = 9;
    state.lastMissionResult = 7;
    // Set so that the 0 found after loading shows the field has no place in the block.
    state.checkpointDue = 1;

    MemoryArchive archive;
    ASSERT_EQ(SaveCampaign(archive.Writer()), 1);
    const std::vector<uint8_t> golden = GoldenBlock().bytes;
    CArchive& reader = archive.Reader();
    // The sizes must agree first, or the comparison below could read past the shorter buffer.
    ASSERT_EQ(archive.Size(), int32_t(golden.size()));
    EXPECT_EQ(std::memcmp(archive.Bytes(), golden.data(), golden.size()), 0);

    // Cleared so that the values checked below can come only from the archive.
    state = CampaignState{};
    ASSERT_EQ(LoadCampaign(reader), 1);
    EXPECT_EQ(reader.GetState(), kStreamOk);
    EXPECT_EQ(state.currentMission, 2);
    ASSERT_EQ(state.missions.size(), 1u);
    EXPECT_STREQ(state.missions[0].description.c_str(), "Hold");
    EXPECT_EQ(state.missions[0].latitude, -20);
    EXPECT_EQ(state.missions[0].extra[3], 4);
    EXPECT_EQ(state.timerPeriods[2], 0u);
    EXPECT_EQ(state.availableWorlds, 3u);
    EXPECT_EQ(state.switchRequested, 1);
    EXPECT_EQ(state.aiLevel, 2);
    EXPECT_EQ(state.campaignStage, 9);
    EXPECT_EQ(state.lastMissionResult, 7);
    EXPECT_EQ(state.checkpointDue, 0) << "not saved";
}

TEST_F(CampaignBlock, ADamagedMissionListMarksTheArchiveAndLeavesNoMissions)
{
    // The count promises 16,777,215 missions while the bytes hold one.
    const std::vector<uint8_t> bytes = GoldenBlock(0x00FFFFFF).bytes;
    MemoryArchive archive;
    archive.Writer().Write(bytes.data(), int32_t(bytes.size()));
    CArchive& reader = archive.Reader();
    LoadCampaign(reader);
    EXPECT_NE(reader.GetState(), kStreamOk);
    EXPECT_TRUE(GetCampaignState().missions.empty());
    // This word lies before the count, so it was read before the damage showed, and it stays.
    EXPECT_EQ(GetCampaignState().currentMission, 2);
}

TEST_F(CampaignBlock, TravelTimesComeFromTheMissionsOnTheWorldSlots)
{
    CampaignState& state = GetCampaignState();
    state.missions.resize(2);
    state.missions[1].value4 = 40;
    state.missions[1].value5 = 50;
    state.missions[1].value6 = 60;
    state.missions[1].extra[0] = 70;
    // All slots point to record 1, the only one with times, so each answer below shows which of
    // its fields was picked.
    for (int32_t& slot : state.slotMissions)
        slot = 1;
    struct SCase
    {
        int32_t i, k, expected;
    };
    // Examples: 1 to 2 gives value5, 2 to 3 value6, 3 to 1 value4, and 0 to 3 the first extra. The
    // same world twice, or a world number of 4 or 5, gives 0.
    for (const SCase& c : {SCase{2, 2, 0}, SCase{1, 1, 0}, SCase{1, 2, 50}, SCase{2, 3, 60}, SCase{3, 1, 40},
                           SCase{0, 1, 50}, SCase{2, 0, 60}, SCase{0, 3, 70}, SCase{0, 4, 0}, SCase{5, 1, 0}})
        EXPECT_EQ(CampaignTravelTime(c.i, c.k), c.expected) << c.i << " to " << c.k;

    // After a world switch slot 0 holds no mission: no record -1 is read.
    state.slotMissions[0] = -1;
    // Direction matters: 1 to 2 needs the mission on slot 0, while 2 to 1 needs the one on slot 1.
    EXPECT_EQ(CampaignTravelTime(1, 2), 0);
    EXPECT_EQ(CampaignTravelTime(0, 2), 0);
    EXPECT_EQ(CampaignTravelTime(2, 1), 40) << "slot 1's mission";
    state.slotMissions[1] = 9;
    EXPECT_EQ(CampaignTravelTime(2, 1), 0) << "a mission outside the list";
}

} // namespace
