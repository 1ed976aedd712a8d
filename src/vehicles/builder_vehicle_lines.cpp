// The construction vehicle's line: how scripts fill it, test its cells, move on to the next piece and ask from
// where the vehicle may work.
#include "buildings/building.h"
#include "buildings/building_dock_cells.h"
#include "objects/cell_lines.h"
#include "objects/footprint.h"
#include "objects/map_object.h"
#include "players/world_player.h"
#include "vehicles/angles.h"
#include "vehicles/builder_vehicle.h"
#include "world/terrain_footprint.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Fills the builder's line, moves it on and chooses the cell to work from; the mode must be set
// first, since it steers each step. SetBuildLine and AddBuildPoint add cells, where z holds the
// cell test's result in point modes and the layer in tunnels. NextWorkPiece takes point cells off
// the front, remembering them in lastCell and previousCell, but moves pieceIndex along bridges and
// tunnels. FindWorkCell proposes a cell and stores it, while CanWorkFrom judges a given cell, so
// their reach for each mode has to agree.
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

// Whether (x, y) lies on the line a wall building links along toward the cell.
bool LiesOnLinkLine(CGameObject* from, const CPoint3& to, int32_t x, int32_t y)
{
    // With no object, or one that is not a building, no cell counts as lying on the link line.
    auto* building = dynamic_cast<CBuilding*>(from);
    return building && !building->IsCellOffLineTo(to, x, y);
}

// The nearest free cell (or the asker's own), else the nearest one held by a unit.
struct NearestCell
{
    bool found = false;
    bool foundFree = false;
    int32_t best = 0;
    CPoint3 cell;

    // Cells may be offered in any order. A held cell at distance 100 is taken first, a free one at
    // 400 replaces it, and a held one at 50 is then refused. Occupancy above 3 never qualifies,
    // and the asker's own cell counts as free.
    void Offer(int32_t x, int32_t y, int32_t layer, int32_t occupancy, bool own, int32_t distance)
    {
        if (occupancy == 0 || own) {
            if (foundFree && distance >= best)
                return;
            foundFree = true;
        } else if (occupancy > 3 || foundFree || (found && distance >= best)) {
            return;
        }
        found = true;
        best = distance;
        cell = CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)};
    }
};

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
        // The adjacency is tested for the planned place and direction, so the answer does not wait
        // for the site to stand on the map.
        auto* target = dynamic_cast<CMapObject*>(site);
        return target && layer == siteLayer &&
                       target->IsCellAdjacentAt(x, y, target->position.z >> kLayerShift, siteX, siteY, siteDirection)
                   ? 1
                   : 0;
    }
    // The end ramp is shaped after the last piece, when the line has been freed already.
    if (IsBridgeMode() && (startRamp || endRamp))
        return layer == 0 && IsWithin(x, y, CPoint3{workCellX, workCellY, 0}, 1) ? 1 : 0;
    if (!HasLineMode() || line.GetSize() == 0)
        return 0;
    const CPoint3& first = line[0];
    const bool onFirst = x == first.x && y == first.y;
    switch (mode) {
    case kBuildWall:
        // A wall piece is placed from one of the four side neighbours on the ground; diagonals do
        // not count.
        if (layer != 0 || !IsOrthogonallyAdjacent(x, y, first))
            return 0;
        // The link from the previous wall building to the new one runs along this line, so the
        // vehicle must not stand there.
        return wallIsBuilding && LiesOnLinkLine(previousWallBuilding, first, x, y) ? 0 : 1;
    case kBuildTrench:
        // The cell before the last one is accepted whatever its distance from the first cell.
        if (previousCell.z != 0 && x == previousCell.x && y == previousCell.y)
            return 1;
        // A trench may be dug from two cells away: for a first cell (10, 10), (12, 11) passes,
        // while (13, 10) and (10, 10) itself do not.
        return !onFirst && IsWithin(x, y, first, 2) ? 1 : 0;
    case kBuildFlatTerrain:
    case kBuildConvertCell:
        return layer == 0 && !onFirst && IsWithin(x, y, first, 1) ? 1 : 0;
    default:
        break;
    }
    // The remaining modes work at pieceIndex, which may have run past the line.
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

// Returns only x; the y and layer are stored for GetWorkCellY and GetWorkCellLayer, so this has to
// be called before them.
int32_t CBuilderVehicle::FindWorkCell()
{
    const int32_t ownX = position.x >> kCellShift, ownY = position.y >> kCellShift;
    // Without work the answer is the vehicle's own cell, so a caller is not sent anywhere.
    CPoint3 cell{uint16_t(ownX), uint16_t(ownY), uint16_t(position.z >> kLayerShift)};
    const bool hasPiece = pieceIndex >= 0 && pieceIndex < line.GetSize();
    if (mode == kBuildBuilding && site) {
        // When no cell can be found the site itself is returned. It serves as a direction to head
        // for, not as a cell that was tested.
        if (!FindSiteWorkCell(cell))
            cell = CPoint3{siteX, siteY, siteLayer};
    } else if (IsPointMode() && line.GetSize() > 0) {
        if (!FindLineWorkCell(cell))
            cell = line[0];
        cell.z = 0;
    } else if (IsBridgeMode() && (startRamp || endRamp)) {
        cell = CPoint3{workCellX, workCellY, workCellLayer};
    } else if (IsBridgeMode() && hasPiece) {
        if (!FindBridgeStandCell(pieceIndex, cell))
            cell = line[pieceIndex];
        cell.z = 0;
    } else if (IsTunnelMode() && hasPiece) {
        const CPoint3 target = line[pieceIndex];
        // The vehicle's own cell counts as free, as in the other searches.
        auto freeDug = [&](int32_t x, int32_t y) {
            return IsDug(x, y) && (CellOccupancy(CellGrid.Get(x, y), 1) == 0 || (x == ownX && y == ownY));
        };
        bool found = false;
        // The cheapest choice comes first: if the vehicle already stands beside the target, cell
        // keeps its own position. Next comes the piece just dug, then the nearest free dug
        // neighbour.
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
                // Scaling by 10 keeps the half of the shorter side from being lost in whole
                // numbers: differences 3 and 1 give 35 against 30 for 3 and 0, where unscaled both
                // would be 3.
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
    // The cell is kept in bytes, which is enough for map coordinates from 0 to 255.
    workCellX = uint8_t(cell.x);
    workCellY = uint8_t(cell.y);
    workCellLayer = uint8_t(cell.z);
    return workCellX;
}

bool CBuilderVehicle::FindSiteWorkCell(CPoint3& out)
{
    auto* target = dynamic_cast<CMapObject*>(site);
    if (!target)
        return false;
    const uint32_t word = target->GetOccupiedMask(siteDirection);
    CellRect bounds;
    GetFootprintBounds(ExpandNibbleMask(word), siteX - FootprintAnchorColumn(word) - 1,
                       siteY - FootprintAnchorRow(word) - 1, bounds);
    // Underground sites use the fixed ground level, since HeightGrid describes the surface.
    int32_t level = siteLayer == 0 ? HeightGrid.Get(siteX, siteY) : kGroundLevel;
    int32_t second = 0;
    int32_t rect[4];
    WorldRect(rect);
    CalcFootprintGroundLevel(bounds.left, bounds.top, bounds.right - 1, bounds.bottom - 1,
                             ::WorldRect{rect[0], rect[1], rect[2], rect[3]}, level, second);
    // Units are not to wait on the cells where the building takes its deliveries.
    auto* docks = dynamic_cast<CBuilding*>(site);
    // While a construction site stands there, the dock cells must come from the building that will
    // replace it.
    if (docks && docks->IsConstructionSite())
        docks = dynamic_cast<CBuilding*>(building);
    int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    if (docks)
        GetDockCells(*docks, siteX, siteY, siteDirection, x1, y1, x2, y2);
    // A dock that was not found stays at -1 and so excludes no cell.
    const int32_t excluded1 = x1 < 0 ? -1 : PackCell(x1, y1), excluded2 = x2 < 0 ? -1 : PackCell(x2, y2);
    const int32_t movement = GetMovementClass();
    const int32_t passKind = movement == 16 ? 2 : (movement == 0 ? 0 : 1);
    int32_t packed = -1;
    // The movement class's mask lets in ground this builder's own terrain times may not (a shore, say).
    const int32_t layer = siteLayer;
    auto canStand = [this, layer](int32_t x, int32_t y) { return CanEnterTerrainAt(x, y, layer); };
    if (!target->FindFlatAdjacentCell(siteX, siteY, siteLayer, siteDirection, position, passKind, level, excluded1,
                                      excluded2, packed, canStand))
        return false;
    out = CPoint3{uint16_t(PackedCellX(packed)), uint16_t(PackedCellY(packed)), siteLayer};
    return true;
}

bool CBuilderVehicle::IsUsableWorkCell(int32_t x, int32_t y, int32_t layer)
{
    const CWorld* world = player ? player->GetWorld() : nullptr;
    if (world && !world->Contains(x, y))
        return false;
    // Guards the grid lookups even when no world is known and the test above was skipped.
    if (x < 0 || y < 0 || x > 255 || y > 255)
        return false;
    const uint32_t word = CellGrid.Get(x, y);
    const bool passable =
        layer == 0 ? CellKind(word) < 8 && CellKind(word) != kKindLavaShore : layer == 1 && (word & kCellTunnelLevel);
    if (!passable || mode != kBuildTrench)
        return passable;
    // The slope the trench will leave, not the present one.
    int32_t corner[4];
    // The four corners of the tile, in order around it. They reach one point past the cell, to x +
    // 1 and y + 1.
    const int32_t points[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        const int32_t px = x + points[i][0], py = y + points[i][1];
        corner[i] = layer == 0 ? HeightGrid.Get(px, py) : kGroundLevel;
        // A planned target takes the place of the present height. With corners of 40 each and a
        // change to 20 at (x + 1, y), the slope test sees 40, 20, 40, 40. FindLineWorkCell must
        // have filled heightChanges with the plan beforehand.
        for (const HeightChange& change : heightChanges)
            if (change.x == px && change.y == py) {
                corner[i] = change.target;
                break;
            }
    }
    return IsTileSlopeAcceptable(corner[0], corner[1], corner[2], corner[3]) != 0;
}

bool CBuilderVehicle::IsFreeWorkCell(int32_t x, int32_t y, int32_t layer) const
{
    const bool own = x == (position.x >> kCellShift) && y == (position.y >> kCellShift);
    return own || CellOccupancy(CellGrid.Get(x, y), layer) == 0;
}

bool CBuilderVehicle::FindLineWorkCell(CPoint3& out)
{
    const bool trench = mode == kBuildTrench;
    // The planned trench heights are only borrowed for the slope test.
    CHeightChangeArray savedChanges;
    const int32_t savedCounter = workCounter;
    if (trench) {
        // heightChanges may belong to a piece in progress, so it is copied out before the plan
        // overwrites it.
        for (const HeightChange& change : heightChanges)
            savedChanges.Add(change);
        heightChanges.SetSize(0);
        // The planning depends on workCounter, so it gets the type record's value for the search
        // and its own value back afterwards.
        workCounter = RecordAt(224);
        PlanTrenchHeightChanges();
    }
    // Found or not, the restore below must run, so there is no early return from here.
    const bool found = SearchLineWorkCell(out);
    if (trench) {
        heightChanges.SetSize(0);
        for (const HeightChange& change : savedChanges)
            heightChanges.Add(change);
        workCounter = savedCounter;
    }
    return found;
}

// The line must not be empty, as its first cell is read at once. Preferred cells are tried first
// and must be free; the square search after them may settle for a held one.
bool CBuilderVehicle::SearchLineWorkCell(CPoint3& out)
{
    const int32_t layer = position.z >> kLayerShift;
    const CPoint3 first = line[0];
    const int32_t px = first.x, py = first.y;
    auto take = [&](int32_t x, int32_t y) {
        if (!IsUsableWorkCell(x, y, layer) || !IsFreeWorkCell(x, y, layer))
            return false;
        out = CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)};
        return true;
    };
    // The trench has turned, since the first cell differs from previousCell in both x and y. The
    // cell beyond it, seen from lastCell, is tried: with previousCell (9, 10), lastCell (10, 10)
    // and first cell (10, 11) that is (10, 12).
    if (mode == kBuildTrench && previousCell.z != 0 && px != previousCell.x && py != previousCell.y) {
        const int32_t x = px == lastCell.x ? px : (px < lastCell.x ? px - 1 : px + 1);
        const int32_t y = px == lastCell.x ? (py < lastCell.y ? py - 1 : py + 1) : py;
        if (take(x, y))
            return true;
    }
    if (mode == kBuildTrench || mode == kBuildFlatTerrain) {
        // Once a piece is done, the vehicle works from the cell it finished last, or for a trench
        // from the one before that.
        if (lastCell.z != 0) {
            if (take(lastCell.x, lastCell.y))
                return true;
            if (mode == kBuildTrench && previousCell.z != 0 && take(previousCell.x, previousCell.y))
                return true;
        } else if (line.GetSize() >= 2) {
            // At the start of a line the vehicle stands behind it, away from the second cell: for
            // (5, 5) followed by (6, 5) it takes (4, 5).
            const CPoint3& second = line[1];
            int32_t x = px, y = py;
            if (second.x == px)
                y += second.y > py ? -1 : 1;
            else
                x += second.x > px ? -1 : 1;
            if (take(x, y))
                return true;
        }
    }
    int32_t rect[4];
    WorldRect(rect);
    auto square = [&](int32_t radius, bool borderOnly) {
        NearestCell choice;
        for (int32_t y = std::max(py - radius, rect[1]); y <= std::min(py + radius, rect[3] - 1); ++y)
            for (int32_t x = std::max(px - radius, rect[0]); x <= std::min(px + radius, rect[2] - 1); ++x) {
                if (x == px && y == py)
                    continue;
                // Used for radius 2, where the inner cells were already tried with radius 1, so
                // only the outer ring is left.
                if (borderOnly && std::abs(x - px) != radius && std::abs(y - py) != radius)
                    continue;
                // The same rule as the wall case of CanWorkFrom; if they differed, the vehicle
                // could be sent to a cell from which it may not build.
                if (mode == kBuildWall && (!IsOrthogonallyAdjacent(x, y, first) ||
                                           (wallIsBuilding && LiesOnLinkLine(previousWallBuilding, first, x, y))))
                    continue;
                if (!IsUsableWorkCell(x, y, layer))
                    continue;
                const bool own = x == (position.x >> kCellShift) && y == (position.y >> kCellShift);
                const int32_t distance =
                    ApproxDistance2((x << kCellShift) + 128 - position.x, (y << kCellShift) + 128 - position.y);
                choice.Offer(x, y, layer, CellOccupancy(CellGrid.Get(x, y), layer), own, distance);
            }
        if (choice.found)
            out = choice.cell;
        return choice.found;
    };
    if (square(1, false))
        return true;
    // Only a trench may be worked from two cells away, as in CanWorkFrom.
    return mode == kBuildTrench && square(2, true);
}

void CBuilderVehicle::PlanPointLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CPoint3Array& out)
{
    TraceLine(PackCell(x1, y1), 0, PackCell(x2, y2), 0, mode == kBuildConvertCell ? kTraceWide : kTraceThin, out);
    const int32_t layer = position.z >> kLayerShift;
    // From here z no longer holds a layer but the cell test's result, with 0 for a cell that
    // cannot be worked.
    for (CPoint3& cell : out)
        cell.z = uint16_t(TestCell(cell.x, cell.y, layer, 0));
}

int32_t CBuilderVehicle::SetBuildLine(int32_t x1, int32_t y1, int32_t layer1, int32_t x2, int32_t y2, int32_t layer2)
{
    if (!IsInsideMap(x1, y1, layer1) || !IsInsideMap(x2, y2, layer2))
        return 0;
    if (IsPointMode()) {
        // Point work is done on the ground only.
        if (layer1 == 1 || layer2 == 1)
            return 0;
        if (line.GetSize() == 0) {
            PlanPointLine(x1, y1, x2, y2, line);
            int32_t workable = 0;
            // Only the leading unworkable cells are dropped. Results 0, 0, 1, 0, 1 leave 1, 0, 1;
            // the 0 in the middle stays until NextWorkPiece tests it again. If no cell is workable
            // the line is emptied and the request refused.
            while (workable < line.GetSize() && line[workable].z == 0)
                ++workable;
            if (workable == line.GetSize()) {
                line.SetSize(0);
                return 0;
            }
            // Copies toward the front in rising order, so no cell is overwritten before it has
            // been moved.
            for (int32_t i = 0; i + workable < line.GetSize(); ++i)
                line[i] = line[i + workable];
            line.SetSize(line.GetSize() - workable);
        } else {
            // Cells added to a line already in work are not trimmed, and the call succeeds even if
            // none of them is workable; NextWorkPiece passes over those.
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
        // pieceIndex is left alone, so the tunnel goes on at its present piece and reaches the new
        // cells later.
        if (line.GetSize() > 0) {
            CPoint3Array more;
            plan(more);
            Append(line, more);
            return 1;
        }
        pieceIndex = 0;
        plan(line);
        // Starts at the first cell still to dig. When the whole plan is dug already, the line is
        // freed and the request refused.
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
        // An unworkable point is refused only as the first one, so the line starts with a workable
        // cell. Later points are kept with z 0 and tested again when their turn comes.
        if (line.GetSize() == 0 && result == 0)
            return 0;
        line.Add(CPoint3{uint16_t(x), uint16_t(y), uint16_t(result)});
        return 1;
    }
    if (IsTunnelMode() && layer == 1) {
        if (IsDug(x, y) || TunnelGrid.Get(x, y) == kTunnelRockByte)
            return 0;
        line.Add(CPoint3{uint16_t(x), uint16_t(y), 1});
        // Only the first cell resets the index; doing so for later ones would send the tunnel back
        // to its start.
        if (line.GetSize() == 1)
            pieceIndex = 0;
        return 1;
    }
    return 0;
}

// Asks without changing the line. Point modes return the cell test's own value, so callers should
// test for nonzero; building and bridge modes give 0.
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

// The line must hold at least one cell, which the callers check, or the new size would be
// negative.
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
        // previousCell must take the old lastCell before the next line replaces it. The z of 1
        // marks a remembered cell as valid.
        previousCell = lastCell;
        lastCell = CPoint3{line[0].x, line[0].y, 1};
        RemoveFirstLineCell();
        if (mode == kBuildWall && wallIsBuilding) {
            // Wall buildings stand more than 3 cells apart, except the last one of the line.
            while (line.GetSize() > 0) {
                CPoint3& first = line[0];
                // Tested again because the map may have changed since the line was planned.
                first.z = uint16_t(TestCell(first.x, first.y, layer, 1));
                const int32_t dx = std::abs(first.x - lastCell.x), dy = std::abs(first.y - lastCell.y);
                const int32_t distance = std::max(dx, dy) + std::min(dx, dy) / 2;
                // With differences 3 and 1 the distance is 3 and the cell is dropped; with 3 and 2
                // it is 4 and the cell is taken. The last cell is taken at any distance if it
                // passes the test.
                if (first.z != 0 && (line.GetSize() == 1 || distance > 3))
                    return 1;
                RemoveFirstLineCell();
            }
            return 0;
        }
        // Cells that have become unworkable are dropped until one passes; 0 tells the caller that
        // the line is used up.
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
        // A finished ramp has laid no piece, so the index stays where it is; moving it after the
        // start ramp would skip the first piece.
        if (!startRamp && !endRamp) {
            pieceIndex = next;
            if (pieceIndex >= line.GetSize())
                line.SetSize(0);
        }
        // Called even when the line has just been freed, because the end ramp may still be due. It
        // also clears the ramp flags, so the test above has to come first.
        return NextBridgeStep();
    }
    if (IsTunnelMode()) {
        // Passes over cells that are dug by now or were not planned on the tunnel layer.
        for (pieceIndex = next; pieceIndex < line.GetSize(); ++pieceIndex)
            if (line[pieceIndex].z == 1 && !IsDug(line[pieceIndex].x, line[pieceIndex].y))
                return 1;
        line.SetSize(0);
        return 0;
    }
    return 0;
}
