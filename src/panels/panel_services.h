// The least of the side panel and the unit-list panel that the game view drives: which tab page shows, the
// refreshes the view asks for, the production item under the pointer with the group numbers shown on the
// list's entries, and the buildings page's list of buildable types. The panels' own code fills these in;
// until it exists they keep the values last given.
#pragma once
#include <cstdint>
#include <vector>

struct PanelState
{
    bool sidePanelExists = false;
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
    // The type ids the build page offers (race 3) and the unit list's building page (other races).
    std::vector<int32_t> buildTypes;
    std::vector<int32_t> unitListBuildingTypes;
};

PanelState& GetPanelState();
void ResetPanelState();

// CInterfacePanel: shows the tab page; the selection page refills.
void ShowPanelTab(int32_t index);
void RefreshSelectionPage();
void RefreshListPages();
// CUnitListPanel: the item under the pointer; the group number shown on an entry (-1 clears).
bool GetProductionItemUnderPointer(int32_t& key, int32_t& entry);
void SetEntryGroupNumber(int32_t entry, int32_t group);
int32_t GetEntryGroupNumber(int32_t entry);
