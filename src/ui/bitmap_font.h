// Fonts the program renders itself into square glyph-page textures, each glyph with an optional drop shadow
// baked in. Text layout measures and places glyphs by the widths kept here; every visible character becomes one
// image piece. With AllFontsAtStart every font set is built once at start and shared by later loads.
#pragma once
#include "ui/image_piece.h"

#include <cstdint>
#include <string>
#include <vector>

class CStream;

struct CBitmapFont
{
    struct Glyph
    {
        uint8_t x = 0;
        uint8_t y = 0;
        uint8_t width = 0;
        uint8_t page = 255; // 255: no image
    };

    // Reads one font record (after its length byte) and builds the font into new glyph pages of the interface
    // tables; 1 on success, 0 when the record was cut short or the font cannot be built.
    int32_t Create(CStream& stream, int32_t nameLength);
    // One piece for a character at (x, y) clipped to clip; none below 32 or when nothing is left after clipping.
    std::unique_ptr<CImagePiece> MakeGlyphPiece(int32_t character, int32_t x, int32_t y, const UiRect& clip,
                                                uint32_t colour, int32_t blinkPeriod) const;
    // Advance of a character; characters below 32 measure as the space.
    int32_t Width(int32_t character) const
    {
        return glyphs[(character >= 32 && character <= 255) ? character - 32 : 0].width;
    }
    int32_t SpaceWidth() const { return glyphs[0].width; }
    int32_t ShadowX() const { return shadowX < 0 ? -shadowX : shadowX; }
    int32_t ShadowY() const { return shadowY < 0 ? -shadowY : shadowY; }

    Glyph glyphs[224];
    int32_t height = 0;
    int8_t shadowX = 0;
    int8_t shadowY = 0;
};

// Glyph pages never exceed this side, so a line of a font may be at most this high.
constexpr int32_t kMaxGlyphPageSide = 256;

// The font record without its name-length byte: face, design height, weight, italic, shadow, colours.
struct FontRecord
{
    std::string face;
    int32_t height = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    int8_t shadowX = 0;
    int8_t shadowY = 0;
    uint32_t faceColour = 0xFFFFFFFF;
    uint32_t shadowColour = 0xFF000000;
};

// Reads the record after its length byte; false when the stream failed.
bool ReadFontRecord(CStream& stream, int32_t nameLength, FontRecord& record);
// Reads past one font record; answers whether the stream is still good.
bool SkipFontRecord(CStream& stream, int32_t nameLength);

// Writes the set bits of 1-bit rows (most significant bit first, rows padded to 32 bits, bottom row first) as
// pixel into a page image of side pageSide at column x + i and row y + height - 1 - row; pixels outside the
// page are not written.
void BlitGlyphBits(uint32_t* page, int32_t pageSide, const uint8_t* bits, int32_t x, int32_t y, int32_t width,
                   int32_t height, int32_t bitmapWidth, uint32_t pixel);

// -1 until ReadAllFontsAtStart, then 0 or 1; 0 again after FreeFontCaches.
extern int32_t AllFontsAtStart;

void ReadAllFontsAtStart();
void PreloadInterfaceFonts();
int32_t ReadInterfaceFonts(const char* name);
void FreeFontCaches();
// The cached fonts and pages of an interface data file; false when the caches hold none under the name.
bool FindCachedFonts(const char* name, std::vector<CBitmapFont*>*& fonts, std::vector<class CTexture*>*& pages);
