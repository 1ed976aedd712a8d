// The game view's menu bar in the interface bar: it takes the widest stretch of the bar that the bar's own items
// leave, opens upwards when the bar is at the bottom, and its commands reach the game view's menu procedure or the
// interface window procedure.
#include "gameview/front_end.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "shell/session_services.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/window_manager.h"

#include <algorithm>
#include <vector>

namespace {

// Load, save, restart and alliances are the game view's; the goals, videos, options and the end of the mission
// are the interface window procedure's, as they are from the interface bar.
int32_t GameMenuProc(CMenuBar*, uint32_t message, int32_t first, int32_t second)
{
    if (message != kMenuMsgCommand)
        return 1;
    if (first == kMenuGoals || first == kMenuOptions || first == kMenuEndMission || first == kMenuVideos)
        return InterfaceWindowProc(InterfaceData().windows[kWinBar], message, first, second);
    if (CGameView* view = GetSessionTables().gameView)
        return view->MenuProc(nullptr, message, first, second);
    return 1;
}

// The widest horizontal stretch of the bar that none of its items covers, in the band the items stand in.
UiRect FreeStretch(CDialog& bar)
{
    UiRect r = bar.GetRect();
    std::vector<std::pair<int32_t, int32_t>> taken;
    int32_t bandTop = r.bottom, bandBottom = r.top;
    for (CControl* item : bar.Items())
        if (item) {
            taken.emplace_back(item->GetRect().left, item->GetRect().right);
            bandTop = std::min(bandTop, item->GetRect().top);
            bandBottom = std::max(bandBottom, item->GetRect().bottom);
        }
    if (std::max(r.top, bandTop) < std::min(r.bottom, bandBottom)) {
        r.top = std::max(r.top, bandTop);
        r.bottom = std::min(r.bottom, bandBottom);
    }
    std::sort(taken.begin(), taken.end());
    UiRect best{r.left, r.top, r.left, r.bottom};
    int32_t at = r.left;
    for (const auto& [left, right] : taken) {
        if (left - at > best.right - best.left)
            best = UiRect{at, r.top, left, r.bottom};
        at = std::max(at, right);
    }
    if (r.right - at > best.right - best.left)
        best = UiRect{at, r.top, r.right, r.bottom};
    return best;
}

void Unplace(CMenuItem* item)
{
    if (auto* menu = dynamic_cast<CMenuBar*>(item))
        for (CMenuItem* child : menu->items)
            Unplace(child);
    if (item->state & kMenuPlaced) {
        RemoveTopLevelWindow(item);
        item->Close();
    }
}

} // namespace

void AttachGameMenu(CDialog* bar)
{
    CGameView* view = GetSessionTables().gameView;
    CMenuBar* menu = view ? view->GetMenuBar() : nullptr;
    if (!bar || !menu)
        return;
    UiRect room = FreeStretch(*bar);
    // A title is lower than the buttons: in their band it would sit against one edge, its text off their line.
    const int32_t row = menu->RowHeight();
    if (room.Height() > row) {
        room.top += (room.Height() - row) / 2;
        room.bottom = room.top + row;
    }
    menu->Open(room, GameMenuProc, (InterfaceFlags & kIfBarAtBottom) ? kMenuUpward : 0, 0);
}

void DetachGameMenu()
{
    CGameView* view = GetSessionTables().gameView;
    if (CMenuBar* menu = view ? view->GetMenuBar() : nullptr)
        Unplace(menu);
}
