/*
 * Sends orders by code to a unit and checks whether they run at once, are recorded, or are queued
 * and run one by one. Codes 242 to 247 steer the queue, while ordinary codes such as 7, 8 and 9
 * serve as its entries. A queued order runs in two steps: a tick hands it over, and OnOrderDone
 * then moves the queue on. The tests play both parts by hand, so each HandOver needs its
 * OnOrderDone before the next entry can run.
 */
#include "fixtures/active_fixture.h"
#include "vehicles/order.h"

#include <gtest/gtest.h>

namespace active_orders_test {

using ActiveOrders = ActiveTest;

// Returns what AcceptOrder answers, 1 for taken and 0 for refused. The test's reference is dropped
// right away; recorded orders live on in the unit's queue, where the tests later fetch them.
int32_t Send(CActive* active, uint16_t code)
{
    COrder* order = COrder::COrderWithCode(code);
    int32_t result = active->AcceptOrder(order);
    order->Release();
    return result;
}

// Runs the tick's hand-over of the next order, as the object's tick does.
void HandOver(CTestActive* active)
{
    // Flag 0 runs the tick without the sight update that flag 1 would add.
    active->Tick(0);
}

TEST_F(ActiveOrders, UnitOrdersRunAtOnceAndAcknowledge)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    // Pairs of order code and the voice expected in reply. Codes 5 and 124 are also the ends of
    // the accepted range.
    const int acknowledgements[][2] = {{7, 1}, {8, 2}, {9, 2}, {25, 1}, {5, 3}, {124, 3}, {30, 3}};
    for (const auto& row : acknowledgements) {
        scout->voices.clear();
        EXPECT_EQ(Send(scout, uint16_t(row[0])), 1);
        ASSERT_EQ(scout->voices.size(), 1u);
        EXPECT_EQ(scout->voices[0], row[1]) << row[0];
        EXPECT_EQ(scout->executed.back(), row[0]);
    }
    scout->voices.clear();
    EXPECT_EQ(Send(scout, 47), 1);
    EXPECT_TRUE(scout->voices.empty()) << "code 47 is silent";
    EXPECT_EQ(scout->queueIndex, -1);
}

TEST_F(ActiveOrders, CodesOutsideTheRangesAreRefused)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    // The refused codes include direct neighbours of accepted ones: 4 before 5, 125 after 124 and
    // 241 before 242.
    for (uint16_t code : {0, 4, 125, 200, 241, 277, 300}) {
        EXPECT_EQ(Send(scout, code), 0) << code;
    }
    EXPECT_TRUE(scout->executed.empty());
    for (uint16_t code : {242, 243, 244, 245, 246, 247})
        EXPECT_EQ(Send(scout, code), 1) << code;
}

TEST_F(ActiveOrders, RecordAndRun)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    Send(scout, 242);
    // Compared for equality, not as a bit test: recording must be the only flag set.
    EXPECT_EQ(scout->queueFlags, kQueueRecording);
    for (uint16_t code : {7, 8, 9})
        Send(scout, code);
    EXPECT_TRUE(scout->executed.empty()) << "recorded, not carried out";
    EXPECT_EQ(Send(scout, 248), 1);
    EXPECT_EQ(scout->executed, std::vector<int32_t>({248})) << "248 runs directly even while recording";
    scout->executed.clear();
    // Ends the recording and starts the run in one step. Entry 0 is selected at once, but it is
    // carried out only by the next tick.
    Send(scout, 244);
    EXPECT_EQ(scout->queueFlags, kQueueRunning);
    EXPECT_EQ(scout->queueIndex, 0);
    EXPECT_TRUE(scout->executed.empty()) << "from the next tick on";
    for (int step = 0; step < 3; ++step) {
        HandOver(scout);
        ASSERT_EQ(scout->executed.size(), size_t(step + 1));
        // Reporting the entry as done selects the next one; after the third there is none left, so
        // the index returns to -1 and the running flag is cleared.
        scout->OnOrderDone(static_cast<COrder*>(scout->orderQueue[step]), 1);
    }
    EXPECT_EQ(scout->executed, std::vector<int32_t>({7, 8, 9}));
    EXPECT_EQ(scout->queueIndex, -1);
    EXPECT_EQ(scout->queueFlags & kQueueRunning, 0u);
    // A further tick must not run anything again, although the finished entries are still in the
    // queue.
    HandOver(scout);
    EXPECT_EQ(scout->executed.size(), 3u);
}

TEST_F(ActiveOrders, RepeatCyclesAndKeepZeroLeavesTheCycle)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    Send(scout, 242);
    for (uint16_t code : {7, 8, 9})
        Send(scout, code);
    Send(scout, 247);
    EXPECT_TRUE(scout->queueFlags & kQueueRepeat);
    Send(scout, 244);
    for (int step = 0; step < 4; ++step) {
        HandOver(scout);
        // After the hand-over no next order is pending, so the order to report is normally the
        // entry at queueIndex.
        scout->OnOrderDone(scout->GetNextOrder() ? scout->GetNextOrder()
                                                 : static_cast<COrder*>(scout->orderQueue[scout->queueIndex]),
                           1);
    }
    HandOver(scout);
    // Four rounds run 7, 8, 9 and 7 again, since the queue wraps after its last entry; the fifth
    // hand-over runs 8.
    EXPECT_EQ(scout->executed, std::vector<int32_t>({7, 8, 9, 7, 8})) << "the fourth done starts entry 0 again";
    // Entry 1 (8) is running; reported with keep 0 it leaves the cycle.
    scout->OnOrderDone(static_cast<COrder*>(scout->orderQueue[1]), 0);
    // Removing entry 1 from {7, 8, 9} leaves {7, 9}. The index stays at 1 and so already points to
    // 9, the order that follows.
    EXPECT_EQ(scout->orderQueue.GetSize(), 2);
    EXPECT_EQ(scout->queueIndex, 1);
    HandOver(scout);
    EXPECT_EQ(scout->executed.back(), 9);
}

TEST_F(ActiveOrders, PlayModeAppendsAndRuns)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    Send(scout, 245);
    EXPECT_EQ(scout->queueFlags, kQueuePlaying);
    // In play mode the first order both fills and starts the queue, whereas recording would wait
    // for 244.
    Send(scout, 7);
    EXPECT_EQ(scout->queueIndex, 0);
    EXPECT_TRUE(scout->queueFlags & kQueueRunning);
    Send(scout, 8);
    EXPECT_EQ(scout->orderQueue.GetSize(), 2);
    HandOver(scout);
    EXPECT_EQ(scout->executed, std::vector<int32_t>({7}));
    scout->OnOrderDone(static_cast<COrder*>(scout->orderQueue[0]), 1);
    HandOver(scout);
    EXPECT_EQ(scout->executed, std::vector<int32_t>({7, 8}));
    scout->OnOrderDone(static_cast<COrder*>(scout->orderQueue[1]), 1);
    EXPECT_EQ(scout->queueIndex, -1);
    // The two finished entries are kept, so 9 becomes entry 2 and the run resumes there without
    // repeating 7 and 8.
    Send(scout, 9);
    EXPECT_EQ(scout->queueIndex, 2) << "appended to a finished queue: runs the new last entry";
    HandOver(scout);
    EXPECT_EQ(scout->executed.back(), 9);
}

TEST_F(ActiveOrders, PlayModeWaitsForABusyObject)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    scout->busy = true;
    Send(scout, 245);
    // -2 marks a queue that waits for a busy object, as opposed to -1 for one that is not running.
    EXPECT_EQ(scout->queueIndex, -2);
    EXPECT_EQ(scout->queueFlags, kQueuePlaying);
    Send(scout, 7);
    EXPECT_EQ(scout->queueIndex, -2) << "busy: waiting";
    EXPECT_EQ(scout->GetNextOrder(), nullptr);
    scout->busy = false;
    // No queue entry was running, so null is reported; this call makes the unit look at its queue
    // again, and now that it is free entry 0 is selected.
    scout->OnOrderDone(nullptr, 1);
    EXPECT_EQ(scout->queueIndex, 0);
    HandOver(scout);
    EXPECT_EQ(scout->executed, std::vector<int32_t>({7}));
}

TEST_F(ActiveOrders, NoQueueModeEmptiesTheQueue)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    Send(scout, 242);
    Send(scout, 7);
    Send(scout, 243);
    EXPECT_EQ(scout->orderQueue.GetSize(), 1) << "stopping keeps what was recorded";
    // With neither recording nor playing on, a direct order discards the recorded queue and runs
    // at once.
    Send(scout, 8);
    EXPECT_EQ(scout->orderQueue.GetSize(), 0);
    EXPECT_EQ(scout->executed, std::vector<int32_t>({8}));
    Send(scout, 244);
    EXPECT_EQ(scout->queueFlags & kQueueRunning, 0u) << "running an empty queue";
}

} // namespace
