// Edit boxes: the length limit, tabs and control characters, the clipboard with CR LF, selection keys, caret
// moves over lines, digits-only, read-only and password forms, Enter, and the messages to the dialog.
#include "fixtures/control_fixture.h"
#include "fixtures/interface_fixture.h"
#include "platform/window.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace edit_box_test {

constexpr uint32_t kPixelsVisible = 0x90000000;
constexpr uint32_t kMultiLine = 0x4;

class EditBoxTest : public ControlDialogTest
{
protected:
    static void SetUpTestSuite()
    {
        // The clipboard lives in the window system; the dummy driver keeps one of its own.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_TRUE(plat::StartVideo());
    }
    static void TearDownTestSuite() { plat::StopVideo(); }
    CEdit* Add(uint32_t style, int32_t id = 4)
    {
        auto* edit = new CEdit;
        EXPECT_EQ(edit->Create(kPixelsVisible | style, UiRect{10, 10, 210, 90}, dialog, id, nullptr), 1);
        edit->Release();
        return edit;
    }
    static void Type(CEdit* edit, const std::string& text)
    {
        for (char c : text)
            edit->OnKeyDown(CharacterKeyCode(c), 0);
    }
    static void Key(CEdit* edit, int32_t vk, uint32_t flags = 0) { edit->OnKeyDown(VirtualKeyCode(vk), flags); }
    InterfaceFixture fixture;
};

TEST_F(EditBoxTest, LimitTabsAndControlCharacters)
{
    CEdit* edit = Add(0);
    edit->SetLimit(5);
    edit->SetText("abc");
    edit->SetCaret(3);
    ASSERT_TRUE(plat::SetClipboardPlainText("12345"));
    edit->Paste();
    EXPECT_STREQ(edit->GetText(), "abc12");
    EXPECT_EQ(edit->Caret(), 5);
    edit->SetLimit(10);
    edit->SetText("abcdefg");
    edit->SetCaret(7);
    Type(edit, "\t");
    EXPECT_STREQ(edit->GetText(), "abcdefg   ");
    // A new line in a single-line edit and other control characters become spaces.
    edit->SetLimit(0x7FFFFFFF);
    edit->SetText("a\nb\x01"
                  "c");
    EXPECT_STREQ(edit->GetText(), "a b c");
    EXPECT_EQ(edit->Caret(), 0);
}

TEST_F(EditBoxTest, PasteDropsCarriageReturns)
{
    ASSERT_TRUE(plat::SetClipboardPlainText("x\r\ny"));
    CEdit* multi = Add(kMultiLine);
    multi->Paste();
    EXPECT_STREQ(multi->GetText(), "x\ny");
    CEdit* single = Add(0, 5);
    single->Paste();
    EXPECT_STREQ(single->GetText(), "x y");
    // Shift+Insert replaces the selection with the clipboard's text.
    single->SetSelection(0, 1);
    Key(single, kVkInsert, kInputShift);
    EXPECT_STREQ(single->GetText(), "x y y");
}

TEST_F(EditBoxTest, CopyWritesCrLfAndLatin1)
{
    CEdit* edit = Add(kMultiLine);
    edit->SetText("a\nb\xE9");
    edit->SetSelection(0, 3);
    Key(edit, kVkInsert, kInputControl);
    const std::string utf8 = plat::GetClipboardText();
    // Five bytes as a plain-text block: a, 13, 10, b and the terminating zero.
    EXPECT_EQ(utf8, std::string("a\r\nb"));
    EXPECT_EQ(utf8.size() + 1, 5u);
    edit->SetSelection(2, 4);
    edit->CopySelection();
    std::string back;
    ASSERT_TRUE(plat::GetClipboardPlainText(back));
    EXPECT_EQ(back, "b\xE9");
    // Shift+Delete cuts.
    Key(edit, kVkDelete, kInputShift);
    EXPECT_STREQ(edit->GetText(), "a\n");
    ASSERT_TRUE(plat::GetClipboardPlainText(back));
    EXPECT_EQ(back, "b\xE9");
}

TEST_F(EditBoxTest, ShiftArrowsGrowAndShrinkTheSelection)
{
    CEdit* edit = Add(0);
    edit->SetText("abcde");
    edit->SetCaret(5);
    Key(edit, kVkLeft, kInputShift);
    Key(edit, kVkLeft, kInputShift);
    EXPECT_EQ(edit->SelectionStart(), 3);
    EXPECT_EQ(edit->SelectionEnd(), 5);
    Key(edit, kVkRight, kInputShift);
    EXPECT_EQ(edit->SelectionStart(), 4);
    EXPECT_EQ(edit->SelectionEnd(), 5);
    Key(edit, kVkRight);
    EXPECT_FALSE(edit->HasSelection());
    EXPECT_EQ(edit->Caret(), 5);
    // Home, End, Backspace and Delete.
    Key(edit, kVkHome);
    EXPECT_EQ(edit->Caret(), 0);
    Key(edit, kVkDelete);
    EXPECT_STREQ(edit->GetText(), "bcde");
    Key(edit, kVkEnd);
    Key(edit, kVkBack);
    EXPECT_STREQ(edit->GetText(), "bcd");
    EXPECT_EQ(edit->Caret(), 3);
}

// Control+A, as the input module sends it (character 1 on the A key), selects the whole text so that typing
// replaces it; a plain A types the letter; a read-only text is selected for copying; an empty text stays as it is.
TEST_F(EditBoxTest, ControlASelectsTheWholeText)
{
    constexpr int32_t kKeyA = 0x41;
    CEdit* edit = Add(kMultiLine);
    edit->SetText("old\nname");
    edit->SetCaret(2);
    RecordedMessages.clear();
    EXPECT_EQ(edit->OnKeyDown(CharacterKeyCode(1, kKeyA), kInputControl), 1);
    EXPECT_EQ(edit->SelectionStart(), 0);
    EXPECT_EQ(edit->SelectionEnd(), 8);
    EXPECT_EQ(edit->Caret(), 8);
    EXPECT_EQ(RecordedCommands(), (std::vector<std::pair<uint32_t, int32_t>>{
                                      {kMsgEditKey, 4}, {kMsgEditChanging, 4}, {kMsgEditChanged, 4}}));
    Type(edit, "x");
    EXPECT_STREQ(edit->GetText(), "x");
    EXPECT_FALSE(edit->HasSelection());
    edit->OnKeyDown(CharacterKeyCode('a', kKeyA), 0);
    EXPECT_STREQ(edit->GetText(), "xa");

    CEdit* readOnly = Add(0x800, 6);
    readOnly->SetText("fixed");
    Key(readOnly, kKeyA, kInputControl);
    Key(readOnly, kVkInsert, kInputControl);
    EXPECT_EQ(plat::GetClipboardText(), "fixed");
    EXPECT_EQ(readOnly->Caret(), -1);

    CEdit* empty = Add(0, 7);
    RecordedMessages.clear();
    Key(empty, kKeyA, kInputControl);
    EXPECT_FALSE(empty->HasSelection());
    EXPECT_EQ(RecordedCommands(), (std::vector<std::pair<uint32_t, int32_t>>{{kMsgEditKey, 7}}));
}

TEST_F(EditBoxTest, UpAndDownKeepTheColumnOrGoToTheLineEnd)
{
    CEdit* edit = Add(kMultiLine);
    edit->SetText("abc\nabcdefg\nab");
    edit->SetCaret(4 + 5); // column 5 of the second line
    Key(edit, kVkUp);
    EXPECT_EQ(edit->Caret(), 3);
    Key(edit, kVkDown);
    EXPECT_EQ(edit->Caret(), 4 + 3);
    Key(edit, kVkDown);
    EXPECT_EQ(edit->Caret(), 12 + 2);
    Key(edit, kVkDown); // the last line: stays
    EXPECT_EQ(edit->Caret(), 14);
    Key(edit, kVkPageUp);
    EXPECT_EQ(edit->Caret(), 0);
    Key(edit, kVkPageDown);
    EXPECT_EQ(edit->Caret(), 14);
    Type(edit, "\r");
    EXPECT_STREQ(edit->GetText(), "abc\nabcdefg\nab\n");
}

TEST_F(EditBoxTest, DigitsReadOnlyAndRefusals)
{
    CEdit* digits = Add(0x2000);
    Type(digits, "a1b2");
    EXPECT_STREQ(digits->GetText(), "12");
    CEdit* readOnly = Add(0x800, 6);
    readOnly->SetText("fixed");
    EXPECT_EQ(readOnly->Caret(), -1);
    Type(readOnly, "x");
    EXPECT_STREQ(readOnly->GetText(), "fixed");
    readOnly->OnFocus(1);
    EXPECT_EQ(readOnly->GetCaretInfo() & 0x3FF, kCaretNone);
    EXPECT_EQ(readOnly->GetTextFlags() & kTextEdit, 0u);
    // A read-only text is copied from, never cut or deleted.
    readOnly->SetSelection(0, 2);
    Key(readOnly, kVkDelete, kInputShift);
    Key(readOnly, kVkBack);
    Key(readOnly, kVkInsert, kInputControl);
    EXPECT_STREQ(readOnly->GetText(), "fixed");
    EXPECT_EQ(plat::GetClipboardText(), "fi");
    // The dialog refuses characters (258) and keys (262) by answering 0.
    CEdit* asked = Add(0, 7);
    asked->SetText("ab");
    asked->SetCaret(2);
    RecordedMessages.clear();
    RecordingAnswer = 0;
    Type(asked, "c");
    Key(asked, kVkLeft);
    RecordingAnswer = 1;
    EXPECT_STREQ(asked->GetText(), "ab");
    EXPECT_EQ(asked->Caret(), 2);
    EXPECT_EQ(RecordedCommands(), (std::vector<std::pair<uint32_t, int32_t>>{{kMsgChar, 7}, {kMsgEditKey, 7}}));
}

TEST_F(EditBoxTest, EnterAndChangeMessages)
{
    CEdit* edit = Add(0);
    edit->SetText("ab");
    RecordedMessages.clear();
    Type(edit, "\r");
    EXPECT_STREQ(edit->GetText(), "ab");
    std::vector<std::pair<uint32_t, int32_t>> enter;
    for (const RecordedMessage& m : RecordedMessages)
        enter.emplace_back(m.message, m.lparam);
    EXPECT_EQ(enter, (std::vector<std::pair<uint32_t, int32_t>>{{kMsgChar, 13}, {kMsgEditEnter, 1}}));
    RecordedMessages.clear();
    Type(edit, "c"); // at the caret, which SetText left at 0
    EXPECT_STREQ(edit->GetText(), "cab");
    EXPECT_EQ(RecordedCommands(),
              (std::vector<std::pair<uint32_t, int32_t>>{{kMsgChar, 4}, {kMsgEditChanging, 4}, {kMsgEditChanged, 4}}));
    RecordedMessages.clear();
    Key(edit, kVkLeft); // the caret moves: the change messages follow the key's question
    EXPECT_EQ(RecordedCommands().size(), 3u);
    RecordedMessages.clear();
    Key(edit, kVkEnd);
    Key(edit, kVkEnd); // nothing changes the second time
    EXPECT_EQ(RecordedCommands().size(), 3u + 1u);
}

TEST_F(EditBoxTest, PasswordShowsAsterisksAndDrawingWords)
{
    CEdit* edit = Add(0x20);
    edit->SetText("abc");
    EXPECT_STREQ(edit->GetCaption(), "***");
    EXPECT_STREQ(edit->GetText(), "abc");
    EXPECT_EQ(edit->GetTextFlags(), kTextLeft | 0x21u | kTextEdit);
    // Without the focus no caret and no selection; with it the caret and the selection fields.
    edit->SetSelection(1, 2);
    EXPECT_EQ(edit->GetCaretInfo(), kCaretNone | 1022u << 10 | 1021u << 20);
    edit->OnFocus(1);
    edit->SetCaret(2);
    EXPECT_EQ(edit->GetCaretInfo(), 2u | 1u << 10 | 2u << 20);
    CEdit* centred = Add(0x1 | 0x100, 5);
    EXPECT_EQ(centred->GetTextFlags(), 0x31u | kTextEdit);
    centred->SetSelection(0, 0);
    EXPECT_FALSE(centred->HasSelection());
}

TEST_F(EditBoxTest, LimitFromTheSizeAndScrollBars)
{
    CEdit* sized = Add(0x400);
    const int32_t oneLine = sized->Limit();
    EXPECT_GT(oneLine, 5);
    EXPECT_LT(oneLine, 200);
    CEdit* multi = Add(0x400 | kMultiLine, 5);
    EXPECT_GT(multi->Limit(), oneLine);
    // Text taller than the client area gets a vertical bar; emptied again, the bar goes.
    CEdit* lines = Add(kMultiLine, 6);
    std::string many;
    for (int32_t i = 0; i < 20; ++i)
        many += "line\n";
    lines->SetText(many.c_str());
    ASSERT_NE(lines->VScrollBar(), nullptr);
    lines->OnScroll(lines->VScrollBar(), 2);
    EXPECT_GT(lines->VerticalOffset(), 0);
    EXPECT_EQ(lines->GetTextFlags() >> 22, uint32_t(lines->VerticalOffset()));
    lines->SetText("short");
    EXPECT_EQ(lines->VScrollBar(), nullptr);
    // A click puts the caret at the character under the pointer.
    CEdit* clicked = Add(0, 8);
    clicked->SetText("abcdef");
    clicked->UpdateLook();
    const UiRect& r = clicked->GetRect();
    DispatchLButtonDown(r.right - 3, (r.top + r.bottom) / 2, 1);
    DispatchLButtonUp(r.right - 3, (r.top + r.bottom) / 2, 0);
    EXPECT_EQ(dialog->GetFocusChild(nullptr), clicked);
}

} // namespace edit_box_test
