/*
 * Tests a player's research queue, from queueing with prerequisites through payment and time to
 * completion. The fixture builds two worlds and one player with 1000 money in each; tests add
 * research centres, queue by name and step the ticks. Centres decide three things at once: whether
 * an order runs, how fast it runs and which share each world pays. An order's state is 0 while
 * waiting, 1 when paused and 2 when running, and currentResearch is the running order's index or
 * -1. The last test follows a completed research to its video.
 */
#include "ai/ai_player.h"
#include "dialogs/player_profile.h"
#include "fixtures/video_clip.h"
#include "fixtures/technology_fixture.h"
#include "gameview/game_view.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/player_counters.h"
#include "players/player_technology.h"
#include "shell/cheat_switches.h"
#include "shell/session_tables.h"
#include "sound/video_screen.h"
#include "ui/dialog.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace research_queue_test {

class Research : public TechnologySessionTest
{
protected:
    void SetUp() override
    {
        TechnologySessionTest::SetUp();
        // Both worlds come before the player, so that it is created with a part in each.
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        AddWorld(MakeWorld(64, 0, 128, 64), 1, -1);
        a = CreatePlayer(0, 1, 0, 1, 0, "A");
        ASSERT_NE(a, nullptr);
        part0 = a->GetWorldPlayer(0);
        part1 = a->GetWorldPlayer(1);
        ASSERT_TRUE(part0 && part1);
        part0->SetMoney(1000);
        part1->SetMoney(1000);
        // A new player applies its start researches on the first tick while this is set. Clearing
        // it leaves each test to grant what it needs.
        a->technologyDirty = 0;
    }
    void TearDown() override
    {
        // These switches are global and would otherwise finish the research of later tests at
        // once.
        InstantResearchAll = InstantResearchHuman = 0;
        for (CTestUnit* centre : centres)
            centre->Release();
        TechnologySessionTest::TearDown();
    }
    // The unit is released by TearDown. A test that releases it earlier must also take it out of
    // the list.
    CTestUnit* Centre(CWorldPlayer* part)
    {
        centres.push_back(MakeUnit(part, "Hall", 0x10101));
        a->AddResearchCentre(centres.back());
        return centres.back();
    }
    std::vector<int32_t> Keys() const
    {
        std::vector<int32_t> keys;
        for (const CResearchOrder& order : a->researchQueue.items)
            keys.push_back(order.key);
        return keys;
    }
    // Display numbers in queue order; a paused order has -1 and the rest count from 1.
    std::vector<int32_t> Numbers() const
    {
        std::vector<int32_t> numbers;
        for (const CResearchOrder& order : a->researchQueue.items)
            numbers.push_back(order.displayNumber);
        return numbers;
    }
    int32_t R(const char* name) const { return ResearchIndexOf(name); }
    bool Researched(const char* name) const
    {
        // A search that needs the list in ascending order; a negative result means the research is
        // not there.
        return CPlayerTechnology::SortedFind(a->GetTechnology()->researched, R(name)) >= 0;
    }

    CPlayer* a = nullptr;
    CWorldPlayer* part0 = nullptr;
    CWorldPlayer* part1 = nullptr;
    std::vector<CTestUnit*> centres;
};

TEST_F(Research, QueueingPutsMissingPrerequisitesFirstOnceEach)
{
    // Granted first, so that the one prerequisite common to these researches is not queued with
    // them.
    a->CompleteResearch(R("Base"));
    a->QueueResearch(R("HeavyLasers"));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{R("Lasers"), R("Optics"), R("HeavyLasers")}));
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(a->currentResearch, -1) << "no research centre, nothing runs";
    const CResearchOrder& first = a->researchQueue.items[0];
    // Lasers costs 90 and takes 20 ticks; the sums in the tests below build on these two numbers.
    EXPECT_EQ(first.cost, 90);
    EXPECT_EQ(first.timeLeft, 20);
    EXPECT_EQ(first.timeTotal, 20);
    a->QueueResearch(R("HeavyLasers"));
    a->QueueResearch(R("Optics"));
    EXPECT_EQ(a->GetResearchQueueSize(), 3) << "a queued research is not queued twice";
    // An index that belongs to no research is ignored.
    a->QueueResearch(9999);
    EXPECT_EQ(a->GetResearchQueueSize(), 3);
}

TEST_F(Research, ACycleOfPrerequisitesEnds)
{
    Centre(part0);
    // The two need each other. Queueing the first puts the second ahead of it, and the walk ends
    // there because the first is already under way.
    a->QueueResearch(R("Loop1"));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{R("Loop2"), R("Loop1")}));
    EXPECT_EQ(a->currentResearch, -1) << "neither can ever start";
    a->CancelResearch(R("Loop2"));
    EXPECT_TRUE(Keys().empty()) << "cancelling one cancels the other that needs it";
}

TEST_F(Research, CancellingRefundsEveryWorldAndCancelsDependentsRecursively)
{
    a->CompleteResearch(R("Base"));
    a->QueueResearch(R("HeavyLasers"));
    a->QueueResearch(R("Shields3")); // Shields2, Shields3
    // Lasers holds 30 and 15, HeavyLasers at index 2 holds 5. Cancelling Lasers takes HeavyLasers
    // along, so world 0 gets 30 back and world 1 gets 15 + 5 = 20. Optics needs neither and stays.
    a->researchQueue.items[0].paidPerWorld[0] = 30;
    a->researchQueue.items[0].paidPerWorld[1] = 15;
    a->researchQueue.items[2].paidPerWorld[1] = 5;
    a->CancelResearch(R("Lasers"));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{R("Optics"), R("Shields2"), R("Shields3")}));
    EXPECT_EQ(part0->GetMoney(), 1030);
    EXPECT_EQ(part1->GetMoney(), 1020);
    a->CancelResearch(R("Shields2"));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{R("Optics")}));
    a->CancelResearch(R("Lasers")); // no longer queued
    EXPECT_EQ(Keys(), (std::vector<int32_t>{R("Optics")}));
}

TEST_F(Research, InstalmentsAreSplitByTheWorldsResearchCentres)
{
    a->CompleteResearch(R("Base"));
    Centre(part0);
    Centre(part0);
    Centre(part1);
    EXPECT_EQ(a->researchCentreCount, 3);
    // The first centre gives 1.0 and each further one here takes off 0.15. The speed is a factor
    // on time, so lower is faster: 20 x 0.7 = 14 ticks.
    EXPECT_FLOAT_EQ(a->researchSpeed, 0.7f);
    a->QueueResearch(R("Lasers"));
    ASSERT_EQ(a->currentResearch, 0);
    EXPECT_EQ(a->researchQueue.items[0].state, 2);
    EXPECT_EQ(a->researchQueue.items[0].timeLeft, 14);
    EXPECT_EQ(a->researchPayment, 90);
    // Payment is due on the very first tick. World 0 has two of the three centres and pays 60 of
    // the 90, world 1 pays 30.
    a->TickResearch();
    const CResearchOrder& order = a->researchQueue.items[0];
    EXPECT_EQ(order.paidPerWorld[0], 60);
    EXPECT_EQ(order.paidPerWorld[1], 30);
    EXPECT_EQ(order.paidTotal, 90);
    EXPECT_EQ(part0->GetMoney(), 940);
    EXPECT_EQ(part1->GetMoney(), 970);
}

TEST_F(Research, AShortWorldPaysWhatItHasAndTheOthersPayTheRestInUpToTenRounds)
{
    a->CompleteResearch(R("Base"));
    Centre(part0);
    Centre(part0);
    Centre(part1);
    part0->SetMoney(10);
    a->QueueResearch(R("Lasers"));
    a->TickResearch();
    const CResearchOrder& order = a->researchQueue.items[0];
    // World 0 should give 60 but has 10, and world 1 gives its 30. From then on world 1 gives a
    // third of what is still open, rounded down: 16, 11, 7, 5, 3, 2, 2, 1, 1. With the 30 that
    // makes 78, and 2 stay open.
    EXPECT_EQ(order.paidPerWorld[0], 10);
    // The rest is taken a third at a time from world 1 (its share of the centres); ten rounds leave 2 unpaid.
    EXPECT_EQ(order.paidPerWorld[1], 78);
    EXPECT_EQ(a->researchStalled, 1);
    EXPECT_EQ(part0->talksPlayed, (std::vector<int32_t>{4})) << "the short world's out-of-money talk, once";
    EXPECT_EQ(order.timeLeft, 14) << "a failed payment stops the time";
    // World 1 has money all this while, yet nothing is tried again until the twenty-first tick
    // after the failure.
    for (int i = 0; i < 20; ++i)
        a->TickResearch();
    EXPECT_EQ(a->researchQueue.items[0].timeLeft, 14);
    a->TickResearch(); // the next payment step takes the last 2
    EXPECT_EQ(a->researchQueue.items[0].paidTotal, 90);
    EXPECT_EQ(a->researchStalled, 0);
    // The tick that settles the debt also counts down the time, from 14 to 13.
    EXPECT_EQ(a->researchQueue.items[0].timeLeft, 13);
}

TEST_F(Research, ResearchCompletesOncePaidAndTimedAndTheNextStarts)
{
    a->CompleteResearch(R("Base"));
    Centre(part0);
    a->QueueResearch(R("Lasers"));
    a->QueueResearch(R("Optics"));
    int ticks = 0;
    // The limit ends the loop if the research never finishes.
    while (a->FindResearch(R("Lasers")) >= 0 && ticks < 100) {
        a->Tick(0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 21) << "20 ticks of time, then completion";
    EXPECT_TRUE(Researched("Lasers"));
    // Only the 90 for Lasers is gone; Optics has started but has not reached its first payment.
    EXPECT_EQ(part0->GetMoney(), 910);
    EXPECT_EQ(part0->counters.Word(CPlayerCounters::kResearchesFinished), 1);
    // The finished research counts in every world of the player, also in one without a centre.
    EXPECT_EQ(part1->counters.Word(CPlayerCounters::kResearchesFinished), 1);
    EXPECT_EQ(part0->talksPlayed, (std::vector<int32_t>{8}));
    EXPECT_EQ(a->GetAIAnalysis()->refreshCount, 2);
    EXPECT_EQ(a->currentResearch, 0);
    // The finished order left the queue and Optics moved from index 1 to 0.
    EXPECT_EQ(a->researchQueue.items[0].key, R("Optics"));
    EXPECT_EQ(a->researchQueue.items[0].state, 2);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1}));
}

TEST_F(Research, WithoutMoneyTheTimeRunsOutAndTheResearchWaitsAtZero)
{
    a->CompleteResearch(R("Base"));
    Centre(part0);
    // World 1 still has its 1000, but without a centre its share is nothing, so the payment fails
    // as a whole.
    part0->SetMoney(0);
    a->QueueResearch(R("Lasers"));
    a->researchQueue.items[0].paidTotal = 45; // half paid earlier
    for (int i = 0; i < 200; ++i)
        a->TickResearch();
    EXPECT_EQ(a->researchQueue.items[0].timeLeft, 20) << "a stalled payment keeps the time";
    part0->SetMoney(45);
    // Enough for the wait until the next payment try, at most 21 ticks, then 20 ticks of time and
    // the one that completes.
    for (int i = 0; i < 60; ++i)
        a->TickResearch();
    EXPECT_TRUE(Researched("Lasers"));
}

TEST_F(Research, CentresChangeTheSpeedAndTheLastOneStopsTheRunningOrder)
{
    a->CompleteResearch(R("Base"));
    CTestUnit* first = Centre(part0);
    a->QueueResearch(R("Lasers"));
    a->QueueResearch(R("Optics"));
    ASSERT_EQ(a->currentResearch, 0);
    CTestUnit* second = Centre(part1);
    EXPECT_FLOAT_EQ(a->researchSpeed, 0.85f);
    EXPECT_EQ(a->researchQueue.items[0].timeLeft, 17) << "20 x 0.85";
    // The new speed reaches the waiting orders too, not just the running one.
    EXPECT_EQ(a->researchQueue.items[1].timeTotal, 17);
    a->AddResearchCentre(second);
    EXPECT_EQ(a->researchCentreCount, 2) << "a centre counts once";
    a->RemoveResearchCentre(second);
    a->RemoveResearchCentre(first);
    EXPECT_EQ(a->researchCentreCount, 0);
    // The list itself goes with its last centre, so code that walks it has to expect null.
    EXPECT_EQ(a->researchCentres, nullptr);
    EXPECT_EQ(a->currentResearch, -1);
    EXPECT_EQ(a->researchQueue.items[0].state, 0) << "back to waiting";
    // No centres means the plain factor of 1; it is the missing current order that stops the work.
    EXPECT_FLOAT_EQ(a->researchSpeed, 1.0f);
    Centre(part0);
    EXPECT_EQ(a->currentResearch, 0) << "a new centre starts the queue again";
}

TEST_F(Research, PausingAndResuming)
{
    a->CompleteResearch(R("Base"));
    Centre(part0);
    a->QueueResearch(R("Lasers"));
    a->QueueResearch(R("Optics"));
    a->ToggleResearchPause(R("Lasers"));
    EXPECT_EQ(a->researchQueue.items[0].state, 1);
    EXPECT_EQ(a->currentResearch, 1) << "the next order takes over";
    // The paused order keeps its place in the queue but loses its number, and the one behind it
    // becomes number 1.
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{-1, 1}));
    a->ToggleResearchPause(R("Lasers"));
    EXPECT_EQ(a->currentResearch, 0) << "the resumed order stands first and takes over again";
    EXPECT_EQ(a->researchQueue.items[1].state, 0);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2}));
    // Pausing an order that was only waiting leaves the running one alone.
    a->ToggleResearchPause(R("Optics"));
    EXPECT_EQ(a->researchQueue.items[1].state, 1);
    EXPECT_EQ(a->currentResearch, 0);
}

TEST_F(Research, GrantingARemovesItsOrderWithoutRefundAndSilently)
{
    a->CompleteResearch(R("Base"));
    Centre(part0);
    a->QueueResearch(R("Optics"));
    a->QueueResearch(R("Lasers"));
    // Money already paid into the running order, to show that a grant does not give it back as
    // cancelling does.
    a->researchQueue.items[0].paidPerWorld[0] = 40;
    a->CompleteResearch(R("Optics"));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{R("Lasers")}));
    EXPECT_EQ(a->currentResearch, 0);
    EXPECT_EQ(part0->GetMoney(), 1000) << "no refund";
    EXPECT_TRUE(Researched("Optics"));
    EXPECT_TRUE(part0->talksPlayed.empty());
    // Neither the finished count nor the talk moves; those belong to research that ran its course.
    EXPECT_EQ(part0->counters.Word(CPlayerCounters::kResearchesFinished), 0);
}

TEST_F(Research, InstantResearchSwitches)
{
    a->CompleteResearch(R("Base"));
    Centre(part0);
    a->QueueResearch(R("Lasers"));
    InstantResearchHuman = 1;
    a->TickResearch();
    EXPECT_TRUE(Researched("Lasers"));
    EXPECT_EQ(part0->GetMoney(), 1000) << "without payment";
    CPlayer* computer = CreatePlayer(1, 1, 16, 0, 0, "C");
    // The switch for human players is still on, so this player must be of the computer kind for
    // the next check to mean anything.
    ASSERT_EQ(computer->kind, 2);
    CTestUnit* hall = MakeUnit(computer->GetWorldPlayer(0), "Hall", 0x10101);
    computer->AddResearchCentre(hall);
    // Straight into the tables: a computer side's own completion would have its analysis queue researches too.
    computer->GetTechnology()->CompleteResearch(R("Base"), ParDatabase());
    computer->QueueResearch(R("Optics"));
    computer->TickResearch();
    // The result is an index, so 0 means still first in the queue, not failure.
    EXPECT_EQ(computer->FindResearch(R("Optics")), 0) << "the human-only switch";
    InstantResearchAll = 1;
    computer->TickResearch();
    EXPECT_EQ(computer->FindResearch(R("Optics")), -1);
    // This centre was not made by the fixture's helper, so it is taken out and released by hand.
    computer->RemoveResearchCentre(hall);
    hall->Release();
}

TEST_F(Research, LeavingAWorldMovesItsPaymentsToTheBaseWorld)
{
    a->CompleteResearch(R("Base"));
    // SetUp named no player for its worlds, so no part has the base role that receives the
    // payments of a leaving world.
    a->GetWorldPlayer(1)->worldRole = 1;
    CTestUnit* leaving = Centre(part0);
    Centre(part1);
    a->QueueResearch(R("Lasers"));
    a->TickResearch();
    // One centre in each world splits the 90 evenly. The leaving world's 45 are added to the other
    // 45.
    ASSERT_EQ(a->researchQueue.items[0].paidPerWorld[0], 45);
    // The side's list keeps the leaving world's centre alive until the world's leave drops it.
    centres.erase(centres.begin());
    leaving->Release();
    a->LeaveWorld(GetSessionTables().worlds[0], 0);
    EXPECT_EQ(a->researchQueue.items[0].paidPerWorld[0], 0);
    EXPECT_EQ(a->researchQueue.items[0].paidPerWorld[1], 90);
    EXPECT_EQ(a->researchCentreCount, 1);
    // One centre is left, so the factor returns from 0.85 to 1.
    EXPECT_FLOAT_EQ(a->researchSpeed, 1.0f);
}

TEST_F(Research, TheFirstTickAppliesTheStartResearchesOnce)
{
    struct Case
    {
        int32_t mode;
        bool secondWorld;
        std::vector<const char*> researched;
    };
    // The mode picks the start researches in a one-world game; with a second world the skirmish
    // game gets another set instead.
    const Case cases[] = {
        {kModeSkirmish, false, {"Base", "Lasers"}},
        {kModeNetwork, false, {"Base", "Optics"}},
        {kModeSkirmish, true, {"Halls"}},
    };
    for (const Case& c : cases) {
        // Clears what SetUp or the case before built. From here on the fixture's player and parts
        // must not be used.
        RemoveWorld(nullptr, 1);
        DestroyPlayer(nullptr);
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        if (c.secondWorld)
            AddWorld(MakeWorld(64, 0, 128, 64), 2, -1);
        GetSessionTables().gameMode = c.mode;
        CPlayer* p = CreatePlayer(3, 1, 0, 0, 0, "P");
        ASSERT_EQ(p->technologyDirty, 1);
        // The tick applies the start researches and clears the flag, so a later tick does not
        // grant them again.
        p->Tick(0);
        std::vector<int32_t> expect;
        for (const char* name : c.researched)
            expect.push_back(R(name));
        // Only the expected list is sorted; the player's own list must already be in ascending
        // order to match.
        std::sort(expect.begin(), expect.end());
        std::vector<int32_t> got;
        for (uint32_t r : p->GetTechnology()->researched)
            got.push_back(int32_t(r));
        EXPECT_EQ(got, expect) << "mode " << c.mode;
        EXPECT_EQ(p->technologyDirty, 0);
    }
    GetSessionTables().gameMode = kModeStartUp;
}

} // namespace

namespace research_queue_test {

// The watching player's research that completes shows its video (and the video joins the seen ones); another
// side's, and one granted at once, do not.
TEST_F(Research, AResearchThatCompletesPlaysItsVideoForThePlayerWhoWatches)
{
    ASSERT_TRUE(MountTestClip("LaserFilm", 5, 0x4060A0));
    PlayerProfile.seenVideos.clear();
    CGameView view;
    // Whose research shows a video depends on the part the view follows, here that of the
    // fixture's player.
    view.SetCurrentPlayer(part0);
    InstallPlayerNotifications(&view);
    // Research by a side of its own: a centre, the prerequisite, money, and ticks until Lasers is done.
    std::vector<CTestUnit*> halls;
    auto researchLasers = [&](CPlayer* side) {
        halls.push_back(MakeUnit(side->GetWorldPlayer(0), "Hall", 0x10101));
        side->AddResearchCentre(halls.back());
        // Money and the prerequisite are given outright, so Lasers is the only research that runs
        // here.
        side->GetWorldPlayer(0)->SetMoney(1000);
        side->CompleteResearch(R("Base"));
        side->QueueResearch(R("Lasers"));
        for (int ticks = 0; side->FindResearch(R("Lasers")) >= 0 && ticks < 200; ++ticks)
            side->Tick(0);
    };
    CPlayer* other = CreatePlayer(1, 1, 0, 0, 0, "B");
    ASSERT_NE(other, nullptr);
    researchLasers(other);
    EXPECT_TRUE(PlayerProfile.seenVideos.empty()) << "another side's research";
    a->CompleteResearch(R("Lasers"));
    EXPECT_TRUE(PlayerProfile.seenVideos.empty()) << "granted at once: silent";

    // A fresh side is needed, because the fixture's player was just granted Lasers and has nothing
    // left to complete.
    CPlayer* third = CreatePlayer(2, 1, 0, 0, 0, "C");
    ASSERT_NE(third, nullptr);
    view.SetCurrentPlayer(third->GetWorldPlayer(0));
    researchLasers(third);
    // Exactly one entry: the two silent cases before must not have left anything behind.
    ASSERT_EQ(PlayerProfile.seenVideos.size(), 1u);
    EXPECT_STREQ(PlayerProfile.seenVideos[0].c_str(), "LaserFilm");

    // The video screen, when it could open here, goes with the test (and lets the game go on).
    if (CDialog* screen = OpenVideoScreenDialog())
        screen->EndDialog(-1);
    for (CTestUnit* hall : halls)
        hall->Release();
    view.SetCurrentPlayer(nullptr);
    // The profile is global, so the seen video must not remain for other tests.
    PlayerProfile.seenVideos.clear();
}

} // namespace research_queue_test
