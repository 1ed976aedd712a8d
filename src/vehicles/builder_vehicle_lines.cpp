// The construction vehicle's line: how scripts fill it, test its cells, move on to the next piece and ask from
// where the vehicle may work.
#include "objects/cell_lines.h"
#include "objects/map_object.h"
#include "vehicles/builder_vehicle.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool IsOrthogonallyAdjacent(int32_t x, int32_t y, const CPoint3& cell)
{
    const int32_t dx = std::abs(x - cell.x), dy = std::abs(y - cell.y);
    return dx + dy == 1;
}

bool IsWithin(int32_t x, int32_t y, const CPoint3& cell, int32_t reach)
{
    return std::abs(x - cell.x) <= reach && std::abs(y - cell.y) <= reach;
}

bool IsDug(int32_t x, int32_t y)
{
    return (CellGrid.Get(x, y) & kCellTunnelLevel) != 0;
}

// Whether (x, y) lies on the cell line from the object's cell to the cell.
bool LiesOnCellLine(const CGameObject& from, const CPoint3& to, int32_t x, int32_t y)
{
    CPoint3Array cells;
    TraceLine(PackCell(from.position.x >> kCellShift, from.position.y >> kCellShift), 0, PackCell(to.x, to.y), 0,
              kTraceThin, cells);
    for (const CPoint3& cell : cells)
        if (cell.x == x && cell.y == y)
            return true;
    return false;
}

void Append(CPoint3Array& line, const CPoint3Array& more)
{
    for (const CPoint3& cell : more)
        line.Add(cell);
}

} // namespace

int32_t CBuilderVehicle::CanWorkFrom(int32_t x, int32_t y, int32_t layer)
{
    if (!IsInsideMap(x, y, layer))
        return 0;
    if (mode == kBuildBuilding) {
        auto* target = dynamic_cast<CMapObject*>(site);
        return target && layer == siteLayer &&
                       target->IsCellAdjacentAt(x, y, target->position.z >> kLayerShift, siteX, siteY, siteDirection)
                   ? 1
                   : 0;
    }
    if (!HasLineMode() || line.GetSize() == 0)
        return 0;
    const CPoint3& first = line[0];
    const bool onFirst = x == first.x && y == first.y;
    switch (mode) {
    case kBuildWall:
        if (layer != 0 || !IsOrthogonallyAdjacent(x, y, first))
            return 0;
        return wallIsBuilding && previousWallBuilding && LiesOnCellLine(*previousWallBuilding, first, x, y) ? 0 : 1;
    case kBuildTrench:
        if (previousCell.z != 0 && x == previousCell.x && y == previousCell.y)
            return 1;
        return !onFirst && IsWithin(x, y, first, 2) ? 1 : 0;
    case kBuildFlatTerrain:
    case kBuildConvertCell:
        return layer == 0 && !onFirst && IsWithin(x, y, first, 1) ? 1 : 0;
    default:
        break;
    }
    if (pieceIndex < 0 || pieceIndex >= line.GetSize())
        return 0;
    if (IsBridgeMode()) {
        if (layer != 0)
            return 0;
        if (startRamp || endRamp)
            return IsWithin(x, y, CPoint3{workCellX, workCellY, 0}, 1) ? 1 : 0;
        return IsOrthogonallyAdjacent(x, y, line[pieceIndex]) ? 1 : 0;
    }
    return layer == 1 && IsOrthogonallyAdjacent(x, y, line[pieceIndex]) ? 1 : 0;
}

int32_t CBuilderVehicle::FindWorkCell()
{
    const int32_t ownX = position.x >> kCellShift, ownY = position.y >> kCellShift;
    CPoint3 cell{uint16_t(ownX), uint16_t(ownY), uint16_t(position.z >> kLayerShift)};
    const bool hasPiece = pieceIndex >= 0 && pieceIndex < line.GetSize();
    if (mode == kBuildBuilding && site) {
        cell = CPoint3{siteX, siteY, siteLayer};
    } else if (IsPointMode() && line.GetSize() > 0) {
        cell = CPoint3{line[0].x, line[0].y, 0};
    } else if (IsBridgeMode() && (startRamp || endRamp)) {
        cell = CPoint3{workCellX, workCellY, workCellLayer};
    } else if (IsBridgeMode() && hasPiece) {
        if (!FindBridgeStandCell(pieceIndex, cell))
            cell = line[pieceIndex];
        cell.z = 0;
    } else if (IsTunnelMode() && hasPiece) {
        const CPoint3 target = line[pieceIndex];
        auto freeDug = [&](int32_t x, int32_t y) {
            return IsDug(x, y) && (CellOccupancy(CellGrid.Get(x, y), 1) == 0 || (x == ownX && y == ownY));
        };
        bool found = false;
        if (IsOrthogonallyAdjacent(ownX, ownY, target)) {
            found = true;
        } else if (pieceIndex > 0 && IsOrthogonallyAdjacent(line[pieceIndex - 1].x, line[pieceIndex - 1].y, target) &&
                   freeDug(line[pieceIndex - 1].x, line[pieceIndex - 1].y)) {
            cell = line[pieceIndex - 1];
            found = true;
        } else {
            int32_t best = -1;
            const int32_t around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& step : around) {
                const int32_t x = target.x + step[0], y = target.y + step[1];
                if (!IsDug(x, y) || CellOccupancy(CellGrid.Get(x, y), 1) != 0)
                    continue;
                const int32_t ax = std::abs(x - ownX) * 10, ay = std::abs(y - ownY) * 10;
                const int32_t distance = std::max(ax, ay) + std::min(ax, ay) / 2;
                if (best < 0 || distance < best) {
                    best = distance;
                    cell = CPoint3{uint16_t(x), uint16_t(y), 1};
                }
            }
            found = best >= 0;
        }
        if (!found)
            cell = target;
        cell.z = 1;
    }
    workCellX = uint8_t(cell.x);
    workCellY = uint8_t(cell.y);
    workCellLayer = uint8_t(cell.z);
    return workCellX;
}

void CBuilderVehicle::PlanPointLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CPoint3Array& out)
{
    TraceLine(PackCell(x1, y1), 0, PackCell(x2, y2), 0, mode == kBuildConvertCell ? kTraceWide : kTraceThin, out);
    const int32_t layer = position.z >> kLayerShift;
    for (CPoint3& cell : out)
        cell.z = uint16_t(TestCell(cell.x, cell.y, layer, 0));
}

int32_t CBuilderVehicle::SetBuildLine(int32_t x1, int32_t y1, int32_t layer1, int32_t x2, int32_t y2, int32_t layer2)
{
    if (!IsInsideMap(x1, y1, layer1) || !IsInsideMap(x2, y2, layer2))
        return 0;
    if (IsPointMode()) {
        if (layer1 == 1 || layer2 == 1)
            return 0;
        if (line.GetSize() == 0) {
            PlanPointLine(x1, y1, x2, y2, line);
            int32_t workable = 0;
            while (workable < line.GetSize() && line[workable].z == 0)
                ++workable;
            if (workable == line.GetSize()) {
                line.SetSize(0);
                return 0;
            }
            for (int32_t i = 0; i + workable < line.GetSize(); ++i)
                line[i] = line[i + workable];
            line.SetSize(line.GetSize() - workable);
        } else {
            CPoint3Array more;
            PlanPointLine(x1, y1, x2, y2, more);
            Append(line, more);
        }
        return 1;
    }
    if (IsTunnelMode()) {
        if (layer1 != 1 || layer2 != 1)
            return 0;
        const CPoint3 a{uint16_t(x1), uint16_t(y1), 1}, b{uint16_t(x2), uint16_t(y2), 1};
        auto plan = [&](CPoint3Array& out) {
            return mode == kBuildWideTunnel ? PlanWideTunnel(a, b, out) : PlanNarrowTunnel(a, b, out);
        };
        if (line.GetSize() > 0) {
            CPoint3Array more;
            plan(more);
            Append(line, more);
            return 1;
        }
        pieceIndex = 0;
        plan(line);
        for (; pieceIndex < line.GetSize(); ++pieceIndex)
            if (line[pieceIndex].z == 1 && !IsDug(line[pieceIndex].x, line[pieceIndex].y))
                return 1;
        line.SetSize(0);
        return 0;
    }
    if (IsBridgeMode()) {
        // A new bridge only once the last one is done, ramps and all.
        if (layer1 == 1 || layer2 == 1 || line.GetSize() > 0 || startRamp || endRamp)
            return 0;
        return SetUpBridge(x1, y1, x2, y2);
    }
    return 0;
}

int32_t CBuilderVehicle::AddBuildPoint(int32_t x, int32_t y, int32_t layer)
{
    if (!IsInsideMap(x, y, layer))
        return 0;
    if (IsPointMode() && layer != 1) {
        const int32_t result = TestCell(x, y, layer, 0);
        if (line.GetSize() == 0 && result == 0)
            return 0;
        line.Add(CPoint3{uint16_t(x), uint16_t(y), uint16_t(result)});
        return 1;
    }
    if (IsTunnelMode() && layer == 1) {
        if (IsDug(x, y) || TunnelGrid.Get(x, y) == kTunnelRockByte)
            return 0;
        line.Add(CPoint3{uint16_t(x), uint16_t(y), 1});
        if (line.GetSize() == 1)
            pieceIndex = 0;
        return 1;
    }
    return 0;
}

int32_t CBuilderVehicle::CanBuildAt(int32_t x, int32_t y, int32_t layer)
{
    if (!IsInsideMap(x, y, layer))
        return 0;
    if (IsPointMode() && layer != 1)
        return TestCell(x, y, layer, 0);
    if (IsTunnelMode() && layer == 1)
        return !IsDug(x, y) && TunnelGrid.Get(x, y) != kTunnelRockByte ? 1 : 0;
    return 0;
}

void CBuilderVehicle::RemoveFirstLineCell()
{
    for (int32_t i = 1; i < line.GetSize(); ++i)
        line[i - 1] = line[i];
    line.SetSize(line.GetSize() - 1);
}

int32_t CBuilderVehicle::NextWorkPiece()
{
    const int32_t layer = position.z >> kLayerShift;
    if (IsPointMode()) {
        if (line.GetSize() == 0)
            return 0;
        previousCell = lastCell;
        lastCell = CPoint3{line[0].x, line[0].y, 1};
        RemoveFirstLineCell();
        if (mode == kBuildWall && wallIsBuilding) {
            // Wall buildings stand more than 3 cells apart, except the last one of the line.
            while (line.GetSize() > 0) {
                CPoint3& first = line[0];
                first.z = uint16_t(TestCell(first.x, first.y, layer, 1));
                const int32_t dx = std::abs(first.x - lastCell.x), dy = std::abs(first.y - lastCell.y);
                const int32_t distance = std::max(dx, dy) + std::min(dx, dy) / 2;
                if (first.z != 0 && (line.GetSize() == 1 || distance > 3))
                    return 1;
                RemoveFirstLineCell();
            }
            return 0;
        }
        while (line.GetSize() > 0) {
            CPoint3& first = line[0];
            first.z = uint16_t(TestCell(first.x, first.y, layer, 1));
            if (first.z != 0)
                return 1;
            RemoveFirstLineCell();
        }
        return 0;
    }
    // A saved game may hold any index; it never steps past the line.
    const int32_t next = pieceIndex < 0 ? 0 : std::min(pieceIndex, line.GetSize()) + 1;
    if (IsBridgeMode()) {
        if (!startRamp && !endRamp) {
            pieceIndex = next;
            if (pieceIndex >= line.GetSize())
                line.SetSize(0);
        }
        return NextBridgeStep();
    }
    if (IsTunnelMode()) {
        for (pieceIndex = next; pieceIndex < line.GetSize(); ++pieceIndex)
            if (line[pieceIndex].z == 1 && !IsDug(line[pieceIndex].x, line[pieceIndex].y))
                return 1;
        line.SetSize(0);
        return 0;
    }
    return 0;
}
