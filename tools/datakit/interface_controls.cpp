// The looks of the track, list and text-entry controls in the interface look set: scroll bars (10 vertical,
// 13 horizontal, thumb 11), the list and edit field (6, rows in 22), the tab control (8, tabs in 23), the slider
// (15) and the progress bar (17, bar 18), drawn into the free part of the frames texture.
#include "ui/interface_data.h"

#include <cstdint>
#include <vector>

namespace {

uint32_t InterfaceControlArgb(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// A flat block with a one-pixel light top-left and dark bottom-right edge and a band of the given border.
void InterfaceControlBlock(std::vector<uint32_t>& pixels, int side, int x0, int y0, int w, int h, int border,
                           uint32_t band, uint32_t centre)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            uint32_t c = edge < border ? band : centre;
            if (edge == 0 && border > 0)
                c = (x == 0 || y == 0) ? InterfaceControlArgb(210, 215, 230) : InterfaceControlArgb(25, 25, 35);
            pixels[size_t(y0 + y) * size_t(side) + size_t(x0 + x)] = c;
        }
}

constexpr uint32_t kInterfaceControlWhite = 0xFFFFFFFF, kInterfaceControlYellow = 0xFF40E0FF,
                   kInterfaceControlGrey = 0xFF909090;
constexpr uint32_t kInterfaceControlSelectionLook = 16;

std::vector<uint32_t> InterfaceControlProperties(uint32_t font, uint32_t sound, uint32_t colour,
                                                 std::vector<uint32_t> records)
{
    std::vector<uint32_t> p = {font, sound, 0u << 16 | 1, colour};
    p.insert(p.end(), records.begin(), records.end());
    return p;
}

// States 0-3 of a field: disabled (bit 0) grey text; focused (bit 1) yellow text.
std::vector<InterfaceStateSpec> FieldStates(int16_t x, int16_t y, int16_t w, int16_t h, int16_t b,
                                            std::vector<uint32_t> records)
{
    std::vector<InterfaceStateSpec> states;
    for (int16_t key = 0; key < 4; ++key) {
        const uint32_t colour = (key & 1)   ? kInterfaceControlGrey
                                : (key & 2) ? kInterfaceControlYellow
                                            : kInterfaceControlWhite;
        states.push_back(BlockState(key, x, y, w, h, b, InterfaceControlProperties(0, uint32_t(-1), colour, records)));
    }
    return states;
}

} // namespace

void DrawControlBlocks(std::vector<uint32_t>& pixels, int side)
{
    InterfaceControlBlock(pixels, side, 32, 64, 16, 48, 4, InterfaceControlArgb(80, 90, 125),
                          InterfaceControlArgb(20, 22, 34)); // vertical track
    InterfaceControlBlock(pixels, side, 48, 64, 48, 16, 4, InterfaceControlArgb(80, 90, 125),
                          InterfaceControlArgb(20, 22, 34)); // horizontal track
    InterfaceControlBlock(pixels, side, 48, 80, 16, 16, 2, InterfaceControlArgb(150, 160, 200),
                          InterfaceControlArgb(110, 120, 170)); // thumb
    InterfaceControlBlock(pixels, side, 64, 80, 16, 16, 2, InterfaceControlArgb(190, 200, 235),
                          InterfaceControlArgb(150, 165, 215)); // thumb, pressed
    InterfaceControlBlock(pixels, side, 96, 64, 32, 16, 2, InterfaceControlArgb(70, 80, 110),
                          InterfaceControlArgb(12, 14, 24));                                      // field
    // The progress fill: a dark green, on which the results' numbers in the sides' colours (red, yellow and
    // green among them) still read.
    InterfaceControlBlock(pixels, side, 80, 80, 16, 12, 0, 0, InterfaceControlArgb(30, 105, 60));
    InterfaceControlBlock(pixels, side, 96, 80, 16, 16, 0, 0, InterfaceControlArgb(50, 90, 180)); // selected row
    InterfaceControlBlock(pixels, side, 48, 96, 32, 20, 4, InterfaceControlArgb(60, 70, 100),
                          InterfaceControlArgb(30, 36, 56)); // tab
    InterfaceControlBlock(pixels, side, 80, 96, 32, 20, 4, InterfaceControlArgb(100, 115, 160),
                          InterfaceControlArgb(60, 72, 110)); // current tab
}

void AddSideColourRows(std::vector<InterfaceStateSpec>& rows); // interface_side_rows.cpp

void AddControlLooks(std::vector<InterfaceSchemeSpec>& schemes)
{
    const std::vector<uint32_t> thumbRecord = {2u << 16 | 1, 11};
    schemes.push_back({10, 0x1, FieldStates(32, 64, 16, 48, 4, thumbRecord)});
    schemes.push_back({13, 0x2, FieldStates(48, 64, 48, 16, 4, thumbRecord)});
    std::vector<InterfaceStateSpec> thumb;
    for (int16_t key = 0; key < 8; ++key) // pressed (bit 2) shows the lighter thumb
        thumb.push_back(BlockState(key, (key & 4) ? 64 : 48, 80, 16, 16, 2,
                                   InterfaceControlProperties(0, uint32_t(-1), kInterfaceControlWhite, {})));
    schemes.push_back({11, 0x3, thumb});
    schemes.push_back({15, 0x2, FieldStates(48, 64, 48, 16, 4, thumbRecord)});
    // The field: record 1 the selection look, record 2 the rows.
    schemes.push_back(
        {6, 0, FieldStates(96, 64, 32, 16, 2, {1u << 16 | 1, kInterfaceControlSelectionLook, 2u << 16 | 1, 22})});
    // Rows: style 0 plain white; the styles 1 to 16 are the sides' colours.
    std::vector<InterfaceStateSpec> rows;
    rows.push_back(BlockState(0, 96, 80, 16, 16, 0, InterfaceControlProperties(0, uint32_t(-1), kInterfaceControlWhite, {})));
    InterfaceStateSpec plain;
    plain.key = 1;
    plain.properties = InterfaceControlProperties(0, uint32_t(-1), kInterfaceControlWhite, {});
    rows.push_back(plain);
    AddSideColourRows(rows);
    schemes.push_back({22, 0, rows});
    schemes.push_back({8, 0, FieldStates(96, 64, 32, 16, 2, {2u << 16 | 1, 23})});
    schemes.push_back(
        {23,
         0x2,
         {BlockState(0, 48, 96, 32, 20, 4, InterfaceControlProperties(0, 0, kInterfaceControlWhite, {})),
          BlockState(1, 80, 96, 32, 20, 4, InterfaceControlProperties(0, 0, kInterfaceControlYellow, {}))}});
    schemes.push_back({17, 0x2, FieldStates(96, 64, 32, 16, 2, {2u << 16 | 1, 18})});
    schemes.push_back(
        {18,
         0x2,
         {BlockState(0, 80, 80, 16, 12, 0, InterfaceControlProperties(0, uint32_t(-1), kInterfaceControlWhite, {}))}});
}
