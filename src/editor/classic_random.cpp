/*
 * Hands out one shared generator, built on the first call.
 */
#include "editor/classic_random.h"

CClassicRandom& TerrainRandom()
{
    static CClassicRandom random;
    return random;
}
