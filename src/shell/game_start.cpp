/*
 * Packs the set-up choices into a settings record and builds a session from it. The old session is
 * emptied first; then come the players, the mission, the start values, a view for each local
 * player and, last, the game mode. The editor takes a shorter path, with an empty world and its
 * own view. Both hold a SessionChange, so a tick start requested meanwhile waits until the
 * outermost one ends.
 */
#include "shell/game_start.h"

#include "dialogs/player_profile.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "gameview/game_view.h"
#include "objects/tech_record.h"
#include "players/player.h"
#include "script/script_object.h"
#include "shell/cheat_switches.h"
#include "shell/game_tick.h"
#include "shell/mission_file.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_console.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "shell/tick_services.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_map_services.h"

void SetGameStartSlot(GameStartSettings& settings, int32_t slot, int32_t kindCode, int32_t race, int32_t local,
                      const char* name, int32_t* startCell)
{
    if (slot < 0 || slot >= 16)
        return;
    // Race 2, local, kind 1 becomes 0x221. The kind code must fit in five bits or it would spill
    // into the local flag.
    settings.slots[slot] = uint32_t(race) << 8 | (local ? kSlotLocal : 0) | uint32_t(kindCode);
    // Only the pointer is kept, so the start cell must live until the game start binds it.
    settings.startCells[slot] = startCell;
    settings.names[slot] = name ? name : "";
}

void SetGameStartMission(GameStartSettings& settings, const plat::Guid& guid, int32_t worldArgument, uint32_t lowFlags,
                         bool flag30, bool network)
{
    settings.missionGuid = guid;
    settings.worldArgument = worldArgument;
    // Of the low flags only the lowest four bits reach the mission loader; bits 30 and 31 would be
    // taken for the two flags set here.
    settings.flags = (network ? kStartNetworkGame : 0) | (flag30 ? kStartMissionFlag30 : 0) | lowFlags;
}

void ResetGameStartValues()
{
    ResetCheatState();
    EditorResetState();
    ResourcesPerContainer() = 8;
    MoneyPerContainer() = 250;
    ArtefactRespawnDivide() = 4;
    ResearchTimeDivisor = 1;
    ResearchCostDivisor = 1;
}

int32_t StartMultiplayerGame(const GameStartSettings& settings)
{
    SessionChange change; // the ticks start once the game stands and its start is saved
    SessionTables& session = GetSessionTables();
    session.loadingSaveVersion = 0;
    SetGameMode(kModeNoGame);
    // From here on the former game is gone, even if the mission then fails to load.
    EmptySession();
    const bool network = (settings.flags & kStartNetworkGame) != 0;
    if (network)
        ForgetTerrain();
    ResetGameStartValues();

    for (int32_t slot = 0; slot < 16; ++slot) {
        const uint32_t word = settings.slots[slot];
        const int32_t kindCode = int32_t(word & 0x1F);
        if (kindCode == kSlotEmpty)
            continue;
        auto* player = new CPlayer;
        // Each player gets the bit of its slot, so slot 3 gives 8. A player that cannot be set up
        // is dropped and the start goes on without it.
        if (!player->Init(uint16_t(1u << slot), int32_t(word >> 8 & 3), kindCode == kSlotComputer ? 2 : 1,
                          (word & kSlotLocal) ? 1 : 0, settings.names[slot].c_str())) {
            delete player;
            continue;
        }
        AttachPlayerToWorlds(player);
        player->persistent = 0;
    }
    // Moves the flag from bit 30 to bit 4: 0x40000003 becomes 0x13.
    const uint32_t missionFlags = ((settings.flags & kStartMissionFlag30) ? 0x10 : 0) | (settings.flags & 0xF);
    if (!LoadMission(settings.missionGuid, settings.worldArgument, missionFlags, 0, -1)) {
        // The script is taken over or destroyed on every path, so the caller must not use it after
        // this function, whatever the result.
        CScriptObject::Destroy(settings.gameType);
        return 0;
    }
    // As a campaign mission's script does, the game type's instance joins the world after its mission content.
    if (CWorld* world = session.worlds[0]; settings.gameType && world && world->missionScript)
        world->missionScript->TakeScript(settings.gameType);
    else
        CScriptObject::Destroy(settings.gameType);
    for (int32_t slot = 0; slot < 16; ++slot)
        if (CPlayer* player = session.players[slot])
            player->BindStartValue(settings.startCells[slot]);
    for (int32_t slot = 0; slot < 16; ++slot) {
        CPlayer* player = session.players[slot];
        // A local flag on an empty slot does not count. The first local player's view becomes the
        // main one if there is none yet; later ones join the other views.
        if (!player || !(settings.slots[slot] & kSlotLocal) || (settings.slots[slot] & 0x1F) == kSlotEmpty)
            continue;
        auto* view = new CGameView;
        if (!session.gameView)
            session.gameView = view;
        else
            session.otherViews.push_back(view);
        view->SetCurrentPlayer(player->GetWorldPlayer(0));
        view->Init();
        WorldMapSetPlayer(player);
    }
    // A network game runs at the rate the host's start record gave every machine.
    if (!network)
        SetGameRate(20);
    // Set once players, world and views stand; the start of a skirmish is saved after it, with
    // mode and rate already in place.
    SetGameMode(network ? kModeNetwork : kModeSkirmish);
    if (!network)
        SaveStartOfGame();
    return 1;
}

int32_t StartEditor()
{
    SessionChange change;
    SessionTables& session = GetSessionTables();
    EditorResetState();
    // A missing editor profile is created and then loaded.
    if (!LoadProfile("Editor", kEditorProfileKind)) {
        CreateProfile("Editor", kEditorProfileKind);
        LoadProfile("Editor", kEditorProfileKind);
    }
    auto* view = new CEditorView;
    RemoveWorld(nullptr, 1);
    auto* world = new CWorld(nullptr);
    // A flat map on a terrain: the grids still hold whatever the last game left in them.
    if (!world->InitEmpty(96, 96, 0, 0)) {
        // Neither the world nor the view has been handed to the session yet, so both are deleted
        // here.
        delete world;
        delete view;
        SetGameMode(kModeNoGame);
        return 0;
    }
    AddWorld(world, 0, -1);
    ForEachWorld(world, 1);
    if (!session.gameView)
        session.gameView = view;
    else
        session.otherViews.push_back(view);
    view->InitMap(96, 96, 0);
    SetGameMode(kModeEditor);
    return 1;
}
