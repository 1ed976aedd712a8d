/*
 * Draws the in-game interface's overlay when one exists, otherwise the windows directly.
 */
#include "gameview/interface_draw.h"

#include "gameview/game_interface.h"
#include "ui/window_manager.h"

void DrawInterface()
{
    if (GameInterfaceExists())
        CGameInterface::DrawOverlay();
    else
        DrawWindows();
}
