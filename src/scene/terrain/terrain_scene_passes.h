// The terrain's entries in the frame routine's pass table: the visible area with its light and fog, the cursor
// pick, the ground, and the lava and water sheets.
#pragma once

void InstallTerrainScenePasses();
