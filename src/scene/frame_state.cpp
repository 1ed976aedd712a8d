/*
 * Defines the frame values shared between files, with their starting values.
 */
#include "scene/frame_state.h"

uint32_t SceneFrameCounter = 0;
int32_t SceneAnimationFlag = 1;
float TerrainDetailLevel = 1.0f;
