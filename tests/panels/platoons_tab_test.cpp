// The Platoons tab: the live platoons of the first side in list order, a platoon gone since the fill, checks that
// follow the selection, Ctrl with a click, still models, the shared colour and a refresh after the meshes went.
#include "fixtures/side_tabs_fixture.h"
#include "objects/active.h"
#include "panels/platoons_tab.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "ui/animated_button.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/tab_control.h"

#include <gtest/gtest.h>

#include <vector>

namespace platoons_tab_test {

class PlatoonsTab : public SideTabTest
{
protected:
    CTestUnit* Platoon()
    {
        CTestUnit* platoon = Unit(firstPart, 5, 5, 0x20101);
        AppendToOptional(firstPart->platoons, platoon);
        return platoon;
    }
    CPlatoonsTab* MakeTab()
    {
        CTabCtrl* tabs = MakeTabs();
        if (tabs == nullptr)
            return nullptr;
        auto* tab = new CPlatoonsTab;
        const bool made = tab->Create(tabs, 0) == 1;
        tab->Release();
        tabs->SetCurSel(0);
        return made ? tab : nullptr;
    }
};

TEST_F(PlatoonsTab, AnEmptySideGetsAnEmptyPageWithoutArrows)
{
    CPlatoonsTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetKind(), 4);
    EXPECT_EQ(tab->itemCount, 0);
    ASSERT_NE(tab->backArrow, nullptr);
    EXPECT_TRUE(tab->backArrow->GetState() & kControlDisabled);
    EXPECT_TRUE(tab->forwardArrow->GetState() & kControlDisabled);
    EXPECT_EQ(tab->GetIconTurnSpeed(), 0.0f) << "the models stand still";
}

TEST_F(PlatoonsTab, ChecksFollowTheLivePlatoonsAndTheSelection)
{
    CTestUnit* a = Platoon();
    CTestUnit* b = Platoon();
    CTestUnit* c = Platoon();
    c->flags |= kActiveSelected;
    CPlatoonsTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->itemCount, 3);
    EXPECT_EQ(tab->checkState, (std::vector<int32_t>{0, 0, 1}));
    // A platoon gone since the fill leaves the list at the next walk; the checks go by the live ones.
    b->flags &= ~1u;
    a->flags |= kActiveSelected;
    tab->UpdateChecks();
    EXPECT_EQ((*firstPart->GetPlatoonList())->GetSize(), 2);
    EXPECT_EQ(tab->checkState, (std::vector<int32_t>{1, 1, 1}));
    ASSERT_NE(tab->itemButtons[0], nullptr);
    EXPECT_EQ(tab->itemButtons[0]->IsChecked(), 1);
    tab->FillList();
    EXPECT_EQ(tab->itemCount, 2);
    EXPECT_EQ(tab->checkState, (std::vector<int32_t>{1, 1}));
    b->flags |= 1u;

    // A click never toggles the button: it keeps the state that follows the selection.
    c->flags &= ~kActiveSelected;
    tab->UpdateChecks();
    EXPECT_EQ(tab->HandleMessage(kMsgCommand, kIdIconButton + 1, 0), 1);
    EXPECT_EQ(tab->itemButtons[1]->IsChecked(), 0);
    Key(0x9D, true);
    tab->OnItemClick(0, 0);
    Key(0x9D, false);
    tab->OnItemClick(1, 1);
    EXPECT_EQ(tab->OnItemRightClick(1), 1);
    EXPECT_EQ(FakeGameView::calls, (std::vector<PanelViewCall>{{"SelectPlatoon", 1},
                                                               {"SelectPlatoon", 0 | 1 << 8},
                                                               {"ShowObjectPage", 0},
                                                               {"LookAtPlatoon", 1}}));
    EXPECT_EQ(tab->GetItemColour(0), firstPart->colourIndex);
}

TEST_F(PlatoonsTab, APageRefreshedAfterItsMeshesWentLoadsThemAgain)
{
    Platoon();
    Platoon();
    CPlatoonsTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    tab->ReleaseMeshes();
    for (CMesh* mesh : tab->meshes)
        EXPECT_EQ(mesh, nullptr);
    tab->RefreshItems();
    EXPECT_EQ(tab->itemCount, 2);
    EXPECT_EQ(tab->meshes.size(), size_t(2 * kModelSlots));
}

} // namespace platoons_tab_test
