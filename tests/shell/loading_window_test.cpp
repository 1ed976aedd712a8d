// The loading window on screen: the dialog of the program's resources, its text and bar following the progress,
// one window at a time, gone when the load ends; without interface data the progress is counted all the same.
#include "fixtures/control_fixture.h"
#include "scene/graph_settings.h"
#include "shell/loading_progress.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/progress_bar.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace loading_window_test {

bool IsShown(CWindow* window)
{
    const std::vector<CWindow*>& shown = TopLevelWindows();
    return std::find(shown.begin(), shown.end(), window) != shown.end();
}

std::string ItemText(CDialog* dialog, int32_t id)
{
    CString text;
    dialog->GetItemText(id, text);
    return text.c_str();
}

class LoadingWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LoadControlLookSet()); }
    void TearDown() override
    {
        CloseLoadingWindow();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
    }
};

TEST_F(LoadingWindowTest, TheDialogShowsTheTextAndTheBarAndGoesAwayAtTheEnd)
{
    OpenLoadingWindow("First saved game");
    CDialog* dialog = LoadingDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsShown(dialog));
    EXPECT_EQ(ItemText(dialog, kLoadingTextItem), "First saved game");
    auto* bar = dynamic_cast<CProgressBar*>(dialog->GetItem(kLoadingBarItem));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPos(), 0);

    const int32_t rects[1][4] = {{0, 0, 16, 16}};
    SetLoadProgressWeights(plat::Guid{}, 1, rects, 1);
    while (LoadingBarPosition() < 30)
        AdvanceProgress(2);
    EXPECT_EQ(bar->GetPos(), LoadingBarPosition()) << "the bar follows the whole percent";
    for (int i = 0; i < 500; ++i)
        AdvanceProgress(2);
    EXPECT_EQ(bar->GetPos(), 100) << "never past the end";
    AdvanceProgressText("The terrain");
    EXPECT_EQ(ItemText(dialog, kLoadingTextItem), "The terrain");

    dialog->AddRef();
    CloseLoadingWindow();
    EXPECT_EQ(LoadingDialog(), nullptr);
    EXPECT_FALSE(IsShown(dialog));
    EXPECT_FALSE(dialog->IsOpen());
    dialog->Release();
}

TEST_F(LoadingWindowTest, OpeningAgainReplacesTheWindow)
{
    OpenLoadingWindow("One");
    CDialog* first = LoadingDialog();
    ASSERT_NE(first, nullptr);
    first->AddRef();
    OpenLoadingWindow("Two");
    CDialog* second = LoadingDialog();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(IsShown(first));
    EXPECT_TRUE(IsShown(second));
    EXPECT_EQ(std::count_if(TopLevelWindows().begin(), TopLevelWindows().end(),
                            [](CWindow* w) { return dynamic_cast<CDialog*>(w) != nullptr; }),
              1);
    EXPECT_EQ(ItemText(second, kLoadingTextItem), "Two");
    first->Release();
}

TEST_F(LoadingWindowTest, WithoutInterfaceDataTheLoadStillCountsItsProgress)
{
    ReleaseInterfaceData();
    OpenLoadingWindow("Headless");
    EXPECT_TRUE(IsLoadingWindowOpen());
    const int32_t rects[1][4] = {{0, 0, 16, 16}};
    SetLoadProgressWeights(plat::Guid{}, 1, rects, 1);
    AdvanceProgress(2);
    EXPECT_GT(GetProgress(), 0.0f);
}

// The picture behind the window holds still, the cursor hidden, until the window closes; a display rebuild that
// dropped the dialog in between does not leave the picture frozen.
TEST_F(LoadingWindowTest, ThePictureBehindTheWindowStaysFrozenUntilItCloses)
{
    OpenLoadingWindow("Still");
    EXPECT_EQ(GraphSettings.freeze, 1);
    EXPECT_EQ(GraphSettings.mousePointer, 0);
    AdvanceProgressText("The terrain");
    EXPECT_EQ(GraphSettings.freeze, 1);
    RemakeLoadingDialog();
    EXPECT_EQ(GraphSettings.freeze, 1) << "a remade dialog keeps it frozen";
    DropLoadingDialog();
    CloseLoadingWindow();
    EXPECT_EQ(GraphSettings.freeze, 0);
    EXPECT_EQ(GraphSettings.mousePointer, 1);
}

// A damaged header may name worlds as wide as 32 bits go: the weights stay finite and the bar still moves.
TEST_F(LoadingWindowTest, WorldRectanglesOfAnySizeGiveFiniteWeights)
{
    OpenLoadingWindow("Huge");
    const int32_t rects[2][4] = {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 1 << 30, 1 << 30}};
    SetLoadProgressWeights(plat::Guid{}, 2, rects, 1);
    for (int i = 0; i < 10; ++i)
        AdvanceProgress(5);
    EXPECT_TRUE(std::isfinite(GetProgress()));
    EXPECT_GT(GetProgress(), 0.0f);
    CloseLoadingWindow();
}

} // namespace
