// The game view: the controller of a running game as the local player sees it. It knows the side and the world
// the player looks at, keeps the selection of each world and the numbered groups, turns the player's orders
// into the side's queued orders (or network commands, which every machine runs at the same turn), refreshes the
// interface texts tick by tick and is saved with the game. Also the least of the in-game interface that the
// session calls: its reset and world notices and the three view panes.
#pragma once
#include "foundation/object_base.h"
#include "foundation/string.h"
#include "gameview/id_list.h"
#include "gameview/music_player.h"
#include "gameview/view_arrays.h"
#include "objects/command_list.h"
#include "objects/mode_table.h"
#include "players/design_lists.h"
#include "players/player_notifications.h"
#include "world/point3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CDialog;
class CGameObject;
class CMenuBar;
class CPlacement;
class COrder;
class CUnitDesign;
class CWindow;
class CWorld;
class CWorldPlayer;

// What every player slot announced at the start of a network game: whether it takes part (a human side),
// whether its announcement came, the GUIDs of its unit scripts and its two banners.
struct NetPlayerInfo
{
    int32_t takingPart = 0;
    int32_t infoReceived = 0;
    std::vector<std::array<uint8_t, 16>> scriptGuids;
    uint8_t bannerGuid[16] = {};
    uint8_t statBannerGuid[16] = {};
};

// The types of a network command and the ways a selection travels in an order.
enum NetCommandType : uint8_t { kNetOrder = 0, kNetAddDesign = 1, kNetChangeDesign = 2, kNetPlayerInfo = 3 };
enum SelectionEncoding : uint8_t {
    kSelectionFull = 0,
    kSelectionUnchanged = 1,
    kSelectionAppended = 2,
    kSelectionRemoved = 3,
    kSelectionTargets = 4,
};

// A design name longer than this does not fit the design message; longer names are cut.
constexpr int32_t kMaxDesignNameLength = 257;
constexpr int32_t kDesignMessageSize = 348;

class CGameView : public CPersistentObject, public CPlayerNotifications
{
public:
    static constexpr uint32_t kClassId = 0x104;
    static constexpr uint32_t kNoValue = 0x80000000u;

    CGameView();
    ~CGameView() override;
    CGameView(const CGameView&) = delete;
    CGameView& operator=(const CGameView&) = delete;

    uint32_t GetClassId() const override { return kClassId; }
    // The saved record; a member that does not load marks the stream state 2 and reading goes on.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    // A new game: the menu bar, the side sounds, and in a network game the players' announcements reset.
    virtual void Init();
    // After a saved game was read.
    virtual void EnterGame();
    // The game this view shows starts: the side's notifications come to it (Init and EnterGame; the editor's
    // new map).
    void InstallNotifications();
    // After a saved game was read: EnterGame, then the user's banners.
    virtual void FinishLoading();
    // After a saved game was read, outside network games the user's banners go to the local side.
    void ApplyUserBanners();

    // The view's tick, on the tick thread.
    virtual void Tick(uint32_t flags);
    // Once every 16 ticks: the money, building sum, temperature, clock, wind and console text shown.
    void UpdateHudValues();
    // The interface bar's money and power figures, written whatever was shown before (not in the editor).
    void UpdateBarValues();
    // The bar was rebuilt empty: the next tick writes both figures again.
    void ResetBarValues();
    virtual void OnWorldAdded(CWorld* world);
    virtual void OnWorldRemoved(CWorld* world, int32_t keepState);
    virtual void ResetWorldState(int32_t worldIndex, int32_t resetPanels);
    CWorldPlayer* GetCurrentPlayer() const { return currentPlayer; }
    // The new player's world shows its console text at once (unless the game is paused).
    virtual void SetCurrentPlayer(CWorldPlayer* part);
    // The menu resource the view's menu bar is built from: 8192 to 8195.
    static int32_t ChooseMenu();
    virtual CMenuBar* GetMenuBar() const { return menuBar; }
    // The footprint, band and cursor marks of the view; made with the view.
    CPlacement& GetPlacement() { return *placement; }

    // The selection slot of a world (0 to 3), made when absent; and the one of the current world.
    CObjectArray& GetSelection(int32_t worldIndex);
    CObjectArray& GetCurrentSelection() { return GetSelection(currentWorld); }
    CObjectArray* GetSelectionSlot(int32_t worldIndex) const;
    // Empties the current world's selection.
    void ClearSelection();

    // The console text of a world of the session's table (a world outside it has none). A text that differs
    // from the world's old one goes to the message window at once when the world is the current player's and
    // the game runs; otherwise the 16-tick comparison, the end of a pause or a change of player shows it.
    // A null text is the empty text.
    void SetConsoleText(CWorld* world, const char* text);
    void SetConsoleTextString(CWorld* world, const CString& text);
    // The same in player colour `colour` (0 to 15; any other number changes nothing).
    void SetConsoleTextCol(CWorld* world, int32_t colour, const char* text);
    void SetConsoleTextColString(CWorld* world, int32_t colour, const CString& text);
    const CString& GetConsoleText(int32_t worldIndex) const;
    // Puts the current player's world's console text on display when it differs from the one shown.
    void RefreshConsoleText();
    // The game resumes: the console text comes back in place of the pause notice.
    void OnPauseEnded();
    // The message window's status item while paused: the pause text, which a network host (or a caller
    // asking for it) shows with the "<l4>" layout code in front; unpaused, the world's console text.
    void UpdatePauseText(int32_t paused, int32_t prefix);
    void RefreshPauseText(int32_t prefix);
    void RefreshPauseDisplay(int32_t clear);
    // Forgets what the message window shows so that the next update writes every item again.
    void ResetHudCache();
    // The question that ends a mission: with the money the local side can still raise on world 0 it names the
    // amount taken along, and warns when enemies there could still take it.
    void FormatEndMissionQuestion(CString& out) const;

    // The order path: single-player orders go to the side's queue at once (while paused, the game runs one
    // tick); network orders become commands that every machine runs at their turn.
    int32_t PostOrder(COrder* order, CObjectArray* targets);
    int32_t PostOrderList(const std::vector<COrder*>& orders);
    // A resolved design for the current side.
    virtual void ApplyUnitDesign(const CUnitDesign& design);
    virtual void UpdateUnitDesign(const CUnitDesign& design);
    // Runs one command of a slot at its turn; a command that does not hold together is dropped and counted.
    void ExecuteNetCommand(const uint8_t* bytes, int32_t length, int32_t slot);
    void SendPlayerInfo();
    void FilterDesignList(void*) {}
    void FilterScriptList(void*) {}

    // The message builders, also for tests and benchmarks: each answers the length of the message left in the
    // view's message buffer (0 when nothing is built).
    int32_t EncodeOrder(COrder* order, CObjectArray* targets);
    uint8_t EncodeSelectionDelta();
    int32_t EncodeUnitDesign(const CUnitDesign& design, uint8_t type);
    // A design added or changed in a network game: sent now, or held until every player is ready.
    void SendUnitDesign(const CUnitDesign& design, uint8_t type);
    int32_t EncodePlayerInfo();
    // Sending (1): low halves of the n ids, then the high halves; receiving (0): the other way.
    void TransposeIdList(int32_t sending, uint8_t* ids, int32_t n);
    // Whether a received command holds together: its head, its own length and counts, the slot and the codes.
    static bool CheckNetCommand(const uint8_t* bytes, int32_t length, int32_t slot);
    const uint8_t* GetMessage() const { return message.data(); }
    int32_t GetMessageCapacity() const { return int32_t(message.size()); }

    // Posting operations of the dialogs and tabs.
    void PostResearchOrder(int32_t key);
    void PostResearchOrderAlt(int32_t key);
    void PostResearchPauseOrder(int32_t key);
    void PostOrder281(int32_t value);
    void PostOrder282(int32_t value, uint32_t word);
    void PostProductionOrder(uint8_t byte, int32_t value);
    void PostSideColourOrder(uint8_t colour);
    void PostSetEnemyOrder(int32_t otherSlot);
    void PostSetNeutralOrder(int32_t otherSlot);
    void PostAllianceRequest(int32_t otherSlot);
    void PostAllianceAnswer(int32_t requestingSlot, uint8_t answer);
    void PostGiveUnitsOrder(int32_t receivingSlot);
    void PostGiveMoneyOrder(int32_t receivingSlot, int32_t amount);
    void PostChangeScriptOrder(const uint8_t guid[16]);
    void PostOrder294(int32_t value);

    // The side sounds held loaded for the game.
    void PreloadSideSounds();
    const CSoundHandleArray& GetSideSounds() const { return sideSounds; }

    // ---- What the game tells the player (the side's notifications, side_panel_notices.cpp and
    // game_view_notices.cpp). The side panel's list pages follow the current player's objects; a unit a factory
    // made joins the numbered group set on its production item.
    void OnUnitChanged(CGameObject* unit, int32_t change, int32_t extra, CGameObject* building) override;
    void OnUnitRemoved(CGameObject* unit) override;
    void OnBuildingAdded(CGameObject* building) override;
    void OnBuildingRemoved(CGameObject* building) override;
    void NotifyDialogObjectAdded(CGameObject*) override {}
    void NotifyDialogObjectRemoved(CGameObject*) override {}
    void OnPlatoonAdded(CGameObject* platoon) override;
    void OnPlatoonRemoved(CGameObject* platoon) override;
    void RefillPlatoonTab(CGameObject*) override {}
    // A vehicle joined a selected platoon: an unselected one is selected quietly; one that stood in the
    // selection by itself leaves the selection list (the platoon stands for it now).
    void OnPlatoonMemberJoined(CGameObject* vehicle) override;
    // A diplomatic change between two player slots (kind 0 allies, 1 neutral, 2 enemy, 3 request, 4 rejected),
    // printed for the local player when it concerns him.
    void ShowAllianceMessage(int32_t first, int32_t second, int32_t kind) override;
    // A message box, unless the final message was shown (final_message.cpp).
    void ShowPlayerMessage(const char* text) override;
    // Messages of the sides' events are held back (a replay, a closing game).
    virtual bool SuppressesMessages() const { return false; }
    // The side's technology changed: a research finished (its video plays unless it was granted silently), a
    // design was edited, removed or moved, a design was added, the research centres changed, a building type
    // was switched. The list window's pages follow, and the open designer hears of designs.
    void OnResearchDone(int32_t research, int32_t silent) override;
    void OnTechnologyChanged(int32_t id, int32_t a, int32_t state) override;
    void OnDesignAdded(int32_t number) override;
    int32_t OnResearchCentresChanged(int32_t x) override;
    void OnBuildingEnabled(int32_t world, int32_t type) override;
    // The side's lists changed; an object's equipment changed.
    void RequestListRefresh() override {}
    void OnObjectEquipmentChanged(CGameObject* object, int32_t kind) override;
    // A cut-scene of the side's campaign: it joins the player's seen videos and plays in the video screen, when
    // its video exists.
    void PlayNamedVideo(const char* name) override;
    // A research's video, when the video folder has one of its name.
    void PlayResearchVideo(int32_t research);
    // The music turns to combat; a refresh of the power marks at the next tick; the selection of a world where
    // an object changed sides is looked at again at the next tick.
    void OnAttacked() override;
    void OnPowerChanged(CGameObject* building, int32_t value) override;
    void MarkOwnershipChanged(CGameObject* object) override;

    // ---- Selection and numbered groups (selection.cpp, band_selection.cpp, numbered_groups.cpp).
    // changeMode: 0 replace the selection, 1 add, 2 remove.
    // Drops the dead entries at the front of the selection; the first live object or none.
    CGameObject* GetFirstSelected();
    // Foreign objects, buildings and transporters are only selected alone; a unit of an own platoon brings
    // the platoon. Both answer 1.
    int32_t AddToSelection(CGameObject* object, int32_t showMark, int32_t worldIndex);
    int32_t RemoveFromSelection(CGameObject* object);
    void SelectObjects(CGameObject* object, int32_t showMark);
    void ResetModeAndSelect(CGameObject* object);
    void SelectAndRefresh(CGameObject* object);
    int32_t SelectionIsOwnCommandable();
    int32_t SelectionIsOwnVehicles();
    void SelectInCellRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, int32_t changeMode);
    void SelectInScreenQuad(const CPoint3& start, const CPoint3& current, int32_t layer, int32_t angle,
                            int32_t changeMode);
    int32_t SelectVisibleOfCategory(int32_t category, int32_t changeMode, CGameObject* vehicle);
    void GetVisibleBlockRect(int32_t rect[4]);
    void CreateGroup(int32_t n);
    void SelectGroup(int32_t n);
    void PruneSelections();
    void PruneGroups();
    void ApplyOwnershipChanges();

    // ---- Mouse input and view modes (view_modes.cpp, click_actions.cpp). The interface's mouse routing
    // calls the handlers for events on a camera view; each answers 1 when it used the event. Points are in
    // eighths of a pixel; the cell and object under the pointer come from the scene.
    virtual int32_t OnDragMove(int32_t x, int32_t y, uint32_t flags);
    virtual int32_t OnDrag(uint32_t buttons, int32_t startX, int32_t startY, int32_t x, int32_t y);
    virtual int32_t OnLButtonDown(int32_t x, int32_t y);
    virtual int32_t OnLButtonUp(int32_t x, int32_t y);
    virtual int32_t OnRButtonDown(int32_t x, int32_t y);
    virtual int32_t OnRButtonUp(int32_t x, int32_t y);
    virtual int32_t OnRightClick(int32_t x, int32_t y);
    virtual int32_t OnMinimapClick(int32_t cellX, int32_t cellY);
    virtual int32_t OnLButtonDblClk(int32_t x, int32_t y);
    virtual int32_t ClickObject(CGameObject* object);
    virtual int32_t ClickCell(int32_t x, int32_t y);
    void OnEscape(int32_t arg);
    void HandleLeftClick();
    void ClickInMode(CGameObject* object, int32_t x, int32_t y);
    void UpdatePlacementCursor(uint32_t flags);
    void BuildBuilding(int32_t kind, int32_t size);
    void StartBuildingPlacement(int32_t typeId);
    static int32_t FindBuildTypeIndex(const std::vector<int32_t>& list, int32_t kind, int32_t size);
    void ResetMode(int32_t keepSpecialPlacement);
    // Recording (1) or quick recording (2) ends: its stop order goes out and its button goes off.
    void StopRecording();
    void OnSelectionChanged(int32_t keepRecording, int32_t forcePlacementEnd, int32_t keepMode);
    // The frames since the last click feedback, for the cursor's animation.
    int32_t GetFeedbackAge() const;
    // The click feedback: 32 a selection, 33 a move or enter order, 34 an attack, 35 any other order.
    void SetFeedback(int32_t kind);
    static int32_t FeedbackOfOrder(int32_t code);
    // A click in placement mode: the placement ends at the cell and its order goes out.
    void PlaceAtCell(int32_t x, int32_t y);

    // ---- Action kinds and cursors (action_kinds.cpp, hover_tooltip.cpp).
    void RecomputeModeTable();
    void RefreshModeTable() { RecomputeModeTable(); }
    int32_t GetCellActionKind(int32_t x, int32_t y);
    int32_t GetObjectActionKind(CGameObject* object);
    uint32_t GetCellCursor(int32_t x, int32_t y);
    uint32_t GetObjectCursor(CGameObject* object);
    void RemoveHoverTooltip();
    // One frame of the hover tool-tip over own buildings; the pointer is over the object (or none).
    void UpdateHoverTooltip(CGameObject* object);

    // ---- Selection operations and production groups (selection_operations.cpp, production_groups.cpp).
    void SelectObject(CGameObject* object, int32_t refreshTab, int32_t add, int32_t toggle);
    void SelectSelectionEntry(int32_t index);
    void SelectPlatoon(int32_t index, int32_t refreshTab, int32_t add);
    void LookAtAnyObject(CGameObject* object);
    void LookAtObject(CGameObject* object);
    void LookAtCell(int32_t x, int32_t y, int32_t layer);
    void LookAtSelectionEntry(int32_t index);
    void LookAtFirstSelected();
    void LookAtPlatoon(int32_t index);
    void LookAtOrderTarget(int32_t index);
    void SetPanelTab(int32_t index);
    // The side panel turns to its units page, when it is shown.
    void ShowObjectPage();
    void RefreshTabPanel();
    int32_t AssignGroupToProductionItem(int32_t group);
    void OnUnitProduced(CGameObject* unit, CGameObject* building);
    CProductionGroupList& GetProductionGroupList() { return buildingRecords; }
    // The index of the building's entry, or -1.
    int32_t FindProductionEntry(CGameObject* building) const;
    // The index of the pair with the item key in the entry, or -1.
    static int32_t FindGroupKey(const ProductionGroupEntry& entry, int32_t key);
    // The unit group the factory's products of the type join, -1 none.
    int32_t GetProductionGroup(CGameObject* building, int32_t key) const;

    // ---- View commands (view_commands.cpp): codes 122 to 241 of the shortcut rows and of the panel's buttons.
    // keyDown 0 is a key's release (only 162 uses it); source 1 a key. Non-zero when the command did something.
    int32_t ExecuteCommand(int32_t code, int32_t keyDown, int32_t source);
    void ShowAssemblyPoint();
    void ShowLastTalkEvent();
    void FollowSelected();
    void SetGroundView();

    // ---- Keys (view_keys.cpp). Keys are keyboard scan codes; each answers 1 when the view used the key.
    virtual int32_t OnKeyDown(int32_t key, uint32_t flags);
    virtual int32_t OnKeyUp(int32_t key);
    int32_t DispatchKey(int32_t key, int32_t down);
    // The full-screen dialogs' keys that reach the view: construction, research, change weapon and pause.
    int32_t HandleDialogShortcut(int32_t key, int32_t& pausedFlag);

    // ---- Pause and game speed (pause_speed.cpp).
    void TogglePause();
    void IncreaseSpeed();
    void DecreaseSpeed();
    void DefaultSpeed();
    void PostTurnLengthOrder(int32_t value);
    void PostWaitSettingOrder(int32_t value);
    void PostPlayerLeftOrder(int32_t slot);

    // ---- Command buttons and target modes (command_buttons.cpp).
    void BuildCommandList();
    void RefreshCommandList();
    CCommandList& GetCommandList() { return commandList; }
    void OnCommandButton(const CCommandEntry& record, int32_t index);
    // 1 when the order went out; 0 when nothing was given (the layer rule failed: the mode goes on).
    int32_t IssueTargetOrder();
    void CancelTargetMode();
    // The end of a network pause: the pending target or placement mode ends and, with closeDialog, the open game
    // dialog closes. Asked for on the network thread, done by the view's next tick.
    void CancelMode(int32_t closeDialog);
    void BeginBuildingPlacement(int32_t typeId);
    void BeginObjectOrderPlacement(int32_t typeId);
    void OnRecordButton(int32_t pressed);
    void OnQuickRecordButton(int32_t pressed);
    void OnRepeatButton();
    void OnExecuteButton();
    bool SelectionHasColourVehicle();
    // The panel's order of buttons: by sort key, then equal codes by value.
    static bool CompareCommands(const CCommandEntry& a, const CCommandEntry& b);

    // ---- In-game menu, side panel and the one game dialog (game_menu.cpp).
    // The editor's view answers the side panel's messages with its tool panel.
    virtual int32_t MenuProc(CWindow* window, uint32_t message, int32_t id, int32_t value);
    // The status item shows its kept text again, after a change (the time of day) that it reflects.
    void ResetStatusTexts();
    void BuildSidePanel();
    void OpenConstructionDialog();
    void SwitchResearchView(int32_t page);
    void OpenChangeWeaponDialog();
    void OpenAllianceDialog();
    void OpenGiveUnitsDialog();
    void OpenGiveMoneyDialog();
    void OpenSideColourDialog();
    void OpenChangeScriptDialog();
    // The question the mission's end button asks: with the resources the side takes along from world 0 (and
    // whether they are safe from enemies there), or the plain question when it takes none.
    // The results screen at the end of a campaign mission; one that is still open ends first.
    void ShowResults();
    // The game step asks for the results screen (the campaign's world switch); the interface's next frame opens
    // it on the main thread.
    void RequestResults() { resultsRequested = 1; }
    // Save (0) or load (1): not in a network game, not over an open dialog.
    int32_t OpenSaveLoadDialog(int32_t mode);
    void AskRestart();
    void NextPanelTab();
    void NextBuilderTab();
    void ScrollPanel(int32_t command);
    // Whether the one game dialog is open.
    bool DialogIsOpen();

    // State, in the order of the saved record.
    CWorldPlayer* currentPlayer = nullptr;
    CObjectArray* selections[4] = {};
    int32_t currentWorld = 0;
    int32_t firstTickPending = 1;
    CSelectionGroupList groups;
    int32_t lastGroupKey = -1;
    std::unique_ptr<CPlacement> placement;
    CModeTable modeTable;
    int32_t feedbackStart = 0;
    int32_t feedbackKind = 0;
    uint8_t mode = 0;
    uint8_t bandModifier = 0;
    int32_t modeActionKind = 0;
    int32_t placementValid = 0;
    uint8_t placementKind = 0;
    int32_t pendingOrder = 2;
    int32_t workValues[2] = {};
    int32_t placingType = -1;
    int32_t bandStartCell[2] = {-1, -1};
    CPoint3 bandStart;
    CPoint3 bandCurrent;
    int32_t bandAngle = 0;
    int32_t rightPressed = 0;
    CCommandList commandList;
    int32_t selectionCheckCountdown = 0;
    int32_t allianceRequestDelay = 0;
    int32_t commandRefreshCountdown = 15;
    // Set by a change of unit script, cleared when the command list is rebuilt.
    int32_t scriptChanged = 0;
    uint8_t recording = 0;
    int32_t currentTab = 0;
    int32_t keptAfterTab = -1;
    CPoint3 lastTalkPos{0, 0, 0xE000};
    int32_t lastTalkIndex = -1;
    // The profile's designs of the side's race, added to the side once its technology can build them.
    CPendingDesignList production;
    CString consoleTexts[4];
    CMusicPlayer music;
    CGameObject* hoverObject = nullptr; // counted
    CProductionGroupList buildingRecords;
    int32_t ownershipChanged = 0;
    int32_t ownershipWorlds = 0;
    int32_t powerRefreshCountdown = 0;
    int32_t powerRefreshValue = 0;
    int32_t keptLast = 0;

    // Not saved.
    int32_t pauseAfterTick = -1;
    CDialog* activeDialog = nullptr;  // counted
    CDialog* resultsWindow = nullptr; // counted
    CMenuBar* menuBar = nullptr;      // counted
    int32_t menuId = 0;
    int32_t shownMoney = -1;
    int32_t shownBuildingSum = -1;
    int32_t shownTemperature = int32_t(kNoValue);
    int32_t shownWind[2] = {int32_t(kNoValue), int32_t(kNoValue)};
    CString shownConsoleText;
    uint8_t shownHours = 255;
    uint8_t shownMinutes = 255;
    int32_t pausesUsed = 0;
    int32_t pauseRequested = 0;
    // Set while a network pause is shown with the host's layout.
    int32_t networkPause = 0;
    // The results screen is to open at the interface's next frame.
    int32_t resultsRequested = 0;
    // Set by the first final message of the game; later final and elimination messages are dropped.
    int32_t finalMessageShown = 0;
    // The hover tool-tip over own buildings: frames counted on one spot, where the count started, the tip.
    int32_t hoverCounter = 0;
    int32_t hoverStart[2] = {};
    CWindow* hoverTip = nullptr;
    CString hoverText;

    // The network order path.
    CIdList lastSent;
    CIdList outgoing;
    CIdList scratch;
    CIdList storedSelections[16];
    NetPlayerInfo playerInfo[16];
    int32_t allPlayersReady = 0;
    // Received commands dropped because they did not hold together or came from the wrong slot.
    uint32_t droppedCommands = 0;

private:
    void ResetMode();
    void EndActiveDialog();
    void DoSixteenTickWork();
    void BuildMenuBar();
    void RemoveFromGroups(int32_t worldIndex);
    void ReadyStateChanged();
    void SendWaitingChanges();
    void MakeMessageRoom(int32_t length);
    uint8_t OwnSlot() const;
    int32_t QueueCommand(int32_t length);
    void ExecuteNetOrder(const uint8_t* bytes, int32_t length, int32_t slot);
    void ExecuteReceivedOrder(CWorldPlayer* player, COrder* order, CObjectArray& objects, int32_t slot);
    void ExecuteDesign(const uint8_t* bytes, int32_t length, int32_t slot);
    void ReceivePlayerInfo(const uint8_t* bytes, int32_t length, int32_t slot);
    void PauseForOneTick();
    void PostSimpleOrder(COrder* order);
    void FillObjectsFromIds(const CIdList& ids);

    CSoundHandleArray sideSounds;
    bool productionStarted = false;
    std::vector<uint8_t> message;
    std::vector<uint8_t> transposeBuffer;
    CObjectArray* tempObjects = nullptr;
    // Design and script changes made before every player announced itself; sent once all have.
    struct WaitingChange
    {
        uint8_t type = 0;
        std::vector<uint8_t> design; // the design's encoded body (types 1 and 2)
        COrder* order = nullptr;     // counted (code 291)
        std::vector<uint32_t> ids;   // the selection the order was given for
    };
    std::vector<WaitingChange> waitingChanges;
};

// IsNetworkGamePaused: the game is paused and it is a network game.
bool IsNetworkGamePaused();
// Whether flag 4 of the network session flags is set.
bool IsNetworkGame();
// "interface.ShowSetSpeedTextInSingle": the single-player speed keys print what they did.
extern int32_t ShowSetSpeedTextInSingle;

// CGameInterface::ShowFinalMessage: the game's one closing message (victory or defeat) in a message box whose
// button goes to the interface's message-box mode. Nothing once a final message was shown; none sets the mode
// to 6.
void ShowFinalMessage(const char* text);
// The game view's final-message flag; false without a game view.
bool IsFinalMessageShown();
// The interface's message-box mode: the button chosen in the final message box (-1 while it is open).
int32_t& InterfaceMessageBoxMode();

// The interface's reset at a mode change and its notices of worlds entering and leaving the session.
void ResetGameInterface(int32_t mode, int32_t flag);
void InterfaceEnterWorld(CWorld* world);
void InterfaceLeaveWorld(CWorld* world);

// The view panes (0 to 2): the active one (-1 none), whether a pane exists and the world index its current
// camera shows.
int32_t GetActiveViewPane();
void SetActiveViewPane(int32_t pane);
// False when the pane is outside 0 to 2 or does not exist.
bool GetViewPaneWorldIndex(int32_t pane, int32_t& worldIndex);
// A world index of -1 removes the pane.
void SetViewPaneWorldIndex(int32_t pane, int32_t worldIndex);
