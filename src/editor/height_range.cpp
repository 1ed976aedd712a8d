#include "editor/height_range.h"

#include "editor/editor_state.h"
#include "world/minimap.h"
#include "world/world.h"

#include <algorithm>

namespace {

void SetHeight(int32_t x, int32_t y, int32_t height)
{
    const int32_t change = height - HeightGrid.Get(x, y);
    HeightGrid.Set(x, y, uint16_t(height));
    FloorGrid.At(0, x, y) = uint16_t(FloorGrid.Get(0, x, y) + change);
}

} // namespace

int32_t EditorFitHeightRange(CWorld& world, int32_t how)
{
    if (how == 2) {
        for (int32_t y = world.top; y < world.bottom; ++y)
            for (int32_t x = world.left; x < world.right; ++x)
                SetHeight(x, y, std::clamp<int32_t>(HeightGrid.Get(x, y), kEditorLowestHeight, kEditorHighestHeight));
        return 1;
    }
    if (world.right <= world.left || world.bottom <= world.top)
        return 0;
    int32_t lowest = 0xFFFF, highest = 0;
    for (int32_t y = world.top; y < world.bottom; ++y)
        for (int32_t x = world.left; x < world.right; ++x) {
            lowest = std::min<int32_t>(lowest, HeightGrid.Get(x, y));
            highest = std::max<int32_t>(highest, HeightGrid.Get(x, y));
        }
    if (how == 0 && lowest >= kEditorLowestHeight && highest <= kEditorHighestHeight)
        return 0;
    EditorToolFlags &= ~uint32_t(kToolClampHeights);
    int32_t free = (kEditorHighestHeight - kEditorLowestHeight) - (highest - lowest);
    if (free < 1) {
        free = 0;
        EditorToolFlags |= kToolClampHeights;
    }
    const int32_t shift = free / 2 - lowest + kEditorLowestHeight;
    for (int32_t y = world.top; y < world.bottom; ++y)
        for (int32_t x = world.left; x < world.right; ++x) {
            SetHeight(x, y, std::clamp(HeightGrid.Get(x, y) + shift, kEditorLowestHeight, kEditorHighestHeight));
            const uint16_t liquid = LiquidGrid.Get(x, y);
            if ((liquid & 0x1FFF) != 0) {
                const int32_t level = std::clamp((liquid & 0x1FFF) + shift, 0, kEditorHighestHeight);
                LiquidGrid.Set(x, y, uint16_t((liquid & 0xE000) | level));
            }
        }
    world.waterLevel = std::min(kEditorHighestHeight, (highest - lowest) / 2 + shift + lowest);
    if (GetWorldMapWorld() == &world)
        WorldMapRedraw(-1, -1, -1, -1, -1, 1);
    return 1;
}
