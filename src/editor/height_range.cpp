/*
 * Fits a world's heights into the editor's band and brings along what depends on them. The fit
 * measures the field, derives one shift, applies it to heights, floor and set liquid levels, then
 * refreshes the cameras, sea level and minimap. Objects come last, because floating vehicles read
 * the liquid levels that were just moved. The plain clamp takes a short way out and touches only
 * heights and floor.
 */
#include "editor/height_range.h"

#include "editor/editor_state.h"
#include "editor/liquid_kinds.h"
#include "editor/reseat.h"
#include "gameview/game_interface.h"
#include "gameview/interface_view.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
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

// Surface objects follow the shift of the field; vehicles that float or sail take the liquid of their cell.
void ShiftObjects(const CWorld& world, int32_t shift)
{
    // Start rounds down and end rounds up, so sectors the world covers only in part are visited
    // too.
    for (int32_t sy = world.top / kSectorSize; sy < (world.bottom + kSectorSize - 1) / kSectorSize; ++sy)
        for (int32_t sx = world.left / kSectorSize; sx < (world.right + kSectorSize - 1) / kSectorSize; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* entry) {
                auto* object = dynamic_cast<CMapObject*>(entry);
                // Objects at 8192 or higher do not take part in the shift.
                if (!object || object->position.z >= 8192)
                    return true;
                CPoint3 point = object->position;
                int32_t z = std::clamp(point.z + shift, 0, kEditorHighestHeight);
                if (IsKindOf(object->GetClassId(), kKindVehicle)) {
                    const CRecordField* record = object->GetTypeRecord();
                    // A vehicle without a type record gets 0 here and simply keeps the shifted
                    // height.
                    const uint32_t movement = record ? record->Word(kVehicleMoveWord) & 0x38 : 0;
                    // The shifts turn the object's position into the cell coordinates that
                    // LiquidLevel expects.
                    if (movement == 8 || movement == 16)
                        z = LiquidLevel(point.x >> kCellShift, point.y >> kCellShift);
                }
                point.z = uint16_t(z);
                uint8_t orientation[3] = {object->orientation[0], object->orientation[1], object->orientation[2]};
                object->SetPosition(point, orientation, 0);
                return true;
            });
}

} // namespace

// Call it once the heights are written; views without a current page are passed over.
void EditorRefreshViewCameras()
{
    for (int32_t i = 0; i < 3; ++i)
        if (CInterfaceView* view = CGameInterface::GetView(i))
            if (CViewPage* page = view->CurrentPage())
                page->MoveTo(-1, -1, -1);
}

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
    // Only how 0 stops here. With how 1, a field already inside the band is still centred.
    if (how == 0 && lowest >= kEditorLowestHeight && highest <= kEditorHighestHeight)
        return 0;
    EditorToolFlags &= ~uint32_t(kToolClampHeights);
    // Heights 1000..3000 leave 3951 free, so the shift is 1975 - 1000 + 768 = 1743 and the field
    // ends at 2743..4743. Heights 0..8000 leave nothing: the shift is 768, the bottom lands on 768
    // and all above 6719 is cut off. A span of exactly 5951 sets the flag as well, though nothing
    // is cut.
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
            // The low 13 bits hold the level, and 0 there means none is set, so it must not be
            // shifted into one. The upper three bits are carried over; the cap of 6719 fits in 13
            // bits and cannot spill into them.
            if ((liquid & 0x1FFF) != 0) {
                const int32_t level = std::clamp((liquid & 0x1FFF) + shift, 0, kEditorHighestHeight);
                LiquidGrid.Set(x, y, uint16_t((liquid & 0xE000) | level));
            }
        }
    EditorRefreshViewCameras();
    // The middle of the shifted span: for 1000..3000 it is 1000 + 1743 + 1000 = 3743.
    world.waterLevel = std::min(kEditorHighestHeight, (highest - lowest) / 2 + shift + lowest);
    // SetHeight does not redraw the minimap point by point, so one full redraw covers the whole
    // change.
    if (GetWorldMapWorld() == &world)
        WorldMapRedraw(-1, -1, -1, -1, -1, 1);
    ShiftObjects(world, shift);
    return 1;
}
