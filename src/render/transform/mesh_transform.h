// The mesh transforms: they turn the vertices of a mesh part into the open back end's vertex records (screen
// position, depth, clip flag, texture coordinates, a colour lit by the sun, the terrain light under the vertex and
// the scene colours, and a fog value where the back end fogs per vertex). Each routine is written once and made
// for every record layout: Direct3D, Glide without and with fog coordinates, and OpenGL. A back end's open puts
// its set into the table.
//
// Inputs besides the part: ModelMatrix and AnimationFrame (scene/mesh/mesh_draw.h), the current camera's view
// matrix, projection, screen centre and tunnel flag, the screen size, depth mapping, colour and texture-coordinate
// scales and scene light of RenderState, MeshLightScale, GreyLevelScale, the terrain light grid and the height map.
#pragma once
#include <cstdint>

class CMeshPart;
struct RendererInterface;

// Factor of the grey colour of parts with grey-level textures; the effects set it back to 1.
extern float GreyLevelScale;

enum class TransformRecord : int32_t { Direct3D, Glide, GlideFog, OpenGL };

struct MeshTransformSet
{
    // Returns 1 when the cursor point lies inside the screen box of the part's computed vertices.
    int32_t (*lit)(CMeshPart* part);
    // The same; parts of 16 vertices or more go to the four-wide kernel.
    int32_t (*litSSE)(CMeshPart* part);
    // No terrain light, fog, reuse or cursor box; returns 1.
    int32_t (*shortForm)(CMeshPart* part);
    // One colour (four floats on the ColourMaximum scale) for every vertex, light level and fog from the terrain;
    // a fog override above 0 replaces the terrain fog. Returns 1.
    int32_t (*scrolledUV)(CMeshPart* part, const float* rgba, float fogOverride);
    // Rewrites only u and v of the records: u = (uOffset + uScale x) * TextureCoordScale, likewise v from y.
    void (*mapUV)(CMeshPart* part, float uOffset, float uScale, float vOffset, float vScale);
    // The four-wide kernel alone, whatever the part's size (tests and benchmarks compare it with lit).
    int32_t (*wide)(CMeshPart* part);
};

const MeshTransformSet& MeshTransforms(TransformRecord record);
// Fills the five transform slots of the table with the record layout's routines.
void InstallMeshTransforms(RendererInterface& table, TransformRecord record);

// Parts of this many vertices or fewer take the scalar path of the four-wide routine.
constexpr int32_t kScalarPathMaxVertices = 15;
