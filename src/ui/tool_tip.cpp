/*
 * Sizes a small text window to its text, then shows or hides it as the pointer rests inside or
 * leaves a hot rectangle. Creation puts the window hidden on the top-level list; from then on
 * OnTimer drives it, using the last pointer position and the time stored with it. The bits in
 * state decide what GetVisualState answers, so a change of the hidden bit needs an UpdateLook
 * after it to take effect.
 */
#include "ui/tool_tip.h"

#include "gameview/input.h"
#include "ui/bitmap_font.h"
#include "ui/control.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

#include <algorithm>
#include <cmath>

CToolTip::~CToolTip() = default;

uint32_t CToolTip::GetTextFlags()
{
    // Neither side bit is set for a centred tip; AlignRect reads that combination as centred too.
    if (state & kToolTipCentred)
        return 0;
    return (state & kToolTipRight) ? kTextRight : kTextLeft;
}

int32_t CToolTip::Create(const char* newText, const UiRect& newHot, int32_t alignment, int32_t look,
                         const UiRect* tipRect, CWindow* newOwner)
{
    CScheme* scheme = GetInterfaceScheme(look < 0 ? kLookToolTip : look);
    text = newText != nullptr ? newText : "";
    hot = newHot;
    owner = newOwner;
    timer = -1;
    state = kToolTipHidden;
    if (alignment == 1)
        state |= kToolTipCentred;
    else if (alignment == 2)
        state |= kToolTipRight;
    int32_t w = 0, h = 0;
    const CSchemeState* s0 = scheme != nullptr ? scheme->GetState(0) : nullptr;
    if (const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr) {
        // The width of -1 switches word wrap off, so the longest line sets the width.
        const TextSize size = LayoutText(text.c_str(), 0, *font, -1);
        w = size.width;
        h = size.height;
    }
    // A look without a fixed size keeps its frame as negative sizes: taking them away adds the frame.
    if (scheme != nullptr) {
        // For example, a text 50 wide in a look of width -8 gives a window 58 wide.
        w -= scheme->width;
        h -= scheme->height;
    }
    const UiRect& at = tipRect != nullptr ? *tipRect : hot;
    const UiRect r{at.left, at.top, at.left + std::max(1, w), at.top + std::max(1, h)};
    if (!CWindow::Create(r, scheme))
        return 0;
    // Set only once the window exists: after a failed creation Close returns at once and leaves
    // the top-level list alone.
    state |= kToolTipPlaced;
    AddTopLevelWindow(this);
    UpdateLook();
    return 1;
}

int32_t CToolTip::Attach(CToolTip* tip, const char* text, CControl* control, int32_t alignment, int32_t look,
                         const UiRect* tipRect)
{
    if (control == nullptr)
        return 0;
    if (tip == nullptr) {
        if (CToolTip* old = control->GetToolTip()) {
            old->Close();
            control->SetToolTip(nullptr);
        }
        return 1;
    }
    if (!tip->Create(text, control->GetRect(), alignment, look, tipRect, control))
        return 0;
    // A control may pass in the tip it already has; closing that one here would undo the placement
    // Create has just made.
    if (CToolTip* old = control->GetToolTip(); old != nullptr && old != tip)
        old->Close();
    control->SetToolTip(tip);
    return 1;
}

void CToolTip::Hide()
{
    // OnTimer calls this on every step with the pointer outside, so the early return saves a look
    // update each time.
    if (state & kToolTipHidden)
        return;
    state |= kToolTipHidden;
    UpdateLook();
}

void CToolTip::Enable(int32_t on)
{
    if (on) {
        state &= ~kToolTipSuppressed;
        return;
    }
    state |= kToolTipSuppressed | kToolTipHidden;
    UpdateLook();
    timer = -1;
}

int32_t CToolTip::Close()
{
    if (!(state & kToolTipPlaced))
        return 1;
    state &= ~kToolTipPlaced;
    Hide();
    // Taking it off the list closes it again; the placed bit is clear by then.
    AddRef();
    // The extra reference keeps the object alive until the list has let go of it, even if the list
    // held the last one.
    RemoveTopLevelWindow(this);
    Release();
    return 1;
}

int32_t CToolTip::OnTimer(uint32_t time)
{
    const int32_t x = MouseX / 8, y = MouseY / 8;
    const bool inside = x >= hot.left && x < hot.right && y >= hot.top && y < hot.bottom;
    if (!(state & kToolTipSuppressed) && inside && (owner == nullptr || ChildWindowFromPoint(x, y) == owner)) {
        // Say the pointer arrives at time 100: the position and 100 are stored. A step at 150 with
        // the same position opens the tip; with another position it stores 150 and waits again.
        // Once visible, the tip stays where it is while the pointer moves inside.
        const bool still = x == lastX && y == lastY;
        // A hidden tip waits for the pointer to rest: a move restarts the wait.
        if (timer != -1 && uint32_t(timer) < time && (still || !(state & kToolTipHidden))) {
            if (state & kToolTipHidden) {
                const int32_t w = rect.Width(), h = rect.Height();
                const int32_t screenW = InterfaceTables.screenWidth, screenH = InterfaceTables.screenHeight;
                int32_t left = x, top = y + InterfaceScaledY(float(kToolTipDrop));
                // At the right edge the tip slides left: x 750 with width 120 on a screen of 800
                // gives left 680. At the bottom it flips above the pointer instead, since sliding
                // up could cover the pointer.
                if (left + w > screenW)
                    left = screenW - w;
                if (top + h > screenH)
                    top = y - h;
                MoveBy(left - rect.left, top - rect.top);
                state &= ~kToolTipHidden;
                UpdateLook();
            }
        } else if (still && timer != -1) {
            // still resting: keep waiting
        } else {
            lastX = x;
            lastY = y;
            timer = int32_t(time);
        }
        return 0;
    }
    // Forgetting the time makes a returning pointer wait from the start.
    timer = -1;
    Hide();
    return 0;
}
