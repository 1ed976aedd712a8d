// 8-bit height-map bitmaps come from files the user names; each accepted one is imported into a small world.
#include "editor/height_bitmap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HeightBitmap bitmap;
    if (!ReadHeightBitmap(data, size, bitmap))
        return 0;
    if (bitmap.pixels < data || bitmap.pixels + size_t(bitmap.rowBytes) * size_t(bitmap.height) > data + size)
        std::abort();
    static CWorld world;
    world.left = 4, world.top = 4, world.right = 40, world.bottom = 40;
    ImportHeightBitmap(world, bitmap, 16);
    return 0;
}
