// Values the frame routine keeps between frames and others read: the frame counter (the day cycle's clock under
// "Graph.SpeedyClock", the texture loader's stamp), the animation flag the weather effects follow, and the
// terrain detail level the frame routine steps after slow or quick frames.
#pragma once
#include <cstdint>

// Incremented at every frame start and once more for every camera pass.
extern uint32_t SceneFrameCounter;
// 1 while scene animations advance this frame (0 while paused and in the warm-up frames of a frozen picture).
extern int32_t SceneAnimationFlag;
// Read by the terrain renderer, which owns its start value and limits; the frame routine moves it by 0.25.
extern float TerrainDetailLevel;
