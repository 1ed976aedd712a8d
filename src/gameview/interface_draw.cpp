#include "gameview/interface_draw.h"

#include "ui/window_manager.h"

void DrawInterface()
{
    DrawWindows();
}
