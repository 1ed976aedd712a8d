// What the game view asks of the side panel in one place (the tab shown, the units page's refresh and its
// recording buttons), and the least of the unit-list window that the game view drives: the production item
// under the pointer with the group numbers shown on the list's entries, its page and scroll steps, and the
// buildable types of its building page. The unit list's own code fills those in; until it exists they keep
// the values last given. With the list window in the interface, its production page under the pointer answers.
#pragma once
#include <cstdint>
#include <vector>

struct PanelState
{
    bool sidePanelExists = false;   // the side panel window with its tab control
    int32_t shownTab = -1;          // the tab control's (id 8461) current page
    bool recordButton = false;      // CInterfacePanel::SetModeButton1
    bool quickRecordButton = false; // CInterfacePanel::SetModeButton2
    int32_t tabShows = 0;           // pages shown through the tab control
    int32_t selectionPageRefreshes = 0;
    int32_t listPageRefreshes = 0; // the buildings, platoons and units pages
    // The unit list: the production item under the pointer (key -1 none) and its list entry.
    int32_t itemKeyUnderPointer = -1;
    int32_t itemEntryUnderPointer = -1;
    std::vector<int32_t> entryGroupNumbers; // per list entry, -1 none
    bool unitListShowsLists = false;
    // The unit list: shown or hidden wish (1, 2; 0 none), page steps, scrolls and its window's notifications.
    int32_t unitListWish = 0;
    int32_t unitListPageSteps = 0;
    int32_t unitListScrolls = 0;
    int32_t smallWindowMessages = 0;
    // The type ids the build page offers (race 3) and the unit list's building page (other races).
    std::vector<int32_t> buildTypes;
    std::vector<int32_t> unitListBuildingTypes;
    // The Selection tab's shown category, kept while the tab is made again (-1 none).
    int32_t selectionCategory = -1;
};

PanelState& GetPanelState();
void ResetPanelState();

// The side panel shows the tab page; the units page refills from the selection.
void ShowPanelTab(int32_t index);
void RefreshSelectionPage();
// The units page's Record and QuickRecord buttons (set clears the other).
void SetPanelRecordButton(bool on);
void SetPanelQuickRecordButton(bool on);
void RefreshListPages();
// CUnitListPanel: the item under the pointer; the group number shown on an entry (-1 clears).
bool GetProductionItemUnderPointer(int32_t& key, int32_t& entry);
void SetEntryGroupNumber(int32_t entry, int32_t group);
int32_t GetEntryGroupNumber(int32_t entry);
