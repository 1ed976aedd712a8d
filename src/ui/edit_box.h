// CEdit: one text, single-line or multi-line, with a caret and a selection, drawn through the text layout,
// edited from the input module's key codes, exchanged with the system clipboard as plain text, limited in
// length, scrolled with its bars, and asking its dialog before it takes characters and keys.
#pragma once
#include "ui/scroll_view.h"

#include <string>

// Edit flags (beside the view flags).
constexpr uint32_t kEditCentred = 0x100000;
constexpr uint32_t kEditRight = 0x200000;
constexpr uint32_t kEditSelectionAlways = 0x400000;
constexpr uint32_t kEditCoded = 0x800000;
constexpr uint32_t kEditDigits = 0x1000000;
constexpr uint32_t kEditReadOnly = 0x2000000;
constexpr uint32_t kEditPassword = 0x4000000;
constexpr uint32_t kEditMultiLine = 0x8000000;
constexpr uint32_t kEditKeepColumn = 0x10000000;
constexpr uint32_t kEditKeepLine = 0x20000000;
constexpr uint32_t kEditAutoScroll = 0x40000000;

constexpr int32_t kLookEdit = 6;

// Messages to the dialog.
constexpr uint32_t kMsgEditKey = 262;
constexpr uint32_t kMsgEditEnter = 1281;
constexpr uint32_t kMsgEditChanging = 1024;
constexpr uint32_t kMsgEditChanged = 768;

class CEdit : public CScrollView
{
public:
    int32_t Create(uint32_t style, const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);

    virtual void SetHorizontalOffset(int32_t offset);
    virtual void SetVerticalOffset(int32_t position);
    // The dialog's answer.
    virtual int32_t Notify(uint32_t code, int32_t value);

    const char* GetCaption() override;
    uint32_t GetTextFlags() override;
    uint32_t GetCaretInfo() override;
    const char* GetText() override { return text.c_str(); }
    int32_t SetText(const char* text) override;
    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnClick(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnKeyDown(int32_t key, uint32_t flags) override;
    void ScrollVertical(int32_t position) override { SetVerticalOffset(position); }
    void ScrollHorizontal(int32_t position) override { SetHorizontalOffset(position); }

    // Inserts at the caret in place of the selection; answers the new caret.
    int32_t InsertText(const char* text);
    void DeleteSelection();
    void CopySelection();
    void Paste();
    void UpdateScroll(int32_t textChanged);
    // Never add a horizontal bar.
    void SetMode(int32_t on);

    void SetSelection(int32_t start, int32_t end);
    void SetCaret(int32_t position) { caret = position; }
    int32_t Caret() const { return caret; }
    int32_t SelectionStart() const { return selStart; }
    int32_t SelectionEnd() const { return selEnd; }
    bool HasSelection() const { return selEnd > selStart && selStart >= 0; }
    int32_t Limit() const { return limit; }
    void SetLimit(int32_t newLimit) { limit = newLimit; }
    int32_t HorizontalOffset() const { return hOffset; }
    int32_t VerticalOffset() const { return vOffset; }

private:
    int32_t LineStart(int32_t position) const;
    int32_t LineEnd(int32_t position) const;
    int32_t LineHeight();
    void ClearSelection()
    {
        selStart = 0;
        selEnd = -1;
    }

    int32_t caret = 0;
    int32_t selStart = 0;
    int32_t selEnd = -1;
    int16_t hOffset = 0;
    int16_t vOffset = 0;
    int32_t vLine = 0;
    int32_t limit = 0x7FFFFFFF;
    std::string text;
    std::string shown; // the password form
};
