#include "panels/free_area.h"

#include "gameview/game_interface_state.h"
#include "gameview/interface_mode.h"
#include "shell/game_mode_link.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"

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
}
