// CToolTip: the small window that shows a control's tip while the pointer rests on it. This is the part the
// controls rely on: the hidden and suppressed bits, the timer that counts towards showing, a close and a look
// rebuild; the tip's own placement and timing come with the tool-tip class proper.
#pragma once
#include "ui/window.h"

#include <cstdint>

constexpr uint32_t kToolTipHidden = 0x4000;
constexpr uint32_t kToolTipSuppressed = 0x10000;

class CToolTip : public CWindow
{
public:
    int32_t Close() override
    {
        state |= kToolTipHidden;
        closed = true;
        return 1;
    }
    int32_t GetVisualState() override { return (state & kToolTipHidden) ? -1 : int32_t(state & 0x3FFF); }

    uint32_t state = kToolTipHidden;
    int32_t timer = -1;
    bool closed = false;
};
