// The renderer's "Graph." console entries: the SSE switch, the edge and texel offsets of interface quads,
// shading and filtering, the mesh light scale, vertical retrace, gamma, scene light colours, screenshots and
// frame capture. Registered at start in a fixed order; registration stops at the first name already taken.
#pragma once
#include <cstdint>

class CConsole;

// Offsets added to interface quads: nearest filtering (X1, X2, S1, S2) and bilinear (X1B ... S2B).
struct QuadCorrectionValues
{
    float X1 = 0, X2 = 0, S1 = 0, S2 = 0;
    float X1B = 0, X2B = 0, S1B = 0, S2B = 0;
};
extern QuadCorrectionValues QuadCorrections;

extern int32_t GraphLights;
extern float MeshLightScale; // "Graph.Mesh.Light"
extern int32_t GraphVSync;
extern int32_t GraphAvi;
// 1 unless the open back end cannot blend additively.
extern int32_t AdditiveBlendAvailable;

// Registers the nineteen entries into the console in order; answers how many were registered.
int32_t RegisterRendererConsoleEntries(CConsole& console);

// The command handlers.
int32_t GraphAmbient(const char* text);
int32_t GraphDiffuse(const char* text);
void GraphSetGamma(const char* text);
