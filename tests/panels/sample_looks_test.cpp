// The game's sample look set carries the looks the icon lists use, and a page lays out on it.
#include "fixtures/interface_fixture.h"
#include "fixtures/panel_fixture.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace sample_looks_test {

TEST(SampleLooks, TheGameSchemeHasThePanelLooksAndAPageFitsOnIt)
{
    const std::string folder = testing::TempDir() + "vantrel_panel_looks_" + std::to_string(::getpid());
    ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, folder), "");
    InterfaceTables.screenWidth = 640;
    InterfaceTables.screenHeight = 480;
    ASSERT_EQ(LoadInterfaceData("Interface\\Game.dat"), 1);
    for (int32_t look : {0,  2,  3,  5,  6,  7,  8,  10, 17, 19, 20, 21, 24, 37, 38, 39, 40, 41, 42,
                         43, 44, 45, 46, 50, 52, 53, 55, 56, 57, 58, 60, 61, 66, 67, 68, 69, 70})
        EXPECT_NE(GetInterfaceScheme(look), nullptr) << look;
    EXPECT_EQ(GetInterfaceScheme(42)->width, 16);
    EXPECT_EQ(GetInterfaceScheme(69)->height, 6);
    CScheme* label = GetInterfaceScheme(52);
    EXPECT_NE(GetInterfaceFont(label->GetState(0)->FontNumber()), nullptr);

    CDialog* host = MakePanelHost();
    ASSERT_NE(host, nullptr);
    CTabCtrl* tabs = MakePanelTabs(host, 0, 400, 400, 60);
    ASSERT_NE(tabs, nullptr);
    auto* page = new FixtureIconPage;
    EXPECT_EQ(page->Create(tabs, 0, "Long", "Short"), 1);
    page->Release();
    // Arrows 16 wide: A is 400 - 16 - 4 - 2 = 378 wide, five items of 72 by 60.
    EXPECT_EQ(page->pageSize, 5);
    EXPECT_EQ(page->itemWidth, 72);
    page->AddItem(CString("Rover"), CString("1"), CString("2"), CString(), 50, 50);
    EXPECT_EQ(page->barAs.size(), 1u);
    RemoveAllTopLevelWindows();
    ReleaseInterfaceData();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove(folder + ".log", ignored);
}

} // namespace sample_looks_test
