// The places where units enter and leave a building (its mesh points 20, 21, 46, 47 and 48), the destination
// point a unit coming out is sent to, and the exit corridor shown again on the minimap once a unit has left.
#include "buildings/building.h"
#include "buildings/building_world_clip.h"

#include "foundation/math_tables.h"
#include "objects/footprint.h"
#include "objects/map_cells.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kEntryPoint = 20;
constexpr int kInnerExitPoint = 46;
constexpr int kOuterExitPoint = 47;
constexpr int kExitPoint = 48;

// A missing mesh or an index out of range gives 0, so PlaceOf then answers the building's own
// facing.
uint8_t PointDirection(const CMesh* mesh, int index)
{
    return mesh && index >= 0 && index < kMeshSlotCount ? mesh->block.slots[size_t(index)].direction : 0;
}

bool HasPoint(const CMesh* mesh, int index)
{
    CPoint3 unused;
    return mesh && mesh->GetSlot(index, unused);
}

// A mesh point of a building standing at `at` facing `facing`; a point the mesh lacks is the building's own
// place, so that no caller ever works with the absent marker as an offset.
void PlaceOf(const CMesh* mesh, int index, const CPoint3& at, uint8_t facing, CPoint3& out, uint8_t& direction)
{
    out = at;
    CPoint3 offset;
    if (CMesh::GetSlotTransformed(mesh, index, facing, offset)) {
        // Offsets are unsigned 16-bit values, so a negative one works by wrapping: 0x0500 + 0xFF00
        // is cut back to 0x0400, one cell less.
        out.x = uint16_t(out.x + offset.x);
        out.y = uint16_t(out.y + offset.y);
        out.z = uint16_t(out.z + offset.z);
    }
    // Directions run over 256 steps a turn and wrap: facing 192 plus a point direction of 128
    // gives 64.
    direction = uint8_t(facing + PointDirection(mesh, index));
}

// Keeps the cell in the high byte and sets the low byte to 128, so 0x0512 becomes 0x0580; z stays
// as it is.
void SnapToCellCentre(CPoint3& point)
{
    point.x = uint16_t((point.x & 0xFF00) | 0x80);
    point.y = uint16_t((point.y & 0xFF00) | 0x80);
}

// On layer 0 the cell kind decides, with ships needing a water kind. Lower layers have one bit
// each in the cell word, bit 19 for layer 1; the limit of 14 keeps the shift within 31.
bool IsPassable(uint32_t word, int32_t layer, bool ships)
{
    if (layer == 0) {
        const int kind = CellKind(word);
        return ships ? kind >= kKindWaterFirst && kind <= kKindWaterLast : kind <= 7;
    }
    return layer < 14 && (word & (1u << (18 + layer))) != 0;
}

// A cell units may be sent to: inside the world (tested before the cell word is read), passable and either free
// (`freeOnly`) or at least not under a building.
bool IsFreeCell(const WorldClip& bounds, int32_t x, int32_t y, int32_t layer, bool ships, bool freeOnly)
{
    if (!bounds.Has(x, y))
        return false;
    const uint32_t word = CellGrid.Get(x, y);
    const int occupancy = CellOccupancy(word, layer);
    // Occupancy 4 is what a standing building writes into its cells through ApplyFootprint.
    return IsPassable(word, layer, ships) && (freeOnly ? occupancy == 0 : occupancy != 4);
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so opposite directions project equally far.
int32_t RoundHalfAway(float value)
{
    return int32_t(std::lround(value));
}

} // namespace

// An eighth is 32 steps: 15 goes to 0, 16 to 32, and 250 wraps round to 0.
uint8_t RoundToEighth(uint8_t direction)
{
    const uint8_t base = uint8_t(direction & ~31);
    return (direction & 31) < 16 ? base : uint8_t(base + 32);
}

void CBuilding::GetEntryPointByIndex(CPoint3& out, uint8_t& direction, int32_t index)
{
    // Only the lowest bit of the index counts, so the result is mesh point 20 or 21 for any number
    // passed.
    PlaceOf(mesh, kEntryPoint + (index & 1), position, orientation[kDirection], out, direction);
    direction = RoundToEighth(direction);
}

void CBuilding::GetDockPointByIndex(int32_t index, CPoint3& out, uint8_t& direction)
{
    // Unlike the entry points this clamps the index, and index 2 reaches mesh point 22.
    PlaceOf(mesh, kEntryPoint + std::clamp(index, 0, 2), position, orientation[kDirection], out, direction);
    direction = RoundToEighth(direction);
}

void CBuilding::GetNextEntryPoint(CPoint3& out, uint8_t& direction, int32_t index)
{
    // Index -1 takes the two entry points in turn, with serviceEnabled as the memory of whose turn
    // it is; an explicit index leaves that flag alone.
    if (index == -1) {
        index = serviceEnabled ? 1 : 0;
        serviceEnabled = serviceEnabled ? 0 : 1;
    }
    index &= 1;
    GetEntryPointByIndex(out, direction, index);
    const int32_t x = out.x >> 8, y = out.y >> 8, layer = out.z >> 13;
    const uint32_t word = CellGrid.Get(x, y);
    // The other entry point is used only when this one's cell is closed to ground units or under a
    // building, and only if the mesh has it. Otherwise the blocked point is still the answer, and
    // the second one is not tested.
    const bool blocked = !IsPassable(word, layer, false) || CellOccupancy(word, layer) == 4;
    if (blocked && HasPoint(mesh, kEntryPoint + 1 - index))
        GetEntryPointByIndex(out, direction, 1 - index);
}

void CBuilding::GetInnerExitPoint(CPoint3& out, uint8_t& direction)
{
    PlaceOf(mesh, kInnerExitPoint, position, orientation[kDirection], out, direction);
    SnapToCellCentre(out);
    direction = RoundToEighth(direction);
}

void CBuilding::GetOuterExitPoint(CPoint3& out, uint8_t& direction)
{
    PlaceOf(mesh, kOuterExitPoint, position, orientation[kDirection], out, direction);
    SnapToCellCentre(out);
    direction = RoundToEighth(direction);
}

void CBuilding::GetOuterExitPoint(CPoint3& out)
{
    uint8_t direction = 0;
    GetOuterExitPoint(out, direction);
}

void CBuilding::GetExitCell(CPoint3& out, uint8_t& direction)
{
    PlaceOf(mesh, kExitPoint, position, orientation[kDirection], out, direction);
    SnapToCellCentre(out);
    direction = RoundToEighth(direction);
}

void CBuilding::GetExitPoint(CPoint3& out, uint8_t& direction)
{
    // Unlike GetExitCell, this keeps the exact point and the unrounded direction.
    PlaceOf(mesh, kExitPoint, position, orientation[kDirection], out, direction);
}

void CBuilding::GetExitPointAt(const CPoint3& at, uint8_t facing, CPoint3& out, uint8_t& direction)
{
    // Place and facing come from the caller, so the answer does not depend on where the building
    // stands now.
    PlaceOf(mesh, kExitPoint, at, facing, out, direction);
}

// Aims a few cells ahead of the exit and takes the first free cell there or in growing squares
// around it; a passage on layer 1 steps ahead cell by cell instead. The result holds cell numbers
// and a layer, not map units as the other points here do.
void CBuilding::ComputeDefaultDestination(CPoint3& out)
{
    CPoint3 start;
    uint8_t direction = 0;
    int32_t distance = 3;
    if (buildingType == kSupplyCenter || buildingType == kTransportCenter) {
        // The landing zone lies ahead of mesh point 48, along the building's own direction.
        uint8_t unused = 0;
        PlaceOf(mesh, kExitPoint, position, orientation[kDirection], start, unused);
        direction = orientation[kDirection];
        distance = buildingType == kSupplyCenter ? 4 : 3;
    } else {
        GetOuterExitPoint(start, direction);
        distance = IsFactory() ? 4 : 3;
    }
    const WorldClip bounds(*this);
    const int32_t layer = position.z >> 13;
    const int32_t sx = start.x >> 8, sy = start.y >> 8;

    if (buildingType == kPassage && layer == 1) {
        static const int8_t kQuarter[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        // The rounded direction picks the quarter by whole division: 64 and 96 both give 1, a step
        // along +x.
        const int8_t* step = kQuarter[direction / 64];
        int32_t x = sx, y = sy;
        // Goes up to two cells ahead and stops before the first closed one; cells with units in
        // them are accepted, only buildings block.
        for (int i = 0; i < 2 && IsFreeCell(bounds, x + step[0], y + step[1], layer, false, false); ++i) {
            x += step[0];
            y += step[1];
        }
        // With no step possible ahead, the first open side neighbour is taken; if there is none,
        // the start cell itself is the answer.
        if (x == sx && y == sy) {
            static const int8_t kAround[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
            for (const auto& around : kAround)
                if (IsFreeCell(bounds, sx + around[0], sy + around[1], layer, false, false)) {
                    x = sx + around[0];
                    y = sy + around[1];
                    break;
                }
        }
        out = CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)};
        return;
    }

    const bool ships = buildingType == kShipyard;
    // Direction 0 points to smaller y, hence the minus for the cosine: direction 64 at distance 3
    // aims at (sx + 3, sy).
    const int32_t px = sx + RoundHalfAway(float(distance) * SinTable[direction]);
    const int32_t py = sy - RoundHalfAway(float(distance) * CosTable[direction]);
    // Writes the result only when the cell is free, so a failed try leaves it untouched.
    auto take = [&](int32_t x, int32_t y) {
        if (!IsFreeCell(bounds, x, y, layer, ships, true))
            return false;
        out = CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)};
        return true;
    };
    if (take(px, py))
        return;
    // Square rings of radius 1 to 4, nearest first, rows before columns. The ends are cut to the
    // world, and a row or column wholly outside it is skipped.
    for (int32_t r = 1; r <= 4; ++r) {
        const int32_t left = std::max(px - r, bounds.left), right = std::min(px + r, bounds.right - 1);
        const int32_t top = std::max(py - r, bounds.top), bottom = std::min(py + r, bounds.bottom - 1);
        for (int32_t row : {py - r, py + r})
            if (row >= bounds.top && row < bounds.bottom)
                for (int32_t x = left; x <= right; ++x)
                    if (take(x, row))
                        return;
        for (int32_t column : {px - r, px + r})
            if (column >= bounds.left && column < bounds.right)
                for (int32_t y = top; y <= bottom; ++y)
                    if (take(column, y))
                        return;
    }
    // Nothing free nearby: the projected cell, kept inside the world near its edge.
    out = CPoint3{uint16_t(std::clamp(px, bounds.left, std::max(bounds.left, bounds.right - 1))),
                  uint16_t(std::clamp(py, bounds.top, std::max(bounds.top, bounds.bottom - 1))), uint16_t(layer)};
}

// The building's dot comes back on the footprint cells the unit drove over, from the inner point towards the
// outer one.
void CBuilding::ReportExitCorridor()
{
    // Both points must exist, because PlaceOf would put a missing one at the building's own place
    // and the corridor would start or end there.
    if (!HasPoint(mesh, kInnerExitPoint) || !HasPoint(mesh, kOuterExitPoint))
        return;
    CPoint3 inner, outer;
    uint8_t unused = 0;
    PlaceOf(mesh, kInnerExitPoint, position, orientation[kDirection], inner, unused);
    PlaceOf(mesh, kOuterExitPoint, position, orientation[kDirection], outer, unused);
    const int32_t ix = inner.x >> 8, iy = inner.y >> 8, ox = outer.x >> 8, oy = outer.y >> 8;
    int32_t dx = 0, dy = 0;
    // Points in one row or column give the step directly; otherwise the angle between them is
    // taken to a quarter, so 40 gives +x. One of dx and dy is always non-zero, which the loop
    // below needs to end.
    if (iy == oy) {
        dx = ox >= ix ? 1 : -1;
    } else if (ix == ox) {
        dy = oy >= iy ? 1 : -1;
    } else {
        const uint8_t angle =
            DirectionOfDelta(int32_t(outer.x) - int32_t(inner.x), int32_t(outer.y) - int32_t(inner.y));
        if (angle <= 32 || angle > 224)
            dy = -1;
        else if (angle <= 96)
            dx = 1;
        else if (angle <= 160)
            dy = 1;
        else
            dx = -1;
    }
    const uint32_t word = GetDirectionMask(orientation[kDirection]);
    // The mask's anchor cell lies on the building's cell, so this is where mask cell (0, 0) falls
    // on the map.
    const int32_t originX = (position.x >> 8) - FootprintAnchorColumn(word);
    const int32_t originY = (position.y >> 8) - FootprintAnchorRow(word);
    const int32_t layer = position.z >> 13;
    // Ends at the first cell outside the footprint, so at most four cells are shown, and none if
    // the inner point itself lies outside.
    for (int32_t x = ix, y = iy;; x += dx, y += dy) {
        const int32_t column = x - originX, row = y - originY;
        if (column < 0 || row < 0 || column > 3 || row > 3 || !FootprintHasCell(word, row, column))
            return;
        ShowCellOnMinimap(64, x, y, layer, 1);
    }
}
