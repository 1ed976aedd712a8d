// The mesh drawing values the interface hands to the scene for the models it shows: the animation phase (an
// 8-bit counter), the model tint (a word of four equal bytes) and the overlay code.
#pragma once
#include <cstdint>

struct MeshDrawSettingsValues
{
    uint8_t animationPhase = 0;
    uint32_t modelTint = 0xFFFFFFFF;
    int32_t overlayCode = 0;
};

extern MeshDrawSettingsValues MeshDrawSettings;
