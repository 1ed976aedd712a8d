// Keys in the game view: a key runs the first shortcut row it matches, either a view command or the command
// button of the selection that has the row's code. While a network game is paused only the pause key passes.
#include "dialogs/shortcut_table.h"
#include "gameview/command_keys.h"
#include "gameview/game_view.h"

namespace {

constexpr int32_t kViewKeysEscape = 1;
constexpr int32_t kPauseCommand = 154;

bool RowMatches(int32_t code, int32_t key)
{
    const int32_t row = FindShortcutRow(code);
    return row >= 0 && IsShortcutKey(row, key);
}

} // namespace

int32_t CGameView::OnKeyDown(int32_t key, uint32_t flags)
{
    if (flags & 0x80)
        return 0;
    if (key == kViewKeysEscape) {
        OnEscape(0);
        return 1;
    }
    if (IsNetworkGamePaused() && !RowMatches(kPauseCommand, key))
        return 1;
    return DispatchKey(key, 1);
}

int32_t CGameView::OnKeyUp(int32_t key)
{
    if (IsNetworkGamePaused())
        return 1;
    return DispatchKey(key, 0);
}

int32_t CGameView::DispatchKey(int32_t key, int32_t down)
{
    for (int32_t row = 0; row < kShortcutRowCount; ++row) {
        const ShortcutRow* entry = GetShortcutRow(row);
        if (!IsShortcutKey(row, key) || !(entry->flags & (down ? kShortcutOnKeyDown : kShortcutOnKeyUp)))
            continue;
        const int32_t code = entry->commandCode;
        if (code >= 122 && code <= 241) {
            ExecuteCommand(code, down, 1);
            return 1;
        }
        // An order code only works through a button the selection offers.
        const int32_t index = commandList.Find(code);
        if (index < 0 || !commandList[index].anyFlag)
            continue;
        const CCommandEntry pressed = commandList[index];
        OnCommandButton(pressed, index);
        return 1;
    }
    return 0;
}

int32_t CGameView::HandleDialogShortcut(int32_t key, int32_t& pausedFlag)
{
    pausedFlag = 0;
    if (RowMatches(138, key)) {
        OpenConstructionDialog();
        return 1;
    }
    if (RowMatches(139, key)) {
        SwitchResearchView(0);
        return 1;
    }
    if (RowMatches(140, key)) {
        OpenChangeWeaponDialog();
        return 1;
    }
    if (RowMatches(kPauseCommand, key)) {
        if (IsNetworkGame())
            return 0;
        TogglePause();
        pausedFlag = 1;
        return 1;
    }
    return 0;
}
