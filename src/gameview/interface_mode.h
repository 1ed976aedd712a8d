// What the dialogs need of the in-game interface before it is built: the layout word, the full-screen mode that
// interface-mode dialogs switch while they are shown, and the main view area that centred dialogs use in the
// layout that has one. Until the interface exists the mode only keeps its bits and there is no view area.
#pragma once
#include <cstdint>

struct UiRect;

// Bits 0-1 the side panel's edge, bit 3 the bar at the bottom, 30-31 full-screen mode (Part of the interface).
extern uint32_t InterfaceFlags;

// CGameInterface::SetMode: non-zero enters the full-screen mode (once), zero leaves it.
void SetInterfaceMode(int32_t full);
// The interface's main view area; false while the interface has none.
bool GetInterfaceMainViewArea(UiRect& out);
