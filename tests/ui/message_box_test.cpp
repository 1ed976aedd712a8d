// Message boxes: the button sets with their labels and results, the default button, the pause and the end.
#include "fixtures/dialog_fixture.h"
#include "fixtures/interface_fixture.h"
#include "foundation/string.h"
#include "shell/game_tick.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/message_box.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace message_box_test {

// Opens message boxes with ShowMessageBox and checks the controls, the result and the pause flag
// they leave behind. The hook below supplies the button labels as one semicolon-separated list and
// hands other keys back unchanged. Tests find the buttons through the box's items and drive them
// with dispatched mouse and key input. The translate hook, window list, focus window, pause flag
// and screen size are shared by the whole process, so the fixtures put them back after each test.
void LabelsHook(CString& out, const char* key)
{
    // The list order is not the id order: Yes stands third here but has id 6, and Abort stands
    // sixth but has id 3.
    if (std::strcmp(key, "translateInterfaceStandardButtons") == 0)
        out = "OK;Cancel;Yes;No;Retry;Abort;Ignore";
    else
        out = key;
}

// The button labels in place while a test runs, and no box left open after it.
class LabelledBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous hook must be read before the new one is set, or TearDown would put
        // LabelsHook back.
        old = TranslateHook;
        SetTranslateHook(LabelsHook);
    }
    void TearDown() override
    {
        // Boxes go while the InterfaceFixture member still exists, because gtest destroys the test
        // object only after TearDown.
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        SetTranslateHook(old);
    }
    InterfaceFixture fixture;
    TranslateHookFunction old = nullptr;
};

class MessageBoxTest : public LabelledBoxTest
{
protected:
    void SetUp() override
    {
        // A failure here leaves only SetUp; gtest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(LoadDialogLookSet());
        LabelledBoxTest::SetUp();
    }
    void TearDown() override
    {
        LabelledBoxTest::TearDown();
        // Clears the pause whatever the box did, since one test sets it itself and ends with the
        // game still paused.
        SetGamePaused(0);
    }
    // Collects label and id in the order of the box's items, so comparisons also check the button
    // order. The cast drops items that are not buttons.
    static std::vector<std::pair<std::string, int32_t>> Buttons(CDialog* box)
    {
        std::vector<std::pair<std::string, int32_t>> out;
        for (CControl* item : box->Items())
            if (auto* b = dynamic_cast<CButton*>(item))
                out.emplace_back(b->GetText(), b->GetId());
        return out;
    }
};

TEST_F(MessageBoxTest, ButtonSetsByType)
{
    using Set = std::vector<std::pair<std::string, int32_t>>;
    // Types 0 to 5 and ids 1 to 7 follow the Windows message box numbering. Types 6, 8 and 15 give
    // a box with no buttons at all.
    const std::pair<uint32_t, Set> cases[] = {
        {0, {{"OK", 1}}},
        {1, {{"OK", 1}, {"Cancel", 2}}},
        {2, {{"Abort", 3}, {"Retry", 4}, {"Ignore", 5}}},
        {3, {{"Yes", 6}, {"No", 7}, {"Cancel", 2}}},
        {4, {{"Yes", 6}, {"No", 7}}},
        {5, {{"Retry", 4}, {"Cancel", 2}}},
        {6, {}},
        {7, {{"Cancel", 2}}},
        {8, {}},
        {15, {}},
    };
    for (const auto& [type, set] : cases) {
        // 99 is neither -1 nor a button id, so reading -1 below proves that opening the box wrote
        // the result.
        int32_t result = 99;
        CDialog* box = ShowMessageBox("Question?", type, nullptr, &result, nullptr, nullptr, 0);
        ASSERT_NE(box, nullptr) << type;
        EXPECT_EQ(Buttons(box), set) << type;
        EXPECT_EQ(result, -1);
        EXPECT_EQ(GetFocusWindow(), box); // modal
        // The next pass must start with no box open, or its focus check could meet the previous
        // one.
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
    }
}

TEST_F(MessageBoxTest, DefaultButtonAndLayout)
{
    // The shift binds first, giving 0x101: set 1 is OK and Cancel, and the 1 in the second byte is
    // a zero-based index that makes Cancel the default.
    CDialog* box = ShowMessageBox("Save the game?", 1 | 1 << 8, nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(box, nullptr);
    auto* ok = dynamic_cast<CButton*>(box->GetItem(1));
    auto* cancel = dynamic_cast<CButton*>(box->GetItem(2));
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->Kind(), kButtonPush);
    EXPECT_EQ(cancel->Kind(), kButtonDefaultPush);
    // Buttons H = 20 high, their top 3H/2 above the client bottom, a gap of H between them, centred.
    UiRect client;
    box->GetClientRect(client);
    EXPECT_EQ(ok->GetRect().Height(), 20);
    EXPECT_EQ(ok->GetRect().top, client.bottom - 30);
    EXPECT_EQ(cancel->GetRect().left - ok->GetRect().right, 20);
    EXPECT_EQ(ok->GetRect().left - client.left, client.right - cancel->GetRect().right);
    // The box is centred on the screen.
    EXPECT_EQ(box->GetRect().left + box->GetRect().right, 640);
    // Enter presses the default button, which ends the box.
    EXPECT_EQ(DispatchKeyDown(0x0D | 13 << 8, 0), 1);
    EXPECT_EQ(DispatchKeyUp(0x0D | 13 << 8, 0), 1);
    EXPECT_TRUE(TopLevelWindows().empty());
}

TEST_F(MessageBoxTest, AButtonWritesItsResultResumesTheGameAndEnds)
{
    // The game must be running first: the box marks itself with kDialogPausedGame only when it did
    // the pausing, and that decides whether ending it resumes the game.
    SetGamePaused(0);
    int32_t result = 0;
    CDialog* box = ShowMessageBox("Quit?", 4 | kMessageBoxPause, nullptr, &result, nullptr, nullptr, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetDialogState() & kDialogPausedGame);
    EXPECT_EQ(IsGamePaused(), 1u);
    // Copied before the clicks, because the release of the button ends the box and the box is not
    // touched after that.
    const UiRect no = box->GetItem(7)->GetRect();
    DispatchLButtonDown(no.left + 2, no.top + 2, 1);
    DispatchLButtonUp(no.left + 2, no.top + 2, 0);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(IsGamePaused(), 0u);
    EXPECT_TRUE(TopLevelWindows().empty());
    EXPECT_EQ(GetFocusWindow(), nullptr);
}

TEST_F(MessageBoxTest, AlreadyPausedGameIsLeftPausedAndBoxWithoutButtonsWaits)
{
    SetGamePaused(1);
    // Set 8 has no buttons, so no click can end this box.
    CDialog* box = ShowMessageBox("Wait", 8 | kMessageBoxPause, nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->GetDialogState() & kDialogPausedGame);
    EXPECT_TRUE(Buttons(box).empty());
    EXPECT_EQ(TopLevelWindows().size(), 1u);
    EXPECT_EQ(box->EndDialog(3), 1); // only the caller can end it
    EXPECT_EQ(IsGamePaused(), 1u);
}

TEST_F(MessageBoxTest, RaisedBoxMovesUpByItsButtonRowOffset)
{
    CDialog* flat = ShowMessageBox("Text", 0, nullptr, nullptr, nullptr, nullptr, 0);
    const UiRect a = flat->GetRect();
    const int32_t buttonTop = flat->GetItem(1)->GetRect().top;
    RemoveAllTopLevelWindows();
    ClearFocusWindow();
    CDialog* raised = ShowMessageBox("Text", 0, nullptr, nullptr, nullptr, nullptr, 1);
    // With a flat box at top 200 and its button at 260, the raised box must stand at 200 - 60 =
    // 140.
    EXPECT_EQ(raised->GetRect().top, a.top - (buttonTop - a.top));
}

// The sample look sets as the game loads them for its screen: the font grows with the screen and the borders do
// not, so at every size each button must still be as wide as its label.
class SampleMessageBox : public LabelledBoxTest, public ::testing::WithParamInterface<std::pair<int32_t, int32_t>>
{
protected:
    void TearDown() override
    {
        LabelledBoxTest::TearDown();
        // Other tests rely on this size, such as the centring check against 640.
        InterfaceTables.screenWidth = 640;
        InterfaceTables.screenHeight = 480;
    }
};

TEST_P(SampleMessageBox, ButtonsHoldTheirLabels)
{
    // The process id keeps test processes that run at the same time out of each other's directory.
    const std::string out = testing::TempDir() + "vantrel_sample_message_box_" + std::to_string(::getpid());
    ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, out), "");
    // The size has to be in place before LoadInterfaceData, which picks the font for it.
    InterfaceTables.screenWidth = GetParam().first;
    InterfaceTables.screenHeight = GetParam().second;
    for (const char* lookSet : {"Interface\\Standard.dat", "Interface\\Game.dat"})
        for (uint32_t type : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(lookSet);
            ASSERT_EQ(LoadInterfaceData(lookSet), 1);
            CDialog* box = ShowMessageBox("Defeat", type, nullptr, nullptr, nullptr, nullptr, 0);
            ASSERT_NE(box, nullptr);
            for (CControl* item : box->Items()) {
                auto* button = dynamic_cast<CButton*>(item);
                if (button == nullptr)
                    continue;
                // Fetched again for every box, since each load can bring another font.
                const CSchemeState* s0 = GetInterfaceScheme(3)->GetState(0);
                ASSERT_NE(s0, nullptr);
                const CBitmapFont* font = GetInterfaceFont(s0->FontNumber());
                ASSERT_NE(font, nullptr);
                const TextSize label = LayoutText(button->GetText(), kTextTop | kTextLeft, *font, -1);
                UiRect client;
                button->GetClientRect(client);
                // The client area is compared rather than the whole button, because the borders
                // take part of the width.
                EXPECT_GE(client.Width(), label.width) << type << " " << button->GetText();
            }
            RemoveAllTopLevelWindows();
            ClearFocusWindow();
        }
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, SampleMessageBox, ::testing::Values(std::pair{640, 480}, std::pair{1024, 768}));

} // namespace message_box_test
