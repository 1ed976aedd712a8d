// CListBox: a list of text items, each with a style byte that picks a variant of the row look. Only the shown
// items exist as row windows; the list scrolls with its own bars, offers single, multiple, extended and no
// selection, sorted insertion, text search, keyboard moves, double clicks and scrolling by dragging with the
// right button, and reports to its dialog through Notify.
#pragma once
#include "foundation/string.h"
#include "ui/scroll_view.h"

#include <string>
#include <vector>

// List flags (beside the view flags).
constexpr uint32_t kListModeMask = 0x300000;
constexpr uint32_t kListModeSingle = 0x0;
constexpr uint32_t kListModeNone = 0x100000;
constexpr uint32_t kListModeMultiple = 0x200000;
constexpr uint32_t kListModeExtended = 0x300000;
constexpr uint32_t kListSorted = 0x400000;
constexpr uint32_t kListDragArmed = 0x800000;
constexpr uint32_t kListDragging = 0x1000000;
constexpr uint32_t kListKeepsFocus = 0x2000000;
constexpr uint32_t kListCoded = 0x4000000;
constexpr uint32_t kListRightAligned = 0x8000000;

constexpr int32_t kLookList = 6;

// Messages to the dialog.
constexpr uint32_t kMsgSelectionChanged = 17;

// Virtual keys the list and the edit box read.
constexpr int32_t kVkBack = 0x08;
constexpr int32_t kVkPageUp = 0x21;
constexpr int32_t kVkPageDown = 0x22;
constexpr int32_t kVkEnd = 0x23;
constexpr int32_t kVkHome = 0x24;
constexpr int32_t kVkLeft = 0x25;
constexpr int32_t kVkUp = 0x26;
constexpr int32_t kVkRight = 0x27;
constexpr int32_t kVkDown = 0x28;
constexpr int32_t kVkInsert = 0x2D;
constexpr int32_t kVkDelete = 0x2E;
constexpr int32_t kVkSelectAll = 0x41; // A, with Control

// Input flags of the modifiers.
constexpr uint32_t kInputShift = 0x04;
constexpr uint32_t kInputControl = 0x08;

// Row flags.
constexpr uint32_t kRowNotSelected = 0x1;
constexpr uint32_t kRowCoded = 0x10000;
constexpr uint32_t kRowRightAligned = 0x20000;

// One shown item: its visual state is the style byte and the selection bit.
class CListRow : public CWindow
{
public:
    int32_t GetVisualState() override { return (flags & 0x4000) ? -1 : int32_t(flags & 0x3FFF); }
    const char* GetCaption() override { return text.c_str(); }
    uint32_t GetTextFlags() override;

    std::string text;
    int32_t offset = 0;
    uint32_t flags = kRowNotSelected;
};

class CListBox : public CScrollView
{
public:
    ~CListBox() override;

    int32_t Create(uint32_t style, const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);

    virtual void SetHorizontalOffset(int32_t offset);
    // 0 when top does not change; sends 277 when it does and notify is set.
    virtual int32_t ScrollTo(int32_t index, int32_t notify);
    // Sends to the outermost dialog with the list's id.
    virtual int32_t Notify(uint32_t code, int32_t value);
    // Single mode only; -1 clears the selection.
    virtual int32_t SetCurSel(int32_t index);

    CWindow* GetChild(int32_t index) override;
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnRButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonDblClk(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnKeyDown(int32_t key, uint32_t flags) override;
    int32_t OnFocus(int32_t gained) override;
    void ScrollVertical(int32_t position) override
    {
        fromBar = true; // the bar's thumb is where the user put it
        ScrollTo(position, 1);
        fromBar = false;
    }
    void ScrollHorizontal(int32_t position) override { SetHorizontalOffset(position); }

    int32_t InsertItem(int32_t index, const char* text, int32_t style);
    int32_t DeleteString(int32_t index);
    void ResetContent();
    int32_t AddStrings(const std::vector<CString>& strings);
    int32_t GetItemText(int32_t index, CString& out) const;
    int32_t FindPrefix(int32_t start, const char* prefix) const;
    int32_t FindStringExact(int32_t start, const char* text) const;
    int32_t SelectString(int32_t start, const char* text);
    void SetSel(int32_t index, int32_t on);
    int32_t GetSel(int32_t index) const;
    void EnsureVisible(int32_t index);
    void SetTopIndex(int32_t index);
    int32_t ItemFromPoint(int32_t x, int32_t y);
    void SetRightAligned(int32_t on);

    int32_t GetCount() const { return int32_t(texts.size()); }
    int32_t GetCurSel() const { return current; }
    int32_t GetTopIndex() const { return top; }
    int32_t Mode() const { return int32_t((state & kListModeMask) >> 20); }
    const std::vector<CListRow*>& Rows() const { return rows; }
    int32_t RowHeight();
    // Rows that fit in the client area.
    int32_t RowsThatFit();
    // The widest row text in pixels, in the rows' font.
    int32_t WidestText();

protected:
    void RebuildRows();
    // The rows from this top index: those still shown are moved, only the others are made or dropped.
    void ShowFrom(int32_t newTop);
    bool IsSelected(int32_t index) const;
    void RefreshRow(int32_t index);
    CListRow* MakeRow(int32_t index, int32_t slot);
    void DropRows();
    int32_t TextWidth(const char* text);
    void UpdateVerticalRange();
    void FlipSelection(int32_t index);
    CScheme* RowLook();

    std::vector<std::string> texts;
    std::vector<uint8_t> selection;
    std::vector<uint8_t> styles;
    int32_t current = -1;
    std::vector<CListRow*> rows; // counted
    int32_t top = 0;
    int16_t dragX = 0;
    int16_t dragY = 0;
    CScheme* rowLook = nullptr;
    bool fromBar = false;
    int32_t hBarOffset() const { return HScrollBar() != nullptr ? HScrollBar()->GetPos() : 0; }
};
