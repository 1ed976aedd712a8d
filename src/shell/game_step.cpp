/*
 * Advances the session by one step. In a game the tick counter times autosaves and periodic
 * updates, then players, campaign, worlds and the view tick in that order; otherwise only the
 * editor's counter, view and map markers move on. The world loop leaves the current world at the
 * last one ticked, so the view's player and then the active pane set it back to the one being
 * watched.
 */
#include "shell/game_step.h"

#include "gameview/game_view.h"
#include "players/player.h"
#include "shell/campaign_services.h"
#include "shell/saved_game.h"
#include "shell/session_console.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "shell/tick_services.h"
#include "vehicles/path_budget.h"
#include "world/world.h"
#include "world/world_map_services.h"

namespace {

// Keeps a pane's world from becoming current when it is null or not in the session.
bool InTable(const CWorld* world)
{
    for (CWorld* each : GetSessionTables().worlds)
        if (world && each == world)
            return true;
    return false;
}

void FollowViewPlayer(SessionTables& session, uint32_t flags)
{
    if (!session.gameView)
        return;
    if (CWorldPlayer* part = session.gameView->GetCurrentPlayer(); part && part->world)
        session.currentWorld = part->world;
    session.gameView->Tick(flags);
}

void FollowActivePane(SessionTables& session)
{
    int32_t pane = GetActiveViewPane();
    if (pane < 0 || pane > 2)
        return;
    CWorld* shown = GetViewWorld(pane);
    if (InTable(shown))
        session.currentWorld = shown;
}

} // namespace

void RequestFullUpdate()
{
    GetSessionTables().fullUpdateRequest = 1;
}

// Clock 38 gives 1, clock 42 gives 2, and 399, the first multiple of both after 0, gives 3. A full
// update gives 7 at any clock.
uint32_t UpdateFlagsFor(uint32_t clock, bool fullUpdate)
{
    uint32_t flags = 0;
    if (fullUpdate || clock % 19 == 0)
        flags |= 1;
    if (fullUpdate || clock % 21 == 0)
        flags |= 2;
    if (fullUpdate)
        flags |= 4;
    return flags;
}

uint32_t GameStep(uint32_t flags)
{
    SessionTables& session = GetSessionTables();
    // An autosave written beside the ticks is registered on the first tick after it is done.
    FinishPendingSave(false);
    // Negative modes take this path too; the game's tick counter stands still on it.
    if (session.gameMode >= kModeEditor || session.gameMode < 0) {
        ++session.editorSteps;
        FollowViewPlayer(session, flags);
        if (session.editorSteps % 11 == 0)
            WorldMapDrawMarkers(0);
        FollowActivePane(session);
        return 0;
    }
    uint32_t clock = ++session.tickCounter;
    int32_t rate = GetGameRate();
    uint32_t period = 0;
    if (UseAutoSave() != 0 && AutoSaveTime() != 0 && rate != 0) {
        // A time of 5 at rate 20 gives 6000 ticks: the helper is woken at tick 5999 and the save
        // made at 6000.
        period = uint32_t(AutoSaveTime()) * uint32_t(rate) * 60u;
        if (period != 0 && clock % period == 0)
            Autosave();
        // Woken before this tick's work rather than after it: ticks may follow one another at once, and the
        // helper takes up to a couple of milliseconds to be running.
        else if (period != 0 && (clock + 1) % period == 0)
            ExpectAutosave(rate);
    }
    CampaignCheckpoint();
    // Read once, so a request that arrives during a step without one waits for the next step.
    bool full = session.fullUpdateRequest != 0;
    flags |= UpdateFlagsFor(clock, full);
    AdvancePathBudgets();
    for (CPlayer* player : session.players)
        if (player)
            player->Tick(int32_t(flags));
    CampaignTick(flags);
    for (CWorld* world : session.worlds) {
        if (!world)
            continue;
        // Set before each tick, so code that asks for the current world gets the one being ticked.
        session.currentWorld = world;
        world->Tick(flags);
    }
    FollowViewPlayer(session, flags);
    if (full) {
        WorldMapRedraw(-1, -1, -1, -1, -1, 1);
        session.fullUpdateRequest = 0;
    }
    if (clock % 11 == 0)
        WorldMapDrawMarkers(0);
    FollowActivePane(session);
    return 0;
}

void SetTimeOfDay(int32_t t)
{
    SessionTables& session = GetSessionTables();
    uint32_t c = session.tickCounter;
    uint32_t wanted = uint32_t(t) * 64u;
    // A day is 0x4000 ticks. From 20000, which is 3616 into its day, t = 100 leads to 22784 the
    // same day, while t = 50 has passed and leads to 35968. An exact match also moves on a whole
    // day, so the counter does not go back.
    if ((c & 0x3FFF) < wanted)
        session.tickCounter = (c & ~0x3FFFu) + wanted;
    else
        session.tickCounter = (c & ~0x3FFFu) + 0x4000u + wanted;
    SetGameRate(GetGameRate());
}
