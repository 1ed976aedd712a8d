/*
 * Puts objects back on the ground after terrain heights changed. The entry function widens the
 * caller's rectangle, visits the sectors under it and gives each eligible object a new z:
 * buildings flatten the ground below them and take that level, other objects ask for the terrain
 * or liquid height. The rectangle is passed by reference and comes back changed, so the caller can
 * update everything that was touched.
 */
#include "editor/reseat.h"

#include "editor/liquid_kinds.h"
#include "objects/footprint.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "world/world.h"

namespace {

constexpr int kPassiveFlagsWord = 21; // bit 8: stays where it was put

void SetCorner(int32_t x, int32_t y, int32_t level)
{
    uint16_t& height = HeightGrid.At(x, y);
    // The floor must be adjusted before the height is overwritten, as it needs the old value. With
    // height 100, floor 130 and level 90, the floor becomes 120. A second call for a shared corner
    // adds zero.
    uint16_t& floor = FloorGrid.At(0, x, y);
    floor = uint16_t(floor + (level - height)); // the standing height follows the change
    height = uint16_t(level);
}

// Levels the corners of a building's footprint cells; false when no cell of it lies in the world.
bool LevelFootprint(const CWorld& world, CMapObject& building, int32_t& level)
{
    // The mask holds 4 by 4 cells, highest bit first: row 1, column 2 is bit 15 - 4 - 2 = 9. The
    // anchor offsets turn the building's cell into the mask's top left cell.
    const uint32_t word = building.GetDirectionMask(building.orientation[kDirection]);
    const int32_t left = (building.position.x >> kCellShift) - FootprintAnchorColumn(word);
    const int32_t top = (building.position.y >> kCellShift) - FootprintAnchorRow(word);
    auto used = [&](int32_t row, int32_t column, int32_t& x, int32_t& y) {
        x = left + column;
        y = top + row;
        // The last column and row are left out because each cell also needs the corners at x + 1
        // and y + 1.
        return ((word >> (15 - 4 * row - column)) & 1) != 0 && x >= world.left && x < world.right - 1 &&
               y >= world.top && y < world.bottom - 1;
    };
    int64_t sum = 0;
    int32_t count = 0;
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column) {
            int32_t x, y;
            if (!used(row, column, x, y))
                continue;
            for (int32_t dy = 0; dy < 2; ++dy)
                for (int32_t dx = 0; dx < 2; ++dx) {
                    // A corner shared by several cells is added once for each, so inner corners
                    // weigh more in the mean.
                    sum += HeightGrid.Get(x + dx, y + dy);
                    uint8_t& type = TerrainGrid.At(x + dx, y + dy);
                    // Sets the low three bits to 3 and keeps the others: 0x0C becomes 0x0B.
                    type = uint8_t((type & ~4) | 3);
                }
            count += 4;
        }
    if (count == 0)
        return false;
    // The mean is complete before the second pass changes a corner; levelling during the first
    // would feed altered heights to neighbouring cells. The division drops the fraction.
    level = int32_t(sum / count);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column) {
            int32_t x, y;
            if (!used(row, column, x, y))
                continue;
            for (int32_t dy = 0; dy < 2; ++dy)
                for (int32_t dx = 0; dx < 2; ++dx)
                    SetCorner(x + dx, y + dy, level);
        }
    return true;
}

int32_t GroundFor(CMapObject& object)
{
    CPoint3 point = object.position;
    const int32_t terrain = GetTerrainHeight(point);
    // The placement bits are the movement kind of a vehicle's record; other records keep other things there.
    if (!IsKindOf(object.GetClassId(), kKindVehicle))
        return terrain;
    const CRecordField* record = object.GetTypeRecord();
    const uint32_t placement = record ? record->Word(kVehicleMoveWord) & 0x38 : 0;
    const int32_t liquid = LiquidLevel(object.position.x >> kCellShift, object.position.y >> kCellShift);
    // With terrain 300 and liquid 420, placements 16 and 8 both give 420, others 300. With terrain
    // at 500, placement 16 still gives 420 but 8 gives 500. A missing record counts as 0 and
    // follows the terrain.
    if (placement == 16)
        return liquid;
    if (placement == 8)
        return terrain > liquid ? terrain : liquid;
    return terrain;
}

} // namespace

int32_t EditorReseatObjects(CWorld& world, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1)
{
    // One cell more on each side reaches objects beside the changed corners.
    x0 = x0 - 1 > world.left ? x0 - 1 : world.left;
    y0 = y0 - 1 > world.top ? y0 - 1 : world.top;
    x1 = x1 + 1 < world.right ? x1 + 1 : world.right;
    y1 = y1 + 1 < world.bottom ? y1 + 1 : world.bottom;
    int32_t levelled = 0;
    // Every sector the rectangle touches, the last partial one included.
    for (int32_t sy = y0 / kSectorSize; sy < (y1 + kSectorSize - 1) / kSectorSize; ++sy)
        for (int32_t sx = x0 / kSectorSize; sx < (x1 + kSectorSize - 1) / kSectorSize; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* entry) {
                CMapObject* object = dynamic_cast<CMapObject*>(entry);
                if (!object || object->position.z >= 8192)
                    return true;
                const uint32_t classId = object->GetClassId();
                const bool passive = IsKindOf(classId, kKindPassive);
                if (!passive && !IsKindOf(classId, kKindActive))
                    return true;
                const CRecordField* record = object->GetTypeRecord();
                if (passive && record && (record->Word(kPassiveFlagsWord) & 0x100))
                    return true;
                CPoint3 point = object->position;
                if (IsKindOf(classId, kKindBuilding)) {
                    int32_t level;
                    // A building with no footprint cell in the world is left alone, and level is
                    // unset in that case.
                    if (!LevelFootprint(world, *object, level))
                        return true;
                    point.z = uint16_t(level);
                    levelled = 1;
                } else {
                    point.z = uint16_t(GroundFor(*object));
                }
                uint8_t orientation[3] = {object->orientation[0], object->orientation[1], object->orientation[2]};
                // Only z differs from the old position; x, y and orientation go back unchanged.
                object->SetPosition(point, orientation, 0);
                return true;
            });
    if (levelled) {
        // Levelling can reach beyond the rectangle, so it grows on multiples of 4: x0 = 10 becomes
        // 4 and x1 = 21 becomes 24. It is not cut to the world again, so x0 = 1 gives -4 and
        // callers must clamp.
        x0 = x0 < (x0 & ~3) - 4 ? x0 : (x0 & ~3) - 4;
        y0 = y0 < (y0 & ~3) - 4 ? y0 : (y0 & ~3) - 4;
        x1 = x1 > (x1 & ~3) + 4 ? x1 : (x1 & ~3) + 4;
        y1 = y1 > (y1 & ~3) + 4 ? y1 : (y1 & ~3) + 4;
    }
    return levelled;
}
