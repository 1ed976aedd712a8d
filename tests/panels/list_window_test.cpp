// The list window over a game view with its selection: which content a selection gives, the pages of each
// factory type, the page and scroll memory per object and the tab tips; the production page's counts, clicks
// (order 261 through the view's order path into the factory's queue), progress bar, unit-limit text and unit
// groups.
#include "buildings/building.h"
#include "dialogs/side_panel_buttons.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/selection_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "panels/interface_settings.h"
#include "panels/list_window.h"
#include "panels/panel_services.h"
#include "panels/production_tab.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/order.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace list_window_test {

// The window's own procedure sees a message first, and a nonzero answer ends the handling; the
// rest goes to the default procedure. The cast is unchecked, so this may only be run for a
// CListWindow.
int32_t ListProc(CDialog* dialog, uint32_t message, int32_t a, int32_t b)
{
    if (static_cast<CListWindow*>(dialog)->DialogProc(message, a, b))
        return 1;
    return CDialog::DefaultProc(dialog, message, a, b);
}

// Adds to the selection fixture what a list window needs: looks, switches at their defaults, a
// translation for group captions and a chassis for designs. The helpers set up factories, vehicles
// and the selection directly, so a test can stage states without playing up to them.
class ListWindowTest : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        ASSERT_TRUE(LoadPanelLookSet());
        InterfaceSettings = InterfaceSwitches{};
        flags = InterfaceFlags;
        // Tests start with the list panel marked as hidden; one that needs it shown sets the flag
        // itself. TearDown puts back the flags saved above.
        InterfaceFlags &= ~uint32_t(kIfListPanel);
        TheTranslationMap().Set("translateNewUnitGroupFormat", CString("Group %d"));
        SetTranslateHook(&TranslateFromMapHook);
        rover = ParDatabase().FindId("Rover");
    }
    // Windows go first, while the objects they show still exist. Then the list window's shared
    // state is dropped, and only after that the vehicles and the interface data.
    void TearDown() override
    {
        SetTranslateHook(&DefaultTranslateHook);
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        CListWindow::ReleaseShared();
        for (CBuilderVehicle* vehicle : vehicles)
            vehicle->Release();
        ReleaseInterfaceData();
        InterfaceSettings = InterfaceSwitches{};
        InterfaceFlags = flags;
        SelectionTest::TearDown();
    }
    // A list window of the size, made and run as the interface makes it.
    CListWindow* MakeList(const UiRect& r = UiRect{500, 0, 640, 368})
    {
        auto* list = new CListWindow;
        // The default rectangle is 140 by 368, a tall window. A test that wants the wide form
        // passes its own. If creation fails, the reference from new is the one to give back, and
        // the caller gets null.
        if (!list->Create(kDialogStyleVisible | kDialogStylePixels | kDialogStyleFrameless, r,
                          GetInterfaceScheme(kLookDialog))) {
            list->Release();
            return nullptr;
        }
        list->Run(ListProc, 0, 0, 0);
        list->Release(); // the top-level list holds it
        return list;
    }
    // A design of the first side's list: number, kinds, production time and price.
    void Design(int list, int32_t number, int32_t kinds, const char* name, int32_t time = 100, int32_t price = 250)
    {
        CUnitDesign design;
        design.number = number;
        design.chassis = rover;
        design.further[0] = kinds;
        design.further[1] = time;
        design.further[2] = price;
        design.name = name;
        // The list index picks the military or civil list of the first side. The kinds in
        // further[0] are separate flags that decide on which pages the design turns up, so both
        // must suit the factory under test.
        first->GetTechnology()->designLists[list].designs.push_back(design);
    }
    CBuilding* Factory(const char* type, CWorldPlayer* owner = nullptr)
    {
        CBuilding* factory = Make(type, owner != nullptr ? owner : firstPart);
        // Marked as in play by hand; a factory that loses this flag is dropped from the list
        // window's page memory at its next tick.
        factory->flags |= kGameObjectInPlay;
        return factory;
    }
    CBuilderVehicle* Builder(CWorldPlayer* owner)
    {
        auto* vehicle = new CBuilderVehicle;
        vehicle->flags |= kGameObjectInitialized | kGameObjectInPlay;
        vehicle->SetPlayer(owner);
        // The vector keeps the reference from new, and TearDown releases it, so tests must not
        // release a builder themselves.
        vehicles.push_back(vehicle);
        return vehicle;
    }
    // The selection as it stands in the view, whatever mix the view's own selecting would allow.
    void Select(std::vector<CGameObject*> objects)
    {
        // A null argument empties the whole selection, so the objects appended next are the only
        // ones in it, in the order given. That order matters, as the first fitting object decides
        // the content.
        view->RemoveFromSelection(nullptr);
        for (CGameObject* object : objects)
            AppendObject(view->GetCurrentSelection(), object);
    }
    static std::vector<int32_t> Categories(CListWindow* list)
    {
        std::vector<int32_t> categories;
        // Without tabs the result is empty, and pages of another class are skipped, so
        // construction pages add no category.
        for (int32_t i = 0; list->GetTabs() && i < list->GetTabs()->GetCount(); ++i)
            if (auto* page = dynamic_cast<CProductionTab*>(list->GetPage(i)))
                categories.push_back(page->category);
        return categories;
    }
    CProductionTab* Page(CListWindow* list, int32_t index)
    {
        return dynamic_cast<CProductionTab*>(list->GetPage(index));
    }

    uint32_t flags = 0;
    int32_t rover = -1;
    std::vector<CBuilderVehicle*> vehicles;
};

TEST_F(ListWindowTest, TheFirstOwnFactoryOrConstructionVehicleChoosesTheContent)
{
    CListWindow* list = MakeList();
    ASSERT_NE(list, nullptr);
    CBuilding* own = Factory("Factory");
    CBuilding* enemy = Factory("Factory", secondPart);
    CBuilding* dead = Factory("Works");
    CBuilderVehicle* builder = Builder(firstPart);
    CTestUnit* unit = Unit(firstPart, 20, 20);
    struct Case
    {
        // In content, 0 is nothing, 1 the construction pages and 2 a factory's pages. The answer
        // says what should happen to the window: 1 show it, 2 hide it, 0 leave it. A hidden window
        // with pages gives 1, a shown one without pages gives 2, and the two matching states give
        // 0.
        const char* what;
        std::vector<CGameObject*> selection;
        bool shown;
        int32_t content, answer;
    };
    const Case cases[] = {
        {"nothing, hidden", {}, false, 0, 0},
        {"an enemy factory", {enemy}, false, 0, 0},
        {"a combat unit, then an own factory", {unit, own}, false, 2, 1},
        {"the factory while shown", {own}, true, 2, 0},
        {"only an own combat unit while shown", {unit}, true, 0, 2},
        {"a construction vehicle before a factory", {builder, own}, false, 1, 1},
        {"a dead factory before a construction vehicle", {dead, builder}, true, 1, 0},
    };
    for (const Case& c : cases) {
        Select(c.selection);
        // The flag is cleared after the factory has entered the selection, so ChooseContent itself
        // has to drop the entry and go on to the builder behind it.
        if (c.selection.size() == 2 && c.selection[0] == dead)
            dead->flags &= ~uint32_t(kObjectInitialized);
        InterfaceFlags = c.shown ? InterfaceFlags | kIfListPanel : InterfaceFlags & ~uint32_t(kIfListPanel);
        EXPECT_EQ(list->ChooseContent(), c.answer) << c.what;
        EXPECT_EQ(list->content, c.content) << c.what;
        // The shown factory and the shown vehicle exclude each other: choosing one must clear the
        // other, and an empty content clears both.
        EXPECT_EQ(CListWindow::ShownFactory(), c.content == 2 ? own : nullptr) << c.what;
        EXPECT_EQ(CListWindow::ShownConstructionVehicle(), c.content == 1 ? builder : nullptr) << c.what;
    }
    EXPECT_EQ(view->GetCurrentSelection().GetSize(), 1) << "the dead entry left the selection";
    // The last case chose the builder, so its construction pages are still up here. They answer
    // kind 9, while production pages answer 8.
    EXPECT_EQ(list->GetTabs()->GetCount(), 4) << "four construction pages";
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(list->GetPage(i)->GetKind(), 9);
}

TEST_F(ListWindowTest, EachFactoryTypeHasItsPages)
{
    CListWindow* list = MakeList();
    ASSERT_NE(list, nullptr);
    const struct
    {
        const char* type;
        std::vector<int32_t> categories;
    } cases[] = {
        {"Factory", {kProductLand, kProductAir}},
        {"Works", {kProductLand, kProductAir}},
        {"Yard", {kProductWater}},
        {"Combined", {kProductMilitary, kProductCivil}},
    };
    for (const auto& c : cases) {
        // Called directly, without a selection, and on the same window for each type, so the pages
        // of the factory before must be gone for the categories to match.
        list->ShowFactory(Factory(c.type));
        EXPECT_EQ(Categories(list), c.categories) << c.type;
        EXPECT_EQ(list->GetPage(0)->GetKind(), 8);
    }
}

TEST_F(ListWindowTest, PageAndScrollComeBackWithTheFactory)
{
    for (int32_t i = 0; i < 12; ++i)
        Design(CPlayerTechnology::kCivilDesigns, 100 + i, kProductCivil, "Truck");
    CListWindow* list = MakeList();
    ASSERT_NE(list, nullptr);
    CBuilding* a = Factory("Combined");
    CBuilding* b = Factory("Combined");
    Select({a});
    list->ChooseContent();
    CProductionTab* civil = Page(list, 1);
    ASSERT_NE(civil, nullptr);
    ASSERT_EQ(civil->itemCount, 12);
    // The furthest scroll position is itemCount less pageSize. With 12 items and at most 8 on a
    // page it is at least 4, so the position 3 used below is kept and not clamped.
    ASSERT_LT(civil->pageSize, 9) << "the page must scroll for this test";
    list->GetTabs()->SetCurSel(1);
    civil->ScrollTo(3);
    Select({b});
    list->ChooseContent();
    EXPECT_EQ(list->GetTabs()->GetCurSel(), 0) << "a factory not shown before starts on its first page";
    Select({a});
    list->ChooseContent();
    EXPECT_EQ(list->GetTabs()->GetCurSel(), 1);
    // The page is looked up again instead of using civil, which was fetched before the other
    // factory's pages replaced it.
    EXPECT_EQ(Page(list, 1)->first, 3);

    // A lost page falls back to the first; a scroll position past the items is clamped.
    Select({b});
    // The other factory is shown while the record is edited, so the changed values are read when
    // the first one comes back and not overwritten by its live pages.
    list->ChooseContent();
    ASSERT_EQ(CListWindow::Memory().size(), 2u);
    for (CListWindow::PageMemory& record : CListWindow::Memory())
        if (record.object == a) {
            // Page 5 doesn't exist among the two pages. The firsts hold one scroll position per
            // page, so 40 belongs to the civil page and must come back as 12 less the page size.
            record.page = 5;
            record.firsts = {0, 40};
        }
    Select({a});
    list->ChooseContent();
    EXPECT_EQ(list->GetTabs()->GetCurSel(), 0);
    civil = Page(list, 1);
    EXPECT_EQ(civil->first, civil->itemCount - civil->pageSize);

    // A factory that is gone leaves the memory at the next tick.
    b->flags &= ~uint32_t(kGameObjectInPlay);
    list->Tick();
    EXPECT_EQ(CListWindow::Memory().size(), 1u);
}

TEST_F(ListWindowTest, TabTipsOnlyWhileTallShownAndAskedFor)
{
    InterfaceFlags |= kIfListPanel;
    CListWindow* tall = MakeList();
    ASSERT_NE(tall, nullptr);
    tall->ShowFactory(Factory("Yard"));
    // A Yard has a single page, hence a single tip.
    ASSERT_EQ(tall->tabTips.size(), 1u);
    EXPECT_NE(tall->tabTips[0], nullptr);
    InterfaceSettings.showTabToolTips = 0;
    tall->Tick();
    EXPECT_TRUE(tall->tabTips.empty()) << "switched off: gone at the next tick";

    InterfaceSettings.showTabToolTips = 1;
    CListWindow* wide = MakeList(UiRect{0, 300, 500, 400});
    ASSERT_NE(wide, nullptr);
    wide->ShowFactory(Factory("Yard"));
    EXPECT_TRUE(wide->tabTips.empty()) << "long captions need no tips";
    InterfaceFlags &= ~uint32_t(kIfListPanel);
    // The switch is on again since the wide window was made, so the cleared flag alone keeps the
    // tip from being built anew.
    tall->UpdateTabTips();
    EXPECT_TRUE(tall->tabTips.empty()) << "a hidden window has none";
}

// A window that comes up shown with nothing to show (its flag kept from the game before, where a builder was
// selected as the mission ended) asks to be hidden, and the game view's command refresh hides it; one that shows
// pages, or is hidden already, asks for nothing.
TEST_F(ListWindowTest, AWindowShownWithNothingToShowIsHiddenByTheGameView)
{
    InterfaceFlags |= kIfListPanel;
    CListWindow* list = MakeList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->content, CListWindow::kContentNone);
    // The tick only leaves a wish in the panel state, with the same codes as ChooseContent's
    // answers. The flag changes when the game view refreshes its commands, and the next tick takes
    // the wish back to 0.
    list->Tick();
    EXPECT_EQ(GetPanelState().unitListWish, 2) << "shown and empty";
    view->RefreshCommandList();
    EXPECT_EQ(InterfaceFlags & kIfListPanel, 0u) << "the game view hid it";
    list->Tick();
    EXPECT_EQ(GetPanelState().unitListWish, 0) << "hidden and empty";

    Select({Builder(firstPart)});
    EXPECT_EQ(list->ChooseContent(), 1);
    InterfaceFlags |= kIfListPanel;
    list->Tick();
    EXPECT_EQ(GetPanelState().unitListWish, 0) << "shown with pages";
    view->RefreshCommandList();
    EXPECT_NE(InterfaceFlags & kIfListPanel, 0u);
}

// A full-screen dialog hides the 3D buttons of every page and gives them back as it closes: those of the page
// not current as well, which its tab shows later.
TEST_F(ListWindowTest, AFullScreenDialogGivesBackTheButtonsOfEveryPage)
{
    // One design for each page of the Combined factory, which sorts by military and civil, so both
    // pages have an item button to test.
    Design(CPlayerTechnology::kMilitaryDesigns, 5, kProductLand | kProductMilitary, "Raider");
    Design(CPlayerTechnology::kCivilDesigns, 6, kProductLand | kProductCivil, "Truck");
    CListWindow* list = MakeList();
    ASSERT_NE(list, nullptr);
    // The window slot filled below gets a reference of its own, given back at the end once the old
    // entry is in place again. The slot is how SetSidePanelButtonsActive finds this window.
    list->AddRef();
    GameInterfaceData& d = InterfaceData();
    CDialog* const saved = std::exchange(d.windows[kWinListPanel], list);
    Select({Factory("Combined")});
    list->ChooseContent();
    CProductionTab* military = Page(list, 0);
    CProductionTab* civil = Page(list, 1);
    ASSERT_TRUE(military != nullptr && civil != nullptr);
    ASSERT_EQ(list->GetTabs()->GetCurSel(), 0);
    ASSERT_FALSE(military->itemButtons.empty());
    ASSERT_FALSE(civil->itemButtons.empty());
    // A negative visual state means that the button is hidden.
    const auto shown = [](CProductionTab* page) { return page->itemButtons[0]->GetVisualState() >= 0; };
    ASSERT_TRUE(shown(military) && shown(civil));

    SetSidePanelButtonsActive(false);
    EXPECT_FALSE(shown(military));
    EXPECT_FALSE(shown(civil));
    SetSidePanelButtonsActive(true);
    EXPECT_TRUE(shown(military));
    list->GetTabs()->SetCurSel(1);
    EXPECT_TRUE(shown(civil)) << "the second page's item is there when its tab is chosen";

    d.windows[kWinListPanel] = saved;
    list->Release();
}

// Starts from a selected factory with two land designs, 7 and 9, and an air design, 8. On the land
// page item 0 is therefore type 7 and item 1 is type 9, the indices the tests use.
class ProductionPage : public ListWindowTest
{
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        Design(CPlayerTechnology::kCivilDesigns, 7, kProductLand | kProductCivil, "Truck", 100, 300);
        Design(CPlayerTechnology::kCivilDesigns, 8, kProductAir | kProductCivil, "Hopper", 80, 400);
        Design(CPlayerTechnology::kCivilDesigns, 9, kProductLand | kProductCivil, "Digger", 120, 500);
        factory = Factory("Factory");
        Select({factory});
        list = MakeList();
        ASSERT_NE(list, nullptr);
    }
    CProductionTab* Land()
    {
        // The pages are built here and not in SetUp, so a test can first fill the queue or set the
        // work state and see it in the page's first contents.
        list->ChooseContent();
        return Page(list, 0);
    }
    CBuilding* factory = nullptr;
    CListWindow* list = nullptr;
};

TEST_F(ProductionPage, ItemsShowPricesAndQueueCounts)
{
    for (uint32_t type : {7u, 9u, 9u, 7u, 7u})
        factory->productionQueue.Add(type);
    // The queue is 7, 9, 9, 7, 7 and position 3 is reached, so two of type 7 are still to come and
    // none of type 9. In continuous mode the text is pending over total: 2/3 for type 7 and 0/2
    // for type 9.
    factory->queuePosition = 3;
    CProductionTab* land = Land();
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->types, (std::vector<int32_t>{7, 9})) << "the air design is on the other page";
    EXPECT_STREQ(land->valueA[0].c_str(), "300");
    EXPECT_STREQ(land->valueB[0].c_str(), "2");
    EXPECT_STREQ(land->valueB[1].c_str(), "") << "nothing pending: no count";
    EXPECT_EQ(Page(list, 1)->types, (std::vector<int32_t>{8}));

    // Continuous mode counts the whole queue too; the tick rewrites only what changed.
    factory->productionMode = 1;
    land->Tick();
    EXPECT_STREQ(land->valueB[0].c_str(), "2/3");
    EXPECT_STREQ(land->valueB[1].c_str(), "0/2");
    factory->productionMode = 0;
    land->Tick();
    EXPECT_STREQ(land->valueB[1].c_str(), "");
}

TEST_F(ProductionPage, ClicksQueueThroughTheOrderPathAndRightClicksRemove)
{
    CProductionTab* land = Land();
    ASSERT_NE(land, nullptr);
    // The command id carries the item's index as an offset, so this is a click on item 1, type 9.
    // It must post an order, not change the factory's queue by itself.
    land->HandleMessage(kMsgCommand, kIdIconButton + 1, 0);
    EXPECT_EQ(land->OnItemClick(1, 1), 1) << "a double click adds nothing";
    ASSERT_EQ(QueuedCount(), 1);
    COrder* order = Queued(0);
    EXPECT_EQ(order->code, 261);
    // The first argument tells adding, 1, from removing, 0; the value is the design's number, not
    // its index on the page.
    EXPECT_EQ(order->args[0], 1);
    EXPECT_EQ(order->value, 9);
    factory->flags |= kGameObjectOnMap;
    // The posted order is carried out by hand, as no game loop runs here to deliver it.
    factory->ExecuteOrder(order);
    EXPECT_EQ(factory->CountInQueue(9), 1) << "the order reaches the factory's queue";

    // A right click on an item with no count still posts the removal; it answers 0, so the list may turn.
    EXPECT_EQ(land->OnItemRightClick(0), 0);
    ASSERT_EQ(QueuedCount(), 2);
    EXPECT_EQ(Queued(1)->code, 261);
    EXPECT_EQ(Queued(1)->args[0], 0);
    EXPECT_EQ(Queued(1)->value, 7);
    // The tick brings the new count of type 9 into the page; the answer of the next right click
    // depends on that count.
    land->Tick();
    EXPECT_EQ(land->OnItemRightClick(1), 1) << "an item with a count takes the click";
    EXPECT_EQ(land->OnItemRightClick(5), 0);
    // One order from the left click and two from the right clicks on items 0 and 1; index 5 lies
    // past the two items and adds none.
    EXPECT_EQ(QueuedCount(), 3) << "past the end: no order";
}

TEST_F(ProductionPage, TheBarFollowsTheProductAndTheLimitText)
{
    factory->productionQueue.Add(7u);
    factory->productionQueue.Add(9u);
    factory->queuePosition = 0;
    factory->workState = 1;
    factory->currentProduct = 7;
    factory->workCounter = 40;
    factory->unitsLimitApplies = 1;
    // One more than the side has left, so the limit is exceeded by the smallest amount and the
    // text must appear at the item in production.
    factory->totalCost = first->GetUnitsLimitLeft() + 1;
    CProductionTab* land = Land();
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->shownProduct, 7);
    EXPECT_EQ(land->progressItem, 0);
    // The bar's value is the design's production time less the work counter: 100 - 40 = 60 here,
    // 70 once the counter is 30, and 0 for the next product with 120 - 120.
    EXPECT_EQ(land->progressValue, 100 - 40);
    // The limit text is translated once for the program's life: whatever it reads, it is there.
    EXPECT_FALSE(land->textC[0].IsEmpty());
    EXPECT_EQ(land->limitShown, 1);

    factory->workCounter = 30;
    land->Tick();
    EXPECT_EQ(land->progressValue, 70);

    // The next product: the bar moves on and takes the limit text off the old item.
    factory->currentProduct = 9;
    factory->workCounter = 120;
    factory->totalCost = 0;
    land->Tick();
    EXPECT_EQ(land->progressItem, 1);
    EXPECT_EQ(land->progressValue, 0);
    EXPECT_STREQ(land->textC[0].c_str(), "");
    EXPECT_STREQ(land->textC[1].c_str(), "");
    EXPECT_EQ(land->limitShown, 0);
    // With no work going on there is no item to mark, and -1 stands for that.
    factory->workState = 0;
    land->Tick();
    EXPECT_EQ(land->progressItem, -1);
}

TEST_F(ProductionPage, UnitGroupsAreShownFromOneAndAPageWithoutFactoryIsEmpty)
{
    ProductionGroupEntry entry;
    // The entry holds the factory by a counted reference, so one is added before the pointer is
    // stored.
    factory->AddRef();
    entry.building = factory;
    // Group numbers are kept from 0 and shown from 1, so type 9 in group 0 reads Group 1 and the 4
    // set below reads Group 5. A group of -1 removes the second line of the name.
    entry.keys.Add(GroupKeyPair{9, 0});
    view->GetProductionGroupList().Add(entry);
    CProductionTab* land = Land();
    ASSERT_NE(land, nullptr);
    EXPECT_STREQ(land->names[0].c_str(), "Truck");
    EXPECT_STREQ(land->names[1].c_str(), "Digger\nGroup 1");
    land->SetItemUnitGroup(7, 0, 4);
    EXPECT_STREQ(land->names[0].c_str(), "Truck\nGroup 5");
    land->SetItemUnitGroup(7, 0, -1);
    EXPECT_STREQ(land->names[0].c_str(), "Truck");

    // Taking the shown factory away behind the page's back leaves the old items in place until
    // FillList runs, which must then empty the list instead of reading a factory.
    CListWindow::SetShownFactory(nullptr);
    land->FillList();
    EXPECT_EQ(land->itemCount, 0);
    EXPECT_TRUE(land->types.empty());
    land->Tick(); // nothing to follow
}

} // namespace list_window_test
