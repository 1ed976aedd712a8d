#include "gameview/command_keys.h"

#include "dialogs/key_names.h"
#include "dialogs/shortcut_table.h"
#include "gameview/input.h"

#include <array>

namespace {

constexpr int32_t kShowEdgeGridCommand = 216;
constexpr int32_t kCommandCodes = 512;

bool Held(int32_t key)
{
    return key > 0 && key < 256 && (KeyState[key] & 0x80) != 0;
}

} // namespace

void GetShortcutAssignment(int32_t row, int32_t& key, int32_t& modifier)
{
    key = modifier = 0;
    const ShortcutRow* entry = GetShortcutRow(row);
    if (!entry)
        return;
    const ShortcutBinding& binding = ShortcutBindings[row];
    key = binding.present ? int32_t(binding.key) : entry->defaultKey;
    modifier = binding.present ? int32_t(binding.modifier) : entry->defaultModifier;
}

int32_t IsShortcutKey(int32_t row, int32_t key)
{
    const ShortcutRow* entry = GetShortcutRow(row);
    if (!entry || key <= 0 || !(entry->flags & kShortcutInGame))
        return 0;
    int32_t assigned = 0, modifier = 0;
    GetShortcutAssignment(row, assigned, modifier);
    if (assigned != key)
        return 0;
    if (entry->flags & kShortcutAnyModifier)
        return 1;
    if (modifier != 0)
        return Held(modifier) ? 1 : 0;
    return FindFirstHeldModifier() == 0 ? 1 : 0;
}

int32_t FindShortcutRow(int32_t commandCode)
{
    static const auto rows = [] {
        std::array<int32_t, kCommandCodes> r{};
        FillShortcutCommandRows(r.data(), kCommandCodes);
        return r;
    }();
    return commandCode >= 0 && commandCode < kCommandCodes ? rows[size_t(commandCode)] : -1;
}

int32_t IsCommandKeyDown()
{
    const int32_t row = FindShortcutRow(kShowEdgeGridCommand);
    int32_t key = 0, modifier = 0;
    GetShortcutAssignment(row, key, modifier);
    return row >= 0 && Held(key) && IsShortcutKey(row, key) ? 1 : 0;
}
