/*
 * Creates fonts by face name and height, then checks their metrics and draws characters into cells
 * of one byte a pixel to see where the ink falls. InkRows reduces a cell to its first and last
 * inked row, which the tests hold against the ascent. Cells are cleared between draws so that ink
 * of one character is not counted for the next.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <vector>

using plat::font::Font;
using plat::font::Spec;

namespace {

// Rows of the drawn cell that hold any ink.
std::pair<int, int> InkRows(const std::vector<uint8_t>& pixels, int width, int height)
{
    // Both stay -1 when the cell holds no ink, which is how the space is recognised.
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[y * width + x] > 127) {
                if (first < 0)
                    first = y;
                last = y;
            }
    return {first, last};
}

} // namespace

TEST(Font, CellHeightIsTheHeightAskedForAndTheBaselineLiesInside)
{
    for (int height : {8, 13, 16, 24, 40}) {
        auto font = Font::Create(Spec{"Arial", height, 400, false, false});
        ASSERT_TRUE(font) << height;
        EXPECT_EQ(font->GetMetrics().height, height);
        // Integer division: for height 13 the ascent must exceed 6.
        EXPECT_GT(font->GetMetrics().ascent, height / 2);
        EXPECT_EQ(font->GetMetrics().ascent + font->GetMetrics().descent, height);
    }
    EXPECT_FALSE(Font::Create(Spec{"Arial", 0, 400, false, false}));
}

TEST(Font, FixedFacesHaveOneWidthAndProportionalOnesDoNot)
{
    auto fixed = Font::Create(Spec{"FIXEDSYS", 16, 0, false, true});
    auto sans = Font::Create(Spec{"Arial", 16, 400, false, false});
    ASSERT_TRUE(fixed && sans);
    // 'i' and 'W' are near the two extremes of width, so equal advances point to a fixed face.
    EXPECT_EQ(fixed->CharWidth('i'), fixed->CharWidth('W'));
    EXPECT_LT(sans->CharWidth('i'), sans->CharWidth('W'));
    auto bold = Font::Create(Spec{"Arial", 16, 700, false, false});
    // Not strictly greater, since at 16 pixels both widths may round to the same value.
    EXPECT_GE(bold->CharWidth('W'), sans->CharWidth('W'));
}

TEST(Font, DrawsInkAboveTheBaselineAndDescendersBelowIt)
{
    auto font = Font::Create(Spec{"Arial", 24, 400, false, false});
    ASSERT_TRUE(font);
    // Rows count from 0 at the top, so the row numbered ascent is the first below the baseline:
    // 'H' must end before it and 'g' must reach it.
    const int w = 24, h = 24, ascent = font->GetMetrics().ascent;
    std::vector<uint8_t> cell(w * h, 0);
    font->DrawChar('H', cell.data(), w, h, w);
    auto [top, bottom] = InkRows(cell, w, h);
    ASSERT_GE(top, 0);
    EXPECT_LT(bottom, ascent);
    std::fill(cell.begin(), cell.end(), 0);
    font->DrawChar('g', cell.data(), w, h, w);
    EXPECT_GE(InkRows(cell, w, h).second, ascent);
    // A space leaves the cell untouched; a cell smaller than the glyph is clipped, not overrun.
    std::fill(cell.begin(), cell.end(), 0);
    font->DrawChar(' ', cell.data(), w, h, w);
    EXPECT_EQ(InkRows(cell, w, h).first, -1);
    // A 4 by 4 cell followed by four guard bytes; writing past the last row would change the 0xAB
    // at indices 16 to 19.
    std::vector<uint8_t> tiny(4 * 4 + 4, 0xAB);
    font->DrawChar('W', tiny.data(), 4, 4, 4);
    for (int i = 16; i < 20; ++i)
        EXPECT_EQ(tiny[i], 0xAB);
}

// The glyph pages keep one bit a pixel and give each glyph its advance plus one column.
TEST(Font, OneBitFacesDrawFullOrEmptyPixelsWithinTheirAdvance)
{
    for (int height : {10, 12, 14, 20})
        for (int weight : {400, 700}) {
            auto font = Font::Create(Spec{"Arial", height, weight, false, false, true});
            ASSERT_TRUE(font);
            // Much wider than a character needs, so ink beyond the advance shows up instead of
            // being clipped away.
            const int w = 3 * height;
            std::vector<uint8_t> cell(size_t(w) * size_t(height));
            int ink = 0;
            for (int c = 33; c < 127; ++c) {
                std::fill(cell.begin(), cell.end(), 0);
                font->DrawChar(uint8_t(c), cell.data(), w, height, w);
                const int advance = font->CharWidth(uint8_t(c));
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < w; ++x) {
                        const uint8_t p = cell[size_t(y * w + x)];
                        ink += p != 0;
                        EXPECT_TRUE(p == 0 || p == 255) << height << " '" << char(c) << "'";
                        // An advance of 6 allows columns 0 to 6, the last being the extra one.
                        EXPECT_TRUE(p == 0 || x <= advance) << height << " '" << char(c) << "' column " << x;
                    }
            }
            // Ink is summed over the 94 printable characters from 33 to 126; at height 10 more
            // than 470 pixels are needed, about 5 a character, so a face drawn blank fails.
            EXPECT_GT(ink, 94 * height / 2);
        }
}

// 0x80 is the euro sign in Windows-1252, 0x81 has no character there and gives 0, and 0xE9 equals
// its Unicode value.
TEST(Font, WesternCodePageBytesMapToUnicode)
{
    EXPECT_EQ(plat::font::CodePointOf('A'), 0x41u);
    EXPECT_EQ(plat::font::CodePointOf(0x80), 0x20ACu);
    EXPECT_EQ(plat::font::CodePointOf(0x81), 0u);
    EXPECT_EQ(plat::font::CodePointOf(0xE9), 0xE9u);
}
