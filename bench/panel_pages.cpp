// The side panel's pages: an icon-list page of 100 items in description-as-tool-tip mode scrolled one item at a
// time (every step refills the four visible slots and remakes their tool-tips, wrapping each name), and the Build
// tab's tick over 60 building types and 200 planned buildings.
#include "dialogs/game_options.h"
#include "fixtures/panel_fixture.h"
#include "panels/build_tab.h"
#include "players/player.h"
#include "players/player_records.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_IconListScrollWithToolTips(benchmark::State& state)
{
    if (!LoadPanelLookSet()) {
        state.SkipWithError("the panel look set did not load");
        return;
    }
    GameOptions.descriptionAsToolTip = 1;
    CDialog* host = MakePanelHost();
    CTabCtrl* tabs = host != nullptr ? MakePanelTabs(host, 10, 30, 300, 60) : nullptr;
    auto* page = new FixtureIconPage;
    if (tabs == nullptr || !page->Create(tabs, 0, "Long", "Short")) {
        page->Release();
        state.SkipWithError("no page");
        return;
    }
    page->Release();
    tabs->SetCurSel(0);
    page->ClearItems();
    for (int i = 0; i < 100; ++i)
        page->AddItem(CString(("a rather long item name number " + std::to_string(i)).c_str()), CString("12"),
                      CString("34"), CString(), 50, 70);
    page->Layout();
    for (auto _ : state) {
        if (page->first + page->pageSize >= page->itemCount)
            page->ScrollTo(0);
        else
            page->ScrollDown(0);
        benchmark::DoNotOptimize(page->first);
    }
    RemoveAllTopLevelWindows();
    ReleaseInterfaceData();
    GameOptions = GameOptionValues{};
}
BENCHMARK(BM_IconListScrollWithToolTips);

void BM_BuildTabUpdateCounts(benchmark::State& state)
{
    if (!LoadPanelLookSet()) {
        state.SkipWithError("the panel look set did not load");
        return;
    }
    ParDatabase().Clear();
    ParBuilder par(ParDatabase());
    const int32_t section = par.AddSection();
    auto* player = new CPlayer;
    auto* part = new CWorldPlayer;
    part->SetOwner(player);
    for (int32_t i = 0; i < 60; ++i) {
        std::vector<int32_t> words(42, 0);
        words[0] = 0x10101;
        words[4] = 100 + i;
        player->GetTechnology()->worldBuildings[0].Add(
            uint32_t(par.AddRecord(section, "B" + std::to_string(i), words)));
    }
    par.Finish();
    for (int32_t i = 0; i < 200; ++i) {
        CPlayerCommandRecord record;
        record.order = new COrder(292);
        record.order->typeId = (section << 16) | (i * 7 % 60);
        record.worldPlayer = part;
        player->constructionOrders.items.push_back(record);
    }
    {
        FakeGameView view;
        FakeGameView::currentPlayer = part;
        CDialog* host = MakePanelHost();
        CTabCtrl* tabs = host != nullptr ? MakePanelTabs(host, 10, 30, 300, 60) : nullptr;
        auto* tab = new CBuildTab;
        if (tabs != nullptr && tab->Create(tabs, 0)) {
            for (auto _ : state) {
                tab->pendingCounts[size_t(state.iterations() % 60)] = -1; // one count changes a tick
                tab->UpdateCounts();
            }
        } else {
            state.SkipWithError("no page");
        }
        tab->Release();
        RemoveAllTopLevelWindows();
    }
    player->constructionOrders.items.clear();
    part->SetOwner(nullptr);
    delete part;
    delete player;
    ParDatabase().Clear();
    ReleaseInterfaceData();
}
BENCHMARK(BM_BuildTabUpdateCounts);

} // namespace
