// Shadows a mesh lays on the ground: its faces projected along the sun (one image per quarter turn of the
// object) or straight down, rasterised into a 28 x 28 grid inside a 32 x 32 alpha texture.
#pragma once
#include "scene/mesh/mesh_part.h"

#include <cstdint>
#include <vector>

class CTexture;

extern float ShadowIntensity; // "Graph.ShadowIntensity"

struct ShadowBounds
{
    float minX = 10000.0f;
    float maxX = -10000.0f;
    float minY = 10000.0f;
    float maxY = -10000.0f;
};

struct MeshShadowSlot
{
    CTexture* texture = nullptr;
    int32_t key = 0;
    ShadowBounds bounds;
    uint32_t rows[32] = {};
};

struct MeshShadows
{
    MeshShadowSlot slots[4];
    CTexture* flatShadow = nullptr;

    MeshShadows() = default;
    MeshShadows(const MeshShadows&) = delete;
    MeshShadows& operator=(const MeshShadows&) = delete;
    ~MeshShadows();
};

// Sets the bits of the triangle with grid points (row, bit); points off the 32 x 32 grid are clamped onto it.
void FillShadowTriangle(uint32_t rows[32], int a, int s, int c, int b, int e, int d);

// Projects the faces of the top-level parts with X = x + kx z, Y = y + ky z into the masks; the bounds found
// are returned. A zero extent in X or Y leaves the masks empty.
ShadowBounds RasteriseShadow(const std::vector<CMeshPart>& parts, float kx, float ky, uint32_t rows[32]);

// The sun projection coefficients of quarter turn k for sun direction (sx, sy, sz).
void SunShadowProjection(int k, float sx, float sy, float sz, float& kx, float& ky);

// The texture of a mask: 32 x 32 texels, alpha in the top byte where a bit is set in the interior.
CTexture* MakeShadowTexture(const uint32_t rows[32], uint32_t value);

// Rebuilds slot k when it has no texture or another key; returns its texture with a reference added, or null.
CTexture* GetSunShadow(MeshShadows& shadows, const std::vector<CMeshPart>& parts, int k, int32_t key, float sx,
                       float sy, float sz, ShadowBounds& bounds);
void BuildSunShadow(MeshShadows& shadows, const std::vector<CMeshPart>& parts, int k, int32_t key, float sx, float sy,
                    float sz);
void BuildFlatShadow(MeshShadows& shadows, const std::vector<CMeshPart>& parts);
