// Console lines from outside (typed, scripts, scheduled): the line interpreter must never crash or hang.
#include "foundation/console.h"

#include <cstdint>
#include <string>

namespace {

int32_t g_int = 0;
uint32_t g_dword = 0;
uint32_t g_flags = 0;
float g_float = 0;
int32_t Command(int32_t v)
{
    return v;
}
int32_t TextCommand(const char* text)
{
    return static_cast<int32_t>(text[0]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CConsole console;
    console.SetOutput([](const char*) {});
    console.RegisterBuiltins();
    console.Register(CConsoleEntry::InitIntVar("Fuzz.Int", &g_int).SetRange(-5, 5));
    console.Register(CConsoleEntry::InitDwordVar("Fuzz.Dword", &g_dword));
    console.Register(CConsoleEntry::InitDwordVar("Fuzz.Flag", &g_flags).SetBitMask(8));
    console.Register(CConsoleEntry::InitFloatVar("Fuzz.Float", &g_float).SetRange(-1.0f, 1.0f));
    console.Register(CConsoleEntry::InitCommandIntInt("Fuzz.Command", Command).SetDefault(-1));
    console.Register(CConsoleEntry::InitCommandIntString("Fuzz.Text", TextCommand));

    // Each input line is one console line; "@" lines would read files, so they are left out.
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    while (pos <= input.size()) {
        size_t end = input.find('\n', pos);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(pos, end - pos);
        pos = end + 1;
        if (line.find('@') != std::string::npos)
            continue;
        console.Execute(line.c_str());
    }
    for (int i = 0; i < 8; ++i)
        console.RunDue();
    return 0;
}
