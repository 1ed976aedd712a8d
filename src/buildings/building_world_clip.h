// The cells a building may write or search: its owner's world, or the whole map space when it has none.
#pragma once
#include <cstdint>

class CBuilding;

struct WorldClip
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    explicit WorldClip(const CBuilding& building);
    bool Has(int32_t x, int32_t y) const { return x >= left && y >= top && x < right && y < bottom; }
};
