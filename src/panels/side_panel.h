// The side panel: its window (kind 6) with the tab control (item 8461) that holds the units page and the Build
// tab, and how the game view reaches those pages by their window kind: building them, passing them messages,
// switching, paging and ticking them.
#pragma once
#include "ui/dialog.h"

#include <cstdint>

class CBuildTab;
class CBuildingsTab;
class CGameObject;
class CInterfacePanel;
class CPlatoonsTab;
class CSelectionTab;
class CTabCtrl;

constexpr int32_t kIdSidePanelTabControl = 8461;

// Page kinds of the side panel (CDialog::GetKind of the pages).
enum : int32_t {
    kPageUnits = 1,
    kPageBuild = 2,
    kPageBuildings = 3,
    kPagePlatoons = 4,
    kPageSelection = 5,
};

class CSidePanelWindow : public CDialog
{
public:
    ~CSidePanelWindow() override;
    int32_t GetKind() override { return 6; }
    // The current page takes mouse moves first, unless it is the units page.
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
    // The tab control over the client area; 0 when it could not be made.
    int32_t MakeTabs();
    // Item 8461, looked up on first use.
    CTabCtrl* GetTabs();

private:
    CTabCtrl* tabs = nullptr; // not counted: the window holds it
};

// The interface's side panel tab control; none without the window.
CTabCtrl* SidePanelTabs();
// Removes every page (last first) and makes the units page, the Build tab for race 3, then the Buildings,
// Platoons and Selection tabs. The answer is the number of pages.
int32_t BuildSidePanelPages(CTabCtrl* tabs, int32_t race);
// The page of a kind and its tab (-1 none), the kind of the page at a tab (0 none), the current page.
CDialog* SidePanelPage(int32_t kind);
int32_t SidePanelTabOfKind(int32_t kind);
int32_t SidePanelKindAtTab(int32_t tab);
CDialog* CurrentSidePanelPage();
CInterfacePanel* GetInterfacePanel();
CBuildTab* GetBuildTab();
CBuildingsTab* GetBuildingsTab();
CPlatoonsTab* GetPlatoonsTab();
CSelectionTab* GetSelectionTab();
// A message to a page by its kind: the units page's notifications, an icon list page's messages.
int32_t SendSidePanelPageMessage(CDialog* page, uint32_t message, int32_t id, int32_t value);
// The tab control shows the page at the tab; the tips of the page left and the page shown follow.
void SelectSidePanelTab(int32_t tab);
// The tab control is about to show the page at the tab: every page learns whether it was and is current.
void OnSidePanelTabChanging(int32_t tab);
// The current page scrolls by one step (-1 back, 1 on): the units page its command pages.
void ScrollSidePanelPage(int32_t step);
// Once every game tick.
void TickSidePanelPages();
// What the game view tells the list pages: the current player's buildings or platoons changed, one of its
// objects joined or left it, the current player changed, the selection changed.
void SidePanelBuildingsChanged();
void SidePanelPlatoonsChanged();
void SidePanelObjectAdded(CGameObject* object);
void SidePanelObjectRemoved(CGameObject* object);
void SidePanelPlayerChanged();
void SidePanelSelectionChanged();
