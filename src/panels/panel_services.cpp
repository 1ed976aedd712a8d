#include "panels/panel_services.h"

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
}

void RefreshSelectionPage()
{
    ++GetPanelState().selectionPageRefreshes;
}

void RefreshListPages()
{
    ++GetPanelState().listPageRefreshes;
}

bool GetProductionItemUnderPointer(int32_t& key, int32_t& entry)
{
    key = GetPanelState().itemKeyUnderPointer;
    entry = GetPanelState().itemEntryUnderPointer;
    return key != -1;
}

void SetEntryGroupNumber(int32_t entry, int32_t group)
{
    std::vector<int32_t>& numbers = GetPanelState().entryGroupNumbers;
    if (entry < 0 || entry > 4096)
        return;
    if (std::size_t(entry) >= numbers.size())
        numbers.resize(std::size_t(entry) + 1, -1);
    numbers[std::size_t(entry)] = group;
}

int32_t GetEntryGroupNumber(int32_t entry)
{
    const std::vector<int32_t>& numbers = GetPanelState().entryGroupNumbers;
    return entry >= 0 && std::size_t(entry) < numbers.size() ? numbers[std::size_t(entry)] : -1;
}
