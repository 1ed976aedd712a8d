/*
 * Ties the game view to the running session: which side and world it shows, and the selections,
 * groups, console texts and factory records it keeps for them. Init starts a new game and
 * FinishLoading, through EnterGame, a loaded one; both build the menu bar and take the
 * notifications. SetCurrentPlayer is the centre: it lets go of the old side, then hands the new
 * one to the panel, music and placement, and OnWorldAdded and OnWorldRemoved call it as worlds
 * come and go. The player pointer is uncounted, so the destructor and SetCurrentPlayer look it up
 * in the session before calling the old side.
 */
#include "gameview/game_view.h"

#include "dialogs/game_dialogs.h"
#include "foundation/class_registry.h"
#include "gameview/game_view_services.h"
#include "gameview/message_window.h"
#include "gameview/placement_view.h"
#include "net/net_services.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "panels/list_window.h"
#include "panels/panel_static_lists.h"
#include "panels/side_panel.h"
#include "platform/menu.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/campaign_services.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "ui/menu.h"
#include "vehicles/order.h"
#include "world/placement.h"

#include <utility>

REGISTER_CLASS(CGameView, CGameView::kClassId);

namespace {

// Whether the part still belongs to a player of the session: a player can be destroyed before the view lets go.
bool IsSessionPart(const CWorldPlayer* part)
{
    // Compares addresses without touching the part, so a pointer to a destroyed side can be asked
    // about; null answers false.
    for (const CPlayer* player : GetSessionTables().players)
        if (player)
            for (const CWorldPlayer* own : player->worldPlayers)
                if (own && own == part)
                    return true;
    return false;
}

} // namespace

bool IsNetworkGame()
{
    return (NetSessionFlags.load() & kNetGameOpen) != 0;
}

bool IsNetworkGamePaused()
{
    return IsGamePaused() != 0 && IsNetworkGame();
}

CGameView::CGameView() : placement(std::make_unique<CPlacement>())
{
    // Starts the feedback 10000 frames in the past: at frame 500 this is -9500, hence the signed
    // type, and the age begins at 10000 instead of 0.
    feedbackStart = int32_t(FrameCount.load()) - 10000;
}

CGameView::~CGameView()
{
    // Goes first, so that no notice comes to this view while its members are being released.
    UninstallPlayerNotifications(this);
    // The placement keeps the player uncounted: it lets go while the player still stands.
    if (currentPlayer && IsSessionPart(currentPlayer) && placement->GetWorldPlayer() == currentPlayer)
        placement->SetWorldPlayer(nullptr);
    if (menuBar) {
        menuBar->Destroy();
        menuBar->Release();
        menuBar = nullptr;
    }
    ReleasePanelStaticLists();
    ListWindowReset();
    // A dialog over this view does not outlive it on the screen.
    if (activeDialog && activeDialog->IsOpen())
        activeDialog->EndDialog(-1);
    // The exchange clears the member before Release runs, so code reached from the release finds
    // no dialog here.
    if (activeDialog)
        std::exchange(activeDialog, nullptr)->Release();
    if (resultsWindow)
        std::exchange(resultsWindow, nullptr)->Release();
    RemoveHoverTooltip();
    ReleaseRef(std::exchange(hoverObject, nullptr));
    for (CObjectArray*& slot : selections)
        delete std::exchange(slot, nullptr);
    delete std::exchange(tempObjects, nullptr);
    for (WaitingChange& change : waitingChanges)
        ReleaseRef(std::exchange(change.order, nullptr));
    // Another view may have taken the side over since; its link must stay.
    if (currentPlayer && IsSessionPart(currentPlayer) && currentPlayer->GetView() == this)
        currentPlayer->SetView(nullptr);
    if (currentPlayer && GetGameViewCurrentPlayer() == currentPlayer)
        SetGameViewCurrentPlayer(nullptr);
}

int32_t CGameView::ChooseMenu()
{
    const SessionTables& session = GetSessionTables();
    int32_t loaded = 0;
    bool otherThanFirst = false;
    for (int32_t i = 0; i < 4; ++i)
        if (session.worlds[i]) {
            ++loaded;
            otherThanFirst |= i != 0;
        }
    // A single world in slot 0 goes on to the tests below. Two worlds, or one alone in slot 2,
    // give 8192 even in a network game.
    if (loaded > 1 || otherThanFirst)
        return 8192;
    if (IsNetworkGame())
        return 8194;
    if (GetCampaignState().script)
        return 8195;
    return 8193;
}

void CGameView::BuildMenuBar()
{
    menuId = ChooseMenu();
    // An existing bar is kept, so a second call, as from EnterGame after Init, makes no new one.
    if (menuBar)
        return;
    plat::MenuHandle handle = plat::LoadMenu(uint32_t(menuId));
    if (!handle)
        return;
    menuBar = new CMenuBar(handle);
    // The handle ends here, so the bar must not need it after its constructor.
    plat::DestroyMenu(handle);
}

void CGameView::Init()
{
    CGiveToAllyDialog::ResetAmount();
    BuildMenuBar();
    if (CountSessionWorlds() <= 1)
        PreloadSideSounds();
    if (IsNetworkGame()) {
        const SessionTables& session = GetSessionTables();
        for (int32_t slot = 0; slot < 16; ++slot) {
            // A fresh record also drops the script GUIDs, banners and infoReceived of an earlier
            // game. An empty slot then counts as not taking part.
            playerInfo[slot] = NetPlayerInfo{};
            const CPlayer* player = session.players[slot];
            playerInfo[slot].takingPart = player && player->kind == 1 ? 1 : 0;
        }
        allPlayersReady = 0;
    }
    SetInitialized();
    InstallNotifications();
}

void CGameView::EnterGame()
{
    // The loaded overlays and order marks were not drawn into the new map's marks.
    GetPlacement().Redraw();
    BuildMenuBar();
    if (CountSessionWorlds() <= 1)
        PreloadSideSounds();
    feedbackStart = int32_t(FrameCount.load()) - 10000;
    ReleasePanelStaticLists();
    ReleaseRef(std::exchange(hoverObject, nullptr));
    InstallNotifications();
}

// The session's own game view takes the notifications whoever holds them; any other view takes
// them just when nobody does.
void CGameView::InstallNotifications()
{
    // A second local view (two local sides of a network game) does not take the notifications from the first.
    if (GetSessionTables().gameView == this || GetPlayerNotifications() == nullptr)
        InstallPlayerNotifications(this);
}

void CGameView::FinishLoading()
{
    EnterGame();
    // The loaded side goes to the scene as a start hands it over. A skirmish's views would take it again when
    // they show their worlds, but a campaign that offers no world to switch to refuses them, and the scene
    // would draw nothing.
    if (currentPlayer && GetSessionTables().gameView == this)
        SetCurrentPlayer(currentPlayer);
    ApplyUserBanners();
    // The loaded selection may hold a factory or a construction vehicle.
    ListWindowFollowSelection();
}

void CGameView::ResetMode()
{
    // Must be tested before mode is zeroed below, or the placement would keep its marks.
    if (mode == 4)
        GetPlacement().Clear();
    mode = 0;
    bandModifier = 0;
    pendingOrder = 2;
    placingType = -1;
    bandStartCell[0] = bandStartCell[1] = -1;
}

void CGameView::EndActiveDialog()
{
    if (!activeDialog)
        return;
    activeDialog->EndDialog(-1);
    std::exchange(activeDialog, nullptr)->Release();
}

// Null detaches the view: the old side is let go, the panel is told, and currentWorld keeps its
// value.
void CGameView::SetCurrentPlayer(CWorldPlayer* part)
{
    if (currentPlayer) {
        ResetMode();
        if (IsSessionPart(currentPlayer) && currentPlayer->GetView() == this)
            currentPlayer->SetView(nullptr);
    }
    // Needed just when no side follows; otherwise SetWorldPlayer further down replaces the old
    // one.
    if (currentPlayer && GetPlacement().GetWorldPlayer() == currentPlayer && !part)
        GetPlacement().SetWorldPlayer(nullptr);
    currentPlayer = part;
    // A second local view must not change the shared current player or the panels of the first.
    if (GetSessionTables().gameView == this) {
        SetGameViewCurrentPlayer(part);
        SidePanelPlayerChanged();
        ListWindowClearPages();
    }
    if (!part)
        return;
    part->SetView(this);
    if (CPlayer* owner = part->GetOwner()) {
        // A list already loaded is kept even if the new side has another race, while the music
        // follows the race at each change.
        if (!production.loaded)
            production.Attach(owner->race, 1);
        music.SetRace(owner->race);
    }
    GetPlacement().SetWorldPlayer(part);
    const int32_t index = SessionWorldIndex(part->GetWorld());
    if (index >= 0) {
        currentWorld = index;
        // During a pause shownConsoleText is left alone too, so a later comparison still sees that
        // this world's text is not on display.
        if (HasInterfaceMessageWindow() && !IsGamePaused()) {
            shownConsoleText = consoleTexts[index];
            InterfaceSetMessageText(shownConsoleText.c_str(), 1);
        }
    } else {
        // A world outside the session's table falls back to 0, which keeps currentWorld usable as
        // an index into the four-entry arrays.
        currentWorld = 0;
    }
    if (activeDialog) {
        // Dialogs about the side, not the world, stay open.
        const int32_t kind = activeDialog->GetKind();
        const bool keep = kind == 16 || kind == 17 || kind == 20 || kind == 22 || kind == 12 || kind == 14;
        // A dialog of a kept kind that has already closed is let go as well.
        if (!keep || !activeDialog->IsOpen())
            EndActiveDialog();
    }
}

void CGameView::OnWorldAdded(CWorld* world)
{
    // A further world does not pull the view away from the side it already shows.
    if (currentPlayer || SessionWorldIndex(world) < 0)
        return;
    for (CPlayer* player : GetSessionTables().players)
        if (player) {
            if (CWorldPlayer* part = player->GetWorldPlayer(SessionWorldIndex(world)))
                SetCurrentPlayer(part);
            // The first filled slot decides: with slot 0 empty and slot 1 filled, slot 1 is asked,
            // and if it has no side in this world the view stays without one.
            return;
        }
}

void CGameView::OnWorldRemoved(CWorld* world, int32_t keepState)
{
    const int32_t index = SessionWorldIndex(world);
    // A null world stands for every world: all texts, selections, groups and records go, but the
    // current player stays.
    if (!world) {
        for (CString& line : consoleTexts)
            line = EmptyString;
        if (currentPlayer)
            ClearSelection();
        ResetWorldState(-1, 1);
    } else if (currentPlayer && currentPlayer->GetWorld() == world) {
        // Comes before ResetWorldState, which deletes the selection list without taking the
        // selected mark off its objects. SetCurrentPlayer comes last because the steps before it
        // still work on the old side's world.
        ClearSelection();
        ResetMode();
        ResetWorldState(index, 1);
        SetCurrentPlayer(nullptr);
    } else if (!currentPlayer) {
        ResetWorldState(index, 1);
    } else if (index >= 0) {
        consoleTexts[index] = EmptyString;
    }
    shownConsoleText = EmptyString;
    ReleaseRef(std::exchange(hoverObject, nullptr));
    // Also reaches a world the player was not looking at, whose groups and factory records the
    // branches above left alone.
    if (!keepState && world) {
        GetPlacement().ForgetWorld(world);
        RemoveFromGroups(index);
        for (int32_t i = buildingRecords.GetSize() - 1; i >= 0; --i)
            if (ObjectWorldIndex(buildingRecords[i].building) == index) {
                // Closes the gap by hand: removing entry 1 of A B C D moves C and D down and cuts
                // the last place. The outer loop runs backwards, so the entries that move have
                // been tested already.
                for (int32_t k = i; k + 1 < buildingRecords.GetSize(); ++k)
                    ProductionGroupKind::Assign(buildingRecords[k], buildingRecords[k + 1]);
                buildingRecords.SetSize(buildingRecords.GetSize() - 1, -1, false);
            }
        ReleasePanelListsOfWorld(index);
    }
    CGiveToAllyDialog::ResetAmount();
}

void CGameView::RemoveFromGroups(int32_t worldIndex)
{
    // Goes by each member's own world, whereas ResetWorldState empties a group by the world noted
    // for it.
    for (SelectionGroup& group : groups) {
        CObjectArray& members = group.members;
        for (int32_t i = members.GetSize() - 1; i >= 0; --i)
            if (ObjectWorldIndex(members[i]) == worldIndex)
                RemoveObjectAt(members, i);
        // An empty group belongs to no world.
        if (members.GetSize() == 0)
            group.world = -1;
    }
}

// A worldIndex of -1 resets all four worlds and drops every building record; 0 to 3 limits both to
// that world.
void CGameView::ResetWorldState(int32_t worldIndex, int32_t resetPanels)
{
    if (resetPanels)
        GetPlacement().Reset();
    for (int32_t w = 0; w < 4; ++w) {
        if (worldIndex != -1 && w != worldIndex)
            continue;
        // The slot stays null until GetSelection makes a new list, so references it gave out
        // earlier end here.
        delete std::exchange(selections[w], nullptr);
        consoleTexts[w] = EmptyString;
        for (SelectionGroup& group : groups)
            if (group.world == w) {
                group.members.SetSize(0);
                group.world = -1;
            }
    }
    shownConsoleText = EmptyString;
    for (int32_t i = buildingRecords.GetSize() - 1; i >= 0; --i) {
        if (worldIndex != -1 && ObjectWorldIndex(buildingRecords[i].building) != worldIndex)
            continue;
        for (int32_t k = i; k + 1 < buildingRecords.GetSize(); ++k)
            ProductionGroupKind::Assign(buildingRecords[k], buildingRecords[k + 1]);
        buildingRecords.SetSize(buildingRecords.GetSize() - 1, -1, false);
    }
    ReleaseRef(std::exchange(hoverObject, nullptr));
}

CObjectArray& CGameView::GetSelection(int32_t worldIndex)
{
    // An index outside 0 to 3 is answered with world 0's list, so the caller gets a valid
    // reference: -1 and 7 both give slot 0.
    if (worldIndex < 0 || worldIndex > 3)
        worldIndex = 0;
    if (!selections[worldIndex])
        selections[worldIndex] = new CObjectArray;
    return *selections[worldIndex];
}

CObjectArray* CGameView::GetSelectionSlot(int32_t worldIndex) const
{
    // Makes nothing: null means a bad index or a world whose list was not yet asked for through
    // GetSelection.
    return worldIndex >= 0 && worldIndex < 4 ? selections[worldIndex] : nullptr;
}

void CGameView::ClearSelection()
{
    if (CObjectArray* selection = GetSelectionSlot(currentWorld)) {
        // The marks come off while the list still names its objects; entries that are not a
        // CActive carry no such mark and are just dropped.
        for (CRefPersistentObject* object : *selection)
            if (auto* active = dynamic_cast<CActive*>(object))
                active->flags &= ~uint32_t(kActiveSelected);
        selection->SetSize(0);
    }
}

void CGameView::OnPlatoonMemberJoined(CGameObject* vehicle)
{
    // Null or an object of another class gives null here and is passed over.
    auto* unit = dynamic_cast<CActive*>(vehicle);
    if (unit && !unit->IsMarked80())
        unit->SetSelected(1, 0);
    // A vehicle already selected on its own stays marked; the selection list that would drop it belongs to
    // the view's lists.
}
