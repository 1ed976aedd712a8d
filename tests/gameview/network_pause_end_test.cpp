// The end of a network pause cancels the game view's pending placement and closes its open dialog, whichever
// way the pause ends: the host's pause key when every turn is confirmed, the host's next turn boundary when one
// is not, or a client's next turn. The session decides it on its own threads; the view's next tick does it.
#include "dialogs/game_dialogs.h"
#include "fixtures/selection_fixture.h"
#include "gameview/game_view.h"
#include "net/net_services.h"
#include "objects/par_database.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "world/placement.h"

#include <gtest/gtest.h>

#include <memory>

namespace network_pause_end_test {

class NetworkPauseEnd : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        session = std::make_unique<CNetSession>();
        session->settings.resumeWait = 0;
        session->settings.closeLingerMs = 0;
    }
    void TearDown() override
    {
        NetSessionFlags = 0;
        session.reset();
        TickRunEvent().Set();
        GetSessionTables().gameMode = kModeStartUp;
        SelectionTest::TearDown();
    }
    // A running network game of this machine (slot 0) and, on a host, a client in slot 1; paused, with a
    // building placement and the alliance dialog open.
    void StartPausedGame(bool hosting)
    {
        session->ownId = hosting ? 1 : 2;
        session->hostId = 1;
        session->players = {NetPlayerEntry{1, "Al", 0, 0, 0}, NetPlayerEntry{2, "Bea", 0, 0, 1}};
        NetInstallRoleHandlers(hosting ? NetHostHandlers() : NetClientHandlers());
        NetStartLockstep(hosting);
        NetSessionFlags.fetch_and(~kNetTurnLimit);
        GetSessionTables().gameMode = kModeNetwork;
        view->MenuProc(nullptr, 273, 8199, 0);
        ASSERT_NE(view->activeDialog, nullptr);
        ASSERT_EQ(view->activeDialog->GetKind(), CAllianceDialog::kKind);
        const int32_t hut = ParDatabase().FindId("Hut");
        ASSERT_NE(hut, -1);
        view->BeginBuildingPlacement(hut);
        ASSERT_EQ(view->mode, 4);
        ASSERT_EQ(NetSetPause(1), 1);
        TickRunEvent().Reset();
        ASSERT_NE(IsGamePaused(), 0u);
    }
    bool ModeCancelled() const
    {
        return view->mode == 0 && view->pendingOrder == 2 && view->GetPlacement().GetState() == kPlaceIdle &&
               view->activeDialog == nullptr;
    }
    // The session's tick until the turn ends.
    void TickToTurnEnd()
    {
        session->ticksLeft = 1;
        NetGameTick();
    }

    std::unique_ptr<CNetSession> session;
};

TEST_F(NetworkPauseEnd, TheHostsPauseKeyCancelsThePlacementAtTheViewsNextTick)
{
    ASSERT_NO_FATAL_FAILURE(StartPausedGame(true));
    session->turns.front().confirmed = 0xFFFF; // the client confirmed every turn
    EXPECT_EQ(view->ExecuteCommand(154, 1, 1), 1);
    EXPECT_EQ(IsGamePaused(), 0u);
    EXPECT_TRUE(TickRunEvent().IsSet()) << "the clock runs again";
    EXPECT_EQ(view->mode, 4) << "the view's tick does it, not the session";
    view->Tick(0);
    EXPECT_TRUE(ModeCancelled());
    // A later placement is the player's own again.
    view->BeginBuildingPlacement(ParDatabase().FindId("Hut"));
    view->Tick(0);
    EXPECT_EQ(view->mode, 4);
}

TEST_F(NetworkPauseEnd, AHostWithATurnUnconfirmedCancelsAtItsNextTurnBoundary)
{
    ASSERT_NO_FATAL_FAILURE(StartPausedGame(true));
    ASSERT_EQ(session->turns.front().confirmed, 0xFFFD) << "the client has not confirmed the first turn";
    EXPECT_EQ(view->ExecuteCommand(154, 1, 1), 1);
    view->Tick(0);
    EXPECT_EQ(view->mode, 4) << "nothing before the boundary";
    TickToTurnEnd();
    view->Tick(0);
    EXPECT_TRUE(ModeCancelled());
}

TEST_F(NetworkPauseEnd, AClientsPauseEndsAtItsNextTurn)
{
    ASSERT_NO_FATAL_FAILURE(StartPausedGame(false));
    TickToTurnEnd();
    EXPECT_EQ(NetSessionFlags.load() & kNetPauseBits, 0u);
    view->Tick(0);
    EXPECT_TRUE(ModeCancelled());
}

} // namespace network_pause_end_test
