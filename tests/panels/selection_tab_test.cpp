// The Selection tab: the category of an object by class and equipment, the categories each race has, the list of
// categories that hold objects, objects added and removed one at a time (with the rebuild put off while the page
// is not shown), the scroll position through a refill, bars without a maximum, clicks with the modifier keys and
// a right-drag over the category list.
#include "fixtures/side_tabs_fixture.h"
#include "dialogs/game_options.h"
#include "objectclasses/equipment_802.h"
#include "objectclasses/weapon.h"
#include "panels/icon_list_panel.h"
#include "panels/panel_services.h"
#include "panels/selection_tab.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "ui/control.h"
#include "ui/list_box.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace selection_tab_test {

constexpr uint32_t kBuilder = 0x2C00101, kMiner = 0x4C00101, kCarrier = 0x10C00101, kRepairer = 0x20C00101,
                   kSapper = 0x8C00101, kSupplier = 0x1C00101, kPlain = 0xC00101;

class SelectionTab : public SideTabTest
{
protected:
    // A unit of the class owned by the first side and entered in its object list; an area-effect equipment with
    // the flags in slot 0 when flags is not 0.
    CTestUnit* Object(uint32_t classId, int32_t effectFlags = 0)
    {
        CTestUnit* unit = Unit(firstPart, 5, 5, classId);
        if (effectFlags != 0) {
            auto* area = new CEquipment802;
            area->effects = effectFlags;
            unit->equipment[0] = area;
        }
        AppendToOptional(firstPart->units, unit);
        return unit;
    }
    CSelectionTab* MakeTab(bool current = true, int32_t height = 60)
    {
        CTabCtrl* tabs = MakeTabs(10, 30, 300, height);
        if (tabs == nullptr)
            return nullptr;
        auto* tab = new CSelectionTab;
        const bool made = tab->Create(tabs, 0) == 1;
        tab->Release();
        auto* other = new FixtureIconPage;
        other->Create(tabs, 1, "Other", "O");
        other->Release();
        tabs->SetCurSel(current ? 0 : 1);
        return made ? tab : nullptr;
    }
    static int32_t Size(int32_t category) { return CSelectionTab::CategoryList(category).GetSize(); }
};

TEST_F(SelectionTab, CategoriesComeFromTheClassAndTheEquipment)
{
    CTestUnit* weaponCarrier = Unit(firstPart, 5, 5, kPlain);
    auto* weapon = new CWeapon;
    weapon->state = 7;
    weaponCarrier->equipment[2] = weapon;
    // The rocket held in an equipment's own slot counts as well.
    CTestUnit* holder = Unit(firstPart, 5, 5, kPlain);
    auto* mount = new CTestUnit(0x1002);
    auto* rocket = new CWeapon;
    rocket->state = 7;
    mount->equipment[0] = rocket;
    holder->equipment[1] = mount;
    struct Case
    {
        const char* name;
        CGameObject* object;
        int32_t mask;
    };
    const Case cases[] = {
        {"builder", Unit(firstPart, 5, 5, kBuilder), 1 << 0},
        {"miner", Unit(firstPart, 5, 5, kMiner), 1 << 1},
        {"carrier", Unit(firstPart, 5, 5, kCarrier), 1 << 2},
        {"repairer", Unit(firstPart, 5, 5, kRepairer), 1 << 3},
        {"sapper", Unit(firstPart, 5, 5, kSapper), 1 << 4},
        {"supplier", Unit(firstPart, 5, 5, kSupplier), 1 << 5},
        {"no category", Unit(firstPart, 5, 5, kPlain), 0},
        {"a weapon in the rocket state", weaponCarrier, 1 << 11},
        {"a rocket held by an equipment", holder, 1 << 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCategoryMask(c.object), c.mask) << c.name;
    const std::pair<int32_t, int32_t> flags[] = {{8, 6}, {4, 7}, {2, 8}, {0x10, 9}, {0x20, 10}};
    for (const auto& [flag, category] : flags) {
        CTestUnit* unit = Unit(firstPart, 5, 5, kSupplier);
        auto* area = new CEquipment802;
        area->effects = flag;
        unit->equipment[3] = area;
        EXPECT_EQ(GetCategoryMask(unit), 1 << 5 | 1 << category) << "flag " << flag;
    }
    EXPECT_EQ(AllowedCategories(1), 0x17B);
    EXPECT_EQ(AllowedCategories(2), 0x8BD);
    EXPECT_EQ(AllowedCategories(3), 0x720);
    EXPECT_EQ(AllowedCategories(0), 0);
}

TEST_F(SelectionTab, EachRaceListsOnlyItsCategories)
{
    Object(kBuilder);
    Object(kSupplier, 2);  // supplier and radar
    Object(kPlain, 6);     // radar and screamer
    Object(kCarrier);
    struct Case
    {
        int32_t race;
        std::vector<int32_t> rows;
    };
    // Race 1 has no carriers nor screamers; race 2 no radars; race 3 no builders and no carriers.
    const Case cases[] = {{1, {0, 5, 8}}, {2, {0, 2, 5, 7}}, {3, {5, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.race);
        first->race = c.race;
        GetPanelState().selectionCategory = -1;
        CSelectionTab* tab = MakeTab();
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->rowCategory, c.rows);
        ASSERT_NE(tab->categoryList, nullptr);
        EXPECT_EQ(tab->categoryList->GetCount(), int32_t(c.rows.size()));
        EXPECT_EQ(tab->category, c.rows[0]) << "the first row is shown";
        EXPECT_EQ(tab->categoryList->GetCurSel(), 0);
        // An object is entered in every list of its mask, also those the race lacks.
        EXPECT_EQ(Size(8), 2);
        EXPECT_EQ(Size(7), 1);
        RemoveAllTopLevelWindows();
        host = MakePanelHost();
    }
}

TEST_F(SelectionTab, ObjectsAddedAndRemovedOneAtATime)
{
    first->race = 1;
    CTestUnit* builder = Object(kBuilder);
    CSelectionTab* tab = MakeTab(false);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->category, 0);
    EXPECT_EQ(tab->itemCount, 1);

    // Into a category that is not shown: a new row, the icons untouched. An object of a present category and a
    // new one still brings the new one's row.
    CTestUnit* plainSupplier = Object(kSupplier);
    tab->OnObjectAdded(plainSupplier);
    EXPECT_EQ(tab->rowCategory, (std::vector<int32_t>{0, 5}));
    CTestUnit* supplier = Object(kSupplier, 2);
    tab->OnObjectAdded(supplier);
    EXPECT_EQ(tab->rowCategory, (std::vector<int32_t>{0, 5, 8}));
    EXPECT_EQ(tab->itemCount, 1);
    EXPECT_EQ(tab->dirty, 0);
    // A second radar joins a present category only; into the shown category on another page: put off.
    CTestUnit* radar = Object(kPlain, 2);
    tab->OnObjectAdded(radar);
    EXPECT_EQ(Size(8), 2);
    CTestUnit* builder2 = Object(kBuilder);
    tab->OnObjectAdded(builder2);
    EXPECT_EQ(tab->itemCount, 1);
    EXPECT_EQ(tab->dirty, 1);
    static_cast<CTabCtrl*>(tab->GetParent())->SetCurSel(0);
    tab->OnPageSwitch(0, 1);
    EXPECT_EQ(tab->itemCount, 2);

    // The shown category emptied: its row goes and the first remaining row is shown.
    tab->OnObjectRemoved(builder);
    EXPECT_EQ(tab->itemCount, 1);
    tab->OnObjectRemoved(builder2);
    EXPECT_EQ(tab->rowCategory, (std::vector<int32_t>{5, 8}));
    EXPECT_EQ(tab->category, 5);
    EXPECT_EQ(tab->itemCount, 2);
    EXPECT_EQ(GetPanelState().selectionCategory, 5);
    tab->OnObjectRemoved(plainSupplier);
    tab->OnObjectRemoved(supplier);
    tab->OnObjectRemoved(radar);
    EXPECT_TRUE(tab->rowCategory.empty());
    EXPECT_EQ(tab->category, -1);
    EXPECT_EQ(tab->itemCount, 0);
    // An object of no allowed category leaves everything as it was.
    CTestUnit* carrier = Object(kCarrier);
    tab->OnObjectAdded(carrier);
    EXPECT_TRUE(tab->rowCategory.empty());
    EXPECT_EQ(Size(2), 0);
}

TEST_F(SelectionTab, TheScrollPositionOutlivesARefillOfTheCategory)
{
    first->race = 1;
    for (int32_t i = 0; i < 8; ++i)
        Object(kBuilder);
    CSelectionTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->itemCount, 8);
    ASSERT_LT(tab->pageSize, 8);
    tab->ScrollTo(3);
    const int32_t scrolled = tab->first;
    ASSERT_GT(scrolled, 0);
    tab->FillCategory();
    EXPECT_EQ(tab->first, scrolled);
    tab->FillAll();
    EXPECT_EQ(tab->first, 0) << "a new sort starts at the first icon";
}

TEST_F(SelectionTab, BarsTicksAndClicks)
{
    first->race = 1;
    CTestUnit* a = Object(kBuilder);
    CTestUnit* b = Object(kBuilder);
    a->maxHitPoints = 100;
    a->hitPoints = 40;
    b->maxHitPoints = 0; // no maximum: no bar rather than a division by zero
    b->hitPoints = 5;
    b->flags |= kActiveSelected;
    CSelectionTab* tab = MakeTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->barAValue, (std::vector<int32_t>{40, -1}));
    EXPECT_EQ(tab->barBValue, (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(tab->checkState, (std::vector<int32_t>{0, 1}));
    a->hitPoints = 20;
    b->hitPoints = 1;
    tab->Tick();
    EXPECT_EQ(tab->barAValue, (std::vector<int32_t>{20, -1}));
    b->flags &= ~kActiveSelected;
    a->flags |= kActiveSelected;
    tab->UpdateChecks();
    EXPECT_EQ(tab->checkState, (std::vector<int32_t>{1, 0}));

    // The modifier keys go with the click; a double click shows the units page; a right click the object.
    Key(0x1D, true);
    tab->OnItemClick(1, 0);
    Key(0x1D, false);
    Key(0xB8, true);
    tab->OnItemClick(0, 0);
    Key(0xB8, false);
    tab->OnItemClick(0, 1);
    tab->OnItemRightClick(1);
    tab->OnItemClick(7, 0);
    EXPECT_EQ(FakeGameView::calls,
              (std::vector<PanelViewCall>{
                  {"SelectObject", 1}, {"SelectObject", 2}, {"ShowObjectPage", 0}, {"LookAtObject", 0}}));
    EXPECT_EQ(FakeGameView::selected, (std::vector<CGameObject*>{b, a, b}));

    // Choosing a row shows its category.
    Object(kSupplier);
    tab->FillAll();
    ASSERT_EQ(tab->rowCategory, (std::vector<int32_t>{0, 5}));
    tab->categoryList->SetCurSel(1);
    EXPECT_EQ(tab->HandleMessage(17, kIdSelectionCategoryList, 0), 1);
    EXPECT_EQ(tab->category, 5);
    EXPECT_EQ(tab->itemCount, 1);
    // The page's end keeps the category for the next tab and lets the objects go.
    tab->HandleMessage(kMsgEnded, 0, 0);
    EXPECT_EQ(GetPanelState().selectionCategory, 5);
    EXPECT_EQ(Size(0), 0);
}

TEST_F(SelectionTab, ARightDragOverTheCategoryListScrollsTheList)
{
    first->race = 1;
    for (uint32_t classId : {kBuilder, kMiner, kRepairer, kSapper, kSupplier})
        Object(classId);
    Object(kPlain, 8);
    Object(kPlain, 2);
    for (int32_t i = 0; i < 6; ++i)
        Object(kBuilder);
    CSelectionTab* tab = MakeTab(true, 40);
    ASSERT_NE(tab, nullptr);
    CListBox* list = tab->categoryList;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 7);
    ASSERT_LT(list->RowsThatFit(), 7) << "the rows must not all fit for the drag to scroll";
    tab->ScrollTo(2);
    const int32_t icons = tab->first;
    const UiRect r = list->GetRect();
    const int32_t x = r.left + 5, y = r.top + 5;
    for (int32_t step = 0; step <= 8; ++step)
        tab->OnMouseMove(x, y - step * 4 + 30, 0x02);
    EXPECT_GT(list->GetTopIndex(), 0);
    EXPECT_EQ(tab->first, icons) << "the icons stay";
}

} // namespace selection_tab_test
