/*
 * Carries requests from campaigns to the game's views. Where the needed view exists, world and
 * layer changes go to CGameInterface; otherwise they land in the session's panes or in one shared
 * record. That record also counts leave, exit and statistics requests and holds the last video
 * name and a selection with its own references, until ResetCampaignInterface empties it.
 */
#include "gameview/campaign_interface.h"

#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "objects/game_object.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_state.h"
#include "shell/campaign_services.h"
#include "shell/session_services.h"

#include <algorithm>
#include <utility>

namespace {

struct InterfaceRequests
{
    int32_t leave = 0;
    int32_t exit = 0;
    int32_t statistics = 0;
    bool statisticsPending = false;
    std::string video;
    int32_t layers[3] = {};
    std::vector<CGameObject*> selection; // counted
};

InterfaceRequests& Requests()
{
    static InterfaceRequests requests;
    return requests;
}

// Turns -1 into the active pane and anything outside 0 to 2 into -1, so callers test only for a
// negative result.
int32_t PaneOf(int32_t view)
{
    if (view == -1)
        view = GetActiveViewPane();
    return view >= 0 && view <= 2 ? view : -1;
}

// The list is emptied before the releases, so code run by a release finds no half-released entries
// in it.
void ClearSelection()
{
    for (CGameObject* object : std::exchange(Requests().selection, {}))
        ReleaseRef(object);
}

} // namespace

void InterfaceLeaveGame()
{
    ++Requests().leave;
    // An end without a box: the interface's next timer leaves the game as an answered end of mission does.
    ShowFinalMessage(nullptr);
}

int32_t InterfaceLeaveRequests()
{
    return Requests().leave;
}

void InterfaceRequestExit(int32_t)
{
    ++Requests().exit;
}

int32_t InterfaceExitRequests()
{
    return Requests().exit;
}

void GameViewPlayNamedVideo(const char* name)
{
    Requests().video = name ? name : "";
}

const std::string& LastNamedVideo()
{
    return Requests().video;
}

void ShowMissionStatistics()
{
    ++Requests().statistics;
    Requests().statisticsPending = true;
}

bool TakeMissionStatisticsRequest()
{
    // Reads and clears in one step: two requests before a take give true once, while the count
    // still rises by two.
    return std::exchange(Requests().statisticsPending, false);
}

int32_t MissionStatisticsShown()
{
    return Requests().statistics;
}

// Without view 0 the pane only records the world's index. A null world matches no slot and gives
// 0, as does an index that is not available.
int32_t ShowWorldInView(CWorld* world, int32_t view, int32_t flag)
{
    if (GameInterfaceExists() && CGameInterface::GetView(0))
        return CGameInterface::ShowWorld(world, view, flag);
    const SessionTables& session = GetSessionTables();
    int32_t index = -1;
    for (int32_t i = 0; i < 4; ++i)
        if (world && session.worlds[i] == world)
            index = i;
    if (index < 0 || !IsWorldAvailable(index))
        return 0;
    const int32_t pane = PaneOf(view);
    if (pane < 0)
        return 0;
    SetViewPaneWorldIndex(pane, index);
    // Only the active pane changes the current player, and only when the owner has a part on that
    // world.
    if (session.gameView && pane == GetActiveViewPane())
        if (CWorldPlayer* part = session.gameView->GetCurrentPlayer(); part && part->owner)
            if (CWorldPlayer* there = part->owner->GetWorldPlayer(index))
                session.gameView->SetCurrentPlayer(there);
    return 1;
}

void SetViewLayer(int32_t surfaceFlag, int32_t view)
{
    if (GameInterfaceExists() && CGameInterface::GetView(view)) {
        CGameInterface::SetGroundView(surfaceFlag, view);
        return;
    }
    // The flag is stored the other way round: surface 1 becomes layer 0.
    if (int32_t pane = PaneOf(view); pane >= 0)
        Requests().layers[pane] = surfaceFlag ? 0 : 1;
}

int32_t GetViewLayer(int32_t view)
{
    // Falls back to the remembered layer when any link from view to camera state is missing.
    if (GameInterfaceExists())
        if (const CInterfaceView* shown = CGameInterface::GetView(view); shown && shown->CurrentPage())
            if (const CameraState* state = GetCameraState(shown->CurrentPage()->record))
                return state->tunnelView ? 1 : 0;
    const int32_t pane = PaneOf(view);
    return pane >= 0 ? Requests().layers[pane] : -1;
}

// A null object just clears the selection.
void GameViewResetModeAndSelect(CGameObject* object)
{
    ClearSelection();
    GameViewAddToSelection(object);
}

void GameViewAddToSelection(CGameObject* object)
{
    std::vector<CGameObject*>& selection = Requests().selection;
    if (!object || std::find(selection.begin(), selection.end(), object) != selection.end())
        return;
    // One reference per entry, matched by one release in ClearSelection; the duplicate test above
    // keeps the two equal.
    object->AddRef();
    selection.push_back(object);
}

// The copy adds no references, so its pointers are covered only while the objects stay selected or
// are held elsewhere.
std::vector<CGameObject*> GameViewSelection()
{
    return Requests().selection;
}

void ResetCampaignInterface()
{
    // Must come first: the assignment would drop the pointers without releasing them.
    ClearSelection();
    Requests() = InterfaceRequests{};
}
