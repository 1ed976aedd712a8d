// Cost of entering script code: one handler call with one native call, a 1,000-instruction handler, and the
// nested path (native -> script -> return) that order natives take. The game's load is about 2,000 scripted units
// at 20 ticks a second, i.e. 40,000 state-handler calls a second, each making a few native calls.
// The handler with stores is the one to watch: Unicorn 2.0.x checks every guest store for code to invalidate
// (about 80 ns each, a hundred register instructions), 2.1.1 does not; it should stay within three times the
// register-only handler. Every outermost call also restores the clean processor context (about 0.1-0.2 µs).
#include "script/script_cpu.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <vector>

namespace {

class CHost : public IScriptNativeHost
{
public:
    uint32_t nestedTarget = 0;

    uint32_t CallNative(CScriptCpu& cpu, uint32_t index, const uint32_t* args, uint32_t) override
    {
        if (index == 1) {
            const uint32_t data = 0;
            return cpu.Call(nestedTarget, &data, 1).value;
        }
        return args[0] + 1;
    }
};

struct SMachine
{
    CScriptCpu cpu;
    CHost host;
    uint32_t oneNative = 0;
    uint32_t thousand = 0;
    uint32_t empty = 0;
    uint32_t nested = 0;
    uint32_t tenNatives = 0;
    uint32_t thousandWithStores = 0;

    SMachine()
    {
        const uint8_t args[] = {1, 0};
        cpu.SetNatives(args, 2, &host);
        std::vector<uint8_t> code;
        auto emit = [&](std::initializer_list<int> bytes) {
            for (int b : bytes) {
                code.push_back(static_cast<uint8_t>(b));
            }
        };
        const uint32_t base = cpu.AllocCode(4096);
        auto call = [&](uint32_t target) {
            const uint32_t rel = target - (base + uint32_t(code.size()) + 5);
            emit({0xE8, int(rel & 0xFF), int(rel >> 8 & 0xFF), int(rel >> 16 & 0xFF), int(rel >> 24)});
        };
        // handler(data, x): push x; call native 0; ret 8
        oneNative = base + uint32_t(code.size());
        emit({0xFF, 0x74, 0x24, 0x08});
        call(cpu.GetNativeAddress(0));
        emit({0xC2, 8, 0});
        // handler(data): 333 rounds of add/dec/jnz plus set-up: about 1,000 instructions
        thousand = base + uint32_t(code.size());
        emit({0x31, 0xC0, 0xB9, 0x4D, 0x01, 0, 0, 0x01, 0xC8, 0x49, 0x75, 0xFB, 0xC2, 4, 0});
        // handler(data): the same length with one store in five, as compiled code pushes and spills:
        // 200 rounds of push eax / add eax, ecx / pop edx / dec ecx / jnz
        thousandWithStores = base + uint32_t(code.size());
        emit({0x31, 0xC0, 0xB9, 0xC8, 0, 0, 0, 0x50, 0x01, 0xC8, 0x5A, 0x49, 0x75, 0xF9, 0xC2, 4, 0});
        // handler(data): xor eax, eax; ret 4
        empty = base + uint32_t(code.size());
        emit({0x31, 0xC0, 0xC2, 4, 0});
        // handler(data): call native 1 (which calls the empty handler back); ret 4
        nested = base + uint32_t(code.size());
        call(cpu.GetNativeAddress(1));
        emit({0xC2, 4, 0});
        // handler(data, x): ten native calls in a row, as a busy state handler makes; ret 8
        tenNatives = base + uint32_t(code.size());
        for (int i = 0; i < 10; ++i) {
            emit({0xFF, 0x74, 0x24, 0x08});
            call(cpu.GetNativeAddress(0));
        }
        emit({0xC2, 8, 0});
        host.nestedTarget = empty;
        cpu.WriteCode(base, code.data(), uint32_t(code.size()));
    }
};

void Run(benchmark::State& state, uint32_t SMachine::*entry, uint32_t argCount)
{
    SMachine machine;
    const uint32_t args[2] = {0x40000000, 5};
    for (auto _ : state) {
        benchmark::DoNotOptimize(machine.cpu.Call(machine.*entry, args, argCount).value);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HandlerWithOneNative(benchmark::State& state)
{
    Run(state, &SMachine::oneNative, 2);
}
void BM_Handler1000Instructions(benchmark::State& state)
{
    Run(state, &SMachine::thousand, 1);
}
void BM_EmptyHandler(benchmark::State& state)
{
    Run(state, &SMachine::empty, 1);
}
void BM_NativeCallingBackIntoScript(benchmark::State& state)
{
    Run(state, &SMachine::nested, 1);
}
void BM_HandlerWithTenNatives(benchmark::State& state)
{
    Run(state, &SMachine::tenNatives, 2);
}
void BM_Handler1000InstructionsOneInFiveAStore(benchmark::State& state)
{
    Run(state, &SMachine::thousandWithStores, 1);
}

BENCHMARK(BM_HandlerWithOneNative);
BENCHMARK(BM_Handler1000Instructions);
BENCHMARK(BM_Handler1000InstructionsOneInFiveAStore);
BENCHMARK(BM_EmptyHandler);
BENCHMARK(BM_NativeCallingBackIntoScript);
BENCHMARK(BM_HandlerWithTenNatives);

} // namespace
