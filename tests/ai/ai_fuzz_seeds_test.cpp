// Writes the seed corpus of the computer-player fuzz target. Disabled in normal runs; regenerate with
//   VANTREL_SEED_DIR=tests/fuzz/corpus build/dev/tests/test_ai --gtest_also_run_disabled_tests
//   --gtest_filter='AIFuzzSeeds.*'
#include "ai/ai.h"
#include "fuzz/vehicle_fuzz_world.h"
#include "vehicles/order.h"
#include "vehicles/vehicle_fuzz_seeds.h"

#include <gtest/gtest.h>

namespace ai_fuzz_seeds_test {

// One player is saved twice: empty.bin before anything is added to it, and records.bin once its
// arrays, point lists and an order have entries, so the pair holds both zero and nonzero counts.
TEST(AIFuzzSeeds, DISABLED_Controllers)
{
    ASSERT_TRUE(InstallVehicleFuzzWorld());
    auto* ai = new CAIPlayer();
    SaveFuzzSeed("ai_player_load", "empty.bin", ai);

    AIPendingConstruction pending;
    pending.x = 20;
    pending.y = 21;
    pending.key = 0x10000;
    ai->pendingConstructions.Add(pending);
    ai->pendingAddOns.Add(pending);
    AIProductionEntry entry;
    entry.role = 8;
    ai->orderedProductions.Add(entry);
    AIBuildTask task;
    task.kind = 1;
    task.key = 0x10001;
    ai->buildList.Add(task);
    ai->productionRequests.Add(AIProductionRequest{-1, 13});
    ai->SetPoint(CAIPlayer::kAssemblePoints, 2, 30, 31, 0);
    ai->SetPoint(CAIPlayer::kAvoidPoints, 0, 5, 6, 1);
    ai->targetKinds.Add(9);
    COrder* order = COrder::COrderWithCode(28);
    order->typeId = ParDatabase().FindId("Truck");
    ai->DeferOrder(nullptr, order);
    ai->targets.Add(order);
    // The deferred orders and the targets share this one order, so the seed has one object reached
    // from two places. The release gives up the test's own reference; the player's lists keep the
    // order for the save.
    order->Release();
    SaveFuzzSeed("ai_player_load", "records.bin", ai);
    ai->Release();
}

} // namespace
