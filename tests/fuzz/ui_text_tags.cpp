// Interface texts come from language files, chat and player names: every input is measured, broken into lines
// and laid out with a caret under flags taken from its first two bytes, and each tag body is parsed.
#include "ui/bitmap_font.h"
#include "ui/text_layout.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    static const CBitmapFont font = [] {
        CBitmapFont f;
        for (int i = 0; i < 224; ++i)
            f.glyphs[i].width = uint8_t(3 + i % 9);
        f.height = 11;
        f.shadowX = -1;
        f.shadowY = 2;
        return f;
    }();
    const uint32_t flags = uint32_t(data[0]) | uint32_t(data[1] & 1) << 8;
    const int32_t width = int32_t(data[1] >> 1) * 4 - 20;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const char* c = text.c_str();
    MeasureTextLine(c, int32_t(text.size()), flags, font);
    std::vector<TextLineLayout> lines;
    const TextSize size1 = BreakTextLines(c, flags, font, width, lines);
    (void)size1;
    int32_t caret = int32_t(size % 97);
    LayoutText(c, flags | kTextEdit, font, width, &caret);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            if (close == std::string::npos)
                break;
            TextScanState scan;
            ApplyTextTag(ParseTextTag(c + i + 1, int32_t(close - i - 1)), scan);
        }
    return 0;
}
