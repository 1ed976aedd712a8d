// What placement asks of buildings: the docking cells of a building placed at a cell and direction. A building
// answers for itself; any other object has none.
#pragma once
#include <cstdint>

class CGameObject;

// CBuilding::GetDockCells: up to two docking cells of the building at (x, y) turned to direction (rotation x
// 64), by building kind; -1 for each missing one.
void GetDockCells(CGameObject& building, int32_t x, int32_t y, int32_t direction, int32_t& x1, int32_t& y1, int32_t& x2,
                  int32_t& y2);
