// The first line of a slide text comes from the language files: a placement the reader takes stays within its
// bounds, and the text after it lies inside the text given.
#include "gameview/front_end.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t x = 0, y = 0, look = -1;
    const char* rest = nullptr;
    if (!ReadSlidePlacement(text.c_str(), x, y, look, rest))
        return 0;
    if (x < -10000 || x > 10000 || y < -10000 || y > 10000 || look < 0 || look > 255)
        __builtin_trap();
    if (rest < text.c_str() || rest > text.c_str() + std::strlen(text.c_str()))
        __builtin_trap();
    return 0;
}
