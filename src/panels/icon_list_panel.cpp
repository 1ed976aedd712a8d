/*
 * Shows a long item list through a fixed row or column of slots. LayoutPage sets their number and
 * size, and first names the item in slot 0, so item j stands in slot j - first. A scroll changes
 * first, refills the slots and then updates the arrows; clicks and drags are turned from slots
 * back into items the same way. Create must precede the adding of items, because it lays the page
 * out and resets the count. Tool tips belong to the visible slots, and the panel holds a reference
 * to each until it closes and releases it.
 */
#include "panels/icon_list_panel.h"

#include "dialogs/full_screen_flag.h"
#include "gameview/game_interface.h"
#include "gameview/input.h"
#include "gameview/interface_mode.h"
#include "panels/interface_settings.h"
#include "scene/mesh.h"
#include "ui/animated_button.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/progress_bar.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/tool_tip.h"

#include <algorithm>
#include <utility>
#include <cstdlib>

// Called for pages of kind 1, which are not icon lists; while it is null their tips are left as
// they are.
PanelTipSwitch InterfacePanelTipSwitch = nullptr;

namespace {

constexpr uint8_t kKeyLeftShift = 0x2A;
constexpr uint8_t kKeyRightShift = 0x36;
constexpr uint32_t kRightButton = 2;

// One text for all pages, overwritten by each Create, so it holds the caption of the page created
// last.
CString& Caption()
{
    static CString caption;
    return caption;
}

// A missing look counts as width 0, so the layout can go on without it.
int32_t LookWidth(int32_t look)
{
    const CScheme* s = GetInterfaceScheme(look);
    return s != nullptr ? s->width : 0;
}

int32_t LookHeight(int32_t look)
{
    const CScheme* s = GetInterfaceScheme(look);
    return s != nullptr ? s->height : 0;
}

// The first image of a look: the centre part of its first state.
UiRect FirstImage(int32_t look)
{
    const CScheme* s = GetInterfaceScheme(look);
    return s != nullptr ? s->GetPartRect(0, kPartCentre) : UiRect{};
}

bool ShiftHeld()
{
    return (KeyState[kKeyLeftShift] & 0x80) != 0 || (KeyState[kKeyRightShift] & 0x80) != 0;
}

// Sign-extended, so a position left of the origin stays negative: 0xFFFB gives -5, not 65531.
int32_t LowWord(int32_t parameter)
{
    return int16_t(uint32_t(parameter) & 0xFFFF);
}

int32_t HighWord(int32_t parameter)
{
    return int16_t(uint32_t(parameter) >> 16);
}

// The right and bottom edges are outside, so a point on the border of two touching rectangles hits
// one of them.
bool Contains(const UiRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Shows or hides an arrow by the scrollers-only-if-needed option: hidden when unusable, or visible but disabled.
void SwitchArrow(CButton* arrow, int32_t on)
{
    if (arrow == nullptr)
        return;
    if (ScrollersOnlyIfNeeded())
        arrow->ShowItem(on ? 5 : 0);
    else
        arrow->Enable(on);
}

} // namespace

// Tests the left and the right key; either one is enough.
int32_t CtrlHeld()
{
    return (KeyState[0x1D] & 0x80) != 0 || (KeyState[0x9D] & 0x80) != 0 ? 1 : 0;
}

int32_t AltHeld()
{
    return (KeyState[0x38] & 0x80) != 0 || (KeyState[0xB8] & 0x80) != 0 ? 1 : 0;
}

// A page that is neither of kind 1 nor an icon list is left alone, as is a null page.
void SwitchPageTips(CDialog* page, int32_t show)
{
    if (page == nullptr)
        return;
    if (page->GetKind() == 1) {
        if (InterfacePanelTipSwitch != nullptr)
            InterfacePanelTipSwitch(page, show);
    } else if (auto* list = dynamic_cast<CIconListPanel*>(page)) {
        // Exactly one of the two arguments is 1, which is the form OnPageSwitch acts on.
        list->OnPageSwitch(show ? 0 : 1, show ? 1 : 0);
    }
}

void SwitchToNextPage(CTabCtrl* tabs)
{
    if (tabs == nullptr)
        return;
    const int32_t c = tabs->GetCurSel(), n = tabs->GetCount();
    if (n < 1)
        return;
    // Wraps around: of four pages, page 3 is followed by 0. With no selection (-1) the first page
    // is chosen.
    const int32_t next = c < n - 1 ? c + 1 : 0;
    // With a single page, next equals the current one and the tips need no switch.
    if (c != -1 && c != next) {
        SwitchPageTips(tabs->GetPage(c), 0);
        SwitchPageTips(tabs->GetPage(next), 1);
    }
    tabs->SetCurSel(next);
}

const CString& CIconListPanel::SharedCaption()
{
    return Caption();
}

CIconListPanel::CIconListPanel()
{
    // Remembers the options the controls are built under; FollowListOptions compares against them
    // later.
    scrollOption = ScrollersOnlyIfNeeded();
    tipOption = DescriptionAsToolTip();
}

CIconListPanel::~CIconListPanel()
{
    // The buttons may be gone already; each lets go of its own tip when it closes.
    for (CToolTip* tip : toolTips) {
        tip->Close();
        tip->Release();
    }
    toolTips.clear();
    ReleaseItemMeshes();
}

int32_t CIconListPanel::Close()
{
    // Has to run while itemButtons is still filled, because it unlinks the tips through the
    // buttons. After that the control pointers are just forgotten, not closed, before the base
    // class closes the page.
    DestroyToolTips();
    itemButtons.clear();
    nameLabels.clear();
    valueALabels.clear();
    valueBLabels.clear();
    barAs.clear();
    barBs.clear();
    progressBar = nullptr;
    progressSlot = -1;
    backArrow = forwardArrow = nullptr;
    return CPopupDialog::Close();
}

// Drops the entries together with the references, which suits an emptied list. ReleaseItemModels
// keeps the entries as null for a list that stays.
void CIconListPanel::ReleaseItemMeshes()
{
    for (CMesh* mesh : meshes)
        if (mesh != nullptr)
            mesh->Release();
    meshes.clear();
}

// Does nothing while both options are unchanged. Arrows can be switched in place, but a change of
// tip mode needs the item controls made again.
void CIconListPanel::FollowListOptions()
{
    if (ScrollersOnlyIfNeeded() != scrollOption) {
        scrollOption = ScrollersOnlyIfNeeded();
        RefreshScrollArrows();
    }
    if (DescriptionAsToolTip() != tipOption) {
        tipOption = DescriptionAsToolTip();
        RebuildForTipMode();
    }
}

void CIconListPanel::ReleaseItemModels()
{
    for (CMesh*& mesh : meshes)
        if (CMesh* held = std::exchange(mesh, nullptr))
            held->Release();
    // With the flags cleared, the next refill of a slot asks the page for the models again.
    std::fill(modelsLoaded.begin(), modelsLoaded.end(), 0);
}

int32_t CIconListPanel::ScaledGap(float units)
{
    return InterfaceScaledX(units);
}

// Returns 0 without a tab control or when the page cannot be added. The tips of the page shown so
// far are switched off before the new page joins.
int32_t CIconListPanel::Create(CTabCtrl* tabs, int32_t pageIndex, const char* longCaption, const char* shortCaption)
{
    if (tabs == nullptr)
        return 0;
    const UiRect page = tabs->GetRect();
    CPopupDialog::Create(0x10000001, page, nullptr);
    Caption() = page.Width() > page.Height() ? longCaption : shortCaption;
    if (tabs->GetCurSel() != -1)
        SwitchPageTips(tabs->GetPage(tabs->GetCurSel()), 0);
    if (!tabs->AddPage(pageIndex, this, Caption().c_str()))
        return 0;
    // Read after AddPage, since the answer depends on the page's parent. The two flags tell
    // UpdateToolTipsForPanel which window's visibility to follow.
    CWindow* top = GetParent() != nullptr ? GetParent()->GetTopLevel() : this;
    if (top != nullptr && top == CGameInterface::GetWindow(2))
        inSidePanel = 1;
    else if (top != nullptr && top == CGameInterface::GetWindow(3))
        inListWindow = 1;
    LayoutPage();
    return 1;
}

// Places the arrows first, gives the remaining area to the items and derives from it how many
// slots fit. It also resets the item count and scroll position, so it belongs before the first
// AddItem.
void CIconListPanel::LayoutPage()
{
    // The area the tab control gives its pages; the page's own frame lies around it.
    auto* tabs = dynamic_cast<CTabCtrl*>(GetParent());
    const UiRect p = tabs != nullptr ? tabs->GetRect() : GetRect();
    const int32_t L = p.left, T = p.top, R = p.right, B = p.bottom;
    const int32_t W = R - L, H = B - T;
    const int32_t m = ScaledGap(4.0f);
    wide = W > H ? 1 : 0;

    int32_t aw = 0, ah = 0;
    // Each arrow is its look's own size plus as many whole centre images as fit into half the page
    // side. For H = 190, a size of 20 and an image of 16, (95 - 20) / 16 gives 4 images and a
    // height of 84.
    if (wide) {
        aw = LookWidth(kLookArrowWideBack);
        const int32_t b = std::abs(LookHeight(kLookArrowWideBack));
        const int32_t t = FirstImage(kLookArrowWideBack).Height();
        // A look without an image gives arrows of its own height only.
        ah = t > 0 ? b + t * ((H / 2 - b) / t) : b;
    } else {
        ah = LookHeight(kLookArrowTallBack);
        const int32_t b = std::abs(LookWidth(kLookArrowTallBack));
        const int32_t t = FirstImage(kLookArrowTallBack).Width();
        aw = t > 0 ? b + t * ((W / 2 - b) / t) : b;
    }

    auto makeArrow = [this](int32_t id, int32_t look, const UiRect& r) {
        auto* arrow = new CButton;
        CButton* made = arrow->Create("", 0x90000000, r, this, id, GetInterfaceScheme(look)) ? arrow : nullptr;
        arrow->Release();
        return made;
    };
    // The two arrows meet at the middle of the right edge, back below and forward above; a tall
    // page puts them side by side at the bottom.
    if (wide) {
        const int32_t c = T + H / 2;
        backArrow = makeArrow(kIdIconBackArrow, kLookArrowWideBack, UiRect{R - aw, c, R, c + ah});
        forwardArrow = makeArrow(kIdIconForwardArrow, kLookArrowWideForward, UiRect{R - aw, c - ah, R, c});
    } else {
        const int32_t c = L + W / 2;
        backArrow = makeArrow(kIdIconBackArrow, kLookArrowTallBack, UiRect{c, B - ah, c + aw, B});
        forwardArrow = makeArrow(kIdIconForwardArrow, kLookArrowTallForward, UiRect{c - aw, B - ah, c, B});
    }

    UiRect a = wide ? UiRect{L + m / 2, T, R - aw - m, B} : UiRect{L, T + m / 2, R, B - ah - m};
    // The page may change the area here, before the slots are computed from it.
    AdjustItemArea(a);
    itemArea = a;
    // Kept relative to the tab control, so SlotRect can add them to wherever that stands later.
    itemAreaOffset[0] = a.left - L;
    itemAreaOffset[1] = a.top - T;
    const int32_t AW = a.Width(), AH = a.Height();
    // Slots are planned about as long as the area is deep. For AW = 400, AH = 90 and m = 4, 396 /
    // 94 gives 4 slots, each min(388 / 4, 112) = 97 wide. The minimum of 1 keeps the next line
    // from dividing by zero, and the 5/4 limit keeps a few slots from stretching.
    if (wide) {
        pageSize = std::max(1, (AW - m) / (AH + m));
        itemWidth = std::min((AW - (pageSize - 1) * m) / pageSize, 5 * AH / 4);
        itemHeight = AH;
    } else {
        pageSize = std::max(1, (AH - m) / (AW + m));
        itemWidth = AW;
        itemHeight = std::min((AH - (pageSize - 1) * m) / pageSize, 5 * AW / 4);
    }
    labelWidth = itemWidth;
    itemCount = first = 0;
}

void CIconListPanel::Layout()
{
    // Keeps the last page full: with 10 items, 4 slots and a saved position of 8, it becomes 6.
    if (itemCount - savedFirst < pageSize)
        savedFirst = std::max(0, itemCount - pageSize);
    if (savedFirst != first) {
        first = savedFirst;
        const bool shown = TipsShown();
        // RefillSlot adds new tips, so the old ones go first.
        DestroyToolTips();
        const int32_t visible = std::min(pageSize, itemCount - first);
        for (int32_t k = 0; k < visible; ++k)
            RefillSlot(first + k, k, shown);
        if (KeepItemProgress() && progressItem != -1)
            ShowItemProgress(progressItem, progressRange, progressValue);
    }
    UpdateScrollArrows();
}

// Expects first to be set already. Old tips are destroyed before the refill because RefillSlot
// makes new ones, and the progress bar comes last because its item may now be in another slot or
// out of view.
void CIconListPanel::RefreshItems()
{
    const bool shown = TipsShown();
    if (DescriptionAsToolTip())
        DestroyToolTips();
    // Callers keep every slot filled; a short list still refills only what it has.
    const int32_t visible = std::min(pageSize, itemCount - first);
    for (int32_t k = 0; k < visible; ++k)
        RefillSlot(first + k, k, shown);
    if (KeepItemProgress() && progressItem != -1)
        ShowItemProgress(progressItem, progressRange, progressValue);
}

void CIconListPanel::ScrollUp(int32_t byPage)
{
    if (first != 0) {
        // A page step near the start stops at 0: with 5 slots, position 3 goes to 0.
        if (byPage)
            first = first > pageSize ? first - pageSize : 0;
        else
            first -= 1;
        RefreshItems();
    }
    UpdateScrollArrows();
}

void CIconListPanel::ScrollDown(int32_t byPage)
{
    if (itemCount - first > pageSize) {
        // A full step is taken just when more than one page remains below. With 12 items, 5 slots
        // and position 5, two remain, so first becomes 7 and the last page stays full.
        if (byPage)
            first = itemCount - first - pageSize > pageSize ? first + pageSize : std::max(0, itemCount - pageSize);
        else
            first += 1;
        RefreshItems();
    }
    UpdateScrollArrows();
}

void CIconListPanel::ScrollTo(int32_t index)
{
    // Puts the item in slot 0 unless that would leave empty slots at the end: of 12 items with 5
    // slots, index 10 gives 7. A negative index gives 0.
    first = itemCount - index <= pageSize ? std::max(0, itemCount - pageSize) : std::max(0, index);
    if (itemCount > pageSize)
        RefreshItems();
    UpdateScrollArrows();
}

void CIconListPanel::EnableScrollUp(int32_t on)
{
    SwitchArrow(backArrow, on);
}

void CIconListPanel::EnableScrollDown(int32_t on)
{
    SwitchArrow(forwardArrow, on);
}

void CIconListPanel::UpdateScrollArrows()
{
    if (itemCount <= pageSize) {
        EnableScrollUp(0);
        EnableScrollDown(0);
        return;
    }
    EnableScrollUp(first > 0);
    EnableScrollDown(itemCount - first > pageSize);
}

void CIconListPanel::RefreshScrollArrows()
{
    // Undoes what the previous option left behind, a hidden or a disabled arrow, before
    // UpdateScrollArrows applies the present one.
    for (CButton* arrow : {backArrow, forwardArrow}) {
        if (arrow == nullptr)
            continue;
        arrow->Enable(1);
        if (!ScrollersOnlyIfNeeded())
            arrow->ShowItem(5);
    }
    UpdateScrollArrows();
}

int32_t CIconListPanel::HandleMessage(uint32_t message, int32_t item, int32_t parameter)
{
    switch (message) {
    case kMsgCommand:
        if (item == kIdIconBackArrow) {
            if (first != 0) {
                if (ShiftHeld())
                    first = first > pageSize ? first - pageSize : 0;
                else
                    first -= 1;
                RefreshItems();
            }
            UpdateScrollArrows();
            return 1;
        }
        if (item == kIdIconForwardArrow) {
            ScrollDown(ShiftHeld() ? 1 : 0);
            return 1;
        }
        // Button ids count up from kIdIconButton by slot, so the slot plus first gives the item.
        if (item >= kIdIconButton && item < kIdIconButton + pageSize) {
            const int32_t k = item - kIdIconButton;
            const int32_t j = first + k;
            if (HasCheckState() && j >= 0 && size_t(j) < checkState.size()) {
                // Without toggling, the button is put back to the stored state; a click then
                // changes no check unless OnItemClick calls SetItemCheck.
                if (ToggleCheckOnClick())
                    checkState[size_t(j)] ^= 1;
                else if (size_t(k) < itemButtons.size() && itemButtons[size_t(k)] != nullptr)
                    itemButtons[size_t(k)]->SetCheck(checkState[size_t(j)]);
            }
            OnItemClick(j, 0);
            return 1;
        }
        return 0;
    case kMsgEnded:
        return 1;
    case kMsgLButtonDblClk: {
        const int32_t x = LowWord(parameter), y = HighWord(parameter);
        for (size_t k = 0; k < itemButtons.size(); ++k)
            if (itemButtons[k] != nullptr && Contains(itemButtons[k]->GetRect(), x, y)) {
                OnItemClick(first + int32_t(k), 1);
                return 1;
            }
        return 0;
    }
    case kMsgRButtonUp: {
        // The release that ends a drag is not a right click, so it reaches neither the item nor
        // the tab switch.
        if (dragging) {
            dragTracking = dragging = 0;
            return 0;
        }
        const int32_t x = LowWord(parameter), y = HighWord(parameter);
        for (size_t k = 0; k < itemButtons.size(); ++k)
            if (itemButtons[k] != nullptr && Contains(itemButtons[k]->GetRect(), x, y)) {
                // An item that does not take the right click lets it go on to the tab switch
                // below.
                if (OnItemRightClick(first + int32_t(k)))
                    return 1;
                break;
            }
        if (RightClickNextTab() && InterfaceSettings.useRightListClickToSwitchNextTab != 0) {
            CWindow* top = GetParent() != nullptr ? GetParent()->GetTopLevel() : this;
            UiRect client;
            top->GetClientRect(client);
            if (Contains(client, x, y)) {
                NextTab();
                return 1;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

// With the right button held, the first move sets the anchor, further moves wait until the pointer
// has travelled far enough to count as a drag, and from then on the list scrolls by single items.
int32_t CIconListPanel::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    if (!(flags & kRightButton)) {
        dragTracking = dragging = 0;
        // The buttons still hear the pointer (their hover looks).
        CPopupDialog::OnMouseMove(x, y, flags);
        return 0;
    }
    if (!dragTracking) {
        dragTracking = 1;
        dragAnchor[0] = x;
        dragAnchor[1] = y;
        return 1;
    }
    if (!dragging) {
        const int32_t dx = std::abs(dragAnchor[0] - x), dy = std::abs(dragAnchor[1] - y);
        // Approximates the straight distance without a square root: 8 across and 6 down give 11,
        // where the exact value is 10.
        const int32_t distance = std::max(dx, dy) + std::min(dx, dy) / 2;
        if (distance < ScaledGap(5.0f))
            return 1;
        dragging = 1;
    }
    const int32_t d = wide ? x - dragAnchor[0] : y - dragAnchor[1];
    const int32_t half = wide ? itemHeight / 2 : itemWidth / 2;
    if (d == 0 || std::abs(d) < half)
        return 1;
    // The anchor moves along, so the next item needs the same travel again.
    dragAnchor[0] = x;
    dragAnchor[1] = y;
    // The list follows the hand: dragging left or up brings in later items.
    if (d < 0)
        ScrollDown(0);
    else
        ScrollUp(0);
    return 1;
}

void CIconListPanel::NextTab()
{
    SwitchToNextPage(dynamic_cast<CTabCtrl*>(GetParent()));
}

bool CIconListPanel::IsCurrentPage()
{
    auto* tabs = dynamic_cast<CTabCtrl*>(GetParent());
    // A page outside a tab control counts as current.
    return tabs == nullptr || tabs->GetPage(tabs->GetCurSel()) == this;
}

bool CIconListPanel::TipsShown()
{
    return DescriptionAsToolTip() && IsCurrentPage() && (!FullScreenDialogOpen || TipsOverFullScreenDialog());
}

// Tips of a page in the background stay alive but disabled, so coming back to it needs no new
// ones. Equal arguments change nothing.
void CIconListPanel::OnPageSwitch(int32_t leaving, int32_t entering)
{
    if (!DescriptionAsToolTip())
        return;
    if (leaving == 1 && entering == 0) {
        for (CToolTip* tip : toolTips)
            tip->Enable(0);
    } else if (leaving == 0 && entering == 1) {
        for (CToolTip* tip : toolTips)
            tip->Enable(1);
    }
}

void CIconListPanel::DestroyToolTips()
{
    for (size_t k = 0; k < toolTips.size(); ++k) {
        CToolTip* tip = toolTips[k];
        tip->Close();
        // The slot's button lets go of it too, so the next tip of the slot replaces nothing stale.
        for (CAnimButton* button : itemButtons)
            if (button != nullptr && button->GetToolTip() == tip)
                button->SetToolTip(nullptr);
        tip->Release();
    }
    toolTips.clear();
}

void CIconListPanel::CreateToolTips()
{
    // Runs even when tips are switched off, so none are left over from before.
    DestroyToolTips();
    if (!DescriptionAsToolTip())
        return;
    const bool shown = TipsShown();
    const int32_t last = std::min(first + pageSize, itemCount);
    for (int32_t j = first; j < last; ++j)
        if (CToolTip* tip = MakeItemTip(j, j - first, shown))
            toolTips.push_back(tip);
}

void CIconListPanel::UpdateToolTipsForPanel()
{
    if (!DescriptionAsToolTip())
        return;
    uint32_t bit = 0;
    if (inSidePanel)
        bit = kIfSidePanel;
    else if (inListWindow)
        bit = kIfListPanel;
    else
        return;
    // The tips exist just while the window that hosts the page is shown. A page in neither window
    // has returned above and keeps its tips.
    if (InterfaceFlags & bit)
        CreateToolTips();
    else
        DestroyToolTips();
}
