// One call of a text family member as a script makes it: RegisterGoal with an int and a string extra on a
// translated key with two placeholders. Measures the argument texts, the translation look-up, the filling and
// the goal's copy. Goal: 2 us a call or better (scripts may set a text every tick).
#include "foundation/translation.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_type.h"
#include "shell/mission_script_services.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// RegisterGoal (goal, key, int, string): six extras take 64 places, five 32, four 16, three 8; among the two
// extras (string, string) comes first, (int, string) third.
constexpr uint32_t kRegisterGoalIntString = 734 + 64 + 32 + 16 + 8 + 2;

void TextFamilyCall(benchmark::State& state)
{
    ScriptNativeTable().Clear();
    RegisterScriptNatives();
    SetTranslateHook(&TranslateFromMapHook);
    TheTranslationMap().Set("translateGoalHold", CString("Hold <%1> for <%0> minutes"));
    auto* mission = new CMissionScript(nullptr);
    const uint32_t args[] = {ScriptHandles().FromObject(mission), 2, ScriptHandles().FromText("translateGoalHold"), 15,
                             ScriptHandles().FromText("the northern bridge")};
    const SScriptNativeEntry* entry = ScriptNativeTable().Get(kRegisterGoalIntString);
    if (!entry || !entry->function || entry->argWords != 5) {
        state.SkipWithError("the member is not where it should be");
        return;
    }
    const SScriptNativeCall call{ScriptCpu(), kRegisterGoalIntString, args, 5};
    for (auto _ : state)
        benchmark::DoNotOptimize(entry->function(call));
    if (mission->goals.GetSize() != 3 ||
        std::string(mission->goals[2].text.c_str()) != "Hold the northern bridge for 15 minutes")
        state.SkipWithError("the goal's text is not the filled one");
    state.counters["ns_per_call"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    mission->Release();
    SetTranslateHook(&DefaultTranslateHook);
    TheTranslationMap().Clear();
    UnregisterScriptNatives();
}
BENCHMARK(TextFamilyCall);

} // namespace
