// Whether the key of a shortcut command is held, for the drawing code that reacts while a key is down. A
// command whose row has no key bound is never held.
#pragma once
#include <cstdint>

// 1 while the key of command 216 (show the cell edge grid) is held.
int32_t IsCommandKeyDown();
