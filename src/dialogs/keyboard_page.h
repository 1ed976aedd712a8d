// The Keyboard page of the options dialog: the actions of the game (or, in the map editor, of the editor) beside
// their keys, and the player rebinding them. A double click or Return starts capturing a row's key; the next
// key binds it under fixed conflict rules, Escape keeps the old key and Backspace unbinds it. The bindings
// change in the dialog's settings record only.
#pragma once
#include "dialogs/game_settings.h"

#include <cstdint>
#include <vector>

class CDialog;
class CListBox;
class CScheme;

constexpr int32_t kKeyboardPageTemplate = 15529;
constexpr int32_t kShortcutActionList = 1335;
constexpr int32_t kShortcutKeyList = 1307;
constexpr int32_t kResetShortcutsButton = 1336;

class CKeyboardPage
{
public:
    // The page's two lists inside `dialog`; the record the page edits.
    void Attach(CDialog* dialog, GameSettings* record);

    void FillShortcutLists();
    void ResetShortcuts();
    // A key message (virtual key code in the low byte); the scan code and modifier come from the keyboard.
    void OnShortcutKey(int32_t keyCode);
    // The same with the scan code of the key and the held modifier given.
    void OnShortcutKey(int32_t keyCode, uint32_t scanCode, uint32_t modifier);
    void BeginShortcutCapture(int32_t index);
    void RestoreShortcutRow(int32_t row, int32_t index);
    void SelectNextRowWithKey(uint32_t key, uint32_t modifier);
    void ClearConflictingShortcuts(uint32_t key, uint32_t modifier, int32_t capturedRow);

    // The list messages the page answers: selection changed, scrolled, double click. 1 when handled.
    int32_t OnListMessage(uint32_t message, int32_t listId, int32_t value);

    const std::vector<int32_t>& VisibleRows() const { return visible; }
    bool Capturing() const { return capturing != 0; }
    int32_t CapturedRow() const { return capturedRow; }
    bool ShortcutsChanged() const { return shortcutsChanged != 0; }

private:
    void EndCapture();
    bool Matches(int32_t row, uint32_t key, uint32_t modifier) const;
    void Bind(int32_t row, uint32_t key, uint32_t modifier);
    void RewriteRow(int32_t row, int32_t index);
    void SyncKeyList(int32_t index);

    CDialog* dialog = nullptr;
    CListBox* actions = nullptr;
    CListBox* keys = nullptr;
    GameSettings* record = nullptr;
    std::vector<int32_t> visible;
    int32_t capturing = 0;
    int32_t capturedRow = -1;
    int32_t capturedIndex = -1;
    int32_t shortcutsChanged = 0;
};

// Runs the page on its own (template 15529) over `record`, modeless; answers the dialog, or none.
CDialog* RunKeyboardPage(GameSettings* record, CScheme* look);
CKeyboardPage& KeyboardPage();
