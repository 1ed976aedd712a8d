// CTabCtrl: a row of tabs above a page area, each tab with a page dialog of which the current one is shown.
// The control's own rectangle is the page area; the tabs stand in the row above it.
#pragma once
#include "foundation/string.h"
#include "ui/control.h"

#include <vector>

class CTabCtrl;

constexpr int32_t kLookTabControl = 8;
// The height of the tab row a tab look gives: its own fixed height, else one line of its font inside its frame.
int32_t TabRowHeight(const CScheme* tabLook);
// Asked of the dialog before a switch (second parameter the tab index); 0 refuses it.
constexpr uint32_t kMsgTabChanging = uint32_t(-552);

class CTabButton : public CWindow
{
public:
    explicit CTabButton(CTabCtrl* owner) : tabs(owner) {}
    int32_t GetVisualState() override;
    const char* GetCaption() override { return title.c_str(); }
    uint32_t GetTextFlags() override { return 0; }
    CWindow* GetParent() override;
    void Forget() { tabs = nullptr; }

    CString title;
    int32_t hotkey = -1;

private:
    CTabCtrl* tabs; // not counted
};

class CTabCtrl : public CControl
{
public:
    ~CTabCtrl() override;

    int32_t Create(uint32_t style, const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);

    // 0 for an index outside 0 ... the tab count. The title defaults to the page's.
    int32_t AddPage(int32_t index, CDialog* page, const char* title);
    int32_t RemovePage(int32_t index);
    void SetCurSel(int32_t index);
    int32_t GetCurSel() const { return current; }
    int32_t GetCount() const { return int32_t(tabs.size()); }
    CDialog* GetPage(int32_t index) const;
    CTabButton* GetTab(int32_t index) const;

    CWindow* GetChild(int32_t index) override;
    int32_t OnMoved(int32_t dx, int32_t dy) override;
    CWindow* ChildFromPoint(int32_t x, int32_t y) override;
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnClick(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnKeyDown(int32_t key, uint32_t flags) override;
    int32_t OnKeyUp(int32_t key, uint32_t flags) override;
    CControl* FindById(int32_t wanted) override;
    int32_t HandleHotkey(int32_t character) override;

private:
    CDialog* CurrentPage() const { return GetPage(current); }
    void Activate(int32_t index, bool on);

    std::vector<CDialog*> pages;   // counted
    std::vector<CTabButton*> tabs; // counted
    int32_t current = -1;
    CScheme* tabLook = nullptr;
    int32_t tabHeight = 0;
};
