/*
 * Keeps the minimap dot in step with the object's place: entered after the base placement, erased
 * at removal.
 */
#include "objectclasses/active_80101.h"

#include "foundation/class_registry.h"
#include "world/world_grids.h"

int32_t CActive80101::MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t moveFlags)
{
    CMapObject::MoveToCell(x, y, layer, direction, moveFlags);
    ShowOnMinimap(1);
    AlignToGround(position, orientation, true, true);
    return 1;
}

void CActive80101::RemoveFromMap(int32_t mode)
{
    // The dot's cell is worked out from position, so this goes before the base removal.
    ShowOnMinimap(0);
    CActive::RemoveFromMap(mode);
}

void CActive80101::ShowOnMinimap(int32_t add)
{
    ShowCellOnMinimap(kMinimapKind, position.x >> kCellShift, position.y >> kCellShift, position.z >> kLayerShift, add);
}

REGISTER_CLASS(CActive80101, CActive80101::kClassId);
