// Glyph pages: the page sides chosen for the remaining area and the line height, glyph cells inside their
// pages, the width rules, the shadow offsets, the 1-bit copy, and fonts too large for any page.
#include "fixtures/interface_fixture.h"
#include "foundation/memory_stream.h"
#include "foundation/platform_services.h"
#include "scene/texture/texture.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"

#include "platform/font.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace bitmap_font_test {

// Builds a font from a record through a memory stream, as the loader does.
std::unique_ptr<CBitmapFont> BuildFont(const FontRecord& record)
{
    InterfaceDataSpec spec;
    spec.fonts = {record};
    const std::vector<uint8_t> content = EncodeInterfaceContent(spec);
    // header 12 bytes, two empty name lists, then the font record with its length byte
    std::vector<uint8_t> bytes(content.begin() + 14, content.end());
    void* block = std::malloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    int32_t size = int32_t(bytes.size());
    auto font = std::make_unique<CBitmapFont>();
    {
        CMemoryStream stream(&block, &size, kStreamRead);
        uint8_t length = 0;
        stream.ReadU8(length);
        if (!font->Create(stream, length))
            font.reset();
    }
    std::free(block);
    return font;
}

FontRecord Record(int32_t height, int8_t sx = 0, int8_t sy = 0)
{
    FontRecord r;
    r.face = "DejaVu Sans";
    r.height = int16_t(height);
    r.shadowX = sx;
    r.shadowY = sy;
    return r;
}

class Fonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InterfaceTables.scaleX = InterfaceTables.scaleY = 1.0f;
        ReleaseInterfaceData();
    }
    void TearDown() override { ReleaseInterfaceData(); }
    InterfaceFixture fixture;
};

TEST_F(Fonts, PageSidesFollowAreaAndLineHeight)
{
    struct Case
    {
        int32_t height;
        int32_t smallestSide;
    } cases[] = {{10, 32}, {36, 64}, {70, 128}};
    for (const Case& c : cases) {
        ReleaseInterfaceData();
        auto font = BuildFont(Record(c.height, 1, 1));
        ASSERT_TRUE(font) << c.height;
        const int32_t line = font->height + 1;
        int32_t smallest = 1 << 20;
        for (CTexture* page : InterfaceTables.glyphPages) {
            const int32_t side = page->images[0]->width;
            EXPECT_EQ(side, page->images[0]->height);
            EXPECT_GE(side, line) << "height " << c.height;
            smallest = std::min(smallest, side);
        }
        if (line > 32) {
            EXPECT_GT(smallest, 32);
        }
        if (line > 64) {
            EXPECT_GT(smallest, 64);
        }
        EXPECT_LE(smallest, 256);
        // the first page is the largest the area asks for: later pages only shrink
        for (size_t i = 1; i < InterfaceTables.glyphPages.size(); ++i)
            EXPECT_LE(InterfaceTables.glyphPages[i]->images[0]->width,
                      InterfaceTables.glyphPages[i - 1]->images[0]->width);
        // every glyph cell lies inside its page and no two cells of a page overlap
        for (int c1 = 33; c1 <= 255; ++c1) {
            const auto& g = font->glyphs[c1 - 32];
            ASSERT_LT(g.page, InterfaceTables.glyphPages.size());
            const int32_t side = InterfaceTables.glyphPages[g.page]->images[0]->width;
            EXPECT_LE(g.x + g.width + 1, side);
            EXPECT_LE(g.y + line, side);
            if (c1 < 255) {
                const auto& n = font->glyphs[c1 - 31];
                if (n.page == g.page && n.y == g.y) {
                    EXPECT_GE(n.x, g.x + g.width + 1);
                }
            }
        }
        EXPECT_EQ(font->glyphs[0].page, 255);
    }
}

TEST_F(Fonts, WidthRules)
{
    auto font = BuildFont(Record(16));
    ASSERT_TRUE(font);
    auto source = plat::font::Font::Create({"DejaVu Sans", 16, 400, false, false, true});
    ASSERT_TRUE(source);
    EXPECT_EQ(font->SpaceWidth(), source->CharWidth(' '));
    EXPECT_EQ(font->Width(127), source->CharWidth(' ') + 1);
    EXPECT_EQ(font->Width('M'), source->CharWidth('M') + 1);
    EXPECT_EQ(font->Width(5), font->SpaceWidth()); // control characters measure as the space
    EXPECT_EQ(font->height, source->GetMetrics().height);
    // the underscore has ink; character 127 draws nothing
    const auto& under = font->glyphs['_' - 32];
    const auto& del = font->glyphs[127 - 32];
    const CTextureImage& page = *InterfaceTables.glyphPages[under.page]->images[0];
    bool ink = false;
    for (int y = under.y; y < under.y + font->height; ++y)
        for (int x = under.x; x < under.x + under.width; ++x)
            ink |= page.Texels()[y * page.width + x] != 0;
    EXPECT_TRUE(ink);
    const CTextureImage& delPage = *InterfaceTables.glyphPages[del.page]->images[0];
    for (int y = del.y; y < del.y + font->height; ++y)
        for (int x = del.x; x < del.x + del.width; ++x)
            EXPECT_EQ(delPage.Texels()[y * delPage.width + x], 0u);
}

TEST_F(Fonts, ShadowOffsetsMoveThePieces)
{
    auto up = BuildFont(Record(14, -1, -1));
    auto down = BuildFont(Record(14, 1, 1));
    ASSERT_TRUE(up && down);
    const UiRect clip{0, 0, 500, 500};
    auto a = up->MakeGlyphPiece('A', 10, 20, clip, 0xFFFFFFFF, 0);
    auto b = down->MakeGlyphPiece('A', 10, 20, clip, 0xFFFFFFFF, 3);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rect, (UiRect{9, 19, 9 + up->Width('A') + 1, 19 + up->height + 1}));
    EXPECT_EQ(b->rect, (UiRect{10, 20, 10 + down->Width('A') + 1, 20 + down->height + 1}));
    EXPECT_EQ(b->blink, 3 << 8);
    // clipped on the left: the source moves with it; wholly outside: none; below 32: none
    auto cut = down->MakeGlyphPiece('A', 10, 20, UiRect{12, 0, 500, 500}, 0xFFFFFFFF, 0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->rect.left, 12);
    EXPECT_FLOAT_EQ((cut->tu0 - b->tu0) * float(InterfaceTables.glyphPages[0]->images[0]->width), 2.0f);
    EXPECT_FALSE(down->MakeGlyphPiece('A', 600, 20, clip, 0, 0));
    EXPECT_FALSE(down->MakeGlyphPiece(31, 10, 20, clip, 0, 0));
    auto space = down->MakeGlyphPiece(' ', 10, 20, clip, 0, 0);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->GetTexture(), nullptr);
}

TEST_F(Fonts, FaceOnTopOfItsShadow)
{
    FontRecord r = Record(20, 2, 2);
    r.faceColour = 0xFFFFFFFF;
    r.shadowColour = 0xFF000001;
    auto font = BuildFont(r);
    ASSERT_TRUE(font);
    const auto& g = font->glyphs['I' - 32];
    const CTextureImage& page = *InterfaceTables.glyphPages[g.page]->images[0];
    int face = 0, shadow = 0;
    for (int y = g.y; y < g.y + font->height + 2; ++y)
        for (int x = g.x; x < g.x + g.width + 2; ++x) {
            const uint32_t p = page.Texels()[y * page.width + x];
            face += p == 0xFFFFFFFF;
            shadow += p == 0xFF000001;
        }
    EXPECT_GT(face, 0);
    EXPECT_GT(shadow, 0);
}

// Lit face pixels of one row of a glyph's cell, as a string of '#' and '.'.
std::string GlyphRow(const CBitmapFont& font, int32_t c, int32_t row)
{
    const auto& g = font.glyphs[c - 32];
    const CTextureImage& page = *InterfaceTables.glyphPages[g.page]->images[0];
    std::string line;
    for (int32_t x = g.x; x < g.x + g.width; ++x)
        line += page.Texels()[(g.y + row) * page.width + x] != 0 ? '#' : '.';
    return line;
}

int32_t LitRuns(const std::string& line)
{
    int32_t runs = 0;
    for (size_t i = 0; i < line.size(); ++i)
        runs += line[i] == '#' && (i == 0 || line[i - 1] != '#');
    return runs;
}

// Small sizes are where a stem about a pixel wide straddles two columns; each stroke must still light a pixel.
TEST_F(Fonts, EveryStemOfSmallTextShows)
{
    for (int32_t height : {10, 11, 12, 13, 14, 16}) {
        for (int16_t weight : {400, 700}) {
            ReleaseInterfaceData();
            FontRecord r = Record(height);
            r.weight = weight;
            auto font = BuildFont(r);
            ASSERT_TRUE(font);
            const std::string at = "height " + std::to_string(height) + " weight " + std::to_string(weight);
            // The middle of the small letters' body, taken from the ink of "n".
            int32_t top = -1, bottom = -1;
            for (int32_t row = 0; row < font->height; ++row)
                if (LitRuns(GlyphRow(*font, 'n', row)) > 0) {
                    top = top < 0 ? row : top;
                    bottom = row;
                }
            ASSERT_GE(top, 0) << at;
            const int32_t body = (top + bottom) / 2;
            // Two stems cross the body of these letters, three that of "m".
            for (const auto& [c, stems] : {std::pair{'n', 2}, {'h', 2}, {'u', 2}, {'d', 2}, {'m', 3}, {'H', 2}})
                EXPECT_EQ(LitRuns(GlyphRow(*font, c, body)), stems) << at << " '" << c << "' " << GlyphRow(*font, c, body);
            // The ascender of "d" and "l" and the stem of "1" run unbroken from their top to the body.
            for (char c : {'d', 'l', '1', 'I'}) {
                int32_t first = -1;
                for (int32_t row = 0; row < font->height && first < 0; ++row)
                    if (LitRuns(GlyphRow(*font, c, row)) > 0)
                        first = row;
                EXPECT_LT(first, top) << at << " '" << c << "' has no ink above the body";
                for (int32_t row = std::max(first, 0); row <= body; ++row)
                    if (LitRuns(GlyphRow(*font, c, row)) == 0) {
                        ADD_FAILURE() << at << " '" << c << "' breaks at row " << row;
                        break;
                    }
            }
        }
    }
}

TEST(GlyphBits, RowsBottomUpMostSignificantBitFirst)
{
    uint32_t page[4 * 4] = {};
    // two rows of a 3-pixel-wide bitmap, each padded to 4 bytes; the first row is the bottom one
    const uint8_t bits[8] = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};
    BlitGlyphBits(page, 4, bits, 1, 1, 3, 2, 3, 7);
    const uint32_t expected[16] = {0, 0, 0, 0, //
                                   0, 0, 7, 0, //
                                   0, 7, 0, 7, //
                                   0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(page[i], expected[i]) << i;
    BlitGlyphBits(page, 4, bits, 3, 2, 3, 2, 3, 9); // partly outside: only (3, 3) is inside the page
    EXPECT_EQ(page[15], 9u);
    EXPECT_EQ(page[11], 7u);
}

TEST_F(Fonts, OversizedFontsAreClampedAndCharsetIsWritten)
{
    InterfaceTables.scaleY = 4.0f;
    auto font = BuildFont(Record(300, 0, 3));
    ASSERT_TRUE(font);
    EXPECT_LE(font->height + 3, kMaxGlyphPageSide);
    for (CTexture* page : InterfaceTables.glyphPages)
        EXPECT_EQ(page->images[0]->width, 256);
    // A scale from a file far beyond any page is clamped like a large height, even with no int to hold it.
    ReleaseInterfaceData();
    InterfaceTables.scaleY = 1e30f;
    font = BuildFont(Record(12, 0, 3));
    ASSERT_TRUE(font);
    EXPECT_LE(font->height + 3, kMaxGlyphPageSide);
    // Nothing left to draw: no scale, a negative height scaled past any int, no number at all.
    const struct
    {
        float scale;
        int32_t height;
    } empty[] = {{0.0f, 12}, {1e30f, -300}, {-1e30f, 300}, {std::nanf(""), 12}};
    for (const auto& c : empty) {
        InterfaceTables.scaleY = c.scale;
        EXPECT_FALSE(BuildFont(Record(c.height))) << c.scale << " " << c.height;
    }
    plat::RegKey key;
    uint32_t charset = 0;
    ASSERT_TRUE(
        key.Open(plat::Hive::CurrentUser, EditionBaseKey() + "\\Interface", plat::RegAccess::Read, fixture.Registry()));
    ASSERT_TRUE(key.QueryDword("Charset", charset));
    EXPECT_EQ(charset, 1u);
}

} // namespace
