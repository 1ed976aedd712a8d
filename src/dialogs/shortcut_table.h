// The keyboard shortcut actions of the game and the map editor: a fixed table of 170 rows in a fixed order,
// each with the command it runs, where and when it applies, its visible name and its default key. The order
// descriptors index it by command code; the player's own bindings keep the same row order.
#pragma once
#include <cstdint>

// Row flags.
enum : uint32_t {
    kShortcutOnKeyDown = 0x01,
    kShortcutOnKeyUp = 0x02,
    kShortcutGlobal = 0x04,      // its binding must be unique
    kShortcutAnyModifier = 0x08, // the modifier held does not matter
    kShortcutInGame = 0x10,
    kShortcutInEditor = 0x20,
};

struct ShortcutRow
{
    int32_t commandCode;
    uint32_t flags;
    const char* textKey;     // "translateShortcut" and the row's name
    int32_t defaultKey;      // keyboard scan code, 0 unbound
    int32_t defaultModifier; // scan code of the modifier key, 0 none
};

constexpr int32_t kShortcutRowCount = 170;

// Row `row` of the table; none outside 0 to 169.
const ShortcutRow* GetShortcutRow(int32_t row);

// Fills `entries` (one per command code 0 to count - 1) with the row of each code, -1 where a code has none; a
// later row of the same code wins.
void FillShortcutCommandRows(int32_t* entries, int32_t count);
