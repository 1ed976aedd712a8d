// CToolTip: the small text window that opens near the pointer when it has rested over a control (or any hot
// rectangle) for a timer step. It lives in the top-level window list, hidden until the pointer rests; moving
// inside the hot rectangle restarts the wait, leaving it hides the tip at once, and a suppressed tip (its
// control hidden or disabled) never shows.
#pragma once
#include "foundation/string.h"
#include "ui/window.h"

#include <cstdint>

class CControl;

// Tip flags.
constexpr uint32_t kToolTipHidden = 0x4000;
constexpr uint32_t kToolTipPlaced = 0x8000;
constexpr uint32_t kToolTipSuppressed = 0x10000;
constexpr uint32_t kToolTipRight = 0x20000000;
constexpr uint32_t kToolTipCentred = 0x40000000;

// The default look of tips.
constexpr int32_t kLookToolTip = 19;
// How far below the pointer a tip opens, in design pixels.
constexpr int32_t kToolTipDrop = 24;

class CToolTip : public CWindow
{
public:
    ~CToolTip() override;

    // alignment 0 left, 1 centred, 2 right; a negative look means the default look. The tip opens at the tip
    // rectangle's top-left corner (the hot rectangle's without one), as large as its text; hidden, placed and on
    // the top-level list. 1, or 0 when it could not be made.
    int32_t Create(const char* text, const UiRect& hot, int32_t alignment, int32_t look, const UiRect* tipRect,
                   CWindow* owner);
    // Makes a tip over the control, with the control as owner, and gives it to the control (replacing its old
    // one); with no tip the control's tip is dropped.
    static int32_t Attach(CToolTip* tip, const char* text, CControl* control, int32_t alignment, int32_t look,
                          const UiRect* tipRect);
    // Off: suppressed, hidden and redrawn, the rest forgotten; on: no longer suppressed.
    void Enable(int32_t on);

    int32_t Close() override;
    int32_t GetVisualState() override { return (state & kToolTipHidden) ? -1 : 0; }
    const char* GetCaption() override { return text.c_str(); }
    uint32_t GetTextFlags() override;
    int32_t HitTest(int32_t, int32_t) override { return 0; }
    int32_t OnTimer(uint32_t time) override;

    const CString& Text() const { return text; }
    const UiRect& HotRect() const { return hot; }

    uint32_t state = kToolTipHidden;
    int32_t timer = -1; // the rest time; -1 none

private:
    void Hide();

    CString text;
    UiRect hot;
    CWindow* owner = nullptr; // not counted: the owner holds the tip
    int32_t lastX = -1, lastY = -1;
};
