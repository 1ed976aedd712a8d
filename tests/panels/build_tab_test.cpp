/*
 * Checks the building tab against a small parameter database, a player with one world and a fake
 * game view. The fixture fills the database, lets the world build three of the four types and
 * makes that world current, after which MakeTab creates the page from this state. The tests plan
 * orders by writing into the player's construction list, then compare the labels or the calls that
 * clicks leave in FakeGameView. Whatever a tab should show on creation has to be in place before
 * MakeTab; later changes show after Tick.
 */
#include "fixtures/panel_fixture.h"
#include "foundation/translation.h"
#include "panels/build_tab.h"
#include "players/player.h"
#include "players/player_records.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "ui/animated_button.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"

#include <gtest/gtest.h>

#include <string>

namespace build_tab_test {

class BuildTab : public PanelPageTest
{
protected:
    void SetUp() override
    {
        PanelPageTest::SetUp();
        ParDatabase().Clear();
        ParBuilder par(ParDatabase());
        par.AddSection(); // section 0 stays empty
        const int32_t section = par.AddSection();
        auto building = [&](const char* name, int32_t price, int32_t kind) {
            std::vector<int32_t> words(42, 0);
            words[0] = 0x10101;
            words[4] = price;
            words[31] = kind;
            return par.AddRecord(section, name, words);
        };
        dockA = building("DockA", 300, 25); // entry 0: pairs with entry 1
        dockB = building("DockB", 200, 0);  // entry 1
        plant = building("Plant", 500, 3);  // entry 2
        dockC = building("DockC", 100, 25); // entry 3: pairs with entry 0
        par.Finish();
        TheTranslationMap().Set("translateDockA", CString("Dock"));
        TheTranslationMap().Set("translatePlant", CString("Power plant"));
        player = new CPlayer;
        part = new CWorldPlayer;
        part->SetOwner(player);
        part->worldIndex = 1;
        part->colourIndex = 5;
        // DockB is left out, so it gets no entry in the tab and serves only as the partner whose
        // price is added to DockA's. Index 1 has to match the part's worldIndex.
        for (int32_t type : {dockA, plant, dockC})
            player->GetTechnology()->worldBuildings[1].Add(uint32_t(type));
        FakeGameView::currentPlayer = part;
    }
    void TearDown() override
    {
        // The windows go before the player data that the tab reads, and the part is parted from
        // its owner before either is deleted.
        RemoveAllTopLevelWindows();
        player->constructionOrders.items.clear();
        part->SetOwner(nullptr);
        delete part;
        delete player;
        ParDatabase().Clear();
        // The names would otherwise reach the next suite's types of the same names.
        TheTranslationMap().Clear();
        PanelPageTest::TearDown();
    }
    // Adds an order straight to the player's list, without the game view. The tab counts it only
    // when where is the current world's part.
    void Plan(int32_t type, CWorldPlayer* where)
    {
        CPlayerCommandRecord record;
        record.order = new COrder(292);
        record.order->typeId = type;
        record.worldPlayer = where;
        player->constructionOrders.items.push_back(record);
    }
    CBuildTab* MakeTab()
    {
        CTabCtrl* tabs = MakeTabs(10, 30, 300, 60);
        if (tabs == nullptr)
            return nullptr;
        auto* tab = new CBuildTab;
        const bool made = tab->Create(tabs, 0) == 1;
        // Gives up the test's own reference; after a successful Create the tab control keeps the
        // page alive, and the returned pointer is only borrowed. After a failed one the pointer
        // may be dead, so null is returned instead.
        tab->Release();
        tabs->SetCurSel(0);
        return made ? tab : nullptr;
    }
    static std::string Text(CStatic* label) { return label != nullptr ? label->GetText() : "<none>"; }

    int32_t dockA = 0, dockB = 0, plant = 0, dockC = 0;
    CPlayer* player = nullptr;
    CWorldPlayer* part = nullptr;
};

TEST_F(BuildTab, ListsTheWorldsTypesWithPricesAndPlannedCounts)
{
    Plan(plant, part);
    Plan(plant, part);
    Plan(plant, nullptr); // another world's
    CBuildTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetKind(), 2);
    ASSERT_EQ(tab->types, (std::vector<int32_t>{dockA, plant, dockC}));
    // Kind 25: entry 0 adds entry 1's price, entry 3 adds entry 0's.
    EXPECT_STREQ(tab->valueA[0].c_str(), "500");
    // DockA shows 300 + 200 = 500, Plant its own 500 as its kind has no partner, and DockC 100 +
    // 300 = 400.
    EXPECT_STREQ(tab->valueA[1].c_str(), "500");
    EXPECT_STREQ(tab->valueA[2].c_str(), "400");
    // No planned building: no number at all.
    EXPECT_EQ(Text(tab->valueBLabels[0]), "");
    EXPECT_EQ(Text(tab->valueBLabels[1]), "2");
    // A type without translation keeps its price and count but has no name.
    EXPECT_EQ(Text(tab->nameLabels[0]), "Dock");
    EXPECT_EQ(Text(tab->nameLabels[2]), "");
    // The colour comes from the part's colourIndex, set to 5 in SetUp.
    EXPECT_EQ(tab->GetItemColour(0), 5);
}

TEST_F(BuildTab, TheTickUpdatesOnlyChangedCounts)
{
    Plan(plant, part);
    CBuildTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    CStatic* label = tab->valueBLabels[1];
    // Swaps the plan for Plant for one for DockC, so the counts go from 0, 1, 0 to 0, 0, 1: one
    // label has to lose its number and another has to gain one.
    player->constructionOrders.items.clear();
    Plan(dockC, part);
    tab->Tick();
    EXPECT_EQ(tab->pendingCounts, (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(Text(label), "");
    EXPECT_EQ(Text(tab->valueBLabels[2]), "1");
    EXPECT_EQ(tab->valueBLabels[1], label); // refreshed in place
}

TEST_F(BuildTab, ClicksPlaceAndRightClicksWithdraw)
{
    Plan(plant, part);
    CBuildTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    // Button ids count up from kIdIconButton in the order of the entries, so + 1 is Plant.
    tab->HandleMessage(0, kIdIconButton + 1, 0);
    const UiRect r = tab->itemButtons[1]->GetRect();
    tab->HandleMessage(515, 0, PointParam(r.left + 2, r.top + 2)); // a double click places the same
    const UiRect planned = tab->itemButtons[1]->GetRect();
    // The answer 1 marks the click as handled. The point lies 2 pixels inside the button, as the
    // tab finds the entry by position.
    EXPECT_EQ(tab->HandleMessage(517, 0, PointParam(planned.left + 2, planned.top + 2)), 1);
    EXPECT_EQ(FakeGameView::calls, (std::vector<PanelViewCall>{{"BeginBuildingPlacement", plant},
                                                               {"BeginBuildingPlacement", plant},
                                                               {"CancelPlannedBuilding", plant}}));
    // Count 0: no order; the right click falls through to the base (a lone page turns to itself).
    FakeGameView::calls.clear();
    const UiRect none = tab->itemButtons[0]->GetRect();
    // DockA has no planned building, so the handler answers 0 and asks the game view for nothing.
    EXPECT_EQ(tab->OnItemRightClick(0), 0);
    tab->HandleMessage(517, 0, PointParam(none.left + 2, none.top + 2));
    EXPECT_TRUE(FakeGameView::calls.empty());
}

TEST_F(BuildTab, AWorldWithNothingToBuildGivesAnEmptyTab)
{
    player->GetTechnology()->worldBuildings[1].SetSize(0);
    CBuildTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->itemCount, 0);
    // A tick without entries has to pass without creating a button.
    tab->Tick();
    EXPECT_TRUE(tab->itemButtons.empty());
}

} // namespace build_tab_test
