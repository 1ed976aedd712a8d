#include "ui/list_box.h"

#include "gameview/input.h"
#include "ui/bitmap_font.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

int32_t LowerByte(char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : static_cast<unsigned char>(c);
}

bool EqualNoCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (LowerByte(a[i]) != LowerByte(b[i]))
            return false;
    return true;
}

uint32_t ListStateFromStyle(uint32_t style)
{
    uint32_t s = CControl::StateFromStyle(style);
    if (style & 0x4000)
        s |= kListModeNone;
    else if (style & 0x800)
        s |= kListModeExtended;
    else if (style & 0x8)
        s |= kListModeMultiple;
    if (style & 0x2)
        s |= kListSorted;
    if (style & (0x1000 | 0x200000))
        s |= kViewVBarAlways;
    if (style & 0x100000)
        s |= kViewHBarAlways;
    if (style & 0x10)
        s |= kViewNoVBar;
    if (style & 0x20)
        s |= kViewNoHBar;
    if (!(style & 0x400))
        s |= kListKeepsFocus;
    if (style & kStyleBorder)
        s |= kListCoded;
    return s;
}

} // namespace

uint32_t CListRow::GetTextFlags()
{
    return ((flags & kRowCoded) ? 0xE0u : 0xA0u) | ((flags & kRowRightAligned) ? kTextRight : kTextLeft) |
           (uint32_t(offset) & 0x3FF) << 12;
}

CListBox::~CListBox()
{
    DropRows();
}

int32_t CListBox::Create(uint32_t style, const UiRect& r, CDialog* newParent, int32_t newId, CScheme* look)
{
    if (look == nullptr)
        look = GetInterfaceScheme(kLookList);
    if (look == nullptr)
        return 0;
    const uint32_t flags = (style & kStylePopup) ? kCreatePixels : 0;
    if (!CScrollView::Create(ListStateFromStyle(style), r, look, newParent, newId, flags))
        return 0;
    rowLook = LookNamedBy(look, 0);
    if (rowLook == nullptr)
        rowLook = look;
    if (state & kViewVBarAlways)
        UpdateVScrollBar(0, 0);
    if (state & kViewHBarAlways)
        UpdateHScrollBar(0, 0);
    return 1;
}

CScheme* CListBox::RowLook()
{
    return rowLook != nullptr ? rowLook : scheme;
}

int32_t CListBox::RowHeight()
{
    const CScheme* look = RowLook();
    const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr;
    const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    return font != nullptr && font->height > 0 ? font->height : 16;
}

int32_t CListBox::RowsThatFit()
{
    UiRect client;
    GetClientRect(client);
    return std::max(0, client.Height() / RowHeight());
}

int32_t CListBox::TextWidth(const char* text)
{
    const CScheme* look = RowLook();
    const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr;
    const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    if (font == nullptr)
        return 0;
    return LayoutText(text, (state & kListCoded) ? 0xC0 : 0x80, *font, -1).width;
}

int32_t CListBox::WidestText()
{
    int32_t widest = 0;
    for (const std::string& t : texts)
        widest = std::max(widest, TextWidth(t.c_str()));
    return widest;
}

bool CListBox::IsSelected(int32_t index) const
{
    const int32_t mode = Mode();
    if (mode >= 2 && index >= 0 && size_t(index) < selection.size() && selection[size_t(index)])
        return true;
    return index == current;
}

void CListBox::DropRows()
{
    for (CListRow* row : rows)
        row->Release();
    rows.clear();
}

CListRow* CListBox::MakeRow(int32_t index, int32_t slot)
{
    UiRect client;
    GetClientRect(client);
    const int32_t h = RowHeight();
    const UiRect r{client.left, client.top + slot * h, client.right, client.top + (slot + 1) * h};
    auto* row = new CListRow;
    row->text = texts[size_t(index)];
    row->offset = hBarOffset();
    row->flags = (uint32_t(styles[size_t(index)]) | 0x80) << 8 | ((state & kListCoded) ? kRowCoded : 0) |
                 ((state & kListRightAligned) ? kRowRightAligned : 0) | (IsSelected(index) ? 0 : kRowNotSelected);
    if (!row->Create(r, RowLook()))
        row->Create(r, nullptr);
    if (!(state & kControlHidden))
        row->UpdateLook();
    return row;
}

void CListBox::RebuildRows()
{
    DropRows();
    const int32_t shown = std::min(RowsThatFit(), GetCount() - top);
    for (int32_t i = 0; i < shown; ++i)
        rows.push_back(MakeRow(top + i, i));
}

void CListBox::ShowFrom(int32_t newTop)
{
    const int32_t shift = newTop - top;
    top = newTop;
    const int32_t shown = int32_t(rows.size());
    if (shift == 0)
        return;
    if (shift >= shown || -shift >= shown) {
        RebuildRows();
        return;
    }
    // A chat that grows by a line scrolls by one: the rows that stay only move.
    const int32_t h = RowHeight();
    if (shift > 0) {
        for (int32_t i = 0; i < shift; ++i)
            rows[size_t(i)]->Release();
        rows.erase(rows.begin(), rows.begin() + shift);
        for (CListRow* row : rows)
            row->MoveBy(0, -shift * h);
    } else {
        for (CListRow* row : rows)
            row->MoveBy(0, -shift * h);
        std::vector<CListRow*> above;
        for (int32_t i = 0; i < -shift; ++i)
            above.push_back(MakeRow(top + i, i));
        rows.insert(rows.begin(), above.begin(), above.end());
    }
    const int32_t wanted = std::max(0, std::min(RowsThatFit(), GetCount() - top));
    while (int32_t(rows.size()) > wanted) {
        rows.back()->Release();
        rows.pop_back();
    }
    while (int32_t(rows.size()) < wanted)
        rows.push_back(MakeRow(top + int32_t(rows.size()), int32_t(rows.size())));
}

void CListBox::RefreshRow(int32_t index)
{
    if (index < top || index - top >= int32_t(rows.size()))
        return;
    CListRow* row = rows[size_t(index - top)];
    const uint32_t flags = (row->flags & ~kRowNotSelected) | (IsSelected(index) ? 0 : kRowNotSelected);
    if (flags != row->flags) {
        row->flags = flags;
        if (!(state & kControlHidden))
            row->UpdateLook();
    }
}

CWindow* CListBox::GetChild(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (size_t(index) < rows.size())
        return rows[size_t(index)];
    index -= int32_t(rows.size());
    for (CWindow* w :
         {static_cast<CWindow*>(HScrollBar()), static_cast<CWindow*>(VScrollBar()), static_cast<CWindow*>(Corner())})
        if (w != nullptr && index-- == 0)
            return w;
    return nullptr;
}

int32_t CListBox::InsertItem(int32_t index, const char* text, int32_t style)
{
    if (text == nullptr)
        text = "";
    if (index < 0 || index > GetCount())
        return 0;
    const int32_t width = TextWidth(text);
    const int32_t newCount = GetCount() + 1;
    const int32_t changesBefore = barChanges;
    // Each bar made narrows the client area, which may call for the other one.
    for (int32_t pass = 0; pass < 4; ++pass) {
        const int32_t changes = barChanges;
        const int32_t fit = RowsThatFit();
        if (newCount > fit && (VScrollBar() != nullptr || !(state & kViewNoVBar)))
            UpdateVScrollBar(0, newCount - fit);
        UiRect client;
        GetClientRect(client);
        const int32_t excess = width - client.Width();
        if (excess > 0) {
            if (HScrollBar() != nullptr)
                UpdateHScrollBar(0, std::max(excess, HScrollBar()->Maximum()));
            else if (!(state & kViewNoHBar))
                UpdateHScrollBar(0, excess);
        }
        if (barChanges == changes)
            break;
    }
    const bool barsMade = barChanges != changesBefore;
    if (state & kListSorted) {
        index = GetCount();
        for (int32_t i = 0; i < GetCount(); ++i)
            if (std::strcmp(texts[size_t(i)].c_str(), text) > 0) { // byte by byte, case-sensitive
                index = i;
                break;
            }
    }
    texts.insert(texts.begin() + index, text);
    styles.insert(styles.begin() + index, uint8_t(style));
    if (Mode() >= 2)
        selection.insert(selection.begin() + index, uint8_t(0));
    if (current >= index)
        ++current;
    bool rebuild = barsMade;
    if (index < top) {
        if (!(state & kViewNoVBar)) {
            ++top; // the shown items stay
            if (VScrollBar() != nullptr)
                VScrollBar()->SetPos(top, 1);
        } else {
            rebuild = true;
        }
        if (!rebuild)
            return 1;
    }
    if (rebuild) {
        RebuildRows();
        return 1;
    }
    const int32_t fit = RowsThatFit();
    const int32_t slot = index - top;
    if (slot < 0 || slot >= fit || slot > int32_t(rows.size()))
        return 1;
    if (int32_t(rows.size()) >= fit) {
        rows.back()->Release();
        rows.pop_back();
    }
    const int32_t h = RowHeight();
    for (size_t i = size_t(slot); i < rows.size(); ++i)
        rows[i]->MoveBy(0, h);
    rows.insert(rows.begin() + slot, MakeRow(index, slot));
    return 1;
}

void CListBox::UpdateVerticalRange()
{
    const int32_t need = GetCount() - RowsThatFit();
    if (VScrollBar() != nullptr)
        UpdateVScrollBar(0, std::max(need, 0));
}

int32_t CListBox::DeleteString(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return 0;
    const int32_t changesBefore = barChanges;
    texts.erase(texts.begin() + index);
    if (size_t(index) < styles.size())
        styles.erase(styles.begin() + index);
    if (Mode() >= 2 && size_t(index) < selection.size())
        selection.erase(selection.begin() + index);
    if (current == index)
        current = -1;
    else if (current > index)
        --current;
    if (index < top)
        --top;
    for (int32_t pass = 0; pass < 2; ++pass) {
        UpdateVerticalRange();
        if (HScrollBar() != nullptr) {
            UiRect client;
            GetClientRect(client);
            UpdateHScrollBar(0, std::max(0, WidestText() - client.Width()));
        }
    }
    const int32_t fit = RowsThatFit();
    bool rebuild = barChanges != changesBefore;
    if (top > 0 && top + fit > GetCount()) {
        --top;
        rebuild = true;
    }
    if (VScrollBar() != nullptr && VScrollBar()->Maximum() > VScrollBar()->Minimum())
        VScrollBar()->SetPos(top, 1);
    if (rebuild) {
        RebuildRows();
        return 1;
    }
    const int32_t slot = index - top;
    if (slot < 0 || slot >= int32_t(rows.size()))
        return 1;
    rows[size_t(slot)]->Release();
    rows.erase(rows.begin() + slot);
    const int32_t h = RowHeight();
    for (size_t i = size_t(slot); i < rows.size(); ++i)
        rows[i]->MoveBy(0, -h);
    const int32_t next = top + int32_t(rows.size());
    if (next < GetCount() && int32_t(rows.size()) < fit)
        rows.push_back(MakeRow(next, int32_t(rows.size())));
    return 1;
}

void CListBox::ResetContent()
{
    DropRows();
    texts.clear();
    selection.clear();
    styles.clear();
    top = 0;
    current = -1;
    if (VScrollBar() != nullptr)
        UpdateVScrollBar(0, 0);
    if (HScrollBar() != nullptr)
        UpdateHScrollBar(0, 0);
    RebuildRows();
}

int32_t CListBox::AddStrings(const std::vector<CString>& strings)
{
    for (const CString& s : strings)
        InsertItem(GetCount(), s.c_str(), 0);
    return 1;
}

int32_t CListBox::GetItemText(int32_t index, CString& out) const
{
    if (index < 0 || index >= GetCount())
        return -1;
    out = texts[size_t(index)].c_str();
    return int32_t(texts[size_t(index)].size());
}

int32_t CListBox::FindPrefix(int32_t start, const char* prefix) const
{
    const int32_t count = GetCount();
    if (prefix == nullptr || start < -1 || start >= count)
        return -1;
    const size_t n = std::strlen(prefix);
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t i = (start + k) % count;
        if (i == start)
            break;
        const std::string& t = texts[size_t(i)];
        if (t.size() >= n && EqualNoCase(t.c_str(), prefix, n))
            return i;
    }
    return -1;
}

int32_t CListBox::FindStringExact(int32_t start, const char* text) const
{
    const int32_t count = GetCount();
    if (text == nullptr || start < -1 || start >= count)
        return -1;
    const size_t n = std::strlen(text);
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t i = (start + k) % count;
        if (i == start)
            break;
        const std::string& t = texts[size_t(i)];
        if (t.size() == n && EqualNoCase(t.c_str(), text, n))
            return i;
    }
    return -1;
}

int32_t CListBox::SelectString(int32_t start, const char* text)
{
    if (Mode() == 2)
        return -1;
    const int32_t index = FindStringExact(start, text);
    if (index >= 0)
        SetCurSel(index);
    return index;
}

int32_t CListBox::SetCurSel(int32_t index)
{
    if (Mode() != 0 || index < -1 || index >= GetCount())
        return -1;
    const int32_t old = current;
    current = index;
    RefreshRow(old);
    RefreshRow(index);
    if (index >= 0)
        EnsureVisible(index);
    return index;
}

void CListBox::SetSel(int32_t index, int32_t on)
{
    if (Mode() < 2 || index < -1 || index >= GetCount())
        return;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (index == -1 || i == index) {
            selection[size_t(i)] = on ? 1 : 0;
            RefreshRow(i);
        }
}

int32_t CListBox::GetSel(int32_t index) const
{
    return IsSelected(index) ? 1 : 0;
}

void CListBox::FlipSelection(int32_t index)
{
    if (index < 0 || size_t(index) >= selection.size())
        return;
    selection[size_t(index)] ^= 1;
    RefreshRow(index);
}

void CListBox::EnsureVisible(int32_t index)
{
    if (GetCount() == 0)
        return;
    index = std::clamp(index, 0, GetCount() - 1);
    const int32_t fit = std::max(1, RowsThatFit());
    int32_t newTop = top;
    if (index < top)
        newTop = index;
    else if (index >= top + fit)
        newTop = index - fit + 1;
    if (newTop == top)
        return;
    ShowFrom(newTop);
    if (VScrollBar() != nullptr)
        VScrollBar()->SetPos(top, 1);
}

void CListBox::SetTopIndex(int32_t index)
{
    top = std::clamp(index, 0, std::max(0, GetCount() - 1));
    RebuildRows();
    if (VScrollBar() != nullptr)
        VScrollBar()->SetPos(top, 1);
}

int32_t CListBox::ScrollTo(int32_t index, int32_t notify)
{
    index = std::clamp(index, 0, std::max(0, GetCount() - 1));
    if (index == top)
        return 0;
    top = index;
    RebuildRows();
    if (VScrollBar() != nullptr && !fromBar)
        VScrollBar()->SetPos(top, 1);
    if (notify)
        Notify(kMsgScrollFinal, top);
    return 1;
}

void CListBox::SetHorizontalOffset(int32_t offset)
{
    for (CListRow* row : rows) {
        row->offset = offset;
        if (!(state & kControlHidden))
            row->UpdateLook();
    }
}

void CListBox::SetRightAligned(int32_t on)
{
    if (on)
        state |= kListRightAligned;
    else
        state &= ~kListRightAligned;
    RebuildRows();
}

int32_t CListBox::Notify(uint32_t code, int32_t value)
{
    return NotifyTopLevel(code, value);
}

int32_t CListBox::ItemFromPoint(int32_t x, int32_t y)
{
    UiRect client;
    GetClientRect(client);
    if (x < client.left || x >= client.right || y < client.top || y >= client.bottom)
        return -1;
    const int32_t slot = (y - client.top) / RowHeight();
    if (slot >= int32_t(rows.size()))
        return -1;
    return top + slot;
}

int32_t CListBox::OnLButtonDown(int32_t x, int32_t y, uint32_t flags)
{
    if (CWindow* child = CapturingChild()) {
        child->AddRef();
        const int32_t answer = child->OnLButtonDown(x, y, flags);
        child->Release();
        return answer;
    }
    AddRef(); // a notification may close the dialog
    TakeFocus(1);
    const int32_t mode = Mode();
    const int32_t index = mode == 1 ? -1 : ItemFromPoint(x, y);
    if (index >= 0) {
        if (mode == 0) {
            if (index != current)
                SetCurSel(index);
        } else if (mode == 2) {
            FlipSelection(index);
        } else {
            const bool shift = (flags & kInputShift) != 0, control = (flags & kInputControl) != 0;
            if (shift && current > 0) {
                const int32_t from = std::min(current, index), to = std::max(current, index);
                for (int32_t i = 0; i < GetCount(); ++i) {
                    const bool inside = i >= from && i <= to;
                    if (inside && !selection[size_t(i)]) {
                        selection[size_t(i)] = 1;
                        RefreshRow(i);
                        Notify(kMsgSelectionChanged, i);
                    } else if (!inside && !control && selection[size_t(i)]) {
                        selection[size_t(i)] = 0;
                        RefreshRow(i);
                    }
                }
            } else if (control && !shift) {
                const int32_t old = current;
                current = index;
                RefreshRow(old);
                FlipSelection(index);
            } else {
                const int32_t old = current;
                std::fill(selection.begin(), selection.end(), uint8_t(0));
                current = index;
                selection[size_t(index)] = 1;
                for (int32_t i = top; i < top + int32_t(rows.size()); ++i)
                    RefreshRow(i);
                RefreshRow(old);
            }
        }
        Notify(kMsgSelectionChanged, index);
    }
    Release();
    return 1;
}

int32_t CListBox::OnLButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    if (CWindow* child = CapturingChild()) {
        child->AddRef();
        const int32_t answer = child->OnLButtonUp(x, y, flags);
        child->Release();
        return answer;
    }
    ReleaseCapture((state & kListKeepsFocus) != 0);
    return 1;
}

int32_t CListBox::OnLButtonDblClk(int32_t x, int32_t y, uint32_t)
{
    if (ItemFromPoint(x, y) >= 0)
        Notify(kMsgLButtonDblClk, PointParam(x, y));
    return 1;
}

int32_t CListBox::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    if (CapturingChild() != nullptr)
        return CScrollView::OnMouseMove(x, y, flags);
    if (!(flags & 0x02)) {
        state &= ~(kListDragArmed | kListDragging);
        if (!(flags & 0x01)) {
            int32_t capture = 0;
            CWindow* focusOwner = owner != nullptr ? static_cast<CWindow*>(owner) : static_cast<CWindow*>(parent);
            if (focusOwner != nullptr && focusOwner->GetFocusChild(&capture) == this && capture)
                ReleaseCapture(true);
        }
        return 0;
    }
    if (!(state & kListDragArmed)) {
        dragX = int16_t(x);
        dragY = int16_t(y);
        state |= kListDragArmed;
        TakeFocus(1);
        return 0;
    }
    const int32_t dx = std::abs(x - dragX), dy = std::abs(y - dragY);
    const int32_t d = std::max(dx, dy) + std::min(dx, dy) / 2;
    if (!(state & kListDragging) && float(d) >= 5.0f * InterfaceTables.scaleX)
        state |= kListDragging;
    if (!(state & kListDragging))
        return 0;
    const int32_t h = RowHeight();
    const int32_t moved = y - dragY;
    if (std::abs(moved) >= h) {
        const int32_t last = std::max(0, GetCount() - RowsThatFit());
        ScrollTo(std::clamp(top - moved / h, 0, last), 1);
        // The pointer stays at the drag's origin, so the next move measures from there again.
        MouseX = dragX * 8;
        MouseY = dragY * 8;
    }
    return 0;
}

int32_t CListBox::OnRButtonUp(int32_t x, int32_t y, uint32_t)
{
    if (state & kListDragging) {
        state &= ~(kListDragArmed | kListDragging);
        ReleaseCapture((state & kListKeepsFocus) != 0);
        return 1;
    }
    state &= ~kListDragArmed;
    Notify(kMsgRButtonUp, PointParam(x, y));
    return 1;
}

namespace {

// Home and End go to the ends of the list as Page Up and Page Down do: players reach for them first.
bool IsFirstKey(int32_t vk)
{
    return vk == kVkPageUp || vk == kVkHome;
}

bool IsLastKey(int32_t vk)
{
    return vk == kVkPageDown || vk == kVkEnd;
}

} // namespace

int32_t CListBox::OnKeyDown(int32_t key, uint32_t flags)
{
    if (current < 0)
        return 0;
    const int32_t character = int32_t(uint32_t(key) >> 8 & 0xFFFF);
    const int32_t vk = key & 0xFF;
    const int32_t oldTop = top;
    const int32_t last = GetCount() - 1;
    int32_t handled = 0;
    AddRef();
    if (character == 13) {
        handled = 1;
        if (current >= top && current - top < int32_t(rows.size())) {
            const UiRect& r = rows[size_t(current - top)]->GetRect();
            Notify(kMsgLButtonDblClk, PointParam((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        }
    } else if (Mode() == 0) {
        int32_t target = -1;
        if (vk == kVkUp && current >= 1)
            target = current - 1;
        else if (vk == kVkDown && current < last)
            target = current + 1;
        else if (IsFirstKey(vk) && current >= 1)
            target = 0;
        else if (IsLastKey(vk) && current < last)
            target = last;
        if (target >= 0) {
            SetCurSel(target);
            Notify(kMsgSelectionChanged, target);
            handled = 1;
        }
    } else if (Mode() == 3) {
        const int32_t old = current;
        if (flags & kInputShift) {
            if (vk == kVkUp && current > 0) {
                --current;
                FlipSelection(current);
            } else if (vk == kVkDown && current < last) {
                ++current;
                FlipSelection(current);
            }
        } else {
            int32_t target = -1;
            if (vk == kVkUp && current > 0)
                target = current - 1;
            else if (vk == kVkDown && current < last)
                target = current + 1;
            else if (IsFirstKey(vk))
                target = 0;
            else if (IsLastKey(vk))
                target = last;
            if (target >= 0) {
                selection[size_t(current)] = 0;
                current = target;
                selection[size_t(target)] = 1;
                RefreshRow(old);
                RefreshRow(target);
            }
        }
        if (current != old) {
            RefreshRow(old);
            handled = 1;
        }
        EnsureVisible(current);
    }
    if (top != oldTop)
        Notify(kMsgScrollFinal, top);
    Release();
    return handled;
}

int32_t CListBox::OnFocus(int32_t gained)
{
    if (!gained)
        state &= ~(kListDragArmed | kListDragging);
    return CScrollView::OnFocus(gained);
}
