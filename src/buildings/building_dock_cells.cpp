/*
 * Sets all four outputs to -1, then lets an object that is a CBuilding overwrite them.
 */
#include "buildings/building_dock_cells.h"

#include "buildings/building.h"

void GetDockCells(CGameObject& building, int32_t x, int32_t y, int32_t direction, int32_t& x1, int32_t& y1, int32_t& x2,
                  int32_t& y2)
{
    x1 = y1 = x2 = y2 = -1;
    if (auto* real = dynamic_cast<CBuilding*>(&building))
        real->GetDockCells(x, y, direction, x1, y1, x2, y2);
}
