// Once a run, on the first frames after the device starts: draws a 32 x 32 test pattern with 81 combinations
// of edge and texture-coordinate offsets, reads the screen back and keeps, for nearest and for bilinear
// filtering, the combination that reproduces the pattern best, into the "Graph.X1" ... "Graph.S2B" values.
#pragma once
#include <cstdint>

// Set at start; cleared by a completed calibration or by stored offsets ("ManualAdjust").
extern int32_t TexelCalibrationRequested;
// How long the calibration waits after each of its two frames (1000 ms; tests shorten it).
extern int32_t TexelCalibrationWaitMs;

// At the start of every frame, before the frame's own BeginFrame; does nothing unless requested.
void CalibrateTexelOffsets();

// The pattern's pixel at row r, column c.
uint32_t CalibrationPatternPixel(int32_t row, int32_t column);
// The kept candidate of one pass from a screen read top row first (red, green, blue, alpha bytes): the best
// match; among equal matches the smallest correction, then the earlier. The running counter of the pass's first
// candidate is firstIndex (0 or 81).
int32_t EvaluateCalibrationPass(const uint32_t* screen, int32_t width, int32_t height, const uint32_t* reference,
                                int32_t firstIndex);
// The candidate codes k in increasing order (81 of them).
int32_t CalibrationCandidate(int32_t index);
