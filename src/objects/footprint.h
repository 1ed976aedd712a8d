// Footprints on the cell grid. A footprint word holds a 4 by 4 cell mask in its low 16 bits (bit 15 = row 0
// column 0, then along the row, bit 0 = row 3 column 3), the anchor row (the row of the object's own cell) in
// bits 28-29 and the anchor column in bits 30-31; a mesh has one per quarter turn, and one 64-bit edge mask per
// quarter turn naming the diagonal passages that stay open under it.
//
// Grown footprints live in an 8 by 8 bit grid, 8 bits a row, with the 4 by 4 footprint at rows 1-4 and columns
// 1-4: row r, column c is bit 8r + c counted from the top bit 63 downwards.
#pragma once
#include <array>
#include <cstdint>

struct CellRect;

inline int FootprintAnchorRow(uint32_t word)
{
    return int(word >> 28) & 3;
}
inline int FootprintAnchorColumn(uint32_t word)
{
    return int(word >> 30) & 3;
}
// Whether the footprint word holds the cell at row, column (each 0 to 3).
inline bool FootprintHasCell(uint32_t word, int row, int column)
{
    return row >= 0 && row < 4 && column >= 0 && column < 4 && ((word >> (15 - 4 * row - column)) & 1) != 0;
}
// The bit of the 8 by 8 grid at row r, column c (each 0 to 7).
constexpr uint64_t GridBit(int row, int column)
{
    return uint64_t(1) << (63 - (8 * row + column));
}
inline bool GridHasCell(uint64_t grid, int row, int column)
{
    return row >= 0 && row < 8 && column >= 0 && column < 8 && (grid & GridBit(row, column)) != 0;
}

// Entry i belongs to mask bit 15 - i (footprint row i / 4, column i % 4): the square table holds the 3 by 3
// block around the cell, the cross table the cell and its four orthogonal neighbours.
extern const std::array<uint64_t, 16> FootprintSquareTable;
extern const std::array<uint64_t, 16> FootprintCrossTable;

// The footprint grown by one cell in all eight directions (the union of the square entries of its cells).
uint64_t ExpandFootprint(uint32_t mask);
// The footprint grown by one cell in the four orthogonal directions.
uint64_t ExpandFootprintCross(uint32_t mask);
// The mask itself laid into the 8 by 8 grid.
uint64_t ExpandNibbleMask(uint32_t mask);
// The smallest rectangle of set bits, with grid column c at cell x + c and row r at cell y + r: left = x +
// first column, top = y + first row, right = x + last column + 1, bottom = y + last row + 1. An empty grid
// gives an empty rectangle at (x, y).
void GetFootprintBounds(uint64_t grid, int32_t x, int32_t y, CellRect& out);
