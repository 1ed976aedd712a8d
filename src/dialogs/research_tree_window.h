// CResearchTreeWindow: the full-screen research tree, the researches of the local side as a tree growing left to
// right, four rows and as many columns as fit at once, scrolled by buttons, keys and a right-button drag. A node
// shows the research's model, is switched on once researched, carries its queue number and a tool-tip with what
// reaching it still costs. Swapped with the research dialog by the game view; sends the same three orders.
#pragma once
#include "dialogs/research_frame.h"
#include "dialogs/research_tree_layout.h"

#include <cstdint>
#include <vector>

class CAnimButton;
class CButton;
class CResearchTreeTip;
class CStatic;

class CResearchTreeWindow : public CResearchFrameDialog, public CResearchTreeLayout
{
public:
    static constexpr int32_t kKind = 14;
    static constexpr int32_t kTitle = 24639, kClose = 24640, kSwitch = 24641, kMoney = 24642, kPausedNote = 24643,
                             kLeft = 24644, kRight = 24645, kUp = 24646, kDown = 24647, kNodeItem = 28544,
                             kNumberItem = 28672, kLineItem = 28800;

    CResearchTreeWindow();
    ~CResearchTreeWindow() override;
    int32_t GetKind() override { return kKind; }
    // The right-button drag in both directions; 0 for any other move.
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;

    int32_t Create(int32_t switching, int32_t carriedPause, int32_t openedByShortcut);
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t id, int32_t parameter);
    void Tick();
    void Refresh();
    void RefreshAll() { Refresh(); }
    void OnResearchCompleted(int32_t research);
    void SetScroll(int32_t x, int32_t y);
    void ScrollRight(int32_t byPage);
    void ScrollDown(int32_t byPage);
    void UpdateScrollButtons();
    void ClearGrid();
    void PlaceNode(ResearchTreeNode* node);
    void UpdateNode(ResearchTreeNode* node);
    void AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t flags);

    int32_t originX = 0, originY = 0, areaRight = 0, areaBottom = 0;
    int32_t visibleColumns = 0, visibleRows = 4, cellSize = 0;
    int32_t scrollX = 0, scrollY = 0;
    int32_t scrollerOption = 0;
    CButton* rightButton = nullptr;
    CButton* leftButton = nullptr;
    CButton* downButton = nullptr;
    CButton* upButton = nullptr;
    std::vector<CAnimButton*> cellButtons;
    std::vector<ResearchTreeNode*> cellNodes;
    std::vector<CStatic*> cellNumbers;
    std::vector<CResearchTreeTip*> cellTips; // counted
    std::vector<CStatic*> lines;
    ResearchDrag drag;

private:
    int32_t Handle(uint32_t message, int32_t id, int32_t parameter);
    int32_t OnKeyReleased(int32_t key);
    int32_t OnRightRelease(int32_t parameter);
    void MakeCell(ResearchTreeNode* node, int32_t vc, int32_t vr);
    void AddConnectors(const ResearchTreeNode* node, const UiRect& r, int32_t vc, int32_t vr);
    void PlaceAll();
    void SizeCells();
};
