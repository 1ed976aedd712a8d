// The least of the side panel's pages that the game view drives: the five page kinds (1 the selected-object page,
// 2 build, 3 buildings, 4 platoons, 5 units) with their tab in the side panel's tab control, their active state,
// refreshes, sub-page steps and scrolls, the messages passed to them, the command buttons pressed and the
// refreshes of the buttons. The panels' own code takes these over; until then they keep what they were told.
#pragma once
#include <cstdint>
#include <vector>

constexpr int32_t kPageSelected = 1;
constexpr int32_t kPageBuild = 2;
constexpr int32_t kPageBuildings = 3;
constexpr int32_t kPagePlatoons = 4;
constexpr int32_t kPageUnits = 5;

struct PanelPage
{
    bool exists = false;
    int32_t tab = -1; // its index in the tab control, -1 none
    bool active = false;
    bool ownTab = false; // told it is the selected tab
    int32_t refreshes = 0;
    int32_t subPageSteps = 0;
    int32_t subPages = 0; // the selected-object page's sub-pages
    int32_t scrolls = 0;  // sum of the steps scrolled (previous -1, next +1)
    int32_t messages = 0;
    int32_t messageResult = 0; // what its message operation answers
};

struct SidePanelPages
{
    PanelPage pages[6];        // by kind, 1 to 5
    std::vector<int32_t> tabs; // page kind of each tab
    int32_t selectedTab = -1;
    int32_t tabSteps = 0;
    int32_t smallWindowMessages = 0;
    // The command buttons pressed (their list index) and the refreshes of the buttons (with a new layout).
    std::vector<int32_t> pressedButtons;
    int32_t buttonRefreshes = 0;
    int32_t buttonLayouts = 0;
    // The unit list: shown or hidden wish (1, 2; 0 none), page steps and scrolls.
    int32_t unitListWish = 0;
    int32_t unitListPageSteps = 0;
    int32_t unitListScrolls = 0;
};

SidePanelPages& GetSidePanelPages();
void ResetSidePanelPages();

PanelPage* GetPanelPage(int32_t kind);
// The kind of the page at a tab, 0 when none.
int32_t PanelPageAtTab(int32_t tab);
// Passes a message to a page's message operation; 0 without the page.
int32_t SendPanelPageMessage(int32_t kind, uint32_t message, int32_t id, int32_t value);
// CInterfacePanel: the refresh of the panel's command buttons.
void RefreshPanelButtons(int32_t newLayout);
