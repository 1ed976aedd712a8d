// The side panel's pages: an icon-list page of 100 items in description-as-tool-tip mode scrolled one item at a
// time (every step refills the four visible slots and remakes their tool-tips, wrapping each name), the Build
// tab's tick over 60 building types and 200 planned buildings, and the units page with a full grid of command
// buttons: drawn on the recording back end, ticked with nothing changed, and its page of buttons rebuilt.
#include "dialogs/game_options.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/player_fixture.h"
#include "foundation/translation.h"
#include "objects/command_list.h"
#include "panels/build_tab.h"
#include "panels/interface_panel.h"
#include "players/object_list.h"
#include "render/recording_back_end.h"
#include "render/renderer_interface.h"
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

// Times single operations of three panel pages, each placed on tabs in a panel host: scrolling an
// icon list, updating the Build tab's counts, and drawing, ticking or refreshing the units page.
// The first two benchmarks build their page themselves, while the last three share the
// FullUnitsPage fixture. Look set, windows, options and the fake view's lists outlive a single
// benchmark, so every completed run removes its windows first and then releases the interface
// data. A page that could not be built is reported through SkipWithError instead of being timed.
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
    // This gives up the creator's reference. The page is still used below, so from here on it
    // lives through the tabs and must not be touched once the windows are removed.
    page->Release();
    tabs->SetCurSel(0);
    page->ClearItems();
    for (int i = 0; i < 100; ++i)
        page->AddItem(CString(("a rather long item name number " + std::to_string(i)).c_str()), CString("12"),
                      CString("34"), CString(), 50, 70);
    page->Layout();
    for (auto _ : state) {
        // Jumps back to the top once the last item is in view, so the loop never scrolls against
        // the end. With 100 items and a page size of 4, first runs from 0 to 96, then 96 + 4 >=
        // 100 sends it to 0: 96 single steps and one jump a cycle.
        if (page->first + page->pageSize >= page->itemCount)
            page->ScrollTo(0);
        else
            page->ScrollDown(0);
        benchmark::DoNotOptimize(page->first);
    }
    RemoveAllTopLevelWindows();
    ReleaseInterfaceData();
    // Puts the options back to their defaults, since the tool-tip mode set above would otherwise
    // reach later benchmarks.
    GameOptions = GameOptionValues{};
}
BENCHMARK(BM_IconListScrollWithToolTips);

void BM_BuildTabUpdateCounts(benchmark::State& state)
{
    if (!LoadPanelLookSet()) {
        state.SkipWithError("the panel look set did not load");
        return;
    }
    // The database is shared by the process, so leftover records are dropped before this
    // benchmark's section is added, and its own are dropped again at the end.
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
        // The section goes in the high 16 bits and the record index in the low ones. 7 and 60 have
        // no common factor, so the index visits all 60 types before repeating: i = 9 gives 63 % 60
        // = 3. Over 200 orders, 20 types are planned four times and the other 40 three times.
        record.order->typeId = (section << 16) | (i * 7 % 60);
        record.worldPlayer = part;
        player->constructionOrders.items.push_back(record);
    }
    {
        // The inner scope ends the fake view before the player and its world part are deleted
        // below.
        FakeGameView view;
        FakeGameView::currentPlayer = part;
        CDialog* host = MakePanelHost();
        CTabCtrl* tabs = host != nullptr ? MakePanelTabs(host, 10, 30, 300, 60) : nullptr;
        auto* tab = new CBuildTab;
        if (tabs != nullptr && tab->Create(tabs, 0)) {
            for (auto _ : state) {
                // A number of planned buildings is never -1, so the stored value is sure to differ
                // from the one UpdateCounts works out.
                tab->pendingCounts[size_t(state.iterations() % 60)] = -1; // one count changes a tick
                tab->UpdateCounts();
            }
        } else {
            state.SkipWithError("no page");
        }
        tab->Release();
        RemoveAllTopLevelWindows();
    }
    // The records point at part, so the list is emptied and the owner link cut before either
    // object is deleted.
    player->constructionOrders.items.clear();
    part->SetOwner(nullptr);
    delete part;
    delete player;
    ParDatabase().Clear();
    ReleaseInterfaceData();
}
BENCHMARK(BM_BuildTabUpdateCounts);

// An own unit selected in a wide units page whose command area holds 25 buttons, with 30 commands (two pages).
struct FullUnitsPage
{
    FakeGameView view;
    CPlayer* player = new CPlayer;
    CWorldPlayer* part = new CWorldPlayer;
    CTestUnit* unit = new CTestUnit;
    // Stays null when any step of the setup fails; the benchmarks test it before they use the
    // page.
    CInterfacePanel* panel = nullptr;

    FullUnitsPage()
    {
        if (!LoadPanelLookSet())
            return;
        UseFixedFontForLook(3);
        TheTranslationMap().Set("translateInterfaceButtonWidth", CString("WWWWWWW"));
        SetTranslateHook(&TranslateFromMapHook);
        // Player, selection and commands are all in place before the panel is created, so it has a
        // unit and 30 commands to show from the start.
        part->SetOwner(player);
        FakeGameView::currentPlayer = part;
        unit->player = part;
        unit->flags |= 1;
        unit->maxHitPoints = 100;
        unit->hitPoints = 60;
        AppendObject(FakeGameView::selection, unit);
        for (int32_t k = 0; k < 30; ++k) {
            CCommandEntry entry;
            entry.code = 40 + k;
            entry.name = CString(("Command " + std::to_string(k)).c_str());
            entry.description = CString("What the command does, long enough to be wrapped into two lines");
            FakeGameView::commands.Add(entry);
        }
        CDialog* host = MakePanelHost();
        CTabCtrl* tabs = host != nullptr ? MakePanelTabs(host, 20, 340, 600, 120) : nullptr;
        auto* made = new CInterfacePanel;
        // Kept as a plain pointer: the release below drops the creator's reference, and a panel
        // whose Create failed is never stored.
        if (tabs != nullptr && made->Create(tabs, 0))
            panel = made;
        made->Release();
    }
    ~FullUnitsPage()
    {
        // Selection and commands are static in the fake view and would carry over into the next
        // fixture. The selection and the displayed object are let go before the unit itself is
        // released.
        FakeGameView::selection.SetSize(0);
        FakeGameView::commands.SetSize(0);
        CInterfacePanel::ReleaseDisplayedObject();
        RemoveAllTopLevelWindows();
        ReleaseInterfaceData();
        unit->Release();
        part->SetOwner(nullptr);
        delete part;
        delete player;
    }
};

void BM_UnitsPageDrawFullCommandGrid(benchmark::State& state)
{
    RecordingConfig config;
    // Without this the back end would log the calls of every frame, adding work that is not part
    // of drawing.
    config.logCalls = false;
    RecordingBackEnd::Open(config);
    {
        // The page lives in an inner scope so that its windows and interface data are gone before
        // the back end closes.
        FullUnitsPage page;
        if (page.panel == nullptr || page.panel->commandButtons.size() != 25) {
            state.SkipWithError("no full page");
        } else {
            const float clear[4] = {0, 0, 0, 1};
            for (auto _ : state) {
                Renderer.BeginFrame(clear, 1);
                DrawWindows();
                Renderer.EndFrame(1);
            }
        }
    }
    RecordingBackEnd::Close();
}
BENCHMARK(BM_UnitsPageDrawFullCommandGrid)->Unit(benchmark::kMicrosecond);

void BM_UnitsPageSteadyTick(benchmark::State& state)
{
    FullUnitsPage page;
    if (page.panel == nullptr) {
        state.SkipWithError("no page");
        return;
    }
    // Read after the page is built, so the counter covers the ticks alone; 0 means that no tick
    // made a control anew.
    const int32_t before = page.panel->controlsMade;
    for (auto _ : state)
        page.panel->Tick();
    state.counters["controls rebuilt"] = double(page.panel->controlsMade - before);
}
BENCHMARK(BM_UnitsPageSteadyTick);

void BM_UnitsPageRebuildCommandPage(benchmark::State& state)
{
    FullUnitsPage page;
    if (page.panel == nullptr) {
        state.SkipWithError("no page");
        return;
    }
    // Nothing changes between the calls, so each iteration repeats the same work on the same 30
    // commands.
    for (auto _ : state)
        page.panel->Refresh(1);
}
BENCHMARK(BM_UnitsPageRebuildCommandPage)->Unit(benchmark::kMicrosecond);

} // namespace
