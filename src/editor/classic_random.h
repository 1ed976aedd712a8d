// The classic linear congruential generator that the terrain derivation and the editor draw from. Each user
// keeps a state of its own, so that no other code's draws (sound, dialogs) shift the tiles and diagonals that
// decide passability: every machine of a network game derives the same cells from the same map.
#pragma once
#include <cstdint>

struct CClassicRandom
{
    uint32_t state = 1;

    // state = state x 214013 + 2531011 (mod 2^32); a draw is (state >> 16) & 0x7FFF, 0 to 32767.
    int32_t Draw()
    {
        state = state * 214013u + 2531011u;
        return int32_t((state >> 16) & 0x7FFF);
    }
    // One draw turned into an index below n (n > 0): the whole steps of 32767 / n that fit into the draw,
    // taken modulo n.
    int32_t Pick(int32_t n)
    {
        int32_t r = Draw();
        int32_t step = 32767 / n;
        return step > 0 ? (r / step) % n : r % n;
    }
};

// The generator of the terrain tile choice, 1 at program start. A derivation over a whole world starts it again
// at 1, so a level load gives the same tiles whatever ran before.
CClassicRandom& TerrainRandom();
