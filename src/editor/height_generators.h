// The generator page's reliefs: gradient noise in octaves, spectral synthesis, the relief turned upside down,
// and a little random roughness. Each works on the heights of the whole world; the surface heights follow and
// the minimap redraws the points it shows.
#pragma once
#include <cstdint>

class CWorld;

// The generator page's sliders and buttons.
enum : int32_t {
    kGeneratorAltitudeSlider = 1305,
    kGeneratorSharpnessSlider = 1307,
    kGeneratorAddMode = 1317,
};

// Octaves of gradient noise at frequencies 3k over the world, each weaker by the persistence; replace 1 starts
// from a flat 2048, 0 adds to the heights. The lowest point then lies at 2048 and every height within
// 768..6719. Octaves are limited to 0..16.
void EditorNoiseTerrain(CWorld& world, int32_t octaves, float amplitude, float persistence, int32_t replace);
// The text "h,scale": a fractal relief of exponent h scaled by scale, squeezed to a span of at most 5951 (which
// sets the clamp bit of the tool flags) and lifted to start at 768; replace 0 adds it to the heights. Heights
// end within 768..6719. 0 and nothing changed when the text does not hold two finite numbers.
int32_t EditorSpectralTerrain(CWorld& world, const char* text, int32_t replace);
// Every height h becomes highest - h + 768; the world is rederived. Answers 1.
int32_t EditorInvertHeights(CWorld& world);
// Every height moves up or down by a random 0..49; a move never takes a height out of 768..6719 (one already
// outside stays where it was or comes closer). The world is rederived.
void EditorNoiseHeights(CWorld& world);
