// A computer side whose construction is lost before its building stands hears of it from its world player and,
// by the draw of the shared generator, orders it again or forgets it: on the sample Outpost a computer side's
// builder is sent to a site on which a ruin is then put, so that the builder finds the site taken.
#include "ai/ai_player.h"
#include "objects/game_object.h"
#include "objects/object_lines.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "shell/game_step.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/scripted_active.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace construction_retry_test {

class ConstructionRetry : public OutpostWorldTest
{
};

// The deferred order the side keeps for the builder: a construction order (28) for the cell.
bool RetryDeferred(const CAIPlayer& controller, const CGameObject* builder, int32_t x, int32_t y)
{
    for (int32_t i = 0; i < controller.deferredOrders.GetSize(); ++i) {
        const AIDeferredOrder& deferred = controller.deferredOrders[i];
        if (deferred.object == builder && deferred.order && deferred.order->code == 28 &&
            deferred.order->args[0] == x && deferred.order->args[1] == y)
            return true;
    }
    return false;
}

TEST_F(ConstructionRetry, ALostConstructionIsOrderedAgainOrForgotten)
{
    ASSERT_NO_FATAL_FAILURE(StartSkirmish(1, {{0, false, 1}, {1, true, 1}}));
    CWorldPlayer* part = GetSessionTables().players[1]->GetWorldPlayer(0);
    ASSERT_NE(part, nullptr);
    CAIPlayer* controller = part->GetController();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->IsComputerSide());

    int32_t losses = 0, retries = 0, forgotten = 0, orderedAgain = 0;
    int32_t tick = 0;
    while (tick < 20 * 240 && losses < 6 && orderedAgain == 0) {
        // The next construction the side orders; a ruin goes onto its site before the builder gets there.
        int32_t x = -1, y = -1;
        CGameObject* builder = nullptr;
        const bool ordered = StepUntil(20 * 60, [&] {
            ++tick;
            for (int32_t i = 0; i < controller->pendingConstructions.GetSize(); ++i) {
                const AIPendingConstruction& pending = controller->pendingConstructions[i];
                if (pending.object) {
                    x = pending.x;
                    y = pending.y;
                    builder = dynamic_cast<CGameObject*>(pending.object);
                    return true;
                }
            }
            return false;
        });
        ASSERT_TRUE(ordered) << "the side ordered no further construction";
        ASSERT_NE(builder, nullptr);
        const std::string ruin = std::to_string(x) + ", " + std::to_string(y) + ", 0, 0, 0, 100, 0, 0, -1 Ruin";
        int32_t lx = -1, ly = -1, ll = -1;
        ASSERT_NE(CreateObjectFromLineV3(ruin.c_str(), false, lx, ly, ll), nullptr) << "no ruin at " << x << "," << y;

        // The builder finds the site taken: the side either keeps the retry for its next think step or forgets
        // the construction.
        bool retried = false;
        const bool settled = StepUntil(20 * 60, [&] {
            ++tick;
            retried = retried || RetryDeferred(*controller, builder, x, y);
            bool pending = false;
            for (int32_t i = 0; i < controller->pendingConstructions.GetSize(); ++i)
                pending = pending ||
                          (controller->pendingConstructions[i].x == x && controller->pendingConstructions[i].y == y);
            return retried || !pending;
        });
        ASSERT_TRUE(settled) << "the side never heard that its construction at " << x << "," << y << " was lost";
        ++losses;
        if (!retried) {
            ++forgotten;
            continue;
        }
        ++retries;
        // At its next think step the retry goes to the builder, which takes the construction up again: it holds the
        // order, or (standing beside the site) it has found the site taken once more and the side heard of it again.
        auto* vehicle = dynamic_cast<CScriptedActive*>(builder);
        ASSERT_NE(vehicle, nullptr);
        ASSERT_TRUE(StepUntil(40, [&] {
            ++tick;
            return !RetryDeferred(*controller, builder, x, y);
        })) << "the retry was never handed out";
        const auto pendingAt = [&] {
            for (int32_t i = 0; i < controller->pendingConstructions.GetSize(); ++i)
                if (controller->pendingConstructions[i].x == x && controller->pendingConstructions[i].y == y)
                    return true;
            return false;
        };
        const bool taken = StepUntil(40, [&] {
            ++tick;
            const COrder* order = vehicle->GetCurrentOrder();
            return (order && order->code == 28 && order->args[0] == x && order->args[1] == y) ||
                   RetryDeferred(*controller, builder, x, y) || !pendingAt();
        });
        EXPECT_TRUE(taken) << "the builder never took up the retried order for " << x << "," << y;
        orderedAgain += taken ? 1 : 0;
    }
    std::printf("[ retry ] %d lost, %d retried, %d forgotten by tick %d\n", losses, retries, forgotten, tick);
    EXPECT_GE(orderedAgain, 1) << "no lost construction was ordered again";
}

} // namespace construction_retry_test

#endif
