// The render values every back end and its callers share: which back end is open, the screen metrics, the
// colour, texture-coordinate and depth conventions of the open back end, the per-frame counters and the scene
// light that the mesh transforms read. Device initialisation fills the screen values before a back end opens;
// the back end's open fills its conventions and, last, RendererOpen.
#pragma once
#include <cstdint>

enum RendererKindValue : int32_t {
    kRendererNone = 0,
    kRendererOpenGL = 1,
    kRendererGlide = 2,
    kRendererDirect3D = 3,
};

struct RendererState
{
    int32_t RendererKind = kRendererNone;
    int32_t RendererOpen = 0;
    int32_t FullScreenFlag = 0;
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    float ScreenWidthF = 0.0f;
    float ScreenHeightF = 0.0f;
    float HalfScreenWidth = 0.0f; // the integer halves
    float HalfScreenHeight = 0.0f;
    float InvHalfScreenWidth = 0.0f;
    float InvHalfScreenHeight = 0.0f;
    // Projection onto the screen; both scales use the width so pixels stay square. DisplayScaleY is negative
    // on back ends whose y grows downward.
    float DisplayScaleX = 0.0f;
    float DisplayScaleY = 0.0f;
    float DisplayCentreX = 0.0f;
    float DisplayCentreY = 0.0f;
    int32_t YAxisDown = 0;
    float ColourMaximum = 1.0f;     // full intensity of a vertex colour: 255 or 1
    float TextureCoordScale = 1.0f; // 256 on Glide
    // Depth range and the open back end's mapping of a depth z in 0..1: value = z * DepthScale + DepthBias.
    float DepthNear = 0.0f;
    float DepthFar = 1.0f;
    float DepthScale = 1.0f;
    float DepthBias = 0.0f;
    // Triangles with a vertex past this x are dropped (screen width + 200, or 2000 on OpenGL).
    float GuardBandRight = 2000.0f;
    int32_t GammaAvailable = 0;
    float GammaFactors[3] = {1.0f, 1.0f, 1.0f};
    int32_t TrianglesSubmitted = 0;
    int32_t TrianglesDrawn = 0;
    uint32_t MeshTextureCode = 0;
    float AmbientColour[3] = {0.5f, 0.5f, 0.5f};
    float DiffuseColour[3] = {0.25f, 0.25f, 0.25f};
    float DiffuseColourCopy[3] = {0.25f, 0.25f, 0.25f};
    float SunDirection[3] = {0.707f, 0.707f, 1.7f};
    // What the mesh transforms blend vertices below the terrain surface toward (the day cycle sets them).
    float BedDiffuseColour[3] = {0.0f, 0.0f, 0.0f};
    float BedAmbientColour[3] = {0.0f, 0.0f, 0.0f};
};

extern RendererState RenderState;

// Sets the screen metrics from a display mode (integers, floats, halves and their inverses).
void SetScreenMetrics(int32_t width, int32_t height);

// The processor can run the four-wide transform (set once from the processor's features; tests change it).
extern int32_t CpuHasSSE;
// Graph.Katmai: 1 allows the four-wide mesh transform (set from the settings at device start).
extern int32_t GraphKatmai;

// Console settings the drawing slots read (the renderer's console registers them): smooth shading and
// bilinear texture filtering, both on at start.
extern int32_t GraphSmoothShades;
extern int32_t GraphSmoothTextures;

// Points the TransformMesh slot at a transform slot: 0 automatic (four-wide when CpuHasSSE and GraphKatmai),
// 1 lit, 2 four-wide, 3 short; any other mode leaves it as it is.
void SelectMeshTransformPath(int32_t mode);
