/*
 * Shows the shortcuts in two parallel list boxes, actions and keys, and lets the player rebind
 * them in a settings record. Attach must come first; FillShortcutLists then builds the list of
 * visible rows, which turns a list line into a shortcut row. BeginShortcutCapture marks a line as
 * waiting, and the next key message binds, clears or restores it and ends the capture. List
 * messages keep the two boxes on the same selection and scroll position. One shared page object
 * serves both the stand-alone dialog and the options dialog.
 */
#include "dialogs/keyboard_page.h"

#include "dialogs/key_names.h"
#include "foundation/translation.h"
#include "gameview/input.h"
#include "shell/session_services.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

namespace {

constexpr int32_t kVkReturn = 13;
constexpr int32_t kVkEscape = 27;

// A row without an entry counts as having no flags, so it is neither global nor free of modifiers.
uint32_t RowFlags(int32_t row)
{
    const ShortcutRow* entry = GetShortcutRow(row);
    return entry ? entry->flags : 0;
}

// The text is replaced by deleting the line and inserting a new one. The selection is read before
// the deletion and set again only if it was on this line.
void SetRowText(CListBox* list, int32_t index, const char* text)
{
    if (list == nullptr || index < 0 || index >= list->GetCount())
        return;
    const int32_t selected = list->GetCurSel();
    list->DeleteString(index);
    list->InsertItem(index, text, 0);
    if (selected == index)
        list->SetCurSel(index);
}

// Serves the page when it runs as its own dialog. Handled messages answer 1 and stop here; the
// rest go on to the default procedure.
int32_t PageProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second)
{
    CKeyboardPage& page = KeyboardPage();
    switch (message) {
    case kMsgInit:
        page.FillShortcutLists();
        return 1;
    case kMsgCommand:
        if (first == kResetShortcutsButton) {
            page.ResetShortcuts();
            return 1;
        }
        break;
    case kMsgKeyDown:
        page.OnShortcutKey(second);
        return 1;
    default:
        if (page.OnListMessage(message, first, second))
            return 1;
        break;
    }
    return CDialog::DefaultProc(dialog, message, first, second);
}

} // namespace

CKeyboardPage& KeyboardPage()
{
    static CKeyboardPage page;
    return page;
}

CDialog* RunKeyboardPage(GameSettings* record, CScheme* look)
{
    auto* dialog = new CDialog;
    if (dialog->CreateFromTemplate(kKeyboardPageTemplate, look) != 1) {
        dialog->Release();
        return nullptr;
    }
    // The page must know its lists and record before the dialog runs, since the init message fills
    // the lists from them.
    KeyboardPage().Attach(dialog, record);
    if (dialog->Run(PageProc, 0, 0, 0) != 1) {
        dialog->Release();
        return nullptr;
    }
    return dialog;
}

// A null owner leaves both list pointers null, which detaches the page. The changed flag is
// cleared too, so whoever needs ShortcutsChanged must read it before attaching again.
void CKeyboardPage::Attach(CDialog* owner, GameSettings* settings)
{
    dialog = owner;
    record = settings;
    actions = owner ? dynamic_cast<CListBox*>(owner->GetItem(kShortcutActionList)) : nullptr;
    keys = owner ? dynamic_cast<CListBox*>(owner->GetItem(kShortcutKeyList)) : nullptr;
    visible.clear();
    shortcutsChanged = 0;
    EndCapture();
}

void CKeyboardPage::FillShortcutLists()
{
    visible.clear();
    if (actions)
        actions->ResetContent();
    if (keys)
        keys->ResetContent();
    const uint32_t scope = GetSessionTables().gameMode == kModeEditor ? kShortcutInEditor : kShortcutInGame;
    for (int32_t row = 0; row < kShortcutRowCount; ++row) {
        const ShortcutRow* entry = GetShortcutRow(row);
        if (!(entry->flags & scope))
            continue;
        visible.push_back(row);
        if (actions)
            actions->InsertItem(actions->GetCount(), Translate(entry->textKey), 0);
        CString text;
        if (record)
            FormatShortcut(row, record->shortcuts[row].key, record->shortcuts[row].modifier, text, false);
        if (keys)
            keys->InsertItem(keys->GetCount(), text.c_str(), 0);
    }
    EndCapture();
}

void CKeyboardPage::ResetShortcuts()
{
    if (record == nullptr)
        return;
    // Every row gets its default back, including those outside the current scope that the lists do
    // not show.
    for (int32_t row = 0; row < kShortcutRowCount; ++row) {
        const ShortcutRow* entry = GetShortcutRow(row);
        record->shortcuts[row] = {1, uint32_t(entry->defaultKey), uint32_t(entry->defaultModifier)};
    }
    shortcutsChanged = 1;
    // The scroll position and selection are read now because refilling empties the lists; both are
    // put back afterwards.
    const int32_t top = keys ? keys->GetTopIndex() : 0;
    const int32_t selected = keys ? keys->GetCurSel() : -1;
    FillShortcutLists();
    for (CListBox* list : {actions, keys}) {
        if (list == nullptr)
            continue;
        list->ScrollTo(top, 0);
        list->SetCurSel(selected);
    }
}

void CKeyboardPage::EndCapture()
{
    capturing = 0;
    capturedRow = -1;
    capturedIndex = -1;
}

// Needs a record. An unbound row has key 0, so a search with key 0 would match unbound rows;
// callers rule that out first.
bool CKeyboardPage::Matches(int32_t row, uint32_t key, uint32_t modifier) const
{
    const ShortcutBinding& binding = record->shortcuts[row];
    return binding.key == key && ((RowFlags(row) & kShortcutAnyModifier) || binding.modifier == modifier);
}

void CKeyboardPage::Bind(int32_t row, uint32_t key, uint32_t modifier)
{
    ShortcutBinding& binding = record->shortcuts[row];
    binding.present = 1;
    binding.key = key;
    // Rows that accept any modifier store 0, whatever was held.
    binding.modifier = (RowFlags(row) & kShortcutAnyModifier) ? 0 : modifier;
    shortcutsChanged = 1;
}

// Takes both indexes: the row finds the binding in the record, the index finds the line in the key
// list.
void CKeyboardPage::RewriteRow(int32_t row, int32_t index)
{
    CString text;
    if (record)
        FormatShortcut(row, record->shortcuts[row].key, record->shortcuts[row].modifier, text, false);
    SetRowText(keys, index, text.c_str());
}

void CKeyboardPage::SyncKeyList(int32_t index)
{
    if (keys == nullptr || actions == nullptr)
        return;
    if (actions->GetCurSel() == index)
        keys->SetCurSel(index);
    keys->ScrollTo(actions->GetTopIndex(), 0);
}

void CKeyboardPage::RestoreShortcutRow(int32_t row, int32_t index)
{
    RewriteRow(row, index);
    SyncKeyList(index);
}

// Takes a list line, not a shortcut row. Only the shown text changes here; the record keeps the
// old binding, so cancelling just writes the line again from the record.
void CKeyboardPage::BeginShortcutCapture(int32_t index)
{
    if (index < 0 || index >= int32_t(visible.size()))
        return;
    capturing = 1;
    capturedIndex = index;
    capturedRow = visible[size_t(index)];
    SetRowText(keys, index, Translate("translateKeyNone"));
    if (keys) {
        keys->SetCurSel(index);
        if (actions)
            keys->ScrollTo(actions->GetTopIndex(), 0);
    }
}

void CKeyboardPage::OnShortcutKey(int32_t keyCode)
{
    OnShortcutKey(keyCode, LastKeyScanCode, FindFirstHeldModifier());
}

// Without a capture, Return starts one on the selected action and another key searches for a row
// that uses it. During a capture, Escape restores, Backspace unbinds, and an allowed key is
// checked for conflicts before it is bound.
void CKeyboardPage::OnShortcutKey(int32_t keyCode, uint32_t scanCode, uint32_t modifier)
{
    if (record == nullptr)
        return;
    const int32_t vk = keyCode & 0xFF;
    if (!capturing) {
        if (vk == kVkReturn) {
            const int32_t selected = actions ? actions->GetCurSel() : -1;
            if (selected >= 0)
                BeginShortcutCapture(selected);
        } else {
            SelectNextRowWithKey(scanCode, modifier);
        }
        return;
    }
    // Copied because EndCapture resets both members to -1.
    const int32_t row = capturedRow;
    const int32_t index = capturedIndex;
    if (vk == kVkEscape) {
        RestoreShortcutRow(row, index);
        EndCapture();
        return;
    }
    if (vk == kVkBack) {
        record->shortcuts[row].key = 0;
        record->shortcuts[row].modifier = 0;
        shortcutsChanged = 1;
        RestoreShortcutRow(row, index);
        EndCapture();
        return;
    }
    // A key the keyboard did not name (0) or one that can never be bound leaves the capture running.
    if (scanCode == 0 || IsReservedKey(scanCode))
        return;
    // A global shortcut takes the key from the other visible rows that use the same combination.
    if (RowFlags(row) & kShortcutGlobal) {
        ClearConflictingShortcuts(scanCode, modifier, row);
        Bind(row, scanCode, modifier);
    } else {
        // An ordinary row yields to a global one: if a global row already has the combination, the
        // old binding stays. The exception is an in-game row against a global row that is not
        // in-game; there the new binding is made and the global row keeps its own.
        int32_t owner = -1;
        for (int32_t r = 0; r < kShortcutRowCount && owner < 0; ++r)
            if ((RowFlags(r) & kShortcutGlobal) && Matches(r, scanCode, modifier))
                owner = r;
        const bool displaces = owner >= 0 && (RowFlags(row) & kShortcutInGame) && !(RowFlags(owner) & kShortcutInGame);
        if (owner < 0 || displaces)
            Bind(row, scanCode, modifier);
    }
    // Written from the record, so the line shows the new key after a binding and the old one after
    // a refusal.
    RestoreShortcutRow(row, index);
    EndCapture();
}

void CKeyboardPage::ClearConflictingShortcuts(uint32_t key, uint32_t modifier, int32_t capturedRowIndex)
{
    for (size_t i = 0; i < visible.size(); ++i) {
        const int32_t row = visible[i];
        if (row == capturedRowIndex || !Matches(row, key, modifier))
            continue;
        record->shortcuts[row].key = 0;
        record->shortcuts[row].modifier = 0;
        RewriteRow(row, int32_t(i));
    }
}

void CKeyboardPage::SelectNextRowWithKey(uint32_t key, uint32_t modifier)
{
    // Key 0 would match rows that have no key at all.
    if (key == 0 || record == nullptr)
        return;
    const int32_t count = int32_t(visible.size());
    const int32_t selected = actions ? actions->GetCurSel() : -1;
    auto visit = [&](int32_t index) {
        if (!Matches(visible[size_t(index)], key, modifier))
            return;
        for (CListBox* list : {actions, keys}) {
            if (list) {
                list->SetCurSel(index);
                list->EnsureVisible(index);
            }
        }
    };
    for (int32_t i = selected + 1; i < count; ++i)
        visit(i);
    for (int32_t i = 0; i < selected; ++i)
        visit(i);
}

int32_t CKeyboardPage::OnListMessage(uint32_t message, int32_t listId, int32_t value)
{
    if (listId != kShortcutActionList && listId != kShortcutKeyList)
        return 0;
    CListBox* other = listId == kShortcutActionList ? keys : actions;
    switch (message) {
    case kMsgSelectionChanged:
    case kMsgScrollFinal:
        if (other) {
            if (message == kMsgSelectionChanged)
                other->SetCurSel(value);
            else
                other->ScrollTo(value, 0);
        }
        // Selecting or scrolling gives up a running capture. The line is restored before
        // EndCapture, which forgets which line it was.
        if (capturing) {
            RestoreShortcutRow(capturedRow, capturedIndex);
            EndCapture();
        }
        return 1;
    case kMsgLButtonDblClk:
        // The action list's selection decides the row, whichever of the two lists was
        // double-clicked.
        if (!capturing && actions && actions->GetCurSel() >= 0)
            BeginShortcutCapture(actions->GetCurSel());
        return 1;
    default:
        return 0;
    }
}
