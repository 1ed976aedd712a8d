// The marks over objects: hit-point, shield, electronics, temperature, ammunition and experience bars over the
// selected and the hovered objects, and the leader's mark. Bars are textured screen quads whose width follows the
// object's distance; the hovered object's are half transparent.
#pragma once
#include <cstdint>

class CGameObject;

// Marks for the ground list of the pass being drawn.
void DrawSelectionMarkers(CGameObject* hovered);
// selected: 1 for a selected object, 0 for the hovered one; foreign: the owner is no ally; leader: it leads a
// platoon.
void DrawObjectStatus(CGameObject* object, int32_t selected, int32_t foreign, int32_t leader);
// One bar: the filled part up to fraction and, with showEmpty, the rest as the empty part. colour is RGBA in
// colour-maximum units.
void DrawStatusBar(float x, float y, float halfWidth, float halfHeight, float uMin, float uMax, float vMin, float vMax,
                   float fraction, const float colour[4], int32_t showEmpty);
