// Buttons and static texts: kinds, labels, radio groups, clicks, hotkeys and text flags.
#include "fixtures/dialog_fixture.h"
#include "fixtures/interface_fixture.h"
#include "ui/button.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

namespace button_test {

// Drives buttons and static texts on a running dialog whose procedure records the messages it
// gets. Mouse and key events go in through the window dispatcher, as real input would, and the
// tests compare the recorded commands, state flags and rectangles that result. The looks must be
// loaded before the dialog is created, and the record is emptied again after Run so that start-up
// messages do not count. The fixture gives up its own reference once the dialog runs, so its
// pointer is good only until TearDown removes the top-level windows.
class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadDialogLookSet());
        RecordedMessages.clear();
        RecordingAnswer = 1;
        dialog = new CDialog;
        ASSERT_EQ(dialog->Create(0x10400001, UiRect{0, 0, 400, 300}, nullptr), 1);
        ASSERT_EQ(dialog->Run(RecordingProc, 0, 0, 0), 1);
        dialog->Release();
        RecordedMessages.clear();
    }
    void TearDown() override
    {
        // The windows go here because the InterfaceFixture member is destroyed only after TearDown
        // returns, so they never outlast it.
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
    }
    // Adds the two high style bits that every test here shares; 0x10000000 is the visible one,
    // which the hidden button below leaves out. The returned pointer is borrowed from the dialog,
    // since the local reference is released.
    CButton* Add(const char* text, uint32_t style, UiRect r, int32_t id)
    {
        auto* b = new CButton;
        EXPECT_EQ(b->Create(text, style | 0x90000000, r, dialog, id, nullptr), 1) << text;
        b->Release();
        return b;
    }
    void Click(int32_t x, int32_t y)
    {
        DispatchLButtonDown(x, y, 1);
        DispatchLButtonUp(x, y, 0);
    }
    InterfaceFixture fixture;
    CDialog* dialog = nullptr;
};

// 3 and 9 are kinds 2 and 4 with the automatic flag added, and 5 and 0xB fall to the group box as
// 7 does. Higher bits are ignored: 0x11 is still 1.
TEST(ButtonKinds, FromTheLowFourStyleBits)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, kButtonPush},       {1, kButtonDefaultPush},
                                                   {2, kButtonCheckBox},   {3, kButtonCheckBox | kButtonAutomatic},
                                                   {4, kButtonRadio},      {9, kButtonRadio | kButtonAutomatic},
                                                   {7, kButtonGroupBox},   {5, kButtonGroupBox},
                                                   {0xB, kButtonGroupBox}, {0x10 | 1, kButtonDefaultPush}};
    for (const auto& [style, kind] : cases)
        EXPECT_EQ(ButtonKindFromStyle(style), kind) << style;
}

TEST_F(ButtonTest, PushButtonClickSendsCommandOnceInside)
{
    CButton* ok = Add("&OK", 0, {10, 10, 60, 30}, 1);
    EXPECT_EQ(ok->GetRect(), (UiRect{10, 10, 60, 30})); // fixed height 20 keeps the rectangle
    // The hotkey is the letter after the ampersand, kept in lower case.
    EXPECT_EQ(ok->Hotkey(), 'o');
    Click(20, 20);
    EXPECT_EQ(RecordedCommands(), (std::vector<std::pair<uint32_t, int32_t>>{{kMsgCommand, 1}}));
    EXPECT_EQ(ok->GetState() & kControlPressed, 0u);
}

TEST_F(ButtonTest, PressMoveOutAndReleaseOutsideGivesNoClick)
{
    CButton* ok = Add("OK", 0, {10, 10, 60, 30}, 1);
    DispatchLButtonDown(20, 20, 1);
    EXPECT_TRUE(ok->GetState() & kControlPressed);
    EXPECT_EQ(ok->GetVisualState(), 4);
    // The button goes on receiving moves outside its rectangle while the mouse is held, which is
    // how it can drop the press and take it up again.
    DispatchMouseMove(200, 200, 1);
    EXPECT_FALSE(ok->GetState() & kControlPressed);
    DispatchMouseMove(30, 20, 1);
    EXPECT_TRUE(ok->GetState() & kControlPressed); // back in: pressed again
    DispatchMouseMove(200, 200, 1);
    DispatchLButtonUp(200, 200, 0);
    EXPECT_TRUE(RecordedCommands().empty());
    EXPECT_EQ(dialog->GetFocusChild(nullptr), nullptr);
}

TEST_F(ButtonTest, AutomaticRadioGroupsEndAtTheNextGroupBit)
{
    // 0x00020000 opens a radio group, which runs up to the next item carrying that bit: here the
    // first four items, with the fifth opening another.
    CButton* a = Add("A", 9 | 0x00020000, {10, 10, 20, 20}, 10);
    CButton* b = Add("B", 9, {10, 30, 20, 40}, 11);
    CButton* check = Add("C", 3, {10, 50, 20, 60}, 12); // inside the group but not a radio
    CButton* c = Add("D", 9, {10, 70, 20, 80}, 13);
    CButton* next = Add("E", 9 | 0x00020000, {10, 90, 20, 100}, 14);
    ASSERT_TRUE(a->IsRadio());
    check->SetCheck(1);
    next->SetCheck(1);
    Click(15, 15);
    EXPECT_TRUE(a->IsChecked());
    // Lands on the fourth item, whose rows run from 70 to 80. It has to clear the first radio
    // across the check box that stands between them.
    Click(15, 75);
    EXPECT_FALSE(a->IsChecked());
    EXPECT_FALSE(b->IsChecked());
    EXPECT_TRUE(c->IsChecked());
    EXPECT_TRUE(check->IsChecked()); // non-radio items are left alone
    EXPECT_TRUE(next->IsChecked());  // the next group is untouched
    RecordedMessages.clear();
    Click(15, 75); // already checked: no message
    EXPECT_TRUE(RecordedCommands().empty());
    EXPECT_TRUE(c->IsChecked());
}

TEST_F(ButtonTest, CheckBoxWithLabelTogglesAndIdMinusOneStaysSilent)
{
    CButton* box = Add("Sound &on", 3, {10, 10, 150, 26}, -1);
    ASSERT_NE(box->GetLabel(), nullptr);
    EXPECT_EQ(box->GetRect(), (UiRect{10, 10, 26, 26})); // the fixed 16-pixel box at the left
    // The label starts one pixel right of the box, 26 + 1 = 27, and takes the rest of the given
    // width. It also holds the text, so the button's own caption is empty.
    EXPECT_EQ(box->GetLabel()->GetRect(), (UiRect{27, 10, 150, 26}));
    EXPECT_STREQ(box->GetText(), "Sound &on");
    EXPECT_STREQ(box->GetCaption(), "");
    EXPECT_EQ(dialog->Items().size(), 1u); // the label belongs to the button
    Click(100, 18);                        // on the label
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(box->GetLabel()->GetState() & kControlChecked);
    Click(100, 18);
    EXPECT_FALSE(box->IsChecked());
    // Both toggles happened, yet id -1 kept either from sending a command.
    EXPECT_TRUE(RecordedCommands().empty());
}

TEST_F(ButtonTest, HotkeysPressOnKeyDownAndClickOnKeyUp)
{
    // The key codes below hold the key in the low byte and its character in the next: 'L' is 0x4C
    // in both, giving 0x4C4C.
    Add("&Load", 0, {10, 10, 60, 30}, 21);
    CButton* def = Add("OK", 1, {70, 10, 120, 30}, 22);
    CButton* hidden = new CButton;
    ASSERT_EQ(hidden->Create("&Hidden", 0x80000000, {130, 10, 180, 30}, dialog, 23, nullptr), 1);
    hidden->Release();
    // 'L' with its character: pressed by the dialog's hotkey search, clicked by the key-up.
    EXPECT_EQ(DispatchKeyDown(0x4C | 'L' << 8, 0), 1);
    EXPECT_EQ(DispatchKeyUp(0x4C | 'L' << 8, 0), 1);
    // Enter reaches the default push button through the hotkey search.
    EXPECT_EQ(DispatchKeyDown(0x0D | 13 << 8, 0), 1);
    EXPECT_TRUE(def->GetState() & kControlPressed);
    EXPECT_EQ(DispatchKeyUp(0x0D | 13 << 8, 0), 1);
    // A hidden button takes no hotkey; the key goes to the procedure.
    EXPECT_EQ(hidden->HandleHotkey('h'), 0);
    // The commands come in the order of the key-ups, one for each button, and none for the hidden
    // 23.
    EXPECT_EQ(RecordedCommands(), (std::vector<std::pair<uint32_t, int32_t>>{{kMsgCommand, 21}, {kMsgCommand, 22}}));
}

TEST_F(ButtonTest, DisabledButtonsAreNotHitAndEnableDropsThePress)
{
    CButton* b = Add("X", 0, {10, 10, 60, 30}, 5);
    DispatchLButtonDown(20, 20, 1);
    EXPECT_EQ(b->Enable(0), 0);
    // Disabling in the middle of a press must clear both the pressed state and the focus, or the
    // later release would still belong to this button.
    EXPECT_FALSE(b->GetState() & kControlPressed);
    EXPECT_EQ(dialog->GetFocusChild(nullptr), nullptr);
    EXPECT_EQ(b->HitTest(20, 20), 0);
    Click(20, 20);
    // The first press, taken by the button, left nothing here. Once the button is disabled the
    // click passes through to the dialog's procedure as a plain press and release.
    EXPECT_EQ(RecordedCommands(),
              (std::vector<std::pair<uint32_t, int32_t>>{{kMsgLButtonDown, 0}, {kMsgLButtonUp, 0}}));
}

TEST_F(ButtonTest, GroupBoxMakesItsLabelAndTopEdge)
{
    auto* box = new CButton;
    ASSERT_EQ(box->Create("Sound", 0x90000007, {20, 40, 220, 140}, dialog, 40, nullptr), 1);
    box->Release();
    ASSERT_NE(box->GetLabel(), nullptr);
    const UiRect label = box->GetLabel()->GetRect();
    EXPECT_EQ(box->Hotkey(), -1);
    EXPECT_GT(label.Height(), 0);
    // The frame starts th/2 + 4 below the given top; the label sits over the top edge, two borders in.
    EXPECT_EQ(box->GetRect().top, 40 + label.Height() / 2 + 4);
    EXPECT_EQ(label.left, 20 + 2 * 4);
    ASSERT_NE(box->GetPart(0), nullptr);
    ASSERT_NE(box->GetPart(1), nullptr);
    // The top edge is two separate parts, left and right of the label, so that no line runs behind
    // the text. With a label 16 high the frame's top would be 40 + 8 + 4 = 52.
    EXPECT_EQ(box->GetPart(0)->GetRect().right, label.left);
    EXPECT_EQ(box->GetPart(1)->GetRect().left, label.right);
    EXPECT_EQ(box->GetPart(0)->GetRect().Height(), 4);
    EXPECT_EQ(box->HitTest(100, 100), 0); // group boxes are never hit
}

TEST_F(ButtonTest, StaticAlignmentsGiveTheirTextFlags)
{
    // The low bits choose the horizontal place: 0 is left with wrapping, 1 centred, 2 right, and
    // 12 left on one line. 0x200 centres vertically by leaving out the top flag, so 0x201, centred
    // both ways, has no flags at all.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, kTextLeft | kTextTop | kTextWrap},
        {1, kTextTop},
        {2, kTextRight | kTextTop},
        {12, kTextLeft | kTextTop},
        {0x200, kTextLeft | kTextWrap}, // centred vertically: 0x06000000 + 0x04000000
        {0x201, 0},
        {0x202, kTextRight},
        {0x20C, kTextLeft},
        {0x00800000, kTextLeft | kTextTop | kTextWrap | kTextTags}, // the border style reads colour codes
    };
    for (const auto& [style, flags] : cases) {
        auto* s = new CStatic;
        ASSERT_EQ(s->Create("text", style | 0x90000000, {0, 0, 50, 20}, dialog, 1, nullptr), 1) << style;
        EXPECT_EQ(s->GetTextFlags(), flags) << std::hex << style;
        // Closing takes the text off the dialog while the test still holds its reference, which
        // the next line gives up.
        s->OnClose();
        s->Release();
    }
    auto* other = new CStatic;
    // Alignment 3 is not a text style, so Create refuses it and the caller still has to release
    // the object.
    EXPECT_EQ(other->Create("text", 0x90000003, {0, 0, 50, 20}, dialog, 1, nullptr), 0);
    other->Release();
    CStaticLiteral literal;
    EXPECT_EQ(literal.GetTextFlags() & kTextNoAccelerators, kTextNoAccelerators);
}

} // namespace
