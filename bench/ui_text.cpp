// Text layout of the interface: measuring and breaking a text of 1,000 lines, and building the glyph pieces of
// a window that shows it (what a cache miss of its look costs).
#include "foundation/memory_stream.h"
#include "ui/bitmap_font.h"
#include "ui/interface_data.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"
#include "ui/window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

CBitmapFont* MakeFont()
{
    InterfaceDataSpec spec;
    FontRecord record;
    record.face = "DejaVu Sans";
    record.height = 14;
    record.shadowX = record.shadowY = 1;
    spec.fonts = {record};
    const std::vector<uint8_t> content = EncodeInterfaceContent(spec);
    std::vector<uint8_t> bytes(content.begin() + 14, content.end()); // the font record with its length byte
    void* block = std::malloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    int32_t size = int32_t(bytes.size());
    auto* font = new CBitmapFont;
    {
        CMemoryStream stream(&block, &size, kStreamRead);
        uint8_t length = 0;
        stream.ReadU8(length);
        font->Create(stream, length);
    }
    std::free(block);
    return font;
}

const CBitmapFont& Font()
{
    static CBitmapFont* font = MakeFont();
    return *font;
}

// 1,000 lines of about 60 characters with a colour tag on every line, each fitting 400 pixels.
const std::string& Text()
{
    static const std::string text = [] {
        std::string t;
        for (int i = 0; i < 1000; ++i)
            t += "Line " + std::to_string(i) + " of the <r255>report<*>: units, buildings and research.\n";
        t.pop_back();
        return t;
    }();
    return text;
}

// The same words as one paragraph that wraps into about 1,000 lines of 400 pixels.
const std::string& Paragraph()
{
    static const std::string text = [] {
        std::string t;
        for (int i = 0; i < 1000; ++i)
            t += "Line " + std::to_string(i) + " of the <r255>report<*>: units, buildings and research. ";
        return t;
    }();
    return text;
}

void BM_LayoutText1000Lines(benchmark::State& state)
{
    const CBitmapFont& font = Font();
    for (auto _ : state) {
        const TextSize size = LayoutText(Text().c_str(), kTextTags | kTextWrap, font, 400);
        benchmark::DoNotOptimize(size);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LayoutText1000Lines)->Unit(benchmark::kMillisecond);

void BM_WrapParagraphInto1000Lines(benchmark::State& state)
{
    const CBitmapFont& font = Font();
    std::vector<TextLineLayout> lines;
    for (auto _ : state) {
        BreakTextLines(Paragraph().c_str(), kTextTags | kTextWrap, font, 400, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_WrapParagraphInto1000Lines)->Unit(benchmark::kMillisecond);

class TextWindow : public CWindow
{
public:
    std::string caption;
    const char* GetCaption() override { return caption.c_str(); }
    uint32_t GetTextFlags() override { return kTextTags | kTextWrap | kTextLeft | kTextTop; }
    void Rebuild()
    {
        EmptyLookCache();
        UpdateLook();
    }
};

void BM_BuildWindowText1000Lines(benchmark::State& state)
{
    if (InterfaceTables.fonts.empty()) {
        InterfaceTables.fonts.push_back(const_cast<CBitmapFont*>(&Font()));
        InterfaceTables.fontsShared = true;
    }
    CScheme scheme;
    auto* text = new CSchemeState;
    text->properties = {0, 0, 0u << 16 | 1, 0xFFFFFFFF, kPropertyEnd};
    for (auto& part : text->parts)
        part = UiRect{};
    scheme.SetState(0, text);
    TextWindow window;
    window.caption = Text();
    // tall enough that every line is built
    window.Create(UiRect{0, 0, 400, 1000 * Font().height + 10}, &scheme);
    size_t pieces = 0;
    for (auto _ : state) {
        window.Rebuild();
        pieces = window.Looks().front()->glyphPieces.size();
    }
    state.counters["pieces"] = double(pieces);
}
BENCHMARK(BM_BuildWindowText1000Lines)->Unit(benchmark::kMillisecond);

} // namespace
