// The Buildings tab over the first side's buildings: the order by type (stable within a type), dead buildings
// leaving the player's list, base numbers with and without the prefix, bars (none for a maximum of 0) and the
// tick that rebuilds once for an option and otherwise moves only changed bars, checks that follow the selection,
// and what clicks ask of the game view.
#include "fixtures/side_tabs_fixture.h"
#include "dialogs/game_options.h"
#include "foundation/translation.h"
#include "objects/active.h"
#include "panels/buildings_tab.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_settings.h"
#include "players/world_player.h"
#include "ui/animated_button.h"
#include "ui/control.h"
#include "ui/progress_bar.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace buildings_tab_test {

class BuildingsTab : public SideTabTest
{
protected:
    void SetUp() override
    {
        SideTabTest::SetUp();
        TheTranslationMap().Set("translateInterfaceOurBasePrefix", CString("Base "));
        TheTranslationMap().Set("translatePlant", CString("Power plant"));
        SetTranslateHook(&TranslateFromMapHook);
    }
    void TearDown() override
    {
        SetTranslateHook(&DefaultTranslateHook);
        TheTranslationMap().Clear();
        SideTabTest::TearDown();
    }
    CBuildingsTab* MakeTab()
    {
        CTabCtrl* tabs = MakeTabs();
        if (tabs == nullptr)
            return nullptr;
        auto* tab = new CBuildingsTab;
        const bool made = tab->Create(tabs, 0) == 1;
        tab->Release();
        tabs->SetCurSel(0);
        return made ? tab : nullptr;
    }
    static std::vector<CRefPersistentObject*> Listed()
    {
        std::vector<CRefPersistentObject*> out;
        for (int32_t i = 0; i < CBuildingsTab::BuildingList().GetSize(); ++i)
            out.push_back(CBuildingsTab::BuildingList()[i]);
        return out;
    }
    static std::string Text(CStatic* label) { return label != nullptr ? label->GetText() : "<none>"; }
};

TEST_F(BuildingsTab, ListsLiveBuildingsByTypeWithTheirNumbers)
{
    CBuilding* solar1 = Own("Solar", 7);
    CBuilding* plant1 = Own("Plant", 3);
    CBuilding* dead = Own("Plant", 4);
    CBuilding* solar2 = Own("Solar");
    CBuilding* plant2 = Own("Plant", 12);
    dead->flags &= ~1u;
    firstPart->worldRole = 1;
    CBuildingsTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetKind(), 3);
    ASSERT_LT(plant1->GetTypeId(), solar1->GetTypeId());
    EXPECT_EQ(Listed(), (std::vector<CRefPersistentObject*>{plant1, plant2, solar1, solar2}));
    EXPECT_EQ((*firstPart->GetBuildingList())->GetSize(), 4) << "the dead building left the player's list";
    // The prefix stands right before the number; a building without one shows none.
    EXPECT_STREQ(tab->valueB[0].c_str(), "Base 3");
    EXPECT_STREQ(tab->valueB[1].c_str(), "Base 12");
    EXPECT_STREQ(tab->valueB[3].c_str(), "");
    EXPECT_STREQ(tab->names[0].c_str(), "Power plant");
    EXPECT_STREQ(tab->names[2].c_str(), "") << "no translation, no name";

    firstPart->worldRole = 0;
    tab->FillList();
    EXPECT_STREQ(tab->valueB[0].c_str(), "3");
    InterfaceSettings.showBuildingNumbers = 0;
    tab->FillList();
    EXPECT_STREQ(tab->valueB[0].c_str(), "");
    dead->flags |= 1u;
}

TEST_F(BuildingsTab, AnEmptyPlayerGetsAnEmptyTab)
{
    CBuildingsTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->itemCount, 0);
    tab->Tick();
    EXPECT_EQ(tab->itemCount, 0);
}

TEST_F(BuildingsTab, BarsShowNothingForAMaximumOfZeroAndTheTickMovesOnlyChangedBars)
{
    CBuilding* plant = Own("Plant");
    CBuilding* ruin = Own("Ruin");
    plant->maxHitPoints = 200;
    plant->hitPoints = 100;
    plant->hasShield = 1;
    plant->maxShield = 50;
    plant->shield = 25;
    ruin->maxHitPoints = 0;
    ruin->hitPoints = 30;
    ruin->hasShield = 0;
    GameOptions.hitPointProgress = 1;
    GameOptions.shieldProgress = 1;
    CBuildingsTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->itemCount, 2);
    EXPECT_EQ(tab->barAValue, (std::vector<int32_t>{50, -1}));
    EXPECT_EQ(tab->barBValue, (std::vector<int32_t>{50, -1}));

    plant->hitPoints = 50;
    ruin->hitPoints = 10; // a change, but still no maximum to divide by
    tab->Tick();
    EXPECT_EQ(tab->barAValue, (std::vector<int32_t>{25, -1}));
    plant->maxShield = 0; // the shield maximum gone as well
    plant->shield = 3;
    tab->Tick();
    EXPECT_EQ(tab->barBValue[0], -1);

    // An option switched rebuilds the items once; the next tick leaves the controls as they are.
    GameOptions.shieldProgress = 0;
    tab->Tick();
    EXPECT_TRUE(tab->barBValue.empty());
    CProgressBar* bar = tab->barAs.empty() ? nullptr : tab->barAs[0];
    ASSERT_NE(bar, nullptr);
    tab->Tick();
    ASSERT_FALSE(tab->barAs.empty());
    EXPECT_EQ(tab->barAs[0], bar);
}

TEST_F(BuildingsTab, ChecksFollowTheSelectionAndClicksAskTheView)
{
    CBuilding* plant = Own("Plant");
    CBuilding* solar = Own("Solar");
    solar->flags |= kActiveSelected;
    CBuildingsTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->checkState, (std::vector<int32_t>{0, 1}));
    solar->flags &= ~kActiveSelected;
    plant->flags |= kActiveSelected;
    tab->SyncSelection();
    EXPECT_EQ(tab->checkState, (std::vector<int32_t>{1, 0}));
    ASSERT_NE(tab->itemButtons[0], nullptr);
    EXPECT_EQ(tab->itemButtons[0]->IsChecked(), 1);
    EXPECT_EQ(tab->itemButtons[1]->IsChecked(), 0);

    // A click selects; the button keeps the state that follows the selection.
    EXPECT_EQ(tab->HandleMessage(kMsgCommand, kIdIconButton + 1, 0), 1);
    EXPECT_EQ(tab->itemButtons[1]->IsChecked(), 0);
    const UiRect r = tab->itemButtons[1]->GetRect();
    const int32_t at = PointParam(r.left + 2, r.top + 2);
    EXPECT_EQ(tab->HandleMessage(kMsgLButtonDblClk, 0, at), 1);
    EXPECT_EQ(tab->HandleMessage(kMsgRButtonUp, 0, at), 1);
    EXPECT_EQ(FakeGameView::calls, (std::vector<PanelViewCall>{{"SelectObject", 0}, {"ShowObjectPage", 0},
                                                               {"LookAtObject", 0}}));
    EXPECT_EQ(FakeGameView::selected, (std::vector<CGameObject*>{solar, solar}));
    // An item past the end asks nothing.
    EXPECT_EQ(tab->OnItemClick(5, 0), 1);
    EXPECT_EQ(tab->OnItemRightClick(5), 1);
    EXPECT_EQ(FakeGameView::calls.size(), 3u);
    EXPECT_EQ(tab->GetItemColour(5), firstPart->colourIndex);

    // The end of the page lets the buildings go.
    tab->HandleMessage(kMsgEnded, 0, 0);
    EXPECT_EQ(CBuildingsTab::BuildingList().GetSize(), 0);
}

} // namespace buildings_tab_test
