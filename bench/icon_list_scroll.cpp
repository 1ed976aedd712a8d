// An icon-list page of 100 items in description-as-tool-tip mode, scrolled one item at a time: every step
// refills the four visible slots and remakes their tool-tips, wrapping each name.
#include "dialogs/game_options.h"
#include "fixtures/panel_fixture.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"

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

} // namespace
