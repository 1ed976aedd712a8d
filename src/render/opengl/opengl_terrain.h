// The OpenGL back end's terrain surface: every visible cell of the surface view as a textured, lit quad, the
// cursor test of each cell, and the arrow, placement-mark and resource overlays. No fog: this back end has none.
#pragma once
#include <cstdint>

void OpenGLDrawTerrainOverlay(int32_t shaded, int32_t arrows, int32_t kinds, int32_t resources);
