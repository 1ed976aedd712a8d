/*
 * Looks up the key bound to one shortcut command and tests its pressed bit in the key table.
 */
#include "gameview/command_keys.h"

#include "dialogs/shortcut_table.h"
#include "gameview/input.h"

namespace {

constexpr int32_t kShowEdgeGridCommand = 216;

} // namespace

int32_t IsCommandKeyDown()
{
    const int32_t key = GetShortcutKey(kShowEdgeGridCommand);
    return key > 0 && key < 256 && (KeyState[key] & 0x80) ? 1 : 0;
}
