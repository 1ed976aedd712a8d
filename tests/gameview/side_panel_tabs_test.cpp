// The side panel's list tabs in the running view: the page commands reach them, buildings, units and platoons
// joining the current player fill them, a selection made in the view checks them, and a double click on a
// building goes back to the units page.
#include "dialogs/game_options.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/selection_fixture.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "panels/buildings_tab.h"
#include "panels/panel_services.h"
#include "panels/platoons_tab.h"
#include "panels/selection_tab.h"
#include "panels/side_panel.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "ui/tab_control.h"

#include <gtest/gtest.h>

namespace side_panel_tabs_test {

class SidePanelListTabs : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        savedFlags = InterfaceFlags;
        InterfaceFlags |= kIfSidePanel;
        GameOptions = GameOptionValues{};
    }
    void TearDown() override
    {
        InterfaceFlags = savedFlags;
        GameOptions = GameOptionValues{};
        FreeOptional(firstPart->buildings);
        SelectionTest::TearDown();
    }
    uint32_t savedFlags = 0;
};

TEST_F(SidePanelListTabs, ThePageCommandsReachTheTabsAndTheViewsNoticesFillThem)
{
    ScopedSidePanel side;
    first->race = 1;
    view->BuildSidePanel();
    CTabCtrl* tabs = SidePanelTabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetCount(), 4);
    for (const auto& [code, kind] : {std::pair{207, kPageBuildings}, {208, kPagePlatoons}, {209, kPageSelection}}) {
        EXPECT_EQ(view->ExecuteCommand(code, 1, 1), 1) << code;
        EXPECT_EQ(SidePanelKindAtTab(tabs->GetCurSel()), kind) << code;
    }
    CBuildingsTab* buildings = GetBuildingsTab();
    CSelectionTab* selection = GetSelectionTab();
    ASSERT_NE(buildings, nullptr);
    ASSERT_NE(selection, nullptr);
    EXPECT_NE(GetPlatoonsTab(), nullptr);

    // A building and a construction unit join the side: both tabs list them.
    CBuilding* plant = Make("Plant", firstPart);
    firstPart->AddBuilding(plant);
    EXPECT_EQ(buildings->itemCount, 1);
    CTestUnit* builder = Unit(firstPart, 5, 5, 0x2C00101);
    firstPart->InsertObject(builder, 1, 0);
    EXPECT_EQ(selection->rowCategory, (std::vector<int32_t>{0}));
    EXPECT_EQ(selection->itemCount, 1);

    // The view selects the building: its icon is checked.
    view->SelectObject(plant, 0, 0, 0);
    EXPECT_EQ(buildings->checkState, (std::vector<int32_t>{1}));
    // Shown on its page, a double click on it turns to the units page.
    view->SetPanelTab(SidePanelTabOfKind(kPageBuildings));
    buildings->OnItemClick(0, 1);
    EXPECT_EQ(tabs->GetCurSel(), 0);

    // The unit leaves: the category goes.
    firstPart->RemoveObject(builder, 1);
    EXPECT_TRUE(selection->rowCategory.empty());
    firstPart->RemoveBuilding(plant);
    EXPECT_EQ(buildings->itemCount, 0);
}

} // namespace side_panel_tabs_test
