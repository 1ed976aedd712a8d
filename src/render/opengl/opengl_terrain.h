// The OpenGL back end's ground slots: the shared terrain surface and decal routines handed to OpenGL as float
// colours on the 0..1 scale, six vertices a quad, without fog and without decal alpha.
#pragma once
#include <cstdint>

void OpenGLDrawTerrainOverlay(int32_t shaded, int32_t arrows, int32_t kinds, int32_t resources);
void OpenGLDrawTerrainShadow(int32_t cellX0, int32_t cellY0, int32_t cellX1, int32_t cellY1, float centreX,
                             float centreY, int32_t angleIndex, float rectLeft, float rectTop, float rectRight,
                             float rectBottom);
void OpenGLDrawTerrainDecalColor(int32_t cellX0, int32_t cellY0, int32_t cellX1, int32_t cellY1, float centreX,
                                 float centreY, int32_t angleIndex, float rectLeft, float rectTop, float rectRight,
                                 float rectBottom, float alpha, int32_t fog);
void OpenGLDrawTerrainDecalTinted(int32_t cellX0, int32_t cellY0, int32_t cellX1, int32_t cellY1, float centreX,
                                  float centreY, int32_t angleIndex, float rectLeft, float rectTop, float rectRight,
                                  float rectBottom, const float* tint, int32_t fog);
