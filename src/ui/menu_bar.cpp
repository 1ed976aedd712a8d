// Menus: building the item tree from a menu handle, opening, and laying out bars and pop-up columns.
#include "foundation/string.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/menu.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

#include <algorithm>
#include <climits>

CMenuBar::CMenuBar(plat::MenuHandle menu) : CMenuItem(nullptr, 0)
{
    BuildFromMenu(menu);
}

// Each item loses its owner pointer before the list's reference is released, because an item
// referenced elsewhere outlives this menu and GetRoot would otherwise climb into freed memory.
CMenuBar::~CMenuBar()
{
    // A menu released without Destroy takes its items off the screen, so none is left listed with an owner
    // that is gone.
    for (CMenuItem* item : items) {
        item->Destroy();
        item->owner = nullptr;
        item->Release();
    }
    items.clear();
}

// Replaces the current items with those of the handle, recursing for submenus. If an item's
// information can't be read, the loop stops, the items built so far stay and the answer is still
// 1.
int32_t CMenuBar::BuildFromMenu(plat::MenuHandle menu)
{
    while (!items.empty()) {
        CMenuItem* item = items.back();
        item->Destroy();
        items.pop_back();
        item->Release();
    }
    // The item that was active may just have been released, so the pointer must not survive the
    // rebuild.
    active = nullptr;
    state &= ~kMenuPlaced;
    const int32_t count = plat::GetMenuItemCount(menu);
    for (int32_t position = 0; position < count; ++position) {
        plat::MenuItemInfo info;
        if (!plat::GetMenuItemInfo(menu, position, info))
            break;
        uint32_t flags = 0x400;
        if (info.type & plat::kMenuTypeSeparator)
            flags |= kMenuResSeparator;
        if (info.submenu != nullptr)
            flags |= kMenuResSubmenu;
        if (info.state & plat::kMenuStateChecked)
            flags |= kMenuResChecked;
        if (info.state & plat::kMenuStateGrey)
            flags |= 0x01 | 0x02;
        if (info.type & plat::kMenuTypeBarBreak)
            flags |= kMenuResBarBreak;
        CMenuBar* submenu = nullptr;
        if (info.submenu != nullptr) {
            // The reference made here passes to InsertItem, which stores the submenu in the list
            // or releases it.
            submenu = new CMenuBar;
            submenu->BuildFromMenu(info.submenu);
        }
        InsertItem(-1, flags, submenu, int32_t(info.id), info.text.c_str());
    }
    return 1;
}

// An index of -1 appends; any other index must name an existing item, and the new one goes before
// it. With three items, 0 to 2 and -1 are accepted, while 3 answers 0. A given submenu is taken
// over either way: a refused index releases it, so the caller must not release it again.
int32_t CMenuBar::InsertItem(int32_t index, uint32_t flags, CMenuBar* submenu, int32_t id, const char* newText)
{
    if (index != -1 && (index < 0 || size_t(index) >= items.size())) {
        if (submenu != nullptr)
            submenu->Release();
        return 0;
    }
    uint32_t s = 0;
    if (flags & 0x02)
        s |= kMenuDisabled;
    // A bar break and a check mark both make the item a toggle, whose kMenuChecked bit OnLButtonUp
    // flips before it sends the command.
    if (flags & kMenuResBarBreak)
        s |= kMenuToggle;
    if (flags & kMenuResChecked)
        s |= kMenuToggle | kMenuChecked;
    if (flags & kMenuResSeparator)
        s |= kMenuSeparator;
    CMenuItem* item;
    if (submenu != nullptr) {
        // A submenu is itself the item, so no separate CMenuItem is made and the id passed in is
        // dropped. OnLButtonUp sends no command for submenus, so -1 does not reach the procedure
        // from there.
        submenu->state |= s | kMenuChecked | kMenuSubmenu;
        submenu->owner = this;
        submenu->commandId = -1;
        item = submenu;
    } else {
        item = new CMenuItem(this, id);
        item->state = s;
    }
    if (newText != nullptr && newText[0] != 0)
        TranslateHook(item->text, newText);
    if (index == -1)
        items.push_back(item);
    else
        items.insert(items.begin() + index, item);
    return 1;
}

// The procedure may release the menu, so a reference is held across the call. The answer is kept
// in a local because the object may be gone after Release.
int32_t CMenuBar::SendMenuMessage(uint32_t message, int32_t first, int32_t second)
{
    AddRef();
    const int32_t answer = (procedure != nullptr ? procedure : DefaultMenuProc)(this, message, first, second);
    Release();
    return answer;
}

// Opens a root menu; one that has an owner is refused, since its root places it. For a bar, r
// comes back as the strip the titles really cover. The opened message, carrying value as its
// second number, is sent after placing succeeds, so a failed Open sends nothing.
int32_t CMenuBar::Open(UiRect& r, MenuProc newProcedure, uint32_t flags, int32_t value)
{
    if (owner != nullptr)
        return 0;
    procedure = newProcedure != nullptr ? newProcedure : DefaultMenuProc;
    active = nullptr;
    openWord = 0;
    // On a root this bit means its own items are a pop-up column, which HideOpenItems then hides
    // too. Without it the titles stay visible when the menu closes.
    if (flags & kMenuPopup)
        state |= kMenuSubmenu;
    else
        state &= ~kMenuSubmenu;
    if (!Place(r, flags, nullptr))
        return 0;
    SendMenuMessage(kMenuMsgOpened, 0, value);
    return 1;
}

// Items go first, from the back, and then the menu's own window. Each item is destroyed while the
// list still holds its reference, so Destroy runs on a live object.
void CMenuBar::Destroy()
{
    while (!items.empty()) {
        CMenuItem* item = items.back();
        item->Destroy();
        items.pop_back();
        item->Release();
    }
    active = nullptr;
    CMenuItem::Destroy();
}

// Climbs to the first menu already on the highlighted path, or to the root, clears the old path up
// to there, then marks the new path on the way back. Moving from an item of submenu A to one of
// submenu B clears the old item and A, then marks B. Moving within A clears just the old item,
// because A is the stop.
void CMenuBar::Highlight(CMenuItem* /*item*/)
{
    if (owner != nullptr && !(state & kMenuHighlighted)) {
        owner->Highlight(this);
        SetStateBits(kMenuHighlighted, true);
        return;
    }
    // The root, or a submenu already on the path: the old path ends here.
    CMenuBar* root = GetRoot();
    if (root->active != nullptr)
        root->active->Unhighlight(this);
}

// Clears the path upward and leaves stop itself lit. With a null stop it runs to the root, which
// has no owner and is left alone; that makes the root a harmless value for active.
void CMenuBar::Unhighlight(CMenuItem* stop)
{
    if (this == stop || owner == nullptr)
        return;
    SetStateBits(kMenuHighlighted, false);
    owner->Unhighlight(stop);
}

// Tests an item's own rectangle before descending into its submenu. A skipped submenu hides its
// whole subtree from the search. Right and bottom edges are outside: with rows 0 to 16 and 16 to
// 32, a y of 16 hits the second row.
CMenuItem* CMenuBar::ItemFromPoint(int32_t x, int32_t y)
{
    for (CMenuItem* item : items) {
        if (!(item->state & kMenuPlaced) || (item->state & (kMenuSeparator | kMenuHidden)) || item->Looks().empty())
            continue;
        const UiRect& r = item->GetRect();
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return item;
        if (item->state & kMenuSubmenu)
            if (CMenuItem* inner = static_cast<CMenuBar*>(item)->ItemFromPoint(x, y))
                return inner;
    }
    return nullptr;
}

// The flag covers just this menu's own items; deeper levels are hidden regardless, since the
// recursion passes true.
void CMenuBar::HideItemsOf(CMenuBar& menu, bool includeSelf)
{
    for (CMenuItem* item : menu.items) {
        if (item->state & kMenuSubmenu)
            HideItemsOf(*static_cast<CMenuBar*>(item), true);
        if (includeSelf && !(item->state & kMenuSeparator))
            item->SetStateBits(kMenuHidden, true);
    }
}

void CMenuBar::HideOpenItems()
{
    HideItemsOf(*this, (state & kMenuSubmenu) != 0);
}

namespace {

// A submenu's items were listed when the menu was opened; every window run since then (a panel, a list window) lies
// above them and would cover the open menu. Showing them therefore lifts them to the top of the list.
void MenuBarRaise(CMenuItem* item)
{
    const std::vector<CWindow*>& list = TopLevelWindows();
    // An item that is not listed has no place to move from, and the last entry is already on top,
    // so both are left alone.
    if (!list.empty() && list.back() != item && std::find(list.begin(), list.end(), item) != list.end())
        InsertWindowAbove(item, list.back());
}

} // namespace

// Shows one level: the items of a nested submenu keep their state until that submenu is shown
// itself. Raising comes before the hidden bit is cleared because that bit tells which items need
// it.
void CMenuBar::ShowItems()
{
    for (CMenuItem* item : items) {
        if (item->state & kMenuSeparator)
            continue;
        if (item->state & kMenuHidden)
            MenuBarRaise(item);
        item->SetStateBits(kMenuHidden, false);
    }
}

int32_t CMenuBar::MenuBarTitleWidth()
{
    return InterfaceScaledX(100.0f);
}

int32_t CMenuBar::RowHeight() const
{
    return InterfaceScaledY(16.0f);
}

// Moves r one row on from where it stands and marks the ends of a group, meaning a column end or a
// neighbour of a separator. With a row of 16, a bottom of 100 gives 100 to 116; upward, a top of
// 200 gives 184 to 200. A separator answers 0 and leaves r in place, so it takes no room.
int32_t CMenuBar::StepItem(size_t index, size_t first, size_t last, uint32_t& flags, UiRect& r)
{
    flags &= ~(kMenuGroupFirst | kMenuGroupLast);
    if (items[index]->state & kMenuSeparator)
        return 0;
    if (index == first || (index > 0 && (items[index - 1]->state & kMenuSeparator)))
        flags |= kMenuGroupFirst;
    if (index == last || (index + 1 < items.size() && (items[index + 1]->state & kMenuSeparator)))
        flags |= kMenuGroupLast;
    const int32_t row = RowHeight();
    if (flags & kMenuUpward) {
        r.bottom = r.top;
        r.top = r.bottom - row;
    } else {
        r.top = r.bottom;
        r.bottom = r.top + row;
    }
    return row;
}

// Counts items from start whose rows fit in limit; separators count but add no height. With rows
// of 16 and a limit of 40, two items, a separator and a third item give 3. The 64-bit sum keeps
// the comparison from overflowing when Place passes INT_MAX.
int32_t CMenuBar::CountFitting(size_t start, uint32_t /*flags*/, int32_t limit)
{
    const int32_t row = RowHeight();
    int64_t sum = 0;
    int32_t n = 0;
    for (size_t i = start; i < items.size(); ++i) {
        const int32_t h = (items[i]->state & kMenuSeparator) ? 0 : row;
        if (sum + h > limit)
            break;
        sum += h;
        ++n;
    }
    return n;
}

// Gives the rectangle just before a column's first row, from which StepItem takes its first step,
// so its height is no row of the menu.
UiRect CMenuBar::ColumnRect(int32_t column, int32_t width, uint32_t flags)
{
    // A bar's title: the items drop below it (or rise above it) at the title's width. A title clipped by a narrow
    // bar still drops them at a whole title's width, and a text wider than a title widens them, kept on the
    // screen, or their texts would be cut.
    if (owner != nullptr && !(state & kMenuChecked)) {
        UiRect r = rect;
        const int32_t wanted = std::max(MenuBarTitleWidth(), width);
        if (r.Width() < wanted) {
            r.right = r.left + wanted;
            // On a screen 640 wide, a title at 600 with a wanted width of 100 would end at 700, so
            // it moves left by 60 to 540. The shift is capped at r.left to keep the left edge on
            // the screen.
            const int32_t over = r.right - InterfaceTables.screenWidth;
            if (InterfaceTables.screenWidth > 0 && over > 0)
                r.Offset(-std::min(over, r.left), 0);
        }
        r.Offset(column * r.Width() * ((flags & kMenuRightToLeft) ? -1 : 1), 0);
        return r;
    }
    UiRect r;
    // A strip one unit high just outside the anchor: the first step down then starts level with
    // the anchor's top, and the first step up ends level with its bottom.
    if (flags & kMenuUpward) {
        r.top = rect.bottom;
        r.bottom = rect.bottom + 1;
    } else {
        r.bottom = rect.top;
        r.top = rect.top - 1;
    }
    // Each column has a band of its own beside the anchor, so columns never overlap.
    if (flags & kMenuRightToLeft) {
        r.right = rect.left - width * column;
        r.left = r.right - width;
    } else {
        r.left = rect.right + width * column;
        r.right = r.left + width;
    }
    return r;
}

// Chooses column width, vertical direction and side, writing them back through flags and width.
// Answers the height a column may use, or -1 when no row fits or neither side is wide enough.
int32_t CMenuBar::PlanColumns(uint32_t& flags, int32_t& width)
{
    CScheme* scheme1 = GetInterfaceScheme(1);
    const CSchemeState* s0 = scheme1 != nullptr ? scheme1->GetState(0) : nullptr;
    const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    int32_t widest = 0;
    if (font != nullptr)
        for (CMenuItem* item : items)
            widest = std::max(widest, LayoutText(item->text.c_str(), kTextTop | kTextLeft, *font, -1).width);
    // Subtracting a negative look width adds its borders: a widest text of 60 and a width of -8
    // give 68. The minimum of 1 keeps columns from collapsing when there is no font.
    width = std::max(1, widest - (scheme1 != nullptr ? scheme1->width : 0));
    flags &= ~kMenuSeveralColumns;
    const int32_t screenW = InterfaceTables.screenWidth, screenH = InterfaceTables.screenHeight;
    auto roomFor = [&](uint32_t f) {
        const UiRect start = ColumnRect(0, width, f);
        return (f & kMenuUpward) ? start.top : screenH - start.bottom;
    };
    int32_t room = roomFor(flags);
    const int32_t total = int32_t(items.size());
    if (CountFitting(0, flags, room) < total) {
        // The direction turns only if the other side has more room. With a title at 384 to 400 on
        // a screen 480 high, ten rows of 16 need 160 but have 80 below, so they rise into the 384
        // above.
        const int32_t other = roomFor(flags ^ kMenuUpward);
        if (other > room) {
            flags ^= kMenuUpward;
            room = other;
        }
        if (CountFitting(0, flags, room) < total)
            flags |= kMenuSeveralColumns;
    }
    int32_t columns = 0;
    for (size_t start = 0; start < items.size();) {
        const int32_t n = CountFitting(start, flags, room);
        // Without this exit a count of zero would leave start unmoved and the loop would not end.
        if (n <= 0)
            return -1; // not even one row fits
        start += size_t(n);
        ++columns;
    }
    const int64_t needed = int64_t(columns) * width;
    const int32_t left = rect.left, right = screenW - rect.right;
    const int32_t side = (flags & kMenuRightToLeft) ? left : right;
    const int32_t otherSide = (flags & kMenuRightToLeft) ? right : left;
    if (side < needed) {
        if (otherSide < needed)
            return -1;
        flags ^= kMenuRightToLeft;
    }
    return room;
}

// Lays out three cases: a root bar as a row of titles, a root pop-up that has no window and uses r
// as an anchor, and a submenu that places its own window first. Item placing recurses, so nested
// submenus are laid out in the same pass.
int32_t CMenuBar::Place(UiRect& r, uint32_t flags, CScheme* newScheme)
{
    if (newScheme == nullptr)
        newScheme = GetInterfaceScheme(1);
    if (owner == nullptr && !(flags & kMenuPopup)) {
        rect = r;
        scheme = newScheme;
        const int32_t row = RowHeight();
        if (flags & kMenuUpward)
            r.top = r.bottom - row;
        else
            r.bottom = r.top + row;
        // Titles start two title widths apart. At a scale of one, a bar from 0 to 640 puts them at
        // 0, 200, 400 and 600, the last cut to 40 wide, and a fifth is not placed.
        const int32_t itemWidth = MenuBarTitleWidth(), step = InterfaceScaledX(200.0f);
        UiRect itemRect{0, r.top, 0, r.bottom};
        if (flags & kMenuRightToLeft) {
            itemRect.right = r.right;
            itemRect.left = r.right - itemWidth;
        } else {
            itemRect.left = r.left;
            itemRect.right = r.left + itemWidth;
        }
        UiRect last = itemRect;
        last.left = std::max(last.left, r.left);
        last.right = std::max(last.left, std::min(last.right, r.right));
        const size_t n = items.size();
        for (size_t k = 0; k < n; ++k) {
            // Right to left starts at the right edge with the last item, so the titles still read
            // in list order from left to right.
            CMenuItem* item = items[(flags & kMenuRightToLeft) ? n - 1 - k : k];
            if (item->state & kMenuSeparator)
                continue;
            // The bar keeps to the room it was given: a title reaching past it would cover the owner's other
            // items (the interface bar's money). A title with no room left is not placed.
            UiRect placed = itemRect;
            placed.left = std::max(placed.left, r.left);
            placed.right = std::min(placed.right, r.right);
            if (placed.right <= placed.left)
                continue;
            last = placed;
            if (!item->Place(placed, kMenuGroupFirst | kMenuGroupLast, newScheme))
                return 0;
            if (k + 1 < n)
                itemRect.Offset((flags & kMenuRightToLeft) ? -step : step, 0);
        }
        if (flags & kMenuRightToLeft)
            r.left = last.left;
        else
            r.right = last.right;
        rect = r;
        return 1;
    }
    if (owner != nullptr) {
        if (!PlaceWindow(r, flags, newScheme))
            return 0;
    } else {
        rect = r;
    }
    scheme = newScheme;
    // Items of an owned submenu start hidden and wait for ShowItems, while those of a root pop-up
    // get no hidden bit here.
    uint32_t childFlags = flags | kMenuPopup | (owner != nullptr ? kMenuHidden : 0);
    int32_t width = 1;
    int32_t limit = PlanColumns(childFlags, width);
    if (limit < 0) {
        // The columns fit on neither side: one column, clipped by the screen, instead of no progress.
        limit = INT_MAX;
        childFlags &= ~kMenuSeveralColumns;
    }
    for (size_t start = 0, column = 0; start < items.size(); ++column) {
        const int32_t fitting = CountFitting(start, childFlags, limit);
        // At least one item is taken per column, so start advances even when nothing fits.
        const size_t n = size_t(std::max(fitting, 1));
        const size_t first = start, last = std::min(items.size(), start + n) - 1;
        UiRect current = ColumnRect(int32_t(column), width, childFlags);
        for (size_t k = 0; k <= last - first; ++k) {
            // An upward column is filled from its bottom row, so it takes its items last to first
            // and still reads in order from the top.
            const size_t index = (childFlags & kMenuUpward) ? last - k : first + k;
            uint32_t itemFlags = childFlags;
            if (StepItem(index, first, last, itemFlags, current) == 0)
                continue;
            UiRect placed = current;
            if (!items[index]->Place(placed, itemFlags, newScheme))
                return 0;
        }
        start = last + 1;
    }
    return 1;
}
