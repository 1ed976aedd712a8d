// CInterfacePanel: the units page, the first page of the side panel's tab control. It shows what the player has
// selected: the first object's turning model with its name, number and bars (or six value lines), the list of
// the selected objects, the order queue of a unit, the four recording buttons and a paged grid of command
// buttons from the game view's command list. It lays itself out once for a page wider than tall (the wide
// layout) or not (the tall layout), and refreshes on a selection change, every tick and on object notices.
#pragma once
#include "foundation/array.h"
#include "foundation/string.h"
#include "panels/unit_texts.h"
#include "ui/image_piece.h"
#include "ui/popup_dialog.h"

#include <cstdint>
#include <vector>

class CAnimButton;
class CButton;
class CCommandList;
class CGameObject;
class CListBox;
class CProgressBar;
class CStatic;
class CTabCtrl;
class CToolTip;
struct CCommandEntry;

// Item ids of the panel's controls.
enum : int32_t {
    kIdPanelModel = 0x6000,
    kIdPanelName = 0x6001,
    kIdPanelNumber = 0x6002,
    kIdPanelHitPointBar = 0x6003,
    kIdPanelShieldBar = 0x6004,
    kIdPanelSelectionList = 0x6005,
    kIdPanelOrderList = 0x6006,
    kIdPanelRecord = 0x6007,
    kIdPanelQuickRecord = 0x6008,
    kIdPanelRepeat = 0x6009,
    kIdPanelExecute = 0x600A,
    kIdPanelPreviousPage = 0x600B,
    kIdPanelNextPage = 0x600C,
    kIdPanelFrame = 0x600D,
    kIdPanelText = 0x600E,
    kIdPanelLine = 0x6100,
    kIdPanelCommand = 0x6180,
};

// What the panel shows.
enum : uint8_t {
    kPanelNothing = 0,
    kPanelUnit = 1,
    kPanelSeveral = 2,
    kPanelBuilding = 3,
    kPanelTransporter = 4,
};

class CInterfacePanel : public CPopupDialog
{
public:
    CInterfacePanel();
    ~CInterfacePanel() override;
    CInterfacePanel(const CInterfacePanel&) = delete;
    CInterfacePanel& operator=(const CInterfacePanel&) = delete;

    int32_t GetKind() override { return 1; }
    int32_t Close() override;

    // Makes the page in the tab control at the index and lays it out; 0 when the tab control refuses it.
    int32_t Create(CTabCtrl* tabs, int32_t pageIndex);
    // The controls from the page area and the look set; the caller has closed the old controls.
    void Layout();
    // From the current selection; force rebuilds an unchanged single object (its command list changed size).
    void Refresh(int32_t force);
    // The command list kept its size: the buttons' labels (and tips) change in place.
    void RefreshCommandTexts(int32_t withTips);
    void Tick();
    // Kinds 1 and 2 of the shown object redraw its model and texts.
    void OnObjectChanged(CGameObject* object, uint8_t kind);
    void Reset();
    int32_t SetModeButton1(int32_t state);
    int32_t SetModeButton2(int32_t state);
    void ExecuteCommandEntry(int32_t index);
    void PreviousCommandPage();
    void NextCommandPage();
    void RebuildToolTips();
    void ShowChild(int32_t hide, int32_t show);
    void ShowCommandTips(int32_t show);
    void ShowNameTip(int32_t show);
    void ShowRecordTips(int32_t show);
    void UpdateTabTips();
    // The notifications of the panel's controls: 1 handled, 0 not.
    int32_t OnMessage(uint32_t message, int32_t item, int32_t parameter);
    void ToggleModelView();
    // The shown building's status lines, rebuilt when a value they show changed.
    void UpdateBuildingText();

    // Panel-wide: the shown object (counted) and the model-view switch (1 model, 0 value lines).
    static CGameObject* DisplayedObject();
    static int32_t& ModelViewSwitch();
    static void ReleaseDisplayedObject();

    // Layout results and state, read by the game view's tests and the display.
    int32_t wide = 0;
    UiRect modelRect{};
    UiRect frameXRect{}; // frame X and frame Y as made (before the scroll strip)
    UiRect frameYRect{};
    UiRect rectX{};
    UiRect rectY{};
    UiRect rectC{};
    int32_t offsetX[2] = {};
    int32_t offsetC[2] = {};
    int32_t frameShift[2] = {};
    int32_t scrollMoved = 0;
    int32_t buttonWidth = 0;
    int32_t buttonHeight = 0;
    int32_t scrollWidth = 0;
    int32_t scrollHeight = 0;
    uint8_t mode = kPanelNothing;
    uint8_t isPlatoon = 0;
    int32_t own = 0;
    int32_t visibleCommands = 0;
    int32_t firstCommand = 0;
    int32_t lastCommand = -1;
    int32_t perColumn = 1;
    int32_t orderCount = 0;
    int32_t orderIndex = -1;
    int32_t orderRepeat = 0;
    // Controls rebuilt since made: the cost of a tick that changed nothing is 0.
    int32_t controlsMade = 0;

    CAnimButton* model = nullptr;
    CStatic* nameLabel = nullptr;
    CStatic* numberLabel = nullptr;
    CStatic* lines[kUnitLines] = {};
    CProgressBar* hpBar = nullptr;
    CProgressBar* shieldBar = nullptr;
    CListBox* selectionList = nullptr;
    CListBox* orderList = nullptr;
    CButton* recordButtons[4] = {};
    CButton* prevButton = nullptr;
    CButton* nextButton = nullptr;
    CButton* frameX = nullptr;
    CButton* frameY = nullptr;
    std::vector<CButton*> commandButtons;
    std::vector<int32_t> entryOfButton;
    std::vector<CToolTip*> commandTips; // counted; none where a button has no tip
    std::vector<int32_t> hasTip;
    std::vector<CString> tipTexts;
    CToolTip* nameTip = nullptr;      // counted
    CToolTip* recordTips[4] = {};     // counted
    std::vector<CToolTip*> tabTips;   // counted
    CString nameText;
    int32_t nameWidth = 0;

private:
    static CGameObject*& DisplayedObjectSlot();
    // Holds the object as the shown one (a reference of its own), releasing the one shown before.
    static void SetDisplayedObject(CGameObject* object);
    // Display steps (interface_panel_display.cpp).
    void ShowNothing();
    void ShowModelSide();
    void ShowOwnCommands(bool atFrameY);
    void ShowForeign();
    void ShowUnit();
    void ShowSeveral();
    void ShowBuildingOrTransporter();
    void FillOne(CGameObject* object, uint8_t newMode);
    void FillSeveral(CObjectArray& selection);
    void UpdateModel(CGameObject* object);
    void UpdateTexts(CGameObject* object);
    void WriteLines(CGameObject* object);
    void SetBars(int32_t hp, int32_t maxHp, int32_t shield, int32_t maxShield);
    void ShowBars(bool shown);
    void ShowCommands();
    void BuildCommandButtons(int32_t first);
    void UpdateScrollButtons();
    CString CommandLabel(const CCommandEntry& entry);
    CString CommandTipText(const CCommandEntry& entry);
    void RecreateToolTips();
    void CreateRecordTips();
    void DestroyRecordTips();
    void DestroyCommandButtons();
    void DestroyNameTip();
    void FillOrderList();
    void ShowTransporterText(bool force);
    void DestroyTextItem();
    // The text item (id 24590) with the text, in area C.
    void PlaceTextItem(const CString& text);
    void MoveScrollButtons(int32_t sign);
    bool TipsVisible();
    bool IsCurrentPage();
    UiRect PageRect();
    void ShowControl(CWindow* control, bool shown);

    // Option copies taken at layout time.
    int32_t commandListOption = 0;
    int32_t commandTipsOption = 0;
    int32_t nameAsTip = 0;
    int32_t scrollOnlyIfNeeded = 0;
    int32_t tabTipsOption = 0;
    int32_t hpBarOption = 0;
    int32_t shieldBarOption = 0;
    // The values last written, compared by the tick.
    int32_t shownBars[4] = {};
    UnitValues shownUnit{};
    PlatoonValues shownPlatoon{};
    int32_t shownTransporter[4] = {};
    int32_t shownStatus[8] = {};
};

// The tool-tip switch of the side panel's page changes, for pages that are this panel.
void InstallInterfacePanelTipSwitch();
