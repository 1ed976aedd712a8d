/*
 * Turns the scroll base's fractions into whole positions of a range and back. On mouse input the
 * base calls FilterFraction to snap a fraction, then Changed, which stores the position and
 * reports it. SetPos and SetRange go the other way and move the thumb through SetFraction, which
 * sends no report. Scroll bars refuse positions outside the range and hide when it is empty;
 * sliders do neither.
 */
#include "ui/scroll_bar.h"

#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"

#include <algorithm>

float FractionOf(int32_t position, int32_t minimum, int32_t maximum)
{
    if (maximum == minimum)
        return 0.0f;
    // Widened to 64 bits because the difference of two 32-bit values can overflow. The result is
    // not clamped.
    return float(int64_t(position) - minimum) / float(int64_t(maximum) - minimum);
}

int32_t PositionOf(float f, int32_t minimum, int32_t maximum)
{
    // Adding a half before the cut rounds to the nearest: in 0 to 10 a fraction of 0.26 gives 3.1,
    // so position 3.
    return int32_t(float(minimum) + f * float(int64_t(maximum) - minimum) + 0.5f);
}

float SnapFraction(float f, int32_t step, int32_t minimum, int32_t maximum)
{
    // In 0 to 4, a fraction of 0.5 is position 2; step 1 makes it 1 and the answer 0.25.
    int32_t p = PositionOf(f, minimum, maximum);
    if (step == 1 && p > minimum)
        --p;
    else if (step == -1 && p < maximum)
        ++p;
    return FractionOf(p, minimum, maximum);
}

namespace {

// The creation flags of a bar: pixels for a pop-up style, and the end a fixed-size look keeps to.
uint32_t BarCreationFlags(uint32_t style, bool vertical)
{
    uint32_t flags = (style & kStylePopup) ? kCreatePixels : 0;
    if (style & 2)
        flags |= vertical ? kCreateKeepTop : kCreateKeepLeft;
    else if (style & 4)
        flags |= vertical ? kCreateKeepBottom : kCreateKeepRight;
    return flags;
}

void ReportPosition(CControl& control, int32_t position, int32_t final)
{
    if (control.GetId() == -1)
        return;
    control.NotifyTopLevel(final ? kMsgScrollFinal : kMsgScrollTrack, position);
}

} // namespace

int32_t CScrollBar::Create(uint32_t style, const UiRect& r, CDialog* newParent, int32_t newId, CScheme* look)
{
    const bool vertical = (style & 1) != 0;
    if (look == nullptr)
        look = GetInterfaceScheme(vertical ? kLookVScrollBar : kLookHScrollBar);
    if (look == nullptr)
        return 0;
    const uint32_t s = StateFromStyle(style) | (vertical ? kScrollVertical : 0);
    return ScrollBase::Create(s, r, newParent, newId, look, LookNamedBy(look, 0), BarCreationFlags(style, vertical));
}

void CScrollBar::Changed(float f, int32_t final)
{
    // Stored first, so a handler that asks GetPos sees the new value.
    position = PositionOf(f, minimum, maximum);
    NotifyPosition(position, final);
}

void CScrollBar::NotifyPosition(int32_t p, int32_t final)
{
    ReportPosition(*this, p, final);
}

int32_t CScrollBar::SetPos(int32_t p, int32_t redraw)
{
    if (p < minimum || p > maximum)
        return 0;
    position = p;
    SetFraction(FractionOf(p, minimum, maximum));
    if (redraw)
        UpdateLook();
    return 1;
}

void CScrollBar::SetRange(int32_t newMinimum, int32_t newMaximum, int32_t redraw)
{
    minimum = newMinimum;
    maximum = newMaximum;
    // Returns before the clamp, leaving position and thumb as they were.
    if (minimum >= maximum) {
        if (!(state & (kControlDisabled | kControlHidden)))
            ShowItem(0);
        return;
    }
    position = std::clamp(position, minimum, maximum);
    SetFraction(FractionOf(position, minimum, maximum));
    if (redraw)
        UpdateLook();
}

int32_t CSlider::Create(uint32_t style, const UiRect& r, CDialog* newParent, int32_t newId, CScheme* look)
{
    if (look == nullptr)
        look = GetInterfaceScheme(kLookSlider);
    if (look == nullptr)
        return 0;
    const uint32_t flags = (style & kStylePopup) ? kCreatePixels : 0;
    return ScrollBase::Create(StateFromStyle(style), r, newParent, newId, look, LookNamedBy(look, 0), flags);
}

float CSlider::FilterFraction(float f, int32_t step)
{
    if (step != 1 && step != -1)
        return SnapFraction(f, 0, minimum, maximum);
    // With line size 5 in 0 to 20, step 1 takes 12 to 7, and step -1 takes 17 to 22, which is
    // clamped to 20.
    const int32_t p = PositionOf(f, minimum, maximum) + (step == 1 ? -lineSize : lineSize);
    return FractionOf(minimum <= maximum ? std::clamp(p, minimum, maximum) : p, minimum, maximum);
}

void CSlider::Changed(float f, int32_t final)
{
    position = PositionOf(f, minimum, maximum);
    ReportPosition(*this, position, final);
}

void CSlider::SetRange(int32_t newMinimum, int32_t newMaximum, int32_t redraw)
{
    minimum = newMinimum;
    maximum = newMaximum;
    if (minimum <= maximum)
        position = std::clamp(position, minimum, maximum);
    SetFraction(FractionOf(position, minimum, maximum));
    if (redraw)
        UpdateLook();
}

void CSlider::SetPos(int32_t p)
{
    position = p;
    // Position 15 in 0 to 10 gives 1.5 and puts the thumb half a travel past its last place on the
    // track.
    SetFraction(FractionOf(p, minimum, maximum));
}
