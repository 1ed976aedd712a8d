// CFullScreenDialog: the unit designer's nearly full-screen window (kind 10). It pauses a single-player game
// while it is open when the player's options ask for it, hides the side panel's model buttons behind it and
// hears the game view's events about the player's designs so that its pages stay current. Design mode (0) edits
// the player's unit designs; refit mode (1) changes the equipment of the player's buildings.
#pragma once
#include "foundation/array.h"
#include "objects/unit_design.h"
#include "ui/dialog.h"

#include <array>
#include <cstdint>
#include <vector>

class CAnimButton;
class CBuilding;
class CButton;
class CConstructorDialog;
class CGameObject;
class CTabCtrl;

// Whether two buildings are of one type with equipment of the same sections in the same slots.
bool AreBuildingsEquippedAlike(CGameObject* a, CGameObject* b);
// A building whose shield or equipment the designer can change (CBuilding::CanChangeEquipment).
bool CanBeRefitted(CGameObject* object);

// Ids of the designer's controls.
enum : int32_t {
    kIdDesignTabs = 24595,
    kIdCategoryGroup = 24604,
    kIdItemGroup = 24605,
    kIdMiddleGroup = 24606,
    kIdStatisticsFrame = 24607,
    kIdBuildingGroup = 24609,
    kIdItemsBack = 24611,
    kIdItemsForward = 24612,
    kIdDesignerLabel = 24613,
    kIdBuildingName = 24614,
    kIdDesignName = 24615,
    kIdScriptBox = 24616,
    kIdActionFirst = 24617,
    kIdActionSecond = 24618,
    kIdDesignerClose = 24619,
    kIdPreview = 24620,
    kIdDurability = 24621,
    kIdWeapons = 24622,
    kIdCostText = 24623,
    kIdTimeText = 24624,
    kIdNewDesign = 24625,
    kIdNewDesignCaption = 24626,
    kIdMoveRight = 24627,
    kIdMoveLeft = 24628,
    kIdDeleteDesign = 24629,
    kIdPredefined = 24630,
    kIdBuildingsBack = 24631,
    kIdBuildingsForward = 24632,
    kIdRefitMoney = 24633,
    kIdPausedInfo = 24634,
    kIdCategoryButton = 26880,
    kIdItemButton = 27008,
    kIdItemName = 27136,
    kIdItemPrice = 27264,
    kIdBuildingButton = 27392,
    kIdBuildingNameCaption = 27520,
    kIdBuildingBaseNumber = 27648,
    kIdBuildingPower = 27776,
    kIdBuildingUpgrading = 27904,
    kIdBuildingHitPoints = 28032,
    kIdBuildingShield = 28160,
};

// Category codes of the category buttons: chassis, shield, slots 1-4 (0-3) and their sub-slots (4-7).
constexpr int32_t kCategoryChassis = -2;
constexpr int32_t kCategoryShield = -1;

// The designer's areas in window coordinates: A categories, B items, C the middle band, E the bottom strip and
// D the square of the new-design button (design mode only).
struct DesignerAreas
{
    UiRect categories, items, middle, bottom, newDesign;
    int32_t itemHeight = 0;
};

// The middle band's preview square P, left column L and statistics column S.
struct MiddleBand
{
    UiRect preview, left, statistics;
};

class CFullScreenDialog : public CDialog
{
public:
    static constexpr int32_t kKind = 10;
    enum : int32_t { kDesignMode = 0, kRefitMode = 1 };
    enum EditState : int32_t { kCleared = 0, kBuildingLoaded = 1, kNewDesign = 2, kStoredDesign = 3 };

    CFullScreenDialog();
    ~CFullScreenDialog() override;
    int32_t GetKind() override { return kKind; }
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t keys) override;

    // Opens the window in a mode with the building to refit (or none); 1.
    int32_t Open(int32_t openMode, CBuilding* building);
    int32_t IsDesignMode() const { return mode == kDesignMode; }
    int32_t IsRefitMode() const { return mode == kRefitMode; }
    int32_t GetMode() const { return mode; }
    CBuilding* GetBuilding() const;
    CConstructorDialog* GetPage(int32_t index) const;
    CTabCtrl* GetTabs() const { return tabs; }
    void UpdatePausedInfo();
    // The caption for a pause state the game view reports (it may report a resume before the game runs).
    void ShowPausedInfo(int32_t paused);
    void Tick();
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t id, int32_t argument);
    int32_t DragScroll(int32_t x, int32_t y, uint32_t keys, bool buildings);

    // Notifications from the game view (only while this window is its open active dialog).
    int32_t OnDesignsChanged(int32_t key, int32_t oldKey, int32_t code);
    int32_t OnDesignRemoved(int32_t key);
    int32_t OnResearchCompleted(int32_t index);
    int32_t OnBuildingAdded(CBuilding* building);
    int32_t OnBuildingRemoved(CBuilding* building);
    int32_t OnPlayerBuildingsChanged(CBuilding* building, int32_t added);
    int32_t OnBuildingChanged(CGameObject* object, int32_t kind);

    // Layout (designer_layout.cpp).
    static DesignerAreas ComputeDesignerAreas(const UiRect& inner, int32_t layoutMode);
    static MiddleBand SplitMiddleBand(const UiRect& middle);
    void CreateDesignerControls();

    // Designer operations (unit_designer.cpp, design_commands.cpp).
    void NewDesign();
    void SelectDesign(int32_t key);
    void ClearDesigner();
    void AddDesign();
    void UpdateDesign();
    void DeleteSelectedDesign();
    void MoveSelectedDesign(int32_t right);
    void OnTogglePredefined();
    void OnModelClicked();
    void OnNameOrScriptChanged();
    void OnDesignChanged(int32_t code, int32_t rebuild, int32_t subRemoved);
    void UpdateActionButtons();
    void FillScriptList(const uint8_t scriptId[16]);
    // Puts a chassis into the edited design: every other choice goes and the slots follow the chassis.
    void ChooseChassis(int32_t chassisId);
    // Puts equipment (or sub-equipment for codes 4-7) into a slot of the edited design.
    void ChooseEquipment(int32_t code, int32_t typeId);
    // The item grid (designer_items.cpp).
    void FillItemList(int32_t code);
    int32_t FindChosenItem(int32_t code) const;
    void RefreshItems();
    void ScrollItemsBack(bool page);
    void ScrollItemsForward(bool page);
    void ShowItem(int32_t index);
    void OnItemClicked(int32_t k, bool next);
    void ChooseItem(int32_t index);
    // The list index button k stands for, -1 for an empty button.
    int32_t ItemOfButton(int32_t k) const;
    int32_t ButtonOfItem(int32_t index) const;
    void ClearCategoryChoice();
    void BuildCategoryButtons();
    void AddCategoryButton(int32_t position, const char* text, int32_t code);
    void HighlightCategory(int32_t index);

    // Design statistics (design_statistics.cpp).
    struct DesignFigures
    {
        int32_t cost = 0, time = 0, hitPoints = 0, shield = -1, armour = 0, speed = 0;
    };
    // Sets the design's cost and time and gives its figures.
    DesignFigures GetDesignFigures(CUnitDesign& design) const;
    void ShowDurabilityStats(bool show, int32_t hitPoints, int32_t shield, int32_t armour, int32_t speed);
    void ShowWeaponStats(bool show, int32_t damage, int32_t range, int32_t toAir, int32_t ammo);
    void ShowCost(bool show, int32_t cost);
    void ShowTime(bool show, int32_t ticks);
    // The production time at the live game rate; empty for -1.
    static CString FormatDesignTime(int32_t ticks);
    void UpdateDesignStatistics(bool withModel);
    // The four texts of a design; its cost and time only when asked (the refit cost and no time in refit mode).
    void ShowDesignFigures(CUnitDesign& design, bool withCostAndTime);
    void ShowClearedStatistics();
    int32_t ComputeRefitCost() const;

    // Refit mode (refit_mode.cpp). The list of refittable buildings and the buildings selected with the loaded
    // one are class-wide, as the loaded building is: one designer is open at a time.
    static CObjectArray& RefitBuildingList();
    static CObjectArray& RefitSelection();
    void RebuildBuildingList(bool keepSelection);
    void ShowBuildings(int32_t first);
    void ScrollBuildingsBack(bool page);
    void ScrollBuildingsForward(bool page);
    void ShowBuilding(int32_t index);
    void OnBuildingClicked(int32_t index, bool alike, bool keepSelection);
    void LoadBuilding(CBuilding* building);
    void RefitBuildings();
    void RefreshBuildingEntry(CGameObject* building);
    void SelectAlikeBuildings(CGameObject* building);
    // The list built, the designer cleared and the building that opened the window chosen.
    void StartRefit(CBuilding* opener);
    // The order one slot of a refit needs, from the mounted (e, se) to the edited (f, sf) equipment: kind 0
    // remove, 1 fit new equipment, 2 new sub-equipment, 3 both; -1 no order.
    struct RefitSlotOrder
    {
        int32_t kind = -1, first = -1, second = -1;
    };
    static RefitSlotOrder RefitSlotChange(int32_t e, int32_t se, int32_t f, int32_t sf);
    static void SetLoadedBuilding(CBuilding* building);
    // After a reload: the remembered edits put back (in the player's available versions of their families),
    // the remembered category and its item chosen again.
    void CarryEditsOver(const CUnitDesignEntry& kept, int32_t keptCode);
    // Which action buttons the edited design offers (the end of every change).
    void UpdateOffers();

    // Design pages (design_pages.cpp).
    void SelectPageForDesign(const CUnitDesign& design);
    void ShowDesignInPages(int32_t key);
    void RefillPages();
    // The page's item was clicked: it becomes the selected stored design.
    void OnPageItemClicked(CConstructorDialog* page, int32_t index);
    int32_t PageIndexOf(const CConstructorDialog* page) const;
    void SetPageItemCheck(int32_t page, int32_t item, int32_t on);
    void TurnToPage(int32_t index);

    // The design is complete: a chassis, and equipment in every slot that exists.
    static bool IsComplete(const CUnitDesignEntry& entry);
    // Chassis, shield level, script and the four pairs (and the name when asked) are equal.
    static bool SameContents(const CUnitDesignEntry& entry, const CUnitDesign& design, bool withName);

    // Frame state.
    int32_t mode = kDesignMode;
    int32_t pausedByDialog = 0;
    int32_t shownMoney = 0;
    int32_t shownPaused = 0; // what the paused caption says
    int32_t scrollerOption = 0;
    int32_t descriptionOption = 0;
    int32_t hitPointBarOption = 0;
    int32_t shieldBarOption = 0;
    // Designer state.
    int32_t editState = kCleared;
    int32_t reselectPending = 0;
    int32_t reselectKey = -1;
    CUnitDesignEntry submittedEntry;
    CUnitDesign refitBaseDesign;
    int32_t selectedDesignKey = -1;
    std::vector<std::array<uint8_t, 16>> scriptIds;
    int32_t designClass = -1;
    int32_t hasArmament = 13;
    int32_t isFlying = 13;
    int32_t currentCategory = -1;
    int32_t selectedPageItem = -1;
    int32_t selectedPage = -1;
    int32_t chosenItem = -1;
    std::vector<int32_t> categoryCodes;
    CUnitDesignEntry editEntry;
    std::vector<int32_t> itemTypes;
    std::vector<int32_t> itemPrices;
    int32_t canAdd = 0;
    int32_t canUpdate = 0;
    int32_t arrowsOnlyWhenNeeded = 0;
    int32_t textsAsToolTips = 0;
    int32_t firstVisibleItem = 0;
    int32_t itemsPerRow = 1;
    int32_t itemWidth = 0;
    int32_t itemHeight = 0;
    // Drag state.
    int32_t rightDown = 0;
    int32_t dragging = 0;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    std::vector<int32_t> shownHitPoints;
    std::vector<int32_t> shownShields;
    // Areas kept for the lists.
    UiRect categoryArea{};
    UiRect itemArea{};
    UiRect buildingArea{};
    int32_t buildingsPerRow = 1;
    int32_t buildingWidth = 0;
    int32_t firstVisibleBuilding = 0;

private:
    void OnClosed();
    void OnKeyReleased(int32_t key);
    void OnRightButtonUp(int32_t x, int32_t y);
    int32_t RouteCommand(int32_t id);
    void ShowPreview(const CUnitDesign* design);
    void DestroyCategoryButtons();
    CString NameBoxText();
    void ScriptBoxIdentity(uint8_t out[16]);
    CUnitDesign MakeDesign(int32_t key) const;
    // The name box and the script box into the edited design (the first steps of adding and updating).
    void TakeNameAndScript();
    CConstructorDialog* CurrentPage() const;

    void BuildItemGrid();
    void DestroyItemButtons();
    void UpdateItemArrows();
    // An arrow that can scroll is enabled (shown, with arrows only when needed), else disabled (hidden).
    void SetArrowState(int32_t id, bool can);
    int32_t CurrentCode() const;

    // The visible building entries (refit_mode.cpp).
    struct BuildingEntry
    {
        CAnimButton* button = nullptr;           // counted
        std::vector<CControl*> parts;            // counted: captions, tool-tip and bars
        CControl* hitPointBar = nullptr;         // one of parts
        CControl* shieldBar = nullptr;           // one of parts
        CControl* nameCaption = nullptr;         // one of parts
        CControl* upgradingCaption = nullptr;    // one of parts
    };
    void CreateBuildingEntry(int32_t n);
    void DestroyBuildingEntries();
    void UpdateBuildingArrows();
    void HighlightBuilding(int32_t index, int32_t on);
    void TickBuildingBars();
    void RefreshRefitMoney();
    // The edits of the loaded building carried over to the next one of the selection.
    void HandOverEdits(CBuilding* next);
    // Lets go of the loaded building and the selection, unhighlighting their buttons.
    void ReleaseRefitChoice();
    std::vector<BuildingEntry> buildingEntries;

    std::vector<CButton*> categoryButtons; // counted
    std::vector<CAnimButton*> itemButtons; // counted, none for an empty place
    std::vector<CControl*> itemCaptions;   // counted
    CTabCtrl* tabs = nullptr;              // counted
    CAnimButton* preview = nullptr;        // counted
};

