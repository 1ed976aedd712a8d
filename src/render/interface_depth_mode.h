// Whether interface quads are drawn at a small depth in front of the scene (on, the default) or at mid depth
// (a back end whose depth buffer cannot take the near values clears it when it opens).
#pragma once
#include <cstdint>

extern int32_t InterfaceDepthMode;
