/*
 * Holds the step tables and turns a compact curve id into points of a cell. Each curve is stored
 * in one orientation; CurvePointOf turns, mirrors or reverses it, so ten stored curves serve every
 * way through a cell. A path step finds its entry point with BorderPointIndex, looks up
 * CurveChoice with that point and the next direction, and passes the resulting id on. The tables
 * share the index order of DirectionTable, so reordering one means reordering the others.
 */
#include "vehicles/step_tables.h"

const GridDirection DirectionTable[8] = {
    {0, -1, 0x00},  {1, 0, 0x40},  {0, 1, 0x80}, {-1, 0, 0xC0},
    {-1, -1, 0xE0}, {1, -1, 0x20}, {1, 1, 0x60}, {-1, 1, 0xA0},
};

int32_t DirectionIndexOf(uint8_t direction)
{
    for (int32_t i = 0; i < 8; ++i)
        if (DirectionTable[i].direction == direction)
            return i;
    return 8;
}

const CellPoint BorderPoints[9] = {
    {0x80, 0x00}, {0xFF, 0x80}, {0x80, 0xFF}, {0x00, 0x80}, {0x00, 0x00},
    {0xFF, 0x00}, {0xFF, 0xFF}, {0x00, 0xFF}, {0x80, 0x80},
};

int32_t BorderPointIndex(uint16_t x, uint16_t y)
{
    for (int32_t i = 0; i < 9; ++i)
        if (BorderPoints[i].x == (x & 0xFF) && BorderPoints[i].y == (y & 0xFF))
            return i;
    return 9;
}

CurvePoint CurvePointOf(uint8_t curveId, int32_t i)
{
    const int32_t number = curveId & 15;
    i = i < 0 ? 0 : i > kCurvePoints - 1 ? kCurvePoints - 1 : i;
    // Ids 254 and 255 have curve numbers 14 and 15, past the stored ten, and so give an offset of
    // zero.
    const CurvePoint p = number < 10 ? CurveTable[number][i] : CurvePoint{0, 0, 0};
    const int8_t a = p.dx;
    const int8_t b = p.dy;
    const uint8_t d = p.direction;
    CurvePoint out{};
    // The curve points keep within -127..127, so every turn and mirror stays a signed byte.
    switch ((curveId >> 4) & 7) {
    case 0:
        out = {a, b, d};
        break;
    case 1:
        out = {int8_t(-b), a, uint8_t(d + 0x40)};
        break;
    case 2:
        out = {int8_t(-a), int8_t(-b), uint8_t(d + 0x80)};
        break;
    case 3:
        out = {b, int8_t(-a), uint8_t(d - 0x40)};
        break;
    case 4:
        // Bit 6 mirrors left to right before the quarter turns of bits 4 and 5; direction 0x40
        // becomes 0xC0 here.
        out = {int8_t(-a), b, uint8_t(-d)};
        break;
    case 5:
        out = {int8_t(-b), int8_t(-a), uint8_t(0x40 - d)};
        break;
    case 6:
        out = {a, int8_t(-b), uint8_t(0x80 - d)};
        break;
    default:
        out = {b, a, uint8_t(0xC0 - d)};
        break;
    }
    // Reversing keeps the offset and only turns the direction half round.
    if (curveId & 0x80)
        out.direction = uint8_t(out.direction + 0x80);
    return out;
}

// Entering at point 0 and leaving toward 1 gives 0x03; the way back, [1][0], is 0x83, the same
// curve reversed.
const uint8_t CurveChoice[8][8] = {
    {255, 0x03, 254, 0xB3, 0x40, 0x00, 0x02, 0x42}, {0x83, 255, 0x13, 254, 0x52, 0x50, 0x10, 0x12},
    {254, 0x93, 255, 0x23, 0x22, 0x62, 0x60, 0x20}, {0x33, 254, 0xA3, 255, 0x30, 0x32, 0x72, 0x70},
    {0xC0, 0xD2, 0xA2, 0xB0, 255, 0x01, 254, 0xB1}, {0x80, 0xD0, 0xE2, 0xB2, 0x81, 255, 0x11, 254},
    {0x82, 0x90, 0xE0, 0xF2, 254, 0x91, 255, 0x21}, {0xC2, 0x92, 0xA0, 0xF0, 0x31, 254, 0xA1, 255},
};

const uint8_t HalfCurveOfDirection[8] = {0x08, 0x18, 0x28, 0x38, 0x39, 0x09, 0x19, 0x29};

const uint8_t CurveTimeFactor[16] = {17, 10, 10, 15, 17, 17, 20, 17, 8, 8, 0, 0, 0, 0, 0, 0};

const uint8_t StepTimeFactor[5][6] = {
    {3, 8, 8, 0, 0, 8}, {3, 4, 4, 4, 4, 8}, {3, 3, 3, 3, 8, 8}, {0, 0, 0, 8, 11, 17}, {10, 15, 17, 17, 20, 17},
};

const FramePair StepFrames[5][7] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{108, 120}, {120, 132}, {6, 30}, {30, 78}, {78, 102}, {0, 6}, {102, 108}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{132, 132}, {132, 132}, {132, 132}, {132, 0}, {126, 0}, {0, 0}, {0, 0}},
};
