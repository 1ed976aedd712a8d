// CResearchListPage: one tab of the research dialog, the researches of one category open to the local side as
// a grid of rows in two columns (model, name, cost, time; once queued also state, queue number and progress). A
// click on a model starts, pauses or resumes the research, a right-button release cancels it; the page scrolls by
// its buttons, the dialog's keys and a right-button drag, and follows the side's queue by patching only what changed.
#pragma once
#include "dialogs/research_frame.h"
#include "dialogs/research_tree_layout.h"
#include "foundation/string.h"
#include "ui/popup_dialog.h"

#include <cstdint>
#include <vector>

class CButton;
class CTabCtrl;
class CToolTip;

struct ResearchListRow
{
    UiRect rect;
    int32_t researchId = -1;
    int32_t slot = 0;
    int32_t queued = 0;
    int32_t cost = -1, timeLeft = -1, timeTotal = -1, seconds = -1, state = -1, queueNumber = -1;
};

class CResearchListPage : public CPopupDialog
{
public:
    static constexpr int32_t kKind = 13;
    static constexpr int32_t kPrevButton = 24597, kNextButton = 24598;
    static constexpr int32_t kFrameItem = 25856, kModelItem = 25984, kNameItem = 26112, kCostItem = 26240,
                             kTimeItem = 26368, kStatusItem = 26496, kProgressItem = 26624, kNumberItem = 26752;

    CResearchListPage();
    ~CResearchListPage() override;
    int32_t GetKind() override { return kKind; }
    // The right-button drag; 0 when the move is not one.
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;

    // 0 when the tab control refuses the page.
    int32_t Create(CTabCtrl* tabs, int32_t position, int32_t category);
    void Refresh(int32_t force);
    int32_t OnMessage(uint32_t message, int32_t id, int32_t parameter);
    void BuildRows(int32_t newFirst);
    void UpdateRows(const std::vector<int32_t>& newIds, const std::vector<ResearchQueueRecord>& newRecords,
                    int32_t recordsChanged);
    void ScrollDown(int32_t byPage);
    // The previous button: up by a grid row, or a page with Shift.
    void ScrollUp(int32_t byPage);
    void UpdateScrollButtons();
    void SetPrevButtonActive(bool active);
    void SetNextButtonActive(bool active);
    void ShowToolTips(int32_t shown);
    void ReleaseToolTips();
    void StartResearch(int32_t index);
    void PauseResearch(int32_t index);
    void CancelResearch(int32_t index);

    // The ids and queue records of a category from the side's lists, the one named pair in its order.
    static void CategoryLists(const CPlayer* player, int32_t category, std::vector<int32_t>& ids,
                              std::vector<ResearchQueueRecord>& records);

    int32_t current = 0;
    CButton* prevButton = nullptr; // the page holds them as items
    CButton* nextButton = nullptr;
    int32_t columnWidth = 0, rowHeight = 0, rows = 0, first = 0, last = -1;
    std::vector<ResearchListRow> rowList;
    int32_t toolTips = 0;
    std::vector<CToolTip*> tipList; // counted, one a visible row
    int32_t scrollerOption = 0;
    int32_t showNumbers = 0;
    ResearchDrag drag;
    int32_t category = 0;
    std::vector<int32_t> ids;
    std::vector<ResearchQueueRecord> queue;
    int32_t buttonMargin = 0;
    // How many rows were built or rebuilt, for seeing that a steady tick touches nothing.
    int32_t rowsBuilt = 0;

    // Shared by all pages.
    static int32_t itemMargin;

private:
    int32_t MeasureRowHeight();
    int32_t ComputeRows(const UiRect& p);
    void CreateScrollButtons();
    CToolTip* CreateRow(ResearchListRow& row, const UiRect& rect, int32_t research, int32_t slot,
                        const ResearchQueueRecord* record);
    CToolTip* UpdateRow(ResearchListRow& row, const ResearchQueueRecord* record);
    void DestroyRow(int32_t slot);
    void CreateQueuedParts(ResearchListRow& row);
    CToolTip* MakeTip(const ResearchListRow& row, const char* key);
    void ReplaceTip(int32_t slot, CToolTip* tip);
    void SetCostText(const ResearchListRow& row, int32_t cost);
    UiRect PageRect();
    // The frame rectangle of visible slot k.
    UiRect SlotRect(int32_t k);
    const CTechRecord* Record(int32_t research) const;
};
