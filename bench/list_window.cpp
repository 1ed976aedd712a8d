// The list window's per-tick work: a production page's tick over 40 items with a 50-entry queue (two queue
// scans an item), and one game tick of every panel page (the side panel's pages over 500 own units and 300
// buildings, the list window with a combined factory's two pages of 40 items) with nothing changed, counting
// the item controls made anew (goal: none).
#include "buildings/building.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/player_fixture.h"
#include "panels/list_window.h"
#include "panels/production_tab.h"
#include "panels/side_panel.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Both benchmarks start from a FactorySide, which publishes its player part and its factory
// through static members before any page is created. The first ticks a single civil production
// page made in a tab control of its own. The second ticks the side panel's pages and a list window
// over the same kind of factory, and compares the button pointers taken before and after the loop.
// Pages and windows go before the side they show, and ReleaseInterfaceData runs last, once the
// inner block has destroyed the side.
constexpr int32_t kItems = 40;

// The cast is unchecked, so this procedure may only be given to a dialog that is a CListWindow. A
// message the window answers with 0 falls through to the default handling.
int32_t ListProc(CDialog* dialog, uint32_t message, int32_t a, int32_t b)
{
    if (static_cast<CListWindow*>(dialog)->DialogProc(message, a, b))
        return 1;
    return CDialog::DefaultProc(dialog, message, a, b);
}

// A side with 40 designs in each of the military and civil lists and a combined factory of it whose queue holds
// 50 entries, the first in production.
struct FactorySide
{
    // Declared first, so it is constructed before the three objects below and destroyed after the
    // destructor body has freed them.
    FakeGameView view;
    CPlayer* player = new CPlayer;
    CWorldPlayer* part = new CWorldPlayer;
    CBuilding* factory = new CBuilding;

    FactorySide()
    {
        part->SetOwner(player);
        FakeGameView::currentPlayer = part;
        for (int list : {CPlayerTechnology::kMilitaryDesigns, CPlayerTechnology::kCivilDesigns})
            for (int32_t i = 0; i < kItems; ++i) {
                CUnitDesign design;
                // With 40 designs a list, the factor of 100 keeps the two lists' numbers from
                // overlapping.
                design.number = list * 100 + i;
                design.further[0] = list == CPlayerTechnology::kMilitaryDesigns ? kProductMilitary : kProductCivil;
                design.further[1] = 100;
                design.further[2] = 300;
                design.name = ("Design " + std::to_string(i)).c_str();
                player->GetTechnology()->designLists[list].designs.push_back(design);
            }
        factory->flags |= kGameObjectInitialized | kGameObjectInPlay;
        factory->buildingType = kCombinedFactory;
        factory->player = part;
        for (int32_t i = 0; i < 50; ++i)
            factory->productionQueue.Add(uint32_t(100 + i * 7 % kItems));
        factory->queuePosition = 0;
        factory->workState = 1;
        // Must agree with the queue entry at queuePosition, here entry 0, which is 100.
        factory->currentProduct = int32_t(factory->productionQueue[0]);
        factory->workCounter = 60;
        CListWindow::SetShownFactory(factory);
    }
    // The list window's shared state goes first, while the factory it was given still exists. The
    // links from factory to part and from part to player are cut before the object at either end
    // is freed, so no destructor can follow them to a deleted one.
    ~FactorySide()
    {
        CListWindow::ReleaseShared();
        factory->player = nullptr;
        factory->Release();
        part->SetOwner(nullptr);
        delete part;
        delete player;
    }
};

void BM_ProductionTabTick(benchmark::State& state)
{
    if (!LoadPanelLookSet()) {
        state.SkipWithError("the panel look set did not load");
        return;
    }
    {
        // The inner block makes the side's destructor run before ReleaseInterfaceData.
        FactorySide side;
        CDialog* host = MakePanelHost();
        CTabCtrl* tabs = host != nullptr ? MakePanelTabs(host, 500, 30, 140, 330) : nullptr;
        auto* page = new CProductionTab;
        // The item count is checked so that a page which failed to pick up the civil designs is
        // reported as an error and not timed as a cheap tick.
        if (tabs != nullptr && page->Create(tabs, 0, kProductCivil) && page->itemCount == kItems) {
            for (auto _ : state) {
                page->pending[size_t(state.iterations() % kItems)] = -1; // one count changes a tick
                page->Tick();
            }
        } else {
            state.SkipWithError("no page");
        }
        // Drops the creator's reference on both paths, also when there was no tab control and
        // Create was never reached.
        page->Release();
        RemoveAllTopLevelWindows();
    }
    ReleaseInterfaceData();
}
BENCHMARK(BM_ProductionTabTick)->Unit(benchmark::kMicrosecond);

// Every item button of the icon-list pages, to see which were made anew.
std::vector<void*> ItemControls(CTabCtrl* sideTabs, CListWindow* list)
{
    std::vector<void*> controls;
    // The order is tab control, then page, then button, so two results can be compared index by
    // index. A null tab control adds nothing, and pages of other kinds fail the cast and are
    // passed over.
    for (CTabCtrl* tabs : {sideTabs, list->GetTabs()})
        for (int32_t i = 0; tabs != nullptr && i < tabs->GetCount(); ++i)
            if (auto* page = dynamic_cast<CIconListPanel*>(tabs->GetPage(i)))
                for (CAnimButton* button : page->itemButtons)
                    controls.push_back(button);
    return controls;
}

void BM_AllPanelPagesTick(benchmark::State& state)
{
    {
        // Declared before the side, so the panel window outlives it; both are gone when
        // ReleaseInterfaceData is called.
        ScopedSidePanel sidePanel;
        FactorySide side;
        std::vector<CActive*> objects;
        for (int32_t i = 0; i < 800; ++i) {
            CActive* object = i < 500 ? static_cast<CActive*>(MakeUnit(nullptr, nullptr))
                                      : static_cast<CActive*>(new CBuilding);
            object->flags |= kGameObjectInitialized | kGameObjectInPlay;
            object->player = side.part;
            if (i >= 500) {
                // Buildings cycle through 40 type ids, so each id occurs seven or eight times
                // among the 300. The first building, i = 500, gets 500 % 40 = 20 in the low half.
                object->typeId = int32_t((1 << 16) | (i % 40));
                AppendToOptional(side.part->buildings, object);
            } else {
                AppendToOptional(side.part->units, object);
            }
            objects.push_back(object);
        }
        auto* list = new CListWindow;
        const bool made = sidePanel.window != nullptr &&
                          list->Create(kDialogStyleVisible | kDialogStylePixels | kDialogStyleFrameless,
                                       UiRect{500, 0, 640, 368}, GetInterfaceScheme(kLookDialog)) &&
                          list->Run(ListProc, 0, 0, 0) == 1;
        CTabCtrl* sideTabs = made ? sidePanel.window->GetTabs() : nullptr;
        if (made && sideTabs != nullptr && BuildSidePanelPages(sideTabs, 1) > 0) {
            list->ShowFactory(side.factory);
            list->content = CListWindow::kContentProduction;
            // One untimed tick lets the pages make their controls for the first time; without it
            // that work would count as rebuilding.
            TickSidePanelPages();
            list->Tick();
            const std::vector<void*> before = ItemControls(sideTabs, list);
            for (auto _ : state) {
                TickSidePanelPages();
                list->Tick();
            }
            const std::vector<void*> after = ItemControls(sideTabs, list);
            int32_t rebuilt = before.size() == after.size() ? 0 : int32_t(after.size());
            for (size_t i = 0; rebuilt == 0 && i < before.size(); ++i)
                rebuilt += before[i] != after[i] ? 1 : 0;
            state.counters["rebuilds"] = double(rebuilt);
        } else {
            state.SkipWithError("no panels");
        }
        list->Release();
        for (CActive* object : objects) {
            // The objects are detached from the part before their release. The part's two lists
            // are freed separately below, while the side still owns the part.
            object->player = nullptr;
            object->Release();
        }
        FreeOptional(side.part->buildings);
        FreeOptional(side.part->units);
    }
    ReleaseInterfaceData();
}
BENCHMARK(BM_AllPanelPagesTick)->Unit(benchmark::kMicrosecond);

} // namespace
