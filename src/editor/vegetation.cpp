#include "editor/vegetation.h"

#include "editor/editor_view.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "world/world_grids.h"

int32_t EditorRemoveVegetationAt(CEditorView& view, int32_t x, int32_t y)
{
    (void)view;
    if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize)
        return 0;
    int32_t removed = 0;
    ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* object) {
        if (!IsKindOf(object->GetClassId(), kKindPassive) || object->GetCellX() != x || object->GetCellY() != y)
            return true;
        object->RemoveFromMap(0);
        removed = 1;
        return false;
    });
    return removed;
}
