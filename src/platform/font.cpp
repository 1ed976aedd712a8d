/*
 * Turns single Western code-page bytes into 8-bit coverage through FreeType. Create picks one of
 * four DejaVu files and scales it so that the cell has exactly the height asked for. CharWidth and
 * DrawChar then map a byte through CodePointOf and load its glyph from the opened face. Both
 * overwrite the one glyph slot of that face, so what a load leaves there must be read before the
 * next load on the same font.
 */
#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace plat::font {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

// The Western code page differs from Latin-1 only in 0x80..0x9F.
constexpr uint16_t kWestern80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Compares an upper-cased copy, so "Courier New" matches through COURIER whatever its case. A null
// name is taken as empty.
bool IsFixedFace(const char* face)
{
    std::string name(face ? face : "");
    // The lambda takes unsigned char because toupper is undefined for negative char values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name.find("FIXED") != std::string::npos || name.find("COURIER") != std::string::npos ||
           name.find("MONO") != std::string::npos || name.find("TERMINAL") != std::string::npos;
}

FT_Library Library()
{
    // One library for the life of the process; faces are closed with their fonts.
    static FT_Library library = [] {
        // A failed start is kept as null and not tried again, so Create then gives no font for the
        // rest of the process.
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            made = nullptr;
        return made;
    }();
    return library;
}

// Rounds 26.6 fixed point, 64 units to a pixel, with halves going up: 95 gives 127 >> 6 = 1, 96
// gives 128 >> 6 = 2.
int32_t Pixels(FT_Pos value26_6)
{
    return static_cast<int32_t>((value26_6 + 32) >> 6);
}

} // namespace

struct Font::Face
{
    FT_Face face = nullptr;
    bool italic = false;
    bool oneBit = false;
    // Measuring and drawing share these flags, so an advance belongs to the same hinting as the
    // shape drawn.
    FT_Int32 LoadFlags() const { return oneBit ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT; }
    // Also closes the face when Create gives up after opening it.
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
    }
};

// 0x80 gives 0x20AC and the unassigned 0x81 gives 0; bytes outside 0x80..0x9F are their own code
// point.
uint32_t CodePointOf(uint8_t character)
{
    if (character >= 0x80 && character < 0xA0)
        return kWestern80[character - 0x80];
    return character;
}

std::unique_ptr<Font> Font::Create(const Spec& spec)
{
    FT_Library library = Library();
    if (!library || spec.pixelHeight <= 0)
        return nullptr;
    const bool fixed = spec.fixedPitch || IsFixedFace(spec.face);
    const bool bold = spec.weight >= 600;
    std::string file = kFontFolder;
    file += fixed ? "DejaVuSansMono" : "DejaVuSans";
    file += bold ? "-Bold.ttf" : ".ttf";

    auto face = std::make_unique<Face>();
    if (FT_New_Face(library, file.c_str(), 0, &face->face) != 0)
        return nullptr;
    // The height asked for is the whole cell, so scale the em until ascent plus descent fit it.
    const FT_Long unitsHigh = face->face->ascender - face->face->descender;
    const FT_Long em = face->face->units_per_EM;
    // With 2048 units to the em and 2400 from descender to ascender, a height of 16 gives (32768 +
    // 1200) / 2400 = 14 pixels; adding half the divisor rounds to nearest.
    const FT_UInt emPixels = static_cast<FT_UInt>(
        std::max<FT_Long>(1, (spec.pixelHeight * em + unitsHigh / 2) / std::max<FT_Long>(1, unitsHigh)));
    if (FT_Set_Pixel_Sizes(face->face, 0, emPixels) != 0)
        return nullptr;
    face->italic = spec.italic;
    face->oneBit = spec.oneBit;

    std::unique_ptr<Font> font(new Font(std::move(face)));
    const FT_Size_Metrics& sm = font->face->face->size->metrics;
    font->metrics.ascent = Pixels(sm.ascender);
    // The descent is what the rounded ascent leaves over, so the two always add up to the height
    // asked for.
    font->metrics.descent = spec.pixelHeight - font->metrics.ascent;
    if (font->metrics.descent < 0) {
        font->metrics.ascent = spec.pixelHeight;
        font->metrics.descent = 0;
    }
    font->metrics.height = spec.pixelHeight;
    return font;
}

Font::Font(std::unique_ptr<Face> made) : face(std::move(made)) {}

// Defined here because unique_ptr needs the complete Face to delete it, and the header only
// declares that type.
Font::~Font() = default;

int32_t Font::CharWidth(uint8_t character) const
{
    const uint32_t code = CodePointOf(character);
    // A code point the font lacks gives index 0, the missing-glyph shape, which still has an
    // advance.
    const FT_UInt glyph = FT_Get_Char_Index(face->face, code);
    if (FT_Load_Glyph(face->face, glyph, face->LoadFlags()) != 0)
        return 0;
    return Pixels(face->face->glyph->advance.x);
}

void Font::DrawChar(uint8_t character, uint8_t* pixels, int32_t width, int32_t height, int32_t stride) const
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    // In 16.16 fixed point 0x3800 is 0.21875, so a point 16 pixels above the baseline moves 3.5
    // pixels right and the baseline stays put.
    FT_Matrix shear{0x10000, face->italic ? 0x3800 : 0, 0, 0x10000};
    FT_Set_Transform(face->face, &shear, nullptr);
    const FT_UInt glyph = FT_Get_Char_Index(face->face, CodePointOf(character));
    const bool ok =
        FT_Load_Glyph(face->face, glyph, face->LoadFlags()) == 0 &&
        FT_Render_Glyph(face->face->glyph, face->oneBit ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0;
    // The transform stays with the face, so it is cleared before the failure check and no later
    // load inherits the slant.
    FT_Set_Transform(face->face, nullptr, nullptr);
    if (!ok)
        return;
    const FT_GlyphSlot slot = face->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool bits = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    const int32_t left = slot->bitmap_left;
    const int32_t top = metrics.ascent - slot->bitmap_top;
    for (int32_t row = 0; row < static_cast<int32_t>(bitmap.rows); ++row) {
        const int32_t y = top + row;
        if (y < 0 || y >= height)
            continue;
        const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (int32_t column = 0; column < static_cast<int32_t>(bitmap.width); ++column) {
            const int32_t x = left + column;
            if (x < 0 || x >= width)
                continue;
            // One-bit rows hold eight pixels a byte, leftmost in the high bit: column 10 is byte
            // 1, mask 0x80 >> 2 = 0x20.
            const uint8_t value =
                bits ? ((source[column >> 3] & (0x80 >> (column & 7))) != 0 ? 255 : 0) : source[column];
            uint8_t& out = pixels[static_cast<ptrdiff_t>(y) * stride + x];
            // Keeps the stronger coverage, so a glyph overlapping its neighbour does not erase it;
            // old contents show through unless the caller clears the buffer first.
            out = std::max(out, value);
        }
    }
}

} // namespace plat::font
