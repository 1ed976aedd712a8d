#include "panels/free_area.h"

#include "gameview/game_interface_state.h"
#include "gameview/interface_mode.h"
#include "shell/game_mode_link.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"

namespace {

// A start moved so that [start, start + size) lies within [0, screen); a box larger than the screen keeps start 0.
int32_t KeptOnScreen(int32_t start, int32_t size, int32_t screen)
{
    if (start + size > screen)
        start = screen - size;
    return start < 0 ? 0 : start;
}

} // namespace

void CenterInFreeArea(int32_t width, int32_t height, int32_t& x, int32_t& y)
{
    UiRect free{0, 0, InterfaceTables.screenWidth, InterfaceTables.screenHeight};
    const GameInterfaceData& d = InterfaceData();
    const uint32_t flags = InterfaceFlags;
    if (const CDialog* bar = d.windows[kWinBar]) {
        if (flags & kIfBarAtBottom)
            free.bottom = bar->GetRect().top;
        else
            free.top = bar->GetRect().bottom;
    }
    const uint32_t side = flags & kIfSideEdgeMask;
    if (const CDialog* panel = d.windows[kWinSidePanel]; panel && (flags & kIfSidePanel)) {
        const UiRect& r = panel->GetRect();
        switch (side) {
        case 0:
            free.top = r.bottom;
            break;
        case 1:
            free.bottom = r.top;
            break;
        case 2:
            free.left = r.right;
            break;
        default:
            free.right = r.left;
            break;
        }
    }
    if (const CDialog* list = d.windows[kWinListPanel]; list && (flags & kIfListPanel)) {
        const UiRect& r = list->GetRect();
        const bool atSides = side <= 1 || CurrentGameMode() >= 4;
        const bool atStart = (flags & kIfListAtStart) != 0;
        if (atSides) {
            if (atStart)
                free.left = r.right;
            else
                free.right = r.left;
        } else if (atStart) {
            free.top = r.bottom;
        } else {
            free.bottom = r.top;
        }
    }
    x = free.left + (free.right - free.left - width) / 2;
    y = free.top + (free.bottom - free.top - height) / 2;
    // A box larger than the free area may overlap the interface windows, but not the screen's edges: a briefing
    // at 640x480 with the list window shown lost its top frame above the screen.
    x = KeptOnScreen(x, width, InterfaceTables.screenWidth);
    y = KeptOnScreen(y, height, InterfaceTables.screenHeight);
}
