// The rules every back end's drawing slots keep, written once: the winding test of the culled forms, the
// guard band that drops whole triangles, the depth mapping, and the walk over mesh faces that draws, defers
// (translucent textures) or hit-tests them. Back ends supply only how one triangle reaches their device.
#pragma once
#include "render/render_buffers.h"
#include "scene/mesh/mesh_face.h"

#include <cstdint>

class CTexture;

// c = (x2 - x1)(y3 - y2) - (y2 - y1)(x3 - x2) of three screen points in argument order.
float WindingValue(float x1, float y1, float x2, float y2, float x3, float y3);
// Counter-clockwise on the screen (zero area included): c <= 0 where y grows downward, c >= 0 where it grows up.
bool IsFrontFacing(float c, bool yAxisDown);
// All three positions (x, y, z) inside x -2000..right, y -2000..2000, z 0..1, bounds included.
bool InsideGuardBand(const float* p0, const float* p1, const float* p2, float right);
// z * DepthScale + DepthBias of the open back end.
float MapDepth(float z);

// The gamma ramp of one channel: entry i = (i / 255)^(1 / factor) * 65535, clamped, low 8 bits cleared.
void BuildGammaRamp(float factor, uint16_t (&ramp)[256]);

// Draws one mesh triangle from three vertex records.
using DrawRecordTriangle = void (*)(const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c);

struct MeshFaceRules
{
    int clipDword;  // where the records keep their clip flag
    bool yAxisDown; // the back end's screen convention
};

// DrawMeshFaces by the table's contract: counts the faces as submitted; a face takes part when it shares a bit
// with faceMask, faces the viewer and has no clipped vertex; a translucent texture defers the taking-part
// faces, any other is selected (MeshTextureCode, full detail) and the faces are drawn and counted.
void DrawMeshFacesByRules(CTexture* texture, const MeshFaceArray* faces, int32_t faceMask, const MeshFaceRules& rules,
                          DrawRecordTriangle draw);
// FlushDeferredTriangles by the contract: in order, skipping clipped triangles, selecting the texture before the
// first and whenever texture or code change. The count stays; the caller resets it.
void FlushDeferredByRules(const MeshFaceRules& rules, DrawRecordTriangle draw);
// MeshHitTest by the contract: 1 for the first unclipped face with c != 0 on its front side (strictly) whose
// screen triangle holds the cursor point strictly inside.
int32_t MeshHitTestByRules(const MeshFaceArray* faces, const MeshFaceRules& rules, float cursorX, float cursorY);
