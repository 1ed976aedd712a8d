// The terrain's entries in the frame routine's pass table: the visible area with its light and fog, the cursor
// pick, the ground, the lava and water sheets, the tunnel walls seen through, and the rain and snow.
#pragma once

void InstallTerrainScenePasses();
