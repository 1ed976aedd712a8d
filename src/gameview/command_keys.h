// The shortcut rows as keys: whether a row matches a key with its modifier rule, and whether the key of a
// shortcut command is held, for the drawing code that reacts while a key is down.
#pragma once
#include <cstdint>

// The row's current key and modifier: the player's binding once the settings gave one, else the row's default.
void GetShortcutAssignment(int32_t row, int32_t& key, int32_t& modifier);
// Row `row` matches key `key`: its key is the key, the row is enabled (0x10), and it takes any modifier (0x08),
// or its modifier is held, or it has none and no modifier is held.
int32_t IsShortcutKey(int32_t row, int32_t key);
// The row of a command code, -1 when it has none.
int32_t FindShortcutRow(int32_t commandCode);

// 1 while the key of command 216 (show the cell edge grid) is held with its modifier rule.
int32_t IsCommandKeyDown();
