#include "gameview/interface_mode.h"

#include "gameview/game_interface.h"
#include "ui/image_piece.h"

uint32_t InterfaceFlags = 0x80009;

void SetInterfaceMode(int32_t full)
{
    if (GameInterfaceExists()) {
        CGameInterface::SetMode(full);
        return;
    }
    if (full) {
        if (InterfaceFlags & 0xC0000000)
            return;
        // The view that was current when it began, plus one: view 0 while there are no views.
        InterfaceFlags |= 1u << 30;
    } else {
        InterfaceFlags &= ~0xC0000000u;
    }
}

bool GetInterfaceMainViewArea(UiRect& out)
{
    const CInterfaceView* view = GameInterfaceExists() ? CGameInterface::GetView(0) : nullptr;
    if (!view)
        return false;
    out = UiRect{view->rect[0], view->rect[1], view->rect[2], view->rect[3]};
    return true;
}
