/*
 * Shows progress as a bar window that is thrown away and made anew at each change of range or
 * position. Create measures the client width once into travel and builds the first bar. Before
 * that travel is 0, so values set early make no window but show once Create has run.
 */
#include "ui/progress_bar.h"

#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/scroll_bar.h"

#include <algorithm>

CProgressBar::~CProgressBar()
{
    if (bar != nullptr)
        bar->Release();
}

int32_t CProgressBar::Create(uint32_t style, const UiRect& r, CDialog* newParent, int32_t newId, CScheme* look)
{
    if (look == nullptr)
        look = GetInterfaceScheme(kLookProgressBar);
    if (look == nullptr)
        return 0;
    const uint32_t flags = (style & kStylePopup) ? kCreatePixels : 0;
    if (!CControl::Create(StateFromStyle(style), r, look, newParent, newId, flags))
        return 0;
    barLook = LookNamedBy(look, 0);
    UiRect client;
    GetClientRect(client);
    travel = client.Width();
    RebuildBar();
    return 1;
}

float CProgressBar::Fraction() const
{
    return FractionOf(position, minimum, maximum);
}

void CProgressBar::RebuildBar()
{
    if (bar != nullptr) {
        bar->Release();
        bar = nullptr;
    }
    UiRect client;
    GetClientRect(client);
    // Truncates: with travel 150, range 0 to 100 and position 33 the bar is 49 wide. The cap holds
    // a position past the maximum to the full width.
    const int32_t width = std::min(travel, int32_t(Fraction() * float(travel)));
    if (width <= 0)
        return;
    UiRect r{client.left, client.top, client.left + width, client.bottom};
    // A look height of zero or less is not a fixed one; the bar then takes the whole client
    // height.
    if (barLook != nullptr && barLook->height > 0) {
        const int32_t size[2] = {0, barLook->height};
        AlignRect(r, size, kCreateKeepLeft);
    }
    auto* made = new CWindow;
    if (!made->Create(r, barLook)) {
        made->Release();
        return;
    }
    bar = made;
    if (!(state & kControlHidden))
        bar->UpdateLook();
}

void CProgressBar::SetRange(int32_t newMinimum, int32_t newMaximum)
{
    if (newMinimum == minimum && newMaximum == maximum)
        return;
    minimum = newMinimum;
    maximum = newMaximum;
    RebuildBar();
}

void CProgressBar::SetPos(int32_t p)
{
    if (p == position)
        return;
    position = p;
    RebuildBar();
}
