// The Keyboard page over its own template: filling, capture, the conflict rules, stepping through the rows of a
// key and the reset, as tables of key presses.
#include "dialogs/keyboard_page.h"

#include "dialogs/key_names.h"
#include "fixtures/control_fixture.h"
#include "fixtures/interface_fixture.h"
#include "shell/session_services.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace keyboard_page_test {

// Opens the keyboard page over a settings record of the fixture's own and drives it with key
// presses and list messages, then reads the outcome from that record and from the texts and
// selections of the two lists. SetUp fills the record with the default key of each shortcut row
// before it opens the page, because the page works on the record through a pointer. Tests name
// shortcuts by their row number in the table, while the lists count only the rows on the page, so
// IndexOf has to translate between the two.
constexpr uint32_t kA = 0x1E, kE = 0x12, kF = 0x21, kQ = 0x10, kY = 0x15, kDelete = 0xD3, kShift = 0x2A;
constexpr int32_t kVkEscape = 27, kVkBack = 8, kVkReturn = 13;

class KeyboardPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadControlLookSet());
        savedMode = GetSessionTables().gameMode;
        for (int32_t row = 0; row < kShortcutRowCount; ++row) {
            const ShortcutRow* entry = GetShortcutRow(row);
            // The values are in the order present, key, modifier.
            record.shortcuts[row] = {1, uint32_t(entry->defaultKey), uint32_t(entry->defaultModifier)};
        }
        Open();
    }
    void TearDown() override
    {
        GetSessionTables().gameMode = savedMode;
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
    }
    void Open()
    {
        // Open can run twice in one test, as in the editor case, so the earlier page goes first
        // and the two list pointers are fetched again from the new one.
        RemoveAllTopLevelWindows();
        dialog = RunKeyboardPage(&record, GetInterfaceScheme(kLookDialog));
        ASSERT_NE(dialog, nullptr);
        dialog->Release(); // the top-level list holds it
        actions = dynamic_cast<CListBox*>(dialog->GetItem(kShortcutActionList));
        keys = dynamic_cast<CListBox*>(dialog->GetItem(kShortcutKeyList));
        ASSERT_NE(actions, nullptr);
        ASSERT_NE(keys, nullptr);
    }
    // Gives the list position of a table row, or -1 when the page does not show that row. In the
    // editor, row 87 gives -1.
    int32_t IndexOf(int32_t row) const
    {
        const auto& v = page().VisibleRows();
        const auto it = std::find(v.begin(), v.end(), row);
        return it == v.end() ? -1 : int32_t(it - v.begin());
    }
    static CKeyboardPage& page() { return KeyboardPage(); }
    // The row has to be on the page, since its position goes straight to the list.
    std::string KeyText(int32_t row) const
    {
        CString t;
        keys->GetItemText(IndexOf(row), t);
        return t.c_str();
    }
    // Captures `row` by a double click on its action and presses the key.
    void Rebind(int32_t row, uint32_t key, uint32_t modifier)
    {
        actions->SetCurSel(IndexOf(row));
        dialog->SendMessage(kMsgLButtonDblClk, kShortcutActionList, 0);
        ASSERT_TRUE(page().Capturing());
        // The first argument is the same for each rebinding. The stored key comes from the second
        // one, so the case tables vary only that and the modifier.
        page().OnShortcutKey('K', key, modifier);
    }
    std::pair<uint32_t, uint32_t> Binding(int32_t row) const
    {
        return {record.shortcuts[row].key, record.shortcuts[row].modifier};
    }

    InterfaceFixture fixture;
    GameSettings record;
    CDialog* dialog = nullptr;
    CListBox* actions = nullptr;
    CListBox* keys = nullptr;
    int32_t savedMode = 0;
};

TEST_F(KeyboardPageTest, TheGameRowsAreListedWithTheirKeys)
{
    const auto& visible = page().VisibleRows();
    EXPECT_EQ(visible.size(), 143u) << "rows 0 to 142 carry the game's flag";
    EXPECT_EQ(actions->GetCount(), 143);
    EXPECT_EQ(keys->GetCount(), 143);
    CString action;
    actions->GetItemText(IndexOf(10), action);
    EXPECT_STREQ(action.c_str(), "translateShortcutSave");
    EXPECT_EQ(KeyText(10), "translateKeyLMENU + translateKeyF2");
    EXPECT_EQ(KeyText(0), "translateKeyLEFT");
    EXPECT_EQ(KeyText(118), "") << "an unbound row";
}

TEST_F(KeyboardPageTest, CaptureFollowsTheConflictRules)
{
    struct Case
    {
        const char* what;
        int32_t row;
        uint32_t key, modifier;
        // Rows to look at afterwards, each with the key and modifier it must hold.
        std::vector<std::pair<int32_t, std::pair<uint32_t, uint32_t>>> after;
    };
    // Each case starts from the default keys. In the first, rows 87 and 106 lose the key to row
    // 72, but row 162 keeps it because it is not on the page outside the editor. In the last, the
    // search uses the held modifier, so row 72 with the plain key is no conflict, although row 0
    // is then stored without a modifier and both end up with the same binding.
    const Case cases[] = {
        {"a global row takes a key and unbinds the visible rows that had it", 72, kA, 0,
         {{72, {kA, 0}}, {87, {0, 0}}, {106, {0, 0}}, {162, {kA, 0}}}},
        {"a row that takes any modifier conflicts whatever modifier it holds", 26, kDelete, kShift,
         {{26, {kDelete, kShift}}, {8, {0, 0}}}},
        {"a unit order may not take a global row's key", 87, kF, 0, {{87, {kA, 0}}, {23, {kF, 0}}}},
        {"a unit order shares a key with other unit orders", 87, kE, 0, {{87, {kE, 0}}, {88, {kE, 0}}}},
        {"a unit order takes a global key with another modifier", 87, kF, kShift,
         {{87, {kF, kShift}}, {23, {kF, 0}}}},
        {"a row that takes any modifier is stored without one; conflicts are looked for with the held one", 0, kQ, kShift, {{0, {kQ, 0}}, {72, {kQ, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework has already run SetUp once and runs TearDown once more after the
        // loop, so both must bear being repeated.
        SetUp();
        Rebind(c.row, c.key, c.modifier);
        // The capture ends even when the key is refused, as for row 87 in the third case.
        EXPECT_FALSE(page().Capturing());
        for (const auto& [row, binding] : c.after)
            EXPECT_EQ(Binding(row), binding) << "row " << row;
        TearDown();
    }
}

TEST_F(KeyboardPageTest, EscapeBackspaceAndReservedKeysDuringCapture)
{
    actions->SetCurSel(IndexOf(87));
    // Return starts a capture of the selected row, the same state that Rebind reaches with a
    // double click.
    page().OnShortcutKey(kVkReturn, 0x1C, 0);
    ASSERT_TRUE(page().Capturing());
    EXPECT_EQ(KeyText(87), "translateKeyNone");
    page().OnShortcutKey('X', kShift, 0);
    EXPECT_TRUE(page().Capturing()) << "a reserved key is ignored";
    page().OnShortcutKey(kVkEscape, 0x01, 0);
    EXPECT_FALSE(page().Capturing());
    // Escape leaves the record alone: the row still has its default key, its text comes back, and
    // the page does not count a change.
    EXPECT_EQ(Binding(87), std::make_pair(kA, 0u));
    EXPECT_EQ(KeyText(87), "translateKeyA");
    EXPECT_FALSE(page().ShortcutsChanged());

    page().OnShortcutKey(kVkReturn, 0x1C, 0);
    page().OnShortcutKey(kVkBack, 0x0E, 0);
    EXPECT_FALSE(page().Capturing());
    // Backspace stores an empty binding, which does count as a change, unlike Escape.
    EXPECT_EQ(Binding(87), std::make_pair(0u, 0u));
    EXPECT_EQ(KeyText(87), "");
    EXPECT_TRUE(page().ShortcutsChanged());

    // A selection change cancels a capture and shows the old key again.
    page().OnShortcutKey(kVkReturn, 0x1C, 0);
    ASSERT_TRUE(page().Capturing());
    actions->SetCurSel(3);
    dialog->SendMessage(17, kShortcutActionList, 3);
    EXPECT_FALSE(page().Capturing());
    // The key list has to follow the selection of the action list.
    EXPECT_EQ(keys->GetCurSel(), 3);
}

TEST_F(KeyboardPageTest, KeysStepThroughTheRowsThatUseThem)
{
    // On this page, rows 87 and 106 hold the key. Three presses from position 0 go to 106, then
    // 87, then 106 again. Row 162 has the key too but is not listed, so it is not reached.
    actions->SetCurSel(0);
    page().OnShortcutKey('A', kA, 0);
    EXPECT_EQ(actions->GetCurSel(), IndexOf(106)) << "the last row with the key stays selected";
    EXPECT_EQ(keys->GetCurSel(), IndexOf(106));
    page().OnShortcutKey('A', kA, 0);
    EXPECT_EQ(actions->GetCurSel(), IndexOf(87));
    page().OnShortcutKey('A', kA, 0);
    EXPECT_EQ(actions->GetCurSel(), IndexOf(106));
    page().OnShortcutKey('J', 0x24, 0);
    EXPECT_EQ(actions->GetCurSel(), IndexOf(106)) << "a key no row uses leaves the selection";
}

TEST_F(KeyboardPageTest, ResetBringsBackTheDefaults)
{
    // Two kinds of damage: a row that is present without a key, and a row marked as not present
    // with another key and modifier. The reset must repair the present mark as well as the
    // binding.
    record.shortcuts[91] = {1, 0, 0};
    record.shortcuts[92] = {0, kA, kShift};
    dialog->SendMessage(kMsgCommand, kResetShortcutsButton, 0);
    EXPECT_EQ(Binding(91), std::make_pair(kY, 0u));
    EXPECT_EQ(Binding(92), std::make_pair(kY, 0u));
    EXPECT_EQ(record.shortcuts[92].present, 1u);
    EXPECT_TRUE(page().ShortcutsChanged());
    EXPECT_EQ(KeyText(92), "translateKeyY");
}

TEST_F(KeyboardPageTest, TheEditorShowsAndClearsOnlyItsOwnRows)
{
    GetSessionTables().gameMode = kModeEditor;
    // The page from SetUp was made for the earlier mode, so it has to be opened again after the
    // mode changes.
    Open();
    // The camera keys and a few global rows serve the editor as well.
    EXPECT_EQ(page().VisibleRows().size(), 44u);
    EXPECT_EQ(IndexOf(87), -1);
    EXPECT_EQ(IndexOf(72), -1);
    EXPECT_NE(IndexOf(0), -1);
    EXPECT_NE(IndexOf(169), -1);
    // The conflict search covers only the rows on the page, so row 162 loses the key here while
    // row 87 keeps it, the reverse of the first capture case.
    Rebind(143, kA, 0);
    EXPECT_EQ(Binding(143), std::make_pair(kA, 0u));
    EXPECT_EQ(Binding(162), std::make_pair(0u, 0u)) << "the editor row with the key is unbound";
    EXPECT_EQ(Binding(87), std::make_pair(kA, 0u)) << "a game row is not on the page";
}

} // namespace keyboard_page_test
