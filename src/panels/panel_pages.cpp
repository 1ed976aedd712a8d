/*
 * Keeps one shared record of the side panel's pages, which the game view reads and changes through
 * these functions. Messages are only counted and answered with the page's preset result.
 */
#include "panels/panel_pages.h"

#include <cstddef>

SidePanelPages& GetSidePanelPages()
{
    static SidePanelPages pages;
    return pages;
}

void ResetSidePanelPages()
{
    GetSidePanelPages() = SidePanelPages{};
}

PanelPage* GetPanelPage(int32_t kind)
{
    // Kind 0 has an array place but no page, so it is refused like kinds above 5.
    if (kind < kPageSelected || kind > kPageUnits)
        return nullptr;
    PanelPage& page = GetSidePanelPages().pages[kind];
    return page.exists ? &page : nullptr;
}

int32_t PanelPageAtTab(int32_t tab)
{
    const std::vector<int32_t>& tabs = GetSidePanelPages().tabs;
    return tab >= 0 && tab < int32_t(tabs.size()) ? tabs[std::size_t(tab)] : 0;
}

int32_t SendPanelPageMessage(int32_t kind, uint32_t, int32_t, int32_t)
{
    PanelPage* page = GetPanelPage(kind);
    if (!page)
        return 0;
    ++page->messages;
    return page->messageResult;
}

void RefreshPanelButtons(int32_t newLayout)
{
    ++GetSidePanelPages().buttonRefreshes;
    if (newLayout)
        ++GetSidePanelPages().buttonLayouts;
}
