// Two-dimensional gradient noise (the classic lattice kind) for the editor's noise relief: a permutation and a
// table of unit gradients, drawn afresh for every octave from the editor's generator.
#pragma once
#include <array>
#include <cstdint>

struct GradientNoiseTables
{
    // Entries 256..513 repeat entries 0..257, so lookups of a permuted index plus a lattice step need no wrap.
    std::array<int32_t, 514> permutation{};
    std::array<std::array<float, 2>, 514> gradient{};
};

// The tables GradientNoise2D reads.
GradientNoiseTables& GradientNoise();
// Draws the tables from EditorRandom(): 256 gradients (a pair drawn as (0, 0) is drawn again, it has no
// direction), then the permutation shuffled.
void InitGradientNoise();
// The noise at (x, y), single precision; 0 at every lattice point.
float GradientNoise2D(float x, float y);
