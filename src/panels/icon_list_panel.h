// CIconListPanel: the abstract tab page of item buttons in one row (a page wider than tall) or one column, each
// with its turning models, a name label, up to two value texts and two percentage bars, paged by two scroll
// arrows and by right-button dragging. The base owns the items, their controls, scrolling and tool-tips; a
// derived page fills it and answers what its items show and what a click does.
#pragma once
#include "foundation/string.h"
#include "panels/model_meshes.h"
#include "ui/image_piece.h"
#include "ui/popup_dialog.h"

#include <cstdint>
#include <vector>

class CAnimButton;
class CButton;
class CControl;
class CProgressBar;
class CScheme;
class CStatic;
class CTabCtrl;
class CToolTip;

// Item ids of the controls (k the visible slot).
enum : int32_t {
    kIdIconBackArrow = 0x600F,
    kIdIconForwardArrow = 0x6010,
    kIdIconProgress = 0x6011,
    kIdIconButton = 0x6200,
    kIdIconName = 0x6280,
    kIdIconValueA = 0x6300,
    kIdIconValueB = 0x6380,
    kIdIconBarA = 0x6400,
    kIdIconBarB = 0x6480,
};

// Scheme looks the icon lists use.
enum : int32_t {
    kLookIconProgress = 17,
    kLookIconTip = 19,
    kLookArrowWideForward = 41,
    kLookArrowWideBack = 42,
    kLookArrowTallForward = 43,
    kLookArrowTallBack = 44,
    kLookIconLabel = 52,
    kLookShieldBar = 68,
    kLookHitPointBar = 69,
};

// The tool-tips of the interface panel (kind 1), which is not an icon list: shown (1) or hidden (0) when a
// page switch made here enters or leaves it. Set by the interface panel.
using PanelTipSwitch = void (*)(CDialog* page, int32_t show);
extern PanelTipSwitch InterfacePanelTipSwitch;
// Leaving (show 0) or entering (show 1) a page of a tab control: its tool-tips follow.
void SwitchPageTips(CDialog* page, int32_t show);
// The tab control's next page (the first after the last), the tips of both pages switched.
void SwitchToNextPage(CTabCtrl* tabs);

// Either Ctrl key or either Alt key held (the keyboard state, DirectInput numbering).
int32_t CtrlHeld();
int32_t AltHeld();

// A bar's percentage of the maximum; -1 (no bar) for a maximum of 0, which no division can take.
int32_t BarPercent(int32_t value, int32_t maximum);

class CIconListPanel : public CPopupDialog
{
public:
    CIconListPanel();
    ~CIconListPanel() override;

    int32_t GetKind() override { return 0; }
    // Closing closes the item controls with the page: the control arrays are emptied first.
    int32_t Close() override;
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;

    // The per-class operations. Each page gives its items' models and colours and what a click does; the rest
    // are answered here as most pages answer them (the name in the tool-tip, no values, progress, checks or bars,
    // a right click that no item takes may switch to the next tab, the icons turn by 0.125), and a page answers
    // differently where it shows more.
    virtual int32_t HandleMessage(uint32_t message, int32_t item, int32_t parameter);
    virtual void OnPageSwitch(int32_t leaving, int32_t entering);
    virtual void AdjustItemArea(UiRect& area) { (void)area; }
    virtual int32_t NameInToolTip() { return 1; }
    virtual int32_t HasValueA() { return 0; }
    virtual int32_t ValueAInToolTip() { return 0; }
    virtual void FormatValueATip(const CString& value, CString& out) { out = value; }
    virtual int32_t HasValueB() { return 0; }
    virtual int32_t ValueBInToolTip() { return 0; }
    virtual void FormatValueBTip(const CString& value, CString& out) { out = value; }
    virtual int32_t KeepItemProgress() { return 0; }
    virtual int32_t HasCheckState() { return 0; }
    virtual int32_t ToggleCheckOnClick() { return 0; }
    virtual int32_t RightClickNextTab() { return 1; }
    virtual int32_t OnItemClick(int32_t index, int32_t doubleClick) = 0;
    virtual int32_t OnItemRightClick(int32_t index)
    {
        (void)index;
        return 0;
    }
    virtual float GetIconTurnSpeed() { return 0.125f; }
    virtual const CTypeRecord* GetItemModel(int32_t index, ModelSlots& slots) = 0;
    virtual int32_t GetItemColour(int32_t index) = 0;
    virtual int32_t TipsOverFullScreenDialog() { return 0; }
    virtual int32_t HasBarA() { return 0; }
    virtual int32_t HasBarB() { return 0; }
    virtual int32_t KeepBarA() { return 0; }
    virtual int32_t KeepBarB() { return 0; }
    virtual CScheme* GetBarAImage() { return nullptr; }
    virtual CScheme* GetBarBImage() { return nullptr; }
    virtual int32_t LabelHasTags() { return 0; }
    virtual int32_t HasLabelText() { return 0; }

    // Makes the page, adds it to the tab control and lays it out; 0 when the tab control refuses it.
    int32_t Create(CTabCtrl* tabs, int32_t pageIndex, const char* longCaption, const char* shortCaption);
    void ClearItems();
    int32_t AddItem(const CString& name, const CString& valueA, const CString& valueB, const CString& textC,
                    int32_t barA, int32_t barB);
    // Ends a refill: restores savedFirst (kept inside the list) and the arrows.
    void Layout();
    void RefreshItems();
    void ScrollUp(int32_t byPage);
    void ScrollDown(int32_t byPage);
    void ScrollTo(int32_t index);
    void EnableScrollUp(int32_t on);
    void EnableScrollDown(int32_t on);
    void UpdateScrollArrows();
    void RefreshScrollArrows();
    void NextTab();
    void RebuildForTipMode();
    // The scroll-arrow and tool-tip options changed since the copies: the arrows or the item controls follow.
    void FollowListOptions();
    void CreateToolTips();
    void DestroyToolTips();
    void UpdateToolTipsForPanel();

    void SetItemName(int32_t index, const CString& name);
    void SetItemTextC(int32_t index, const CString& text);
    void SetItemValueB(int32_t index, const CString& text);
    void SetItemBarA(int32_t index, int32_t value);
    void SetItemBarB(int32_t index, int32_t value);
    void ShowItemProgress(int32_t index, int32_t rangeMaximum, int32_t position);
    void HideItemProgress();
    // The item's check state, and its button's pressed state when the item is visible; nothing past the end.
    void SetItemCheck(int32_t index, int32_t state);

    // Lets go of every model held for the items; the slots stay (empty), so a refresh before the next fill loads
    // them again rather than reading past the storage.
    void ReleaseItemModels();

    // The caption every icon list page shares (the last one made).
    static const CString& SharedCaption();

    // State; the derived pages read and write first, savedFirst, itemCount, pageSize, checkState, the item
    // buttons and the two option copies directly.
    int32_t wide = 0;
    int32_t inSidePanel = 0;
    int32_t inListWindow = 0;
    CButton* backArrow = nullptr;
    CButton* forwardArrow = nullptr;
    UiRect itemArea{};
    int32_t itemAreaOffset[2] = {};
    std::vector<CString> names;
    std::vector<CString> textC;
    std::vector<CString> valueA;
    std::vector<CString> valueB;
    std::vector<int32_t> checkState;
    std::vector<int32_t> barAValue;
    std::vector<int32_t> barBValue;
    int32_t progressItem = -1;
    int32_t progressRange = 0;
    int32_t progressValue = 0;
    std::vector<CMesh*> meshes; // nine a item, counted
    std::vector<const CTypeRecord*> viewRecord;
    std::vector<int32_t> modelsLoaded;
    std::vector<CAnimButton*> itemButtons;
    std::vector<CStatic*> nameLabels;
    std::vector<CStatic*> valueALabels;
    std::vector<CStatic*> valueBLabels;
    std::vector<CToolTip*> toolTips; // counted
    std::vector<CProgressBar*> barAs;
    std::vector<CProgressBar*> barBs;
    CProgressBar* progressBar = nullptr;
    int32_t progressSlot = -1;
    int32_t pageSize = 1;
    int32_t itemWidth = 0;
    int32_t itemHeight = 0;
    int32_t itemCount = 0;
    int32_t first = 0;
    int32_t savedFirst = 0;
    int32_t labelWidth = 0;
    int32_t scrollOption = 0;
    int32_t tipOption = 0;
    int32_t dragTracking = 0;
    int32_t dragging = 0;
    int32_t dragAnchor[2] = {};

protected:
    // The grid from the page rectangle (creation only).
    void LayoutPage();
    // Item controls (icon_list_items.cpp).
    bool TipsShown();
    bool IsCurrentPage();
    UiRect SlotRect(int32_t slot);
    void LoadItemModels(int32_t item);
    void ApplyItemImages(CAnimButton* button, int32_t item);
    CString ItemTipText(int32_t item);
    CToolTip* MakeItemTip(int32_t item, int32_t slot, bool shown);
    bool NameLabelText(int32_t item, CString& text, bool& emptyCase);
    void MakeItemControls(int32_t item, int32_t slot, bool shown);
    void RefillSlot(int32_t item, int32_t slot, bool shown);
    void MakeValueLabels(int32_t item, int32_t slot, int32_t lift);
    void RemakeSlotTip(int32_t slot, bool shown);
    void UpdateNameLabel(int32_t index, int32_t slot);
    void SetBar(std::vector<CProgressBar*>& bars, int32_t slot, int32_t value);
    void CloseAllItemControls();
    int32_t LineHeight();
    int32_t ScaledGap(float units);
    CMesh* const* ItemMeshes(int32_t item) const { return &meshes[size_t(item) * kModelSlots]; }
    void ReleaseItemMeshes();
};
