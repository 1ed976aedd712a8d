#include "scene/day_lighting.h"

float BedDiffuseColour[3] = {0, 0, 0};
float BedAmbientColour[3] = {0, 0, 0};
