// The part of the day cycle's current light that the render state does not carry: the colours towards which
// ground and meshes below a liquid surface are blended. Until the level lighting sets them they stay black.
#pragma once

extern float BedDiffuseColour[3];
extern float BedAmbientColour[3];
