// Console lines run every tick (scheduled lines) and texts are looked up while the interface draws.
#include "foundation/console.h"
#include "foundation/translation.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

int32_t g_value = 0;

void ExecuteVariableLine(benchmark::State& state)
{
    CConsole console;
    // An empty sink, so text the console prints costs the loop no terminal output.
    console.SetOutput([](const char*) {});
    // All 200 names share one integer: the loop is there to fill the console's table, so that the
    // line below has to be found among many entries.
    for (int i = 0; i < 200; ++i)
        console.Register(CConsoleEntry::InitIntVar("Bench.Variable%d", &g_value, i));
    for (auto _ : state)
        benchmark::DoNotOptimize(console.Execute("Bench.Variable0 = 0x10"));
}
BENCHMARK(ExecuteVariableLine);

void TranslateKnownKey(benchmark::State& state)
{
    for (int i = 0; i < 2000; ++i)
        TheTranslationMap().Set(("translateKey" + std::to_string(i)).c_str(), CString("text"));
    // The map holds translateKey1234, the request is in capitals: only a match that ignores case
    // finds the text.
    for (auto _ : state)
        benchmark::DoNotOptimize(Translate("TRANSLATEKEY1234"));
}
BENCHMARK(TranslateKnownKey);

void FormatTwoPlaceholders(benchmark::State& state)
{
    TheTranslationMap().Set("translateUnits", CString("Player <%0> has <%1> units"));
    SetTranslateHook(TranslateFromMapHook);
    CString out;
    for (auto _ : state)
        FormatTranslated(out, "translateUnits", "Anna", "12", nullptr);
    // The hook outlives this function, so the default goes back for whatever runs next in the
    // process.
    SetTranslateHook(DefaultTranslateHook);
}
BENCHMARK(FormatTwoPlaceholders);

} // namespace
