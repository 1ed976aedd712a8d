/*
 * Decides whether a triangle is drawn and counts it in RenderState; one rejected by facing or
 * guard band counts as submitted but not as drawn.
 */
#include "render/triangle_slots.h"

#include "render/renderer_state.h"

bool TriangleTakesPart(const TriangleCorner (&c)[3], bool culled)
{
    ++RenderState.TrianglesSubmitted;
    if (culled && !IsFrontFacing(
                      WindingValue(c[0].pos[0], c[0].pos[1], c[1].pos[0], c[1].pos[1], c[2].pos[0], c[2].pos[1]), true))
        return false;
    if (!InsideGuardBand(c[0].pos, c[1].pos, c[2].pos, RenderState.GuardBandRight))
        return false;
    ++RenderState.TrianglesDrawn;
    return true;
}
