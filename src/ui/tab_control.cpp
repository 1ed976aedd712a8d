/*
 * Runs a row of tab buttons and the page dialogs behind them. The vectors tabs and pages run in
 * parallel, so one index names a button and its page, and current is the selected index or -1.
 * AddPage and RemovePage change both vectors together, shift the buttons to the right and correct
 * current. A click on a tab asks the top-level dialog first and then switches through SetCurSel,
 * which hides the old page and shows the new one; other input goes to the current page.
 */
#include "ui/tab_control.h"

#include "ui/bitmap_font.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/popup_dialog.h"
#include "ui/scheme.h"
#include "ui/scroll_base.h"
#include "ui/text_layout.h"

#include <algorithm>

int32_t CTabButton::GetVisualState()
{
    if (tabs == nullptr)
        return -1;
    if (tabs->GetState() & kControlHidden)
        return -1;
    // The state is worked out from the button's place in the row: 1 for the selected tab, 0 for
    // the others. While AddPage is still creating a button it is not in the row yet and also gets
    // 0.
    for (int32_t i = 0; i < tabs->GetCount(); ++i)
        if (tabs->GetTab(i) == this)
            return i == tabs->GetCurSel() ? 1 : 0;
    return 0;
}

CWindow* CTabButton::GetParent()
{
    return tabs;
}

CTabCtrl::~CTabCtrl()
{
    // Forget clears the uncounted back pointer first, since a button may outlive the control if
    // someone else holds it.
    for (CTabButton* tab : tabs) {
        tab->Forget();
        tab->Release();
    }
    for (CDialog* page : pages)
        page->Release();
}

int32_t CTabCtrl::Create(uint32_t style, const UiRect& r, CDialog* newParent, int32_t newId, CScheme* look)
{
    if (look == nullptr)
        look = GetInterfaceScheme(kLookTabControl);
    if (look == nullptr)
        return 0;
    tabLook = LookNamedBy(look, 0);
    if (tabLook == nullptr)
        tabLook = look;
    UiRect placed = r;
    // Without the popup style the rectangle is in dialog units relative to the parent's client
    // area; with it, the values are taken as they are.
    if (!(style & kStylePopup)) {
        placed = DialogUnitsToPixels(r);
        if (newParent != nullptr) {
            UiRect client;
            newParent->GetClientRect(client);
            placed.Offset(client.left, client.top);
        }
    }
    tabHeight = TabRowHeight(tabLook);
    // The row is cut from the top of the given rectangle. With a top of 10 and a row height of 20,
    // the tabs take y 10 to 30 and the page area begins at 30.
    placed.top += tabHeight;
    return CControl::Create(StateFromStyle(style), placed, look, newParent, newId, kCreatePixels);
}

int32_t TabRowHeight(const CScheme* tabLook)
{
    if (tabLook == nullptr)
        return 0;
    if (tabLook->height > 0)
        return tabLook->height;
    const CSchemeState* s0 = tabLook->GetState(0);
    const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    // For a font height of 14 and borders of 3 and 3 this gives 20. Without a font, 16 stands in
    // for the line height.
    return (font != nullptr ? font->height : 16) + (s0 != nullptr ? s0->BorderTop() + s0->BorderBottom() : 0);
}

CDialog* CTabCtrl::GetPage(int32_t index) const
{
    return index >= 0 && size_t(index) < pages.size() ? pages[size_t(index)] : nullptr;
}

CTabButton* CTabCtrl::GetTab(int32_t index) const
{
    return index >= 0 && size_t(index) < tabs.size() ? tabs[size_t(index)] : nullptr;
}

// Redraws the button and shows or hides its page. An index out of range is ignored, which
// SetCurSel relies on when nothing was selected and old is -1.
void CTabCtrl::Activate(int32_t index, bool on)
{
    if (CTabButton* tab = GetTab(index))
        tab->UpdateLook();
    if (CDialog* page = GetPage(index))
        page->Show(on ? 5 : 0);
}

int32_t CTabCtrl::AddPage(int32_t index, CDialog* page, const char* title)
{
    // An index equal to the count is allowed and appends.
    if (page == nullptr || index < 0 || index > GetCount())
        return 0;
    if (title == nullptr)
        title = page->GetTitle().c_str();
    const CSchemeState* s0 = tabLook != nullptr ? tabLook->GetState(0) : nullptr;
    const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    const int32_t textWidth = font != nullptr ? LayoutText(title, 0, *font, -1).width : 0;
    int32_t width = textWidth + (s0 != nullptr ? s0->BorderLeft() + s0->BorderRight() : 0);
    // A fixed width in the look overrides the width measured from the title.
    if (tabLook != nullptr && tabLook->width > 0)
        width = tabLook->width;
    // The new tab begins where its left neighbour ends: after a first tab from 10 to 60, the tab
    // at index 1 starts at 60.
    const int32_t left = index == 0 ? rect.left : tabs[size_t(index - 1)]->GetRect().right;
    auto* tab = new CTabButton(this);
    tab->title = title;
    tab->hotkey = GetHotkeyChar(title);
    // Creation comes before any change to the row or the page, so a failure leaves the control as
    // it was.
    if (!tab->Create(UiRect{left, rect.top - tabHeight, left + width, rect.top}, tabLook)) {
        tab->Forget();
        tab->Release();
        return 0;
    }
    for (size_t i = size_t(index); i < tabs.size(); ++i)
        tabs[i]->MoveBy(width, 0);
    page->AddRef();
    // A page's messages and focus pass on to the dialog that holds the tab control.
    if (auto* popup = dynamic_cast<CPopupDialog*>(page))
        popup->SetOwner(this);
    // The page is hidden before it is moved to the page area; SetCurSel below shows it in its
    // place.
    page->Show(0);
    page->MoveBy(rect.left - page->GetRect().left, rect.top - page->GetRect().top);
    tabs.insert(tabs.begin() + index, tab);
    pages.insert(pages.begin() + index, page);
    // Keeps current on the same page after the insertion. With current 1 and a page inserted at 0
    // it becomes 2, so SetCurSel hides the right page when it selects the new one.
    if (current >= index)
        ++current;
    SetCurSel(index);
    if (!(state & kControlHidden))
        UpdateLook();
    return 1;
}

int32_t CTabCtrl::RemovePage(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return 0;
    CTabButton* tab = tabs[size_t(index)];
    CDialog* page = pages[size_t(index)];
    const int32_t width = tab->GetRect().Width();
    const bool wasCurrent = index == current;
    // Both vectors shrink before the page is hidden and released; the local pointers still carry
    // the references that the vectors held.
    tabs.erase(tabs.begin() + index);
    pages.erase(pages.begin() + index);
    for (size_t i = size_t(index); i < tabs.size(); ++i)
        tabs[i]->MoveBy(-width, 0);
    page->Show(0);
    if (auto* popup = dynamic_cast<CPopupDialog*>(page))
        popup->SetOwner(nullptr);
    page->Release();
    tab->Forget();
    tab->Release();
    if (wasCurrent) {
        current = -1;
        // The left neighbour is selected next, or the new first page when index 0 was removed.
        // Removing the current page 2 selects 1; removing the last remaining page leaves -1.
        const int32_t next = index > 0 ? index - 1 : (tabs.empty() ? -1 : 0);
        if (next >= 0) {
            current = next;
            Activate(next, true);
        }
    } else if (current > index) {
        --current;
    }
    return 1;
}

void CTabCtrl::SetCurSel(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return;
    const int32_t old = current;
    // Set before the buttons are redrawn, because GetVisualState compares against it. This method
    // does not ask the dialog; that happens in OnLButtonDown.
    current = index;
    if (old != index)
        Activate(old, false);
    Activate(index, true);
}

CWindow* CTabCtrl::GetChild(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (size_t(index) < tabs.size())
        return tabs[size_t(index)];
    // The current page follows the tabs: with three tabs, indices 0 to 2 are buttons and 3 is the
    // page.
    index -= int32_t(tabs.size());
    CDialog* page = CurrentPage();
    return index == 0 ? page : nullptr;
}

// Only the current page is a child that the move reaches; the others must come along too, or a page shown
// after its dialog has moved stands where the dialog was.
int32_t CTabCtrl::OnMoved(int32_t dx, int32_t dy)
{
    for (CDialog* page : pages)
        if (page != CurrentPage())
            page->MoveBy(dx, dy);
    return 0;
}

CWindow* CTabCtrl::ChildFromPoint(int32_t x, int32_t y)
{
    if (state & kControlHidden)
        return nullptr;
    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
        CDialog* page = CurrentPage();
        return page != nullptr ? page->ChildFromPoint(x, y) : nullptr;
    }
    // A hit on a tab answers the control, not the button, so the click arrives in OnLButtonDown,
    // where the switch is decided.
    for (CTabButton* tab : tabs)
        if (tab->HitTest(x, y))
            return this;
    return nullptr;
}

int32_t CTabCtrl::OnLButtonDown(int32_t x, int32_t y, uint32_t flags)
{
    for (int32_t i = GetCount(); i-- > 0;) {
        if (!tabs[size_t(i)]->HitTest(x, y))
            continue;
        // The dialog's answer to the message may release this control, so it holds itself until
        // the switch is done.
        AddRef();
        // The dialog is asked even for the tab already selected, but only a different tab plays
        // the sound and switches. The click counts as handled even when refused.
        if (NotifyTopLevel(kMsgTabChanging, i) != 0 && i != current) {
            PlayLookSound(tabLook, 0);
            SetCurSel(i);
        }
        Release();
        return 1;
    }
    CDialog* page = CurrentPage();
    return page != nullptr ? page->OnLButtonDown(x, y, flags) : 0;
}

int32_t CTabCtrl::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    CDialog* page = CurrentPage();
    return page != nullptr ? page->OnMouseMove(x, y, flags) : 0;
}
int32_t CTabCtrl::OnLButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    CDialog* page = CurrentPage();
    return page != nullptr ? page->OnLButtonUp(x, y, flags) : 0;
}
int32_t CTabCtrl::OnClick(int32_t x, int32_t y, uint32_t flags)
{
    CDialog* page = CurrentPage();
    return page != nullptr ? page->OnClick(x, y, flags) : 0;
}
int32_t CTabCtrl::OnKeyDown(int32_t key, uint32_t flags)
{
    CDialog* page = CurrentPage();
    return page != nullptr ? page->OnKeyDown(key, flags) : 0;
}
int32_t CTabCtrl::OnKeyUp(int32_t key, uint32_t flags)
{
    CDialog* page = CurrentPage();
    return page != nullptr ? page->OnKeyUp(key, flags) : 0;
}

CControl* CTabCtrl::FindById(int32_t wanted)
{
    if (wanted == id)
        return this;
    // Hidden pages are searched too; if two pages use the same id, the earlier page wins.
    for (CDialog* page : pages)
        if (CControl* hit = page->GetItem(wanted))
            return hit;
    return nullptr;
}

int32_t CTabCtrl::HandleHotkey(int32_t character)
{
    if (state & (kControlHidden | kControlDisabled))
        return 0;
    if (CDialog* page = CurrentPage())
        if (page->HandleHotkey(character))
            return 1;
    // The current page has first claim on a key, then the tabs from left to right. A hotkey of -1
    // means none and must not match.
    for (CTabButton* tab : tabs)
        if (tab->hotkey >= 0 && tab->hotkey == character) {
            const UiRect& r = tab->GetRect();
            // Acts as a click on the middle of the tab, so the dialog is asked here as well. A tab
            // from 10 to 60 and 5 to 25 is clicked at 35, 15.
            OnLButtonDown((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
            return 1;
        }
    return 0;
}
