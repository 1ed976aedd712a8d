/*
 * Steps one shared 32-bit seed and returns its bits 16 to 30; from seed 1 the first draw is 41.
 */
#include "objectclasses/effect_random.h"

uint32_t& EffectRandomSeed()
{
    static uint32_t seed = 1;
    return seed;
}

int32_t EffectRandom()
{
    uint32_t& seed = EffectRandomSeed();
    seed = seed * 214013u + 2531011u;
    return int32_t((seed >> 16) & 0x7FFF);
}

void ResetEffectRandomSeed()
{
    EffectRandomSeed() = 1;
}
