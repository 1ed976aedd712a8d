// Where pop-up dialogs stand: the middle of the screen area that the interface bar, the side panel and the list
// window leave free.
#pragma once
#include <cstdint>

// The top-left corner that centres a box of that size in the free area, kept on the screen when the box is larger
// than the free area.
void CenterInFreeArea(int32_t width, int32_t height, int32_t& x, int32_t& y);
