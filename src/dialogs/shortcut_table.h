// The keyboard shortcut actions of the game and the map editor: a fixed table of 170 rows in a fixed order,
// each with the command it runs, where and when it applies, its visible name and its default key. The order
// descriptors index it by command code; the player's own bindings keep the same row order.
#pragma once
#include "foundation/string.h"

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

// One binding of the player's: stored as 12 bytes {present, key, modifier} in the settings record.
struct ShortcutBinding
{
    uint32_t present = 0;  // 0: the row was never set; gathering takes the table's default for it
    uint32_t key = 0;      // scan code, 0 unbound
    uint32_t modifier = 0; // scan code of the modifier, 0 none
};

// The live bindings in table order. No row is present until the settings are first applied.
extern ShortcutBinding ShortcutBindings[kShortcutRowCount];

// Fills `entries` (one per command code 0 to count - 1) with the row of each code, -1 where a code has none; a
// later row of the same code wins.
void FillShortcutCommandRows(int32_t* entries, int32_t count);
// The row whose command is `code` (0 to 340), or -1.
int32_t ShortcutRowOf(int32_t code);

// The key bound to the command's row in the live table; -1 when the command has no row or the row is unbound.
int32_t GetShortcutKey(int32_t commandCode);

// The text of a binding: "[prefix ]modifier + key", "[prefix ]key" or empty for key 0. Rows that take any
// modifier show none; codes without a name show as empty parts.
void FormatShortcut(int32_t row, uint32_t key, uint32_t modifier, CString& out, bool withPrefix);
// The text of the binding of the command's row in the live table (no prefix); empty when the command has no row or
// the row is unbound.
CString ShortcutKeyText(int32_t commandCode);
