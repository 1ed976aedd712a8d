#include "buildings/building_dock_cells.h"

#include "buildings/building.h"

namespace {

DockCellsHandler& Handler()
{
    static DockCellsHandler handler = nullptr;
    return handler;
}

} // namespace

void SetDockCellsHandler(DockCellsHandler handler)
{
    Handler() = handler;
}

void GetDockCells(CGameObject& building, int32_t x, int32_t y, int32_t direction, int32_t& x1, int32_t& y1, int32_t& x2,
                  int32_t& y2)
{
    x1 = y1 = x2 = y2 = -1;
    if (Handler())
        Handler()(building, x, y, direction, x1, y1, x2, y2);
    else if (auto* real = dynamic_cast<CBuilding*>(&building))
        real->GetDockCells(x, y, direction, x1, y1, x2, y2);
}
