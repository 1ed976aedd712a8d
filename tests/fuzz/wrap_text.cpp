// Tool-tip texts come from the language files and the database: whatever the text, width and line cap, wrapping
// must end, keep every word and never read or write out of bounds.
#include "panels/wrap_text.h"
#include "ui/bitmap_font.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 4096)
        return 0;
    static const CBitmapFont font = [] {
        CBitmapFont f{};
        for (size_t i = 0; i < 224; ++i)
            f.glyphs[i].width = uint8_t(1 + i % 9);
        f.height = 10;
        return f;
    }();
    const int32_t width = int32_t(data[0]) * 2 - 16;
    const int32_t maxLines = data[1] % 5 == 0 ? -1 : int32_t(data[1] % 5);
    const std::string input(reinterpret_cast<const char*>(data + 3), size - 3);
    CString text = input.c_str();
    const std::string before = text.c_str();
    const int32_t lines = WrapTextInFont(text, width, &font, maxLines, data[2] & 1);
    if (lines < 1)
        std::abort();
    // Only blanks and breaks change: the other characters stay, in order.
    std::string a, b;
    for (char c : before)
        if (c != ' ' && c != '\n')
            a += c;
    for (const char* p = text.c_str(); *p != '\0'; ++p)
        if (*p != ' ' && *p != '\n')
            b += *p;
    if (a != b)
        std::abort();
    return 0;
}
