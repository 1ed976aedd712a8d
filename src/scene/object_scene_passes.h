// The objects' and the marks' entries in the frame routine's pass table: gathering and drawing the visible
// objects, their light spots, the selection marks, the cursor, the logo and the placement test.
#pragma once

void InstallObjectScenePasses();
