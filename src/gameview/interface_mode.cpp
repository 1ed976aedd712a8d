#include "gameview/interface_mode.h"

#include "ui/image_piece.h"

uint32_t InterfaceFlags = 0x80009;

void SetInterfaceMode(int32_t full)
{
    if (full) {
        if (InterfaceFlags & 0xC0000000)
            return;
        // The view that was current when it began, plus one: view 0 until the camera views exist.
        InterfaceFlags |= 1u << 30;
    } else {
        InterfaceFlags &= ~0xC0000000u;
    }
}

bool GetInterfaceMainViewArea(UiRect& /*out*/)
{
    return false;
}
