// Tool-tips (resting, placing on screen, leaving, suppressing, attaching to controls) and pop-up dialogs (pages
// whose controls talk to the owner's dialog).
#include "fixtures/control_fixture.h"
#include "fixtures/dialog_fixture.h"
#include "fixtures/interface_fixture.h"
#include "gameview/input.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/popup_dialog.h"
#include "ui/tool_tip.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tool_tip_popup_test {

// Drives tool-tips and pop-up pages against one running 640 by 480 dialog whose procedure records
// the messages it gets. Tests attach tips to buttons made on that dialog, set the global pointer
// position and then tick by hand with chosen times, so resting and leaving need no real clock. The
// window list, the pointer, the focus and the recorded messages are shared globals. Set-up
// therefore empties the message record after the dialog has started, and tear-down clears the list
// and the focus.
class ToolTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadControlLookSet());
        dialog = new CDialog;
        ASSERT_EQ(dialog->Create(0x10000001, UiRect{0, 0, 640, 480}, nullptr), 1);
        ASSERT_EQ(dialog->Run(RecordingProc, 0, 0, 0), 1);
        RecordedMessages.clear();
    }
    void TearDown() override
    {
        dialog->Release();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
    }
    // The global pointer position is kept in eighths of a pixel, so pixel 120 is stored as 960.
    static void PointerAt(int32_t x, int32_t y)
    {
        MouseX = x * 8;
        MouseY = y * 8;
    }
    static bool Listed(CWindow* window)
    {
        const auto& list = TopLevelWindows();
        return std::find(list.begin(), list.end(), window) != list.end();
    }
    // Gives up the creating reference before returning, so the pointer is borrowed: it stays good
    // only as long as the dialog passed to Create keeps the button.
    CButton* MakeButton(const UiRect& r, int32_t id)
    {
        auto* button = new CButton;
        EXPECT_EQ(button->Create("Go", kStylePopup | kStyleVisible, r, dialog, id, nullptr), 1);
        button->Release();
        return button;
    }

    // Built before SetUp and destroyed after TearDown, so it outlasts the dialog that is released
    // there.
    InterfaceFixture fixture;
    CDialog* dialog = nullptr;
};

TEST_F(ToolTipTest, ATipShowsAfterThePointerRestsAndHidesWhenItLeaves)
{
    CButton* button = MakeButton(UiRect{100, 100, 180, 124}, 3);
    auto* tip = new CToolTip;
    // With no rectangle given, the button's own becomes the hot rectangle. The tip is listed and
    // placed straight away but stays hidden, with visual state -1, until the pointer has rested.
    ASSERT_EQ(CToolTip::Attach(tip, "Starts the game", button, 0, -1, nullptr), 1);
    EXPECT_EQ(button->GetToolTip(), tip);
    EXPECT_TRUE(Listed(tip));
    EXPECT_TRUE(tip->state & kToolTipPlaced);
    EXPECT_EQ(tip->GetVisualState(), -1);
    EXPECT_EQ(tip->GetRect().left, 100) << "created at the hot rectangle's corner";
    EXPECT_GT(tip->GetRect().Width(), 8);

    PointerAt(120, 110);
    // The first tick with the pointer inside only notes the time, 10; showing takes a later tick
    // at the same spot.
    tip->OnTimer(10);
    EXPECT_EQ(tip->timer, 10);
    EXPECT_EQ(tip->GetVisualState(), -1);
    // A move inside the hot rectangle restarts the wait.
    PointerAt(125, 112);
    tip->OnTimer(11);
    EXPECT_EQ(tip->GetVisualState(), -1);
    EXPECT_EQ(tip->timer, 11);
    // The pointer has not moved since tick 11, so the rest is complete. The tip opens at the
    // pointer's x, 125, and 24 pixels below it, at 136.
    tip->OnTimer(12);
    EXPECT_EQ(tip->GetVisualState(), 0);
    EXPECT_EQ(tip->GetRect().left, 125);
    EXPECT_EQ(tip->GetRect().top, 112 + 24);

    // Leaving hides it at once and forgets the rest.
    PointerAt(300, 300);
    tip->OnTimer(13);
    EXPECT_EQ(tip->GetVisualState(), -1);
    // -1 means that no rest is running, so coming back has to start the wait again.
    EXPECT_EQ(tip->timer, -1);
    tip->Release();
}

TEST_F(ToolTipTest, ATipNearTheBottomRightCornerOpensLeftOfAndAboveThePointer)
{
    CButton* button = MakeButton(UiRect{560, 456, 640, 480}, 4);
    auto* tip = new CToolTip;
    ASSERT_EQ(CToolTip::Attach(tip, "A rather long tip text", button, 2, -1, nullptr), 1);
    EXPECT_EQ(tip->GetTextFlags(), 8u) << "right-aligned";
    const int32_t w = tip->GetRect().Width(), h = tip->GetRect().Height();
    // Gives the point (636, 478), still on the button. Opening 24 pixels lower would start at 502,
    // below the 480-pixel screen, so the tip's bottom edge goes to the pointer instead, and its
    // right edge is held at 640.
    const int32_t x = button->GetRect().right - 4, y = button->GetRect().bottom - 2;
    ASSERT_GT(y, 480 - 24) << "near enough the bottom that the tip cannot open below";
    PointerAt(x, y);
    // The window manager's timer reaches the tip on the top-level list.
    TickWindows(1);
    // The first tick starts the rest and this one, with the pointer unmoved, completes it.
    TickWindows(2);
    ASSERT_EQ(tip->GetVisualState(), 0);
    EXPECT_EQ(tip->GetRect().right, 640);
    EXPECT_EQ(tip->GetRect().left, 640 - w);
    EXPECT_EQ(tip->GetRect().top, y - h);
    EXPECT_LE(tip->GetRect().bottom, 480);
    tip->Release();
}

TEST_F(ToolTipTest, ASuppressedTipNeverShowsUntilEnabledAndOnlyOverItsOwner)
{
    CButton* button = MakeButton(UiRect{100, 100, 180, 124}, 3);
    auto* tip = new CToolTip;
    ASSERT_EQ(CToolTip::Attach(tip, "Tip", button, 1, -1, nullptr), 1);
    EXPECT_EQ(tip->GetTextFlags(), 0u) << "centred";
    PointerAt(120, 110);
    tip->Enable(0);
    // Four ticks at one spot are more than the two that show an enabled tip, so it is the
    // suppression that keeps it hidden.
    for (uint32_t t = 1; t < 5; ++t)
        tip->OnTimer(t);
    EXPECT_EQ(tip->GetVisualState(), -1);
    tip->Enable(1);
    tip->OnTimer(6);
    tip->OnTimer(7);
    EXPECT_EQ(tip->GetVisualState(), 0);

    // Hiding the control suppresses its tip; another window over the hot rectangle keeps it hidden.
    button->ShowItem(0);
    // No tick comes between hiding the button and these checks: ShowItem itself suppresses the tip
    // and takes it off the screen.
    EXPECT_TRUE(tip->state & kToolTipSuppressed);
    EXPECT_EQ(tip->GetVisualState(), -1);
    button->ShowItem(5);
    auto* cover = new CDialog;
    // Covers the pointer at (120, 110), which is still inside the button's hot rectangle. The two
    // ticks below would otherwise be enough to show the tip.
    ASSERT_EQ(cover->Create(0x10000001, UiRect{90, 90, 200, 200}, nullptr), 1);
    ASSERT_EQ(cover->Run(RecordingProc, 0, 0, 0), 1);
    tip->OnTimer(8);
    tip->OnTimer(9);
    EXPECT_EQ(tip->GetVisualState(), -1);
    cover->Release();
    tip->Release();
}

TEST_F(ToolTipTest, AttachingReplacesTheOldTipAndNoneDropsIt)
{
    CButton* button = MakeButton(UiRect{100, 100, 180, 124}, 3);
    auto* first = new CToolTip;
    auto* second = new CToolTip;
    ASSERT_EQ(CToolTip::Attach(first, "One", button, 0, -1, nullptr), 1);
    // A rectangle passed to Attach takes the place of the control's own, so the second tip starts
    // at (300, 50), away from the button.
    const UiRect at{300, 50, 310, 60};
    ASSERT_EQ(CToolTip::Attach(second, "Two", button, 0, -1, &at), 1);
    EXPECT_EQ(button->GetToolTip(), second);
    EXPECT_FALSE(Listed(first)) << "the replaced tip left the window list";
    EXPECT_FALSE(first->state & kToolTipPlaced);
    EXPECT_EQ(second->GetRect().left, 300);
    EXPECT_EQ(second->GetRect().top, 50);
    EXPECT_STREQ(second->Text().c_str(), "Two");
    // A null tip only detaches the current one.
    ASSERT_EQ(CToolTip::Attach(nullptr, nullptr, button, 0, -1, nullptr), 1);
    EXPECT_EQ(button->GetToolTip(), nullptr);
    EXPECT_FALSE(Listed(second));
    // The test holds its own reference to both tips, which is why they can still be inspected
    // after being replaced or dropped.
    first->Release();
    second->Release();
}

TEST_F(ToolTipTest, APopupPagePassesItsControlsMessagesAndFocusToTheOwnersDialog)
{
    CButton* holder = MakeButton(UiRect{10, 10, 300, 200}, 40);
    auto* page = new CPopupDialog;
    EXPECT_EQ(page->Activate(5), 0) << "never created";
    ASSERT_EQ(page->Create(0x10000001, UiRect{20, 20, 280, 180}, nullptr), 1);
    EXPECT_EQ(page->GetScheme(), GetInterfaceScheme(kLookPopupDialog));
    // Links the page to a button on the fixture's dialog; messages and focus travel along this
    // link to that dialog.
    page->SetOwner(holder);
    auto* button = new CButton;
    ASSERT_EQ(button->Create("Page", kStylePopup | kStyleVisible, UiRect{30, 30, 90, 50}, page, 77, nullptr), 1);
    button->Release();

    RecordedMessages.clear();
    EXPECT_EQ(page->SendMessage(kMsgCommand, 77, 0), 1);
    button->OnLButtonDown(40, 40, 0);
    button->OnLButtonUp(40, 40, 0);
    std::vector<int32_t> commands;
    for (const RecordedMessage& m : RecordedMessages) {
        // The recorded receiver is the fixture's dialog, not the page the button was created on.
        EXPECT_EQ(m.dialog, dialog);
        if (m.message == kMsgCommand)
            commands.push_back(m.wparam);
    }
    EXPECT_EQ(commands, (std::vector<int32_t>{77, 77})) << "sent directly and by the click";

    // The page records its focus child and passes it on, so both dialogs name the same button;
    // clearing it on the page clears both.
    page->SetFocusChild(button, 0);
    EXPECT_EQ(page->GetFocusChild(nullptr), button);
    EXPECT_EQ(dialog->GetFocusChild(nullptr), button);
    page->SetFocusChild(nullptr, 0);
    EXPECT_EQ(page->GetFocusChild(nullptr), nullptr);
    EXPECT_EQ(dialog->GetFocusChild(nullptr), nullptr);

    EXPECT_EQ(page->Activate(0), 1);
    EXPECT_EQ(page->GetVisualState(), -1);
    EXPECT_EQ(page->Activate(5), 1);
    EXPECT_EQ(page->GetVisualState(), 0);
    page->CloseItems();
    page->Release();
}

} // namespace
