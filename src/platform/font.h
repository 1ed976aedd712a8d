// Fonts for the interface's bitmap glyph pages and the setup dialog: a face chosen by name, pixel height, weight
// and slant, rendered with FreeType from the DejaVu fonts. Characters are single bytes of the Western code page,
// as the interface texts are; other character sets are drawn as Western.
#pragma once
#include <cstdint>
#include <memory>

namespace plat::font {

struct Spec
{
    const char* face = "";    // a fixed-pitch face name ("FIXEDSYS", "Courier...") picks the monospaced font
    int32_t pixelHeight = 16; // character height in pixels, the ascent plus the descent
    int32_t weight = 400;     // 700 and above is bold
    bool italic = false;
    bool fixedPitch = false;
    // For one-bit glyph pages: outlines hinted for whole pixels and drawn unsmoothed, so that every stroke keeps at
    // least one lit pixel; DrawChar then writes only 0 or 255 and CharWidth gives the advances of that hinting.
    bool oneBit = false;
};

struct Metrics
{
    int32_t height = 0; // ascent + descent: the height of a drawn cell
    int32_t ascent = 0; // baseline row within the cell
    int32_t descent = 0;
};

class Font
{
public:
    // None when no font file could be opened or the height is not positive.
    static std::unique_ptr<Font> Create(const Spec& spec);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const Metrics& GetMetrics() const { return metrics; }
    // The advance of the character in whole pixels.
    int32_t CharWidth(uint8_t character) const;
    // Draws the character with its origin at the cell's left edge and its baseline at the ascent, as 8-bit coverage
    // (0 empty, 255 full) into rows of `stride` bytes, top row first; pixels outside width by height are not written.
    void DrawChar(uint8_t character, uint8_t* pixels, int32_t width, int32_t height, int32_t stride) const;

private:
    struct Face;
    explicit Font(std::unique_ptr<Face> face);
    std::unique_ptr<Face> face;
    Metrics metrics;
};

// The Unicode code point of a Western code-page byte; 0 for the bytes that code page leaves unassigned.
uint32_t CodePointOf(uint8_t character);

} // namespace plat::font
