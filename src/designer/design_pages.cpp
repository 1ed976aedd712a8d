// The designer's pages of stored designs: which page a design belongs on, finding and showing a design in
// them, and keeping the selection when the player's lists change.
#include "designer/constructor_dialog.h"
#include "designer/full_screen_dialog.h"
#include "players/design_lists.h"
#include "ui/tab_control.h"

#include <algorithm>

namespace {

// Scrolls the page so that the item is visible, never past the last item.
void ScrollToShow(CConstructorDialog* page, int32_t item)
{
    if (!page || item < 0)
        return;
    // At least 1, because a size of 0 would make the scroll below start one past the wanted item.
    const int32_t size = std::max(page->pageSize, 1);
    int32_t first = page->first;
    if (item < first)
        first = item;
    else if (item >= first + size)
        first = item - size + 1;
    // With 10 items, 4 to a page and item 6 wanted, first becomes 3 and items 3 to 6 show. With 3
    // items the inner limit is -1, so the outer one brings it back to 0.
    first = std::max(0, std::min(first, page->itemCount - size));
    if (first != page->first) {
        page->first = first;
        page->RefreshItems();
    }
    page->UpdateScrollArrows();
}

bool ItemVisible(const CConstructorDialog* page, int32_t item)
{
    return page && item >= page->first && item < page->first + page->pageSize;
}

} // namespace

int32_t CFullScreenDialog::PageIndexOf(const CConstructorDialog* page) const
{
    for (int32_t i = 0; tabs && i < tabs->GetCount(); ++i)
        if (GetPage(i) == page)
            return i;
    return -1;
}

void CFullScreenDialog::SetPageItemCheck(int32_t page, int32_t item, int32_t on)
{
    if (CConstructorDialog* p = GetPage(page))
        if (item >= 0 && item < p->itemCount)
            p->SetItemCheck(item, on);
}

void CFullScreenDialog::TurnToPage(int32_t index)
{
    if (!tabs || index < 0 || index >= tabs->GetCount() || index == tabs->GetCurSel())
        return;
    // Both pages hear of the switch while the tab control still has its old selection.
    if (CConstructorDialog* old = CurrentPage())
        old->OnPageSwitch(1, 0);
    if (CConstructorDialog* next = GetPage(index))
        next->OnPageSwitch(0, 1);
    tabs->SetCurSel(index);
}

void CFullScreenDialog::RefillPages()
{
    for (int32_t i = 0; tabs && i < tabs->GetCount(); ++i)
        if (CConstructorDialog* page = GetPage(i))
            page->FillDesigns();
}

void CFullScreenDialog::OnPageItemClicked(CConstructorDialog* page, int32_t index)
{
    // The old check is removed first, while the selected page and item still name it. Clicking the
    // item that is already selected also works, since it is checked again just below.
    SetPageItemCheck(selectedPage, selectedPageItem, 0);
    const int32_t pageIndex = PageIndexOf(page);
    SetPageItemCheck(pageIndex, index, 1);
    const int32_t key = page ? page->GetDesignKey(index) : -1;
    SelectDesign(key);
    // Written after SelectDesign, so the clicked position is what remains whatever that call does
    // to the selection.
    selectedPageItem = index;
    selectedPage = pageIndex;
}

void CFullScreenDialog::SelectPageForDesign(const CUnitDesign& design)
{
    const int32_t f = GetDesignCategory(design);
    // Water means that bit 2 is the only one set among the low four: flags 0x12 count as water,
    // 0x13 do not. Such designs go to a water page even if they also have the military or civil
    // bit.
    const bool water = (f & 0xF) == 2;
    for (int32_t i = 0; tabs && i < tabs->GetCount(); ++i) {
        const CConstructorDialog* page = GetPage(i);
        if (!page)
            continue;
        const int32_t t = page->pageType;
        if (((t & kDesignMilitary) && (f & kDesignMilitary) && !water) ||
            ((t & kDesignCivil) && (f & kDesignCivil) && !water) || ((t & kPageWater) && water)) {
            // The first fitting tab wins; if none fits, the current one stays.
            TurnToPage(i);
            return;
        }
    }
}

// Stops at the first page that holds the key, even if later pages hold it too. An unknown key
// changes nothing.
void CFullScreenDialog::ShowDesignInPages(int32_t key)
{
    for (int32_t p = 0; tabs && p < tabs->GetCount(); ++p) {
        CConstructorDialog* page = GetPage(p);
        if (!page)
            continue;
        for (size_t i = 0; i < page->designKeys.size(); ++i) {
            if (page->designKeys[i] != key)
                continue;
            // Outside design mode the selected item need not be a page item: OnModelClicked hands
            // the same number to ShowBuilding.
            if (IsDesignMode())
                SetPageItemCheck(selectedPage, selectedPageItem, 0);
            TurnToPage(p);
            SetPageItemCheck(p, int32_t(i), 1);
            ScrollToShow(page, int32_t(i));
            SelectDesign(key);
            selectedPage = p;
            selectedPageItem = int32_t(i);
            return;
        }
    }
}

// Refills the pages after a change to the player's designs, then restores the selection. A waiting
// submission is dealt with first; otherwise the edited stored design is looked up by its key,
// since its page and index may have changed. The result is 0 outside design mode and 1 in it.
int32_t CFullScreenDialog::OnDesignsChanged(int32_t key, int32_t oldKey, int32_t)
{
    if (!IsDesignMode())
        return 0;
    const bool stored = editState == kStoredDesign;
    // Visibility and the current tab must be read before RefillPages, which replaces the items
    // they refer to. The page scrolls later only if the selected item was in view or the change
    // concerns the selected design.
    const bool keepVisible = stored && (ItemVisible(GetPage(selectedPage), selectedPageItem) ||
                                        key == selectedDesignKey || oldKey == selectedDesignKey);
    const int32_t oldPage = selectedPage;
    const bool oldPageCurrent = tabs && oldPage == tabs->GetCurSel();
    RefillPages();
    if (reselectPending) {
        // A reselectKey of -1 means the number is not known yet, so the reported design is
        // recognised by comparing its contents with the submitted entry. Without a match the
        // request stays pending for a later report.
        if (reselectKey == -1) {
            const CUnitDesign* design = FindPlayerDesign(key);
            if (!design || !submittedEntry.Matches(*design))
                return 1;
        } else if (reselectKey != key) {
            return 1;
        }
        reselectPending = 0;
        if (key != -1)
            ShowDesignInPages(key);
        return 1;
    }
    if (!stored)
        return 1;
    for (int32_t p = 0; tabs && p < tabs->GetCount(); ++p) {
        CConstructorDialog* page = GetPage(p);
        // The empty iterator only gives the conditional a second value of the same type; a null
        // page is skipped before it is compared.
        const auto at = page ? std::find(page->designKeys.begin(), page->designKeys.end(), selectedDesignKey)
                             : std::vector<int32_t>::iterator();
        if (!page || at == page->designKeys.end())
            continue;
        selectedPage = p;
        // The index is taken anew: if the design at index 2 is deleted, the selected one moves
        // from 5 to 4.
        selectedPageItem = int32_t(at - page->designKeys.begin());
        SetPageItemCheck(p, selectedPageItem, 1);
        // The tab follows the design only if the player was looking at its old page; otherwise the
        // page in view stays.
        if (oldPageCurrent && p != oldPage)
            TurnToPage(p);
        if (keepVisible)
            ScrollToShow(page, selectedPageItem);
        return 1;
    }
    // No page holds the design any more, so the selection is dropped and the designer emptied.
    selectedPage = selectedPageItem = -1;
    ClearDesigner();
    return 1;
}
