/*
 * Fills and empties the session's tables and keeps players, worlds, game views and the minimap
 * from referring to one another after one of them goes. Players and worlds are entered in the
 * tables and introduced to each other whichever comes first: AddWorld lets the players present
 * enter, AttachPlayerToWorlds adds a player to the worlds present. Removal runs the other way,
 * dropping references before the object is deleted. Mode changes stop the tick thread around this
 * work, and much of the code called here reads the current world from the tables.
 */
#include "shell/session_tables.h"

#include "script/native_registration.h"
#include "script/script_type.h"

#include "dialogs/player_profile.h"
#include "gameview/game_view.h"
#include "net/net_services.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "objects/session_object_services.h"
#include "players/area_operations.h"
#include "players/object_list.h"
#include "players/player.h"
#include "scene/camera/camera_view.h"
#include "scene/session_scene_services.h"
#include "shell/campaign_services.h"
#include "shell/game_step.h"
#include "shell/game_tick.h"
#include "shell/mission_script_services.h"
#include "shell/tick_services.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/path_budget.h"
#include "world/world.h"
#include "world/world_map_services.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Nulls the pointers without deleting what they point to, so players, worlds and the view must
// have been released before, as EmptySession does.
void ClearTables(SessionTables& session)
{
    for (CPlayer*& player : session.players)
        player = nullptr;
    for (CWorld*& world : session.worlds)
        world = nullptr;
    session.currentWorld = nullptr;
    session.gameView = nullptr;
    session.tickCounter = 0;
    session.vehicleQueries = VehicleQueryRecords{};
}

// A world leaves the session: everything that shows or refers to it lets go, and every player leaves it.
void WorldLeavesSession(CWorld* world, int32_t flag)
{
    SessionTables& session = GetSessionTables();
    if (GetWorldMapWorld() == world)
        WorldMapForgetWorld(world);
    InterfaceLeaveWorld(world);
    ReleaseCameraFollows();
    if (session.gameView)
        session.gameView->OnWorldRemoved(world, flag);
    // Two passes, so that all players have left the world before the first one is destroyed.
    for (CPlayer* player : session.players)
        if (player)
            player->LeaveWorld(world, flag);
    // A player that is not persistent goes with whichever world leaves, even when other worlds
    // remain.
    for (CPlayer* player : session.players)
        if (player && player->persistent == 0)
            DestroyPlayer(player);
}

} // namespace

void EmptySession()
{
    SaveCurrentProfile();
    ClearObjectIdTable();
    WorldMapClear();
    // Worlds go first, while the players and the view are still in the tables to be told. That
    // takes the non-persistent players along; the call with null after it destroys the rest.
    RemoveWorld(nullptr, 1);
    DestroyPlayer(nullptr);
    DestroyGameView();
    EndCampaign();
    ReleaseActiveObjectList();
    ReleaseKeptSoundSets();
}

void ResetSession()
{
    SessionTables& session = GetSessionTables();
    ClearTables(session);
    session.gameMode = kModeStartUp;
    ResetTerrainRenderer();
    WorldMapSetUp(5636, 5637);
    ResetObjectModelGlobals();
    // The database is read only while it has no classes, so a later reset keeps what is loaded.
    if (ParDatabase().RecordClasses().empty())
        ParDatabase().LoadFromFile();
    ResetPathBudgets();
    RegisterScriptNatives();
    BuildOrderDescriptors();
    ResetObjectTables();
    ResetTypeTable();
}

void TearDownSession()
{
    EmptySession();
    ReleaseTerrainRenderer();
    ClearCampaign();
    ClearCampaignChoice();
    UnregisterScriptNatives();
}

void InitSessionTables()
{
    ResetSession();
}

void DoneSessionTables()
{
    TearDownSession();
}

int32_t ResetSessionFlags()
{
    SessionTables& session = GetSessionTables();
    session.gameMode = kModeStartUp;
    session.missionFile = 0;
    session.playerRecords.clear();
    session.recordResult = 0;
    session.fullUpdateRequest = 0;
    session.loadingCampaign = 0;
    return 1;
}

void InitGlobalHashTables() {}

void SetGameMode(int32_t mode)
{
    SessionTables& session = GetSessionTables();
    if (mode == session.gameMode)
        return;
    SessionChange change; // the ticks start with the new mode set
    EnterGameMode(mode);
    // Stored last: while EnterGameMode runs, the tables still show the mode being left.
    session.gameMode = mode;
}

void EnterGameMode(int32_t mode)
{
    // The ticks stop before the tables change under them (leaving a game empties them) and start again, for a
    // game mode, once the outermost change of the session is done.
    SessionChange change;
    StartGameTickThread(0);
    SessionTables& session = GetSessionTables();
    // Only the no-game and start-up modes empty the session; the playing modes and the editor keep
    // the worlds and players already there.
    if (mode >= kModeNoGame)
        EmptySession();
    // A day is 16384 ticks (14 bits), so the editor starts at half of the day and the other modes
    // at three eighths.
    session.tickCounter = mode == kModeEditor ? 8192 : 6144;
    ResetGameInterface(mode, 1);
    CamerasEnabled = mode < kModeNoGame ? 1 : 0;
    NetOnGameModeStart(mode);
    SetTickRunEvent();
    if (mode == kModeNoGame)
        ClearMeshCache();
    SetFrameRates(GetGraphRate(), mode == kModeNetwork ? 1 : 5);
    StartGameTickThread(mode < kModeNoGame);
}

CPlayer* CreatePlayer(int32_t slot, int32_t race, int32_t kindCode, int32_t local, int32_t persistent, const char* name)
{
    if (slot < 0 || slot >= 16)
        return nullptr;
    auto* player = new CPlayer;
    // Init takes the slot as a single bit: slot 3 gives 8. A player that fails here is in no table
    // yet, so deleting it is enough.
    if (!player->Init(uint16_t(1u << slot), race, kindCode == 16 ? 2 : 1, local, name)) {
        delete player;
        return nullptr;
    }
    AttachPlayerToWorlds(player);
    player->persistent = persistent;
    return player;
}

void AttachPlayerToWorlds(CPlayer* player)
{
    SessionTables& session = GetSessionTables();
    // A player already in the slot makes way, as a new side replaces the old one.
    if (session.players[player->index])
        DestroyPlayer(session.players[player->index]);
    session.players[player->index] = player;
    LoadPlayerBanner(player);
    for (CWorld* world : session.worlds)
        if (world)
            world->AddPlayer(player);
    // Only fills an empty place: a player attached later does not take the minimap over.
    if (!GetWorldMapPlayer())
        WorldMapSetPlayer(player);
}

int32_t DestroyPlayer(CPlayer* player)
{
    SessionTables& session = GetSessionTables();
    // The pointer is read here, so it must be null or a living player; one that is not in its own
    // slot is refused.
    if (player && (player->index < 0 || player->index >= 16 || session.players[player->index] != player))
        return 0;
    for (int slot = 0; slot < 16; ++slot) {
        CPlayer* doomed = session.players[slot];
        if (!doomed || (player && doomed != player))
            continue;
        // The minimap, the worlds, the banner and the slot let go of the player before it is
        // deleted.
        if (GetWorldMapPlayer() == doomed)
            WorldMapForgetPlayer();
        for (CWorld* world : session.worlds)
            if (world)
                world->RemovePlayer(doomed);
        ClearPlayerBanner(doomed);
        session.players[slot] = nullptr;
        delete doomed;
    }
    return 1;
}

CGameView* CreateGameView(CPlayer* player, int32_t worldIndex)
{
    SessionTables& session = GetSessionTables();
    auto* view = new CGameView;
    // Only the first view becomes the session's. A further one is not entered in otherViews here,
    // and DestroyGameView deletes only what it finds there or in gameView.
    if (!session.gameView)
        session.gameView = view;
    view->SetCurrentPlayer(player ? player->GetWorldPlayer(worldIndex) : nullptr);
    view->Init();
    WorldMapSetPlayer(player);
    return view;
}

int32_t DestroyGameView()
{
    SessionTables& session = GetSessionTables();
    if (!session.gameView)
        return 0;
    // The tables are emptied before the first view is deleted, so nothing run by a destructor can
    // find a view through them. The clear is needed because a moved-from vector has no guaranteed
    // content.
    std::vector<CGameView*> views = std::move(session.otherViews);
    session.otherViews.clear();
    views.push_back(std::exchange(session.gameView, nullptr));
    for (CGameView* view : views) {
        // World players keep a plain pointer to their view; it is nulled before the view goes, or
        // it would dangle.
        for (CPlayer* player : session.players)
            if (player)
                for (CWorldPlayer* part : player->worldPlayers)
                    if (part && part->view == view)
                        part->view = nullptr;
        delete view;
    }
    return 1;
}

int32_t AddWorld(CWorld* world, int32_t worldIndex, int32_t localPlayerIndex)
{
    SessionTables& session = GetSessionTables();
    // The update request and the clearing of the records happen even when the world is then
    // refused. On 0 the world is not in the tables and stays the caller's.
    RequestFullUpdate();
    session.playerRecords.clear();
    session.recordResult = 0;
    if (!world || worldIndex < 0 || worldIndex >= 4 || session.worlds[worldIndex])
        return 0;
    // Edges must be multiples of 16 from 0 to 256: 48 passes, 40 and 272 do not.
    auto inside = [](int32_t v) { return v >= 0 && v <= 256 && v % 16 == 0; };
    if (!inside(world->left) || !inside(world->top) || !inside(world->right) || !inside(world->bottom))
        return 0;
    // The smallest rectangle around the new world and those present: x from 0 to 128 joined with
    // 128 to 256 gives 0 to 256.
    int32_t bounds[4] = {world->left, world->top, world->right, world->bottom};
    for (CWorld* other : session.worlds) {
        if (!other)
            continue;
        bounds[0] = std::min(bounds[0], other->left);
        bounds[1] = std::min(bounds[1], other->top);
        bounds[2] = std::max(bounds[2], other->right);
        bounds[3] = std::max(bounds[3], other->bottom);
    }
    // Removing a world leaves the bounds as they are; the next world added sets them anew.
    for (int i = 0; i < 4; ++i)
        session.bounds[i] = bounds[i];
    // Entered before the players, the view and the interface are told, so that they find the world
    // in the tables.
    session.worlds[worldIndex] = world;
    session.currentWorld = world;
    for (int slot = 0; slot < 16; ++slot) {
        CPlayer* player = session.players[slot];
        if (!player)
            continue;
        // World 0, or a negative local index, gives everyone role 0. For world 1 with local index
        // 3, slot 3 gets 1 and the other slots get 2.
        uint8_t role = worldIndex == 0 || localPlayerIndex < 0 ? 0 : slot == localPlayerIndex ? 1 : 2;
        player->EnterWorld(world, role);
    }
    if (session.gameView)
        session.gameView->OnWorldAdded(world);
    InterfaceEnterWorld(world);
    if (!GetWorldMapWorld())
        WorldMapSetWorld(world);
    // Comes after the players have entered, since it records their parts in this world;
    // RemoveWorld has them forgotten before the players leave.
    if (world->missionScript)
        world->missionScript->RecordPlayerParts();
    return 1;
}

bool RemoveWorld(CWorld* world, int32_t flag)
{
    SessionTables& session = GetSessionTables();
    CWorld* remembered = session.currentWorld;
    bool removed = false;
    for (int slot = 0; slot < 4; ++slot) {
        CWorld* leaving = session.worlds[slot];
        if (!leaving || (world && leaving != world))
            continue;
        session.currentWorld = leaving;
        if (leaving->missionScript)
            leaving->missionScript->ForgetPlayerParts();
        WorldLeavesSession(leaving, flag);
        // Set again so that Uninit runs with the leaving world current, whatever the calls before
        // it did to the field.
        session.currentWorld = leaving;
        leaving->Uninit();
        session.worlds[slot] = nullptr;
        delete leaving;
        removed = true;
    }
    if (!world) {
        session.currentWorld = nullptr;
    } else if (removed && remembered == world) {
        // When the current world itself was removed, the loop runs to the end and the highest
        // occupied slot wins: with worlds 0, 1 and 2 and 1 removed, world 2 becomes current.
        session.currentWorld = nullptr;
        for (CWorld* remaining : session.worlds)
            if (remaining)
                session.currentWorld = remaining;
    } else {
        // Another world was removed, or none matched: the earlier current world comes back.
        session.currentWorld = remembered;
    }
    return removed;
}

bool ForEachWorld(CWorld* world, int32_t flags)
{
    SessionTables& session = GetSessionTables();
    CWorld* remembered = session.currentWorld;
    bool any = false;
    for (CWorld* each : session.worlds) {
        if (!each || (world && each != world))
            continue;
        session.currentWorld = each;
        // The first failure ends the pass, so true means that at least one world was done, not
        // that all were.
        if (!each->ComputeCellFlags(flags))
            break;
        any = true;
    }
    session.currentWorld = remembered;
    return any;
}

CWorld* FindWorldAt(int32_t x, int32_t y)
{
    // Right and bottom edges are exclusive: between worlds 0 to 128 and 128 to 256, x 128 belongs
    // to the second. Where worlds overlap, the lowest slot wins.
    for (CWorld* world : GetSessionTables().worlds)
        if (world && x >= world->left && x < world->right && y >= world->top && y < world->bottom)
            return world;
    return nullptr;
}

CWorld* NewWorld(int32_t width, int32_t height)
{
    SessionTables& session = GetSessionTables();
    // The old worlds are gone before the new one is tried, so a failure cannot return to them; the
    // session then drops to the no-game mode unless it is already there.
    RemoveWorld(nullptr, 1);
    auto* world = new CWorld;
    // An empty level on a terrain: the grids still hold whatever the last map left in them.
    if (!world->InitEmpty(width, height, 0, 0)) {
        delete world;
        if (session.gameMode == kModeNoGame)
            return nullptr;
        EnterGameMode(kModeNoGame);
        session.gameMode = kModeNoGame;
        return nullptr;
    }
    AddWorld(world, 0, -1);
    ForEachWorld(world, 1);
    return world;
}

CWorld* GetViewWorld(int32_t pane)
{
    if (pane < -1 || pane > 2)
        return nullptr;
    // The active pane is resolved first and then looked up like a given one; an empty world slot
    // answers null.
    if (pane == -1)
        pane = GetActiveViewPane();
    int32_t worldIndex = -1;
    if (!GetViewPaneWorldIndex(pane, worldIndex) || worldIndex < 0 || worldIndex >= 4)
        return nullptr;
    return GetSessionTables().worlds[worldIndex];
}

void BuildPlayerRecordList(int32_t missionResult, int32_t playerIndex)
{
    SessionTables& session = GetSessionTables();
    session.playerRecords.clear();
    session.recordResult = 0;
    session.recordValue = 0;
    // Runs before the snapshots, so they are taken with that player's objects already killed; -1
    // skips it.
    if (playerIndex != -1)
        KillPlayerObjectsOnWorld(playerIndex);
    if (!session.worlds[0])
        return;
    session.recordResult = missionResult;
    // Records follow slot order without gaps: if only slots 0 and 2 count in the statistics, they
    // become records 0 and 1, so a record's position is not a player index.
    for (CPlayer* player : session.players) {
        CWorldPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
        if (!part || !part->inStatistics)
            continue;
        session.playerRecords.push_back(PlayerRecord{part->TakeStatisticsSnapshot()});
    }
    // The kept value is the money of the view's current player, and stays 0 without one.
    if (session.gameView && session.gameView->GetCurrentPlayer())
        session.recordValue = session.gameView->GetCurrentPlayer()->money;
}

void ClearPlayerRecordList()
{
    SessionTables& session = GetSessionTables();
    session.playerRecords.clear();
    session.recordResult = 0;
    session.recordValue = 0;
}
