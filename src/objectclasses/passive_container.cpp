// Containers: where a carrier comes to take one, and how it must face there.
#include "objectclasses/passive.h"

#include "world/world_grids.h"

namespace {

// Front and back cells by quarter turn.
constexpr int kFrontDx[4] = {0, 1, 0, -1};
// Quarter 0 faces towards smaller y and quarter 1 towards larger x. The back cell is reached by
// subtracting the same step.
constexpr int kFrontDy[4] = {-1, 0, 1, 0};

// The kind class of a cell on a layer: the cell kind on layer 0; elsewhere 0 where the layer exists, else 15.
int32_t KindClass(int32_t x, int32_t y, int32_t layer)
{
    const uint32_t word = CellGrid.Get(x, y);
    if (layer == 0)
        return CellKind(word);
    // Layer 1 tests bit 19. The two answers fall on either side of the limit of 8 that
    // GetApproachPoint uses for an open cell.
    return (word & (1u << (18 + layer))) ? 0 : kKindBorder;
}

} // namespace

int32_t CPassive::GetApproachPoint(CPoint3& out, int32_t flying, uint8_t& direction)
{
    if (flying) {
        out = position;
        direction = orientation[kDirection];
        return 1;
    }
    const int32_t q = orientation[kDirection] / 64;
    const int32_t x = GetCellX();
    const int32_t y = GetCellY();
    const int32_t layer = GetLayer();
    const int32_t fx = x + kFrontDx[q], fy = y + kFrontDy[q];
    const int32_t bx = x - kFrontDx[q], by = y - kFrontDy[q];
    const bool frontOpen = KindClass(fx, fy, layer) < 8;
    const bool backOpen = KindClass(bx, by, layer) < 8;
    const int32_t f = CellOccupancy(CellGrid.Get(fx, fy), layer);
    const int32_t b = CellOccupancy(CellGrid.Get(bx, by), layer);
    // Both facings are rounded down to a multiple of 32: a direction of 100 gives 96 ahead and 224
    // behind.
    const uint8_t ahead = uint8_t(orientation[kDirection] & ~31);
    const uint8_t behind = uint8_t((orientation[kDirection] + 128) & ~31);
    auto answer = [&](int32_t cx, int32_t cy, uint8_t facing, int32_t result) {
        // The point is the cell's corner at 256 units per cell, with the container's own height.
        out.x = uint16_t(cx * 256);
        out.y = uint16_t(cy * 256);
        out.z = position.z;
        direction = facing;
        return result;
    };
    // An empty front cell is preferred, then an empty back cell, then either one held by something
    // other than a structure. If none will do, the back cell is still written out, with the answer
    // 0.
    if (f == 0 && frontOpen)
        return answer(fx, fy, ahead, 1);
    if (b == 0 && backOpen)
        return answer(bx, by, behind, 1);
    if (f != kOccupancyStructure && frontOpen)
        return answer(fx, fy, ahead, 1);
    if (b != kOccupancyStructure && backOpen)
        return answer(bx, by, behind, 1);
    return answer(bx, by, behind, 0);
}

int32_t CPassive::GetDockFacing(const CPoint3& unit, int32_t flying, uint8_t& direction, int32_t& height)
{
    const int32_t x = GetCellX();
    const int32_t y = GetCellY();
    const int32_t layer = GetLayer();
    const int32_t ux = unit.x >> kCellShift;
    const int32_t uy = unit.y >> kCellShift;
    const int32_t ulayer = unit.z >> kLayerShift;
    if (flying) {
        // A flying unit must be over the container's own cell and layer. Only this case sets
        // height, to 32 above the floor.
        if (ux != x || uy != y || ulayer != layer)
            return 0;
        direction = orientation[kDirection];
        height = FloorGrid.Get(layer, x, y) + 32;
        return 1;
    }
    if (ulayer != layer)
        return 0;
    const int32_t q = orientation[kDirection] / 64;
    // Quarters 1 and 3 lie along x, so the unit must stand directly left or right. From the left
    // it gets 192, from the right 64, the facings GetApproachPoint starts from.
    if (q == 1 || q == 3) {
        if (uy != y || (ux != x - 1 && ux != x + 1))
            return 0;
        direction = ux < x ? 192 : 64;
        return 1;
    }
    if (ux != x || (uy != y - 1 && uy != y + 1))
        return 0;
    direction = uy < y ? 0 : 128;
    return 1;
}
