// The research views' work: building the research tree (BuildTree with its compaction) over 400 research records
// in chains as deep as the tree goes (50 columns) with branches along them, goal under 50 ms; and the research
// list's steady tick (a category's offered ids and queue records taken from the side and compared with the page's)
// with 300 researches offered and 30 queued, once a tick for each of the four pages.
#include "dialogs/research_list_page.h"
#include "dialogs/research_tree_layout.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "shell/session_tables.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 400 records: chains 50 links deep (each link the child of the one before), every fifth link with a second child,
// so that compaction has subtrees to lift; the last chain is cut short at 400.
std::vector<CTechRecord> DeepSection()
{
    std::vector<CTechRecord> records;
    auto add = [&](int32_t tab, int32_t need) {
        CTechRecord r;
        r.name = "R" + std::to_string(records.size());
        r.hasName = true;
        r.Tab = tab;
        r.CostSingleWorld = r.CostMultiWorld = 100;
        r.TimeSingleWorld = r.TimeMultiWorld = 3;
        if (need >= 0)
            r.Required = {need};
        r.RequiredCount = int32_t(r.Required.size());
        records.push_back(r);
        return int32_t(records.size()) - 1;
    };
    for (int32_t chain = 0; records.size() < 400; ++chain) {
        int32_t link = add(chain % 4, -1);
        for (int32_t depth = 1; depth < 50 && records.size() < 400; ++depth) {
            if (depth % 5 == 0 && records.size() < 399)
                add(chain % 4, link);
            link = add(chain % 4, link);
        }
    }
    return records;
}

void BM_BuildTree(benchmark::State& state)
{
    static const std::vector<CTechRecord> records = DeepSection();
    ResearchTreeSource source;
    source.records = &records;
    int32_t columns = 0, rows = 0;
    for (auto _ : state) {
        CResearchTreeLayout tree;
        tree.BuildTree(source);
        columns = tree.totalColumns;
        rows = tree.totalRows;
        benchmark::DoNotOptimize(tree.roots.data());
    }
    state.counters["records"] = double(records.size());
    state.counters["columns"] = columns;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);

struct ListSide
{
    ListSide()
    {
        auto& records = ParDatabase().ResearchRecords();
        records.clear();
        for (int32_t i = 0; i < 1200; ++i) {
            CTechRecord r;
            r.name = "L" + std::to_string(i);
            r.hasName = true;
            r.Tab = i % 4;
            records.push_back(r);
        }
        side = CreatePlayer(0, 1, 16, 0, 0, "Researcher");
        side->GetTechnology()->researchAvailable.SetSize(0);
        // 300 of category 0 offered, 30 of them queued.
        for (int32_t i = 0; i < 1200; i += 4)
            CPlayerTechnology::SortedInsert(side->GetTechnology()->researchAvailable, i);
        for (int32_t i = 0; i < 30; ++i) {
            CResearchOrder order;
            order.key = i * 8;
            order.cost = 100;
            order.timeLeft = order.timeTotal = 60;
            order.displayNumber = i + 1;
            side->researchQueue.items.push_back(order);
        }
        CResearchListPage::CategoryLists(side, 0, ids, queue);
    }
    ~ListSide() { DestroyPlayer(nullptr); }

    CPlayer* side = nullptr;
    std::vector<int32_t> ids;
    std::vector<ResearchQueueRecord> queue;
};

void BM_ListRefreshSteady(benchmark::State& state)
{
    static ListSide bench;
    std::vector<int32_t> newIds;
    std::vector<ResearchQueueRecord> newRecords;
    int64_t changed = 0;
    for (auto _ : state) {
        for (int32_t page = 0; page < 4; ++page) {
            CResearchListPage::CategoryLists(bench.side, page, newIds, newRecords);
            if (page == 0)
                changed += !SameQueueRecords(newRecords, bench.queue) || newIds != bench.ids;
        }
    }
    state.counters["offered"] = double(bench.ids.size());
    state.counters["queued"] = double(bench.queue.size());
    state.counters["changed"] = double(changed);
}
BENCHMARK(BM_ListRefreshSteady)->Unit(benchmark::kMicrosecond);

} // namespace
