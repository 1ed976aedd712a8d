// Save file names come from the profile folder, where anyone may put a file: whatever the name, its number is
// -1 or what its digits say, and reading it never runs past the name.
#include "shell/saved_game.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string name(reinterpret_cast<const char*>(data), size);
    const int32_t number = GetSaveNumber(name.c_str());
    if (number < -1 && name.find('-') == std::string::npos)
        __builtin_trap();
    return 0;
}
