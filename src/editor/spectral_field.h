// A fractal field made by spectral synthesis: random amplitudes falling off with frequency, random phases, one
// inverse Fourier transform. The spectral relief, the margins' blend and the texture variation read it.
#pragma once
#include <cstdint>
#include <vector>

class CClassicRandom;

class EditorSpectralField
{
public:
    // Sized for a map of width by height cells: 64 rows when it is at most 64 high, else 256; columns likewise
    // from the width. Rows, columns and the transform's lengths share that one layout, whatever the two sides.
    EditorSpectralField(int32_t width, int32_t height);

    // The field with the exponent h (all zeros when it overflows): amplitude (i^2 + j^2)^(-(h + 1) / 2) times a normal
    // draw, phase uniform, drawn from the generator in the fixed order of the synthesis. Left as zeros when the
    // transform refuses.
    void Synthesise(float h, CClassicRandom& random);
    // The real part at column x, row y of the field (cells of the map from its corner); 0 outside.
    float At(int32_t x, int32_t y) const;

    int32_t Rows() const { return rows; }
    int32_t Columns() const { return columns; }
    // The complex values (real, imaginary) row by row, for the tests.
    const std::vector<float>& Values() const { return values; }

private:
    float& Re(int32_t row, int32_t column) { return values[(size_t(row) * size_t(columns) + size_t(column)) * 2]; }
    float& Im(int32_t row, int32_t column) { return values[(size_t(row) * size_t(columns) + size_t(column)) * 2 + 1]; }
    void Set(int32_t row, int32_t column, float re, float im)
    {
        Re(row, column) = re;
        Im(row, column) = im;
    }

    int32_t rows;
    int32_t columns;
    std::vector<float> values;
};
