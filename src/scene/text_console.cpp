#include "scene/text_console.h"

#include "foundation/console_entry.h"
#include "platform/font.h"
#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/texture/texture.h"
#include "scene/texture/texture_image.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

int32_t TextConsoleShow = 0;

namespace {

constexpr int32_t kCells = kTextConsoleRows * kTextConsoleColumns;
constexpr int32_t kGlyphTexture = 128;

struct STextConsole
{
    // Printing comes from the tick thread and drawing from the frame; the frame semaphore keeps them apart,
    // the lock keeps the tests' threads honest too. Nothing that may print is called while it is held: binding a
    // glyph texture on a full card prints "Reload".
    std::mutex lock;
    uint8_t cells[kCells] = {};
    // The rows a frame draws, copied out under the lock (the frame's own).
    uint8_t drawn[kCells] = {};
    int32_t cursor = 0;
    // Bumped by every change of the cells, so that a reader can tell that nothing was written since it looked.
    uint32_t writes = 0;
    CTexture* lowGlyphs = nullptr;
    CTexture* highGlyphs = nullptr;
};

STextConsole& Console()
{
    static STextConsole console;
    return console;
}

void Clear()
{
    STextConsole& c = Console();
    std::lock_guard guard(c.lock);
    std::memset(c.cells, 0, sizeof c.cells);
    ++c.writes;
}

const bool s_textConsoleRegistered = CConsoleEntry::InitIntVar("Display.Show", &TextConsoleShow).SetRange(0, 1).Register() &&
                          CConsoleEntry::InitCommand("Display.Clear", &Clear).Register();

// Rows that take part in printing: those the screen shows. Before a screen exists (the console starts before
// the graphics device) all of them, so that the cursor never runs below the grid's first row.
int32_t VisibleRows()
{
    if (RenderState.ScreenHeight <= 0)
        return kTextConsoleRows;
    return std::clamp(RenderState.ScreenHeight / 16, 1, kTextConsoleRows);
}

// 8 by 16 glyph cells, 16 to a row, the most significant bit of a byte leftmost in the first half of the codes.
void RenderGlyphs(CTexture* low, CTexture* high)
{
    plat::font::Spec wanted;
    wanted.face = "FIXEDSYS";
    wanted.pixelHeight = 16;
    wanted.fixedPitch = true;
    const std::unique_ptr<plat::font::Font> font = plat::font::Font::Create(wanted);
    CTexture* textures[2] = {low, high};
    for (CTexture* t : textures)
        if (t != nullptr && !t->images.empty() && t->images[0])
            t->images[0]->Fill(0);
    if (!font)
        return; // the glyphs stay empty
    uint8_t coverage[16 * 8];
    for (int32_t code = 0; code < 256; ++code) {
        CTexture* t = textures[code / 128];
        if (t == nullptr || t->images.empty() || !t->images[0])
            continue;
        CTextureImage& image = *t->images[0];
        if (image.pixels.size() < size_t(kGlyphTexture * kGlyphTexture))
            continue;
        std::memset(coverage, 0, sizeof coverage);
        font->DrawChar(uint8_t(code), coverage, 8, 16, 8);
        const int32_t column = code % 16, row = (code % 128) / 16;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 8; ++x)
                image.pixels[size_t((row * 16 + y) * kGlyphTexture + column * 8 + x)] =
                    coverage[y * 8 + x] >= 128 ? 0xFFFFFFFFu : 0u;
    }
    for (CTexture* t : textures)
        if (t != nullptr)
            t->EvictAll();
}

void DrawGlyphs(CTexture* glyphs, int32_t first, const uint8_t* cells, int32_t columns, int32_t rows)
{
    glyphs->Select(0, 4096);
    Renderer.SetTextureFilter(0, 0);
    const QuadCorrectionValues& q = QuadCorrections;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j) {
            const int32_t g = cells[i * kTextConsoleColumns + j];
            if (g < std::max(first, 1) || g >= first + 128)
                continue;
            const float u = float(g % 16) / 16.0f, v = float((g / 16) % 8) / 8.0f;
            Renderer.DrawQuad2D(float(8 * j) + q.X1, float(8 * j) + q.X2 + 8.0f, float(16 * i) + q.X1,
                                float(16 * i) + q.X2 + 16.0f, u + q.S1 / 4.0f, u + q.S2 / 4.0f + 1.0f / 16.0f,
                                v + q.S1 / 4.0f, v + q.S2 / 4.0f + 1.0f / 8.0f, 0xFFFFFFFFu, 0.001f);
        }
}

} // namespace

int32_t StartTextConsole()
{
    Clear();
    STextConsole& c = Console();
    {
        std::lock_guard guard(c.lock);
        c.cursor = 0;
    }
    TextConsoleShow = 0;
    StopTextConsole();
    c.lowGlyphs = CTexture::Create(kGlyphTexture, kGlyphTexture, 1, 0x80, nullptr);
    c.highGlyphs = CTexture::Create(kGlyphTexture, kGlyphTexture, 1, 0x80, nullptr);
    RenderGlyphs(c.lowGlyphs, c.highGlyphs);
    return 1;
}

void StopTextConsole()
{
    STextConsole& c = Console();
    CTexture::ReleaseRef(c.lowGlyphs);
    CTexture::ReleaseRef(c.highGlyphs);
    c.lowGlyphs = c.highGlyphs = nullptr;
}

int32_t DisplayPrintf(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    STextConsole& c = Console();
    std::lock_guard guard(c.lock);
    if (n <= 0)
        return c.cursor;
    ++c.writes;
    const int32_t end = VisibleRows() * kTextConsoleColumns;
    auto scroll = [&] {
        // A cursor left further down by a taller screen scrolls as often as it must.
        while (c.cursor >= end) {
            std::memmove(c.cells, c.cells + kTextConsoleColumns, size_t(kCells - kTextConsoleColumns));
            // The row that came into view is a new line: nothing of what stood there before may show behind it.
            std::memset(c.cells + (end - kTextConsoleColumns), 0, size_t(kTextConsoleColumns));
            c.cursor -= kTextConsoleColumns;
        }
    };
    scroll();
    for (const char* p = buffer; *p; ++p) {
        if (*p == '\n')
            c.cursor = (c.cursor / kTextConsoleColumns + 1) * kTextConsoleColumns;
        else if (*p == '\t')
            c.cursor = c.cursor / 8 * 8 + 8;
        else
            c.cells[c.cursor++] = uint8_t(*p);
        scroll();
    }
    return c.cursor;
}

int32_t DisplayPrintAt(int32_t column, int32_t row, const char* format, ...)
{
    if (row < 0 || column < 0 || row >= kTextConsoleRows || column >= kCells)
        return 0;
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int formatted = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    const int64_t n = std::clamp<int64_t>(formatted, 0, int64_t(sizeof buffer) - 1);
    const int64_t p = int64_t(row) * kTextConsoleColumns + column;
    const int64_t room = kCells - 1 - p - n;
    const int64_t k = room < n ? std::max<int64_t>(room, 0) : n;
    if (k <= 0)
        return 0;
    STextConsole& c = Console();
    std::lock_guard guard(c.lock);
    std::memcpy(c.cells + p, buffer, size_t(k));
    ++c.writes;
    return int32_t(k);
}

void DrawTextConsole()
{
    STextConsole& c = Console();
    if (TextConsoleShow != 1 || !c.lowGlyphs || !c.highGlyphs || !Renderer.DrawQuad2D || !Renderer.SetTextureFilter)
        return;
    const int32_t columns = std::min(RenderState.ScreenWidth / 8, kTextConsoleColumns);
    const int32_t rows = std::clamp(RenderState.ScreenHeight / 16, 0, kTextConsoleRows);
    {
        std::lock_guard guard(c.lock);
        std::memcpy(c.drawn, c.cells, size_t(rows) * kTextConsoleColumns);
    }
    DrawGlyphs(c.lowGlyphs, 0, c.drawn, columns, rows);
    Renderer.SetTextureFilter(1, 0);
    DrawGlyphs(c.highGlyphs, 128, c.drawn, columns, rows);
    Renderer.SetTextureFilter(1, 0);
}

void ClearTextConsole()
{
    Clear();
    STextConsole& c = Console();
    std::lock_guard guard(c.lock);
    c.cursor = 0;
}

uint32_t TextConsoleWrites()
{
    STextConsole& c = Console();
    std::lock_guard guard(c.lock);
    return c.writes;
}

std::vector<std::string> GetTextConsoleLines()
{
    STextConsole& c = Console();
    std::lock_guard guard(c.lock);
    std::vector<std::string> lines;
    for (int32_t r = 0; r < kTextConsoleRows; ++r) {
        std::string text(kTextConsoleColumns, ' ');
        for (int32_t j = 0; j < kTextConsoleColumns; ++j)
            if (const uint8_t g = c.cells[r * kTextConsoleColumns + j])
                text[size_t(j)] = char(g);
        while (!text.empty() && uint8_t(text.back()) <= 32)
            text.pop_back();
        lines.push_back(text);
    }
    return lines;
}

int32_t TextConsoleCursor()
{
    return Console().cursor;
}

uint8_t TextConsoleCell(int32_t row, int32_t column)
{
    if (row < 0 || row >= kTextConsoleRows || column < 0 || column >= kTextConsoleColumns)
        return 0;
    return Console().cells[row * kTextConsoleColumns + column];
}
