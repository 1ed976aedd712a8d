// The drawing state that the object drawers, CMeshObject::Draw and the back ends' mesh transforms share: the
// model matrix and the stack that follows a model's object hierarchy, the animation frame of the part being
// drawn, and the per-object values the drawers set before a model is drawn.
#pragma once
#include "scene/matrix.h"

#include <cstdint>

// Model to world (row vectors, translation in the last row); the transforms read it.
extern Matrix4 ModelMatrix;

struct ModelMatrixStackState
{
    static constexpr int32_t kLevels = 15;
    Matrix4 entries[kLevels];
    int32_t depth = 0;
};
extern ModelMatrixStackState ModelMatrixStack;

// Saves ModelMatrix on the stack; false (nothing saved) when all 15 levels are taken.
bool PushModelMatrix();
// Takes n levels off (never more than are saved) and makes ModelMatrix the entry at the new depth.
void PopModelMatrix(int32_t n = 1);

extern int32_t AnimationFrame;     // frame (0-255) of the channel of the part being drawn
extern uint32_t OverlayCode;       // 0-15; above 0 asks for the snow copy
extern uint8_t BarrelPitch;        // elevation of barrel parts, 1/256 turn
extern uint8_t RotorAngle;         // 1/256 turn
extern uint8_t PlacementHeading;   // heading of the latest placement, 1/256 turn
