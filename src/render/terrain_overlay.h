// The ground drawing that every back end shares: the terrain surface with its overlays, the cursor pick over it
// and the three decals laid over drawn cells. The routine decides what to draw; an output policy decides how a
// back end hands it on (record layout, colour and coordinate scales, fog, alpha).
#pragma once
#include "render/scene_frame_context.h"

#include <cstdint>

class CTexture;

// One corner of a cell quad: screen x, y, depth mapped through the depth range; colour on the ColourMaximum
// scale; texture coordinates already times TextureCoordScale; fog 0..255 (255 clear), unrounded: Direct3D rounds
// it into a byte, Glide cuts it toward zero into its fog table.
struct TerrainCorner
{
    float x = 0, y = 0, depth = 0;
    float r = 0, g = 0, b = 0, a = 0;
    float u = 0, v = 0;
    float fog = 255;
};

// The two triangles of a quad by corner: along the tile word's diagonal (bit 15) or the other.
constexpr int kTerrainSplitDiagonal[6] = {0, 2, 1, 1, 2, 3};
constexpr int kTerrainSplitPlain[6] = {0, 2, 3, 1, 0, 3};

enum class TerrainQuadKind : int32_t { Ground, Arrow, Mark, Resource, Shadow, DecalColour, DecalTinted };

// Corners 0 = (x, y), 1 = (x, y+1), 2 = (x+1, y), 3 = (x+1, y+1).
class TerrainOutputPolicy
{
public:
    virtual ~TerrainOutputPolicy() = default;
    virtual float ColourMaximum() const = 0;
    virtual float TextureCoordScale() const = 0;
    virtual void SetTextureClamp(int32_t repeat) = 0;
    virtual void SelectTexture(CTexture* texture, uint32_t frame, int32_t detail) = 0;
    virtual void Quad(TerrainQuadKind kind, const TerrainCorner (&corners)[4], bool diagonal) = 0;
    // The cell's triangulation shown flat: the first triangle blue, the second green.
    virtual void DebugTriangles(const TerrainCorner (&first)[3], const TerrainCorner (&second)[3]) = 0;
    // After the last cell of a call.
    virtual void Finish() {}
};

struct TerrainDecalArea
{
    int32_t cellX0, cellY0, cellX1, cellY1;
    float centreX, centreY;
    int32_t angleIndex;
    float rectLeft, rectTop, rectRight, rectBottom;
};

// 1 when the first four floats of a equal those of b one by one.
int32_t VectorEquals(const float* a, const float* b);

// Whether the cursor point lies in the cell (corners 0..3, each screen x, y, depth) and is nearer than best, which
// it then updates; 0 while picking is off.
int32_t TerrainCursorTest(float cx, float cy, float& best, const float* p0, const float* p1, const float* p2,
                          const float* p3, int32_t yAxisDown, int32_t picking);

// The light grid's blend kinds, from equal neighbouring light cells.
void ComputeTerrainBlendKinds(TerrainVertex* light, int32_t count, int32_t stride);

void DrawTerrainOverlay(const SceneFrameContext& c, TerrainOutputPolicy& out, int32_t shaded, int32_t arrows,
                        int32_t kinds, int32_t resources, int32_t yAxisDown);
void DrawTerrainShadow(const SceneFrameContext& c, TerrainOutputPolicy& out, const TerrainDecalArea& area);
void DrawTerrainDecalColor(const SceneFrameContext& c, TerrainOutputPolicy& out, const TerrainDecalArea& area,
                           float alpha, int32_t fog);
void DrawTerrainDecalTinted(const SceneFrameContext& c, TerrainOutputPolicy& out, const TerrainDecalArea& area,
                            const float* tint, int32_t fog);
