/*
 * Takes the game view's requests to the side panel, notes them in one shared state and passes them
 * on to the real panel or list window if there is one. Without those windows the state alone
 * answers.
 */
#include "panels/panel_services.h"

#include "panels/interface_panel.h"
#include "panels/list_window.h"
#include "panels/production_tab.h"
#include "panels/side_panel.h"

#include <cstddef>

PanelState& GetPanelState()
{
    static PanelState state;
    return state;
}

void ResetPanelState()
{
    GetPanelState() = PanelState{};
}

void ShowPanelTab(int32_t index)
{
    GetPanelState().shownTab = index;
    ++GetPanelState().tabShows;
    SelectSidePanelTab(index);
}

void RefreshSelectionPage()
{
    ++GetPanelState().selectionPageRefreshes;
    if (CInterfacePanel* panel = GetInterfacePanel())
        panel->Refresh(0);
}

void SetPanelRecordButton(bool on)
{
    GetPanelState().recordButton = on;
    // Switching one button on clears the other's flag; switching it off leaves the other as it
    // was.
    if (on)
        GetPanelState().quickRecordButton = false;
    if (CInterfacePanel* panel = GetInterfacePanel())
        panel->SetModeButton1(on ? 1 : 0);
}

void SetPanelQuickRecordButton(bool on)
{
    GetPanelState().quickRecordButton = on;
    if (on)
        GetPanelState().recordButton = false;
    if (CInterfacePanel* panel = GetInterfacePanel())
        panel->SetModeButton2(on ? 1 : 0);
}

void RefreshListPages()
{
    ++GetPanelState().listPageRefreshes;
    SidePanelSelectionChanged();
}

bool GetProductionItemUnderPointer(int32_t& key, int32_t& entry)
{
    // An existing list window decides alone, even when it finds nothing; the stored values count
    // only without one.
    if (CListWindow* list = GetListWindow()) {
        list->FindProductionItemAtMouse(key, entry);
        return key != -1;
    }
    key = GetPanelState().itemKeyUnderPointer;
    entry = GetPanelState().itemEntryUnderPointer;
    return key != -1;
}

void SetEntryGroupNumber(int32_t entry, int32_t group)
{
    std::vector<int32_t>& numbers = GetPanelState().entryGroupNumbers;
    // The upper limit keeps a stray entry from growing the list beyond 4097 numbers.
    if (entry < 0 || entry > 4096)
        return;
    // Skipped entries are filled with -1: setting entry 5 in an empty list makes six numbers, with
    // 0 to 4 showing no group.
    if (std::size_t(entry) >= numbers.size())
        numbers.resize(std::size_t(entry) + 1, -1);
    numbers[std::size_t(entry)] = group;
    // The production page under the pointer names the group on the item's second line.
    CListWindow* list = GetListWindow();
    // The cast gives null for a page of another kind, and then only the stored number changes.
    auto* page = list != nullptr ? dynamic_cast<CProductionTab*>(list->CurrentPage()) : nullptr;
    if (page != nullptr && std::size_t(entry) < page->types.size())
        page->SetItemUnitGroup(page->types[std::size_t(entry)], entry, group);
}

int32_t GetEntryGroupNumber(int32_t entry)
{
    const std::vector<int32_t>& numbers = GetPanelState().entryGroupNumbers;
    return entry >= 0 && std::size_t(entry) < numbers.size() ? numbers[std::size_t(entry)] : -1;
}
