// The flyers' searches: the straight line and the flood fill over the air classes of AirGrid.
#include "world/path_search.h"

#include <cstdlib>
#include <vector>

namespace {

int AirClass(int x, int y)
{
    return AirGrid.Get(x, y) >> 12;
}

// The cost of moving from a cell of air class o into one of class m beyond the class itself: steep descents
// cost four times what climbs do.
int Climb(int o, int m)
{
    if (m < o - 1)
        return (o - m - 1) * o * 4;
    if (m > o + 1)
        return (m - o + 1) * o;
    return 0;
}

// The fill's sorted list as buckets by cost: a step costs at most 14 + 6 * 14 * 4 + 64 = 414, so every entry
// waiting lies within 512 of the cost being taken and a ring of 512 buckets holds them apart. Each bucket is a
// stack: the newest entry of a cost is taken first, as the list puts a new or improved entry before those of
// equal cost. An improved entry leaves its old copy behind, skipped when met.
struct AirEntry
{
    uint16_t cell;
    uint16_t cost;
};
constexpr int kBuckets = 512;
std::vector<AirEntry> buckets[kBuckets];

} // namespace

StepSequence TraceAirLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int dx = x1 - x0, dy = y1 - y0;
    StepSequence steps = 0;
    int x = x0, y = y0;
    for (int i = 0; i < kMaxSteps; ++i) {
        if (x == x1 && y == y1)
            return steps | kStepsEnded;
        int nx, ny, direction;
        if (std::abs(dx) > std::abs(dy)) {
            nx = x + (dx > 0 ? 1 : -1);
            ny = y0 + (nx - x0) * dy / dx;
            if (dx > 0)
                direction = ny < y ? 5 : ny > y ? 6 : 1;
            else
                direction = ny < y ? 4 : ny > y ? 7 : 3;
        } else {
            ny = y + (dy > 0 ? 1 : -1);
            nx = x0 + (ny - y0) * dx / dy;
            if (dy > 0)
                direction = nx < x ? 7 : nx > x ? 6 : 2;
            else
                direction = nx < x ? 4 : nx > x ? 5 : 0;
        }
        if (AirClass(nx, ny) == 15)
            return steps | kStepsEnded;
        steps = AddStep(steps, direction);
        x = nx;
        y = ny;
    }
    return steps;
}

StepSequence AppendSteps(StepSequence first, StepSequence second)
{
    const int n1 = StepCount(first);
    if (n1 == 0)
        return second != 0 ? second : first;
    if (second == 0)
        return first; // nothing to append: the first keeps its ended bit
    const int n2 = StepCount(second);
    const int take = std::min(n2, kMaxSteps - n1);
    StepSequence result = first & ((StepSequence(1) << (3 * n1)) - 1);
    for (int i = 0; i < take; ++i)
        result |= StepSequence(StepAt(second, i)) << (3 * (n1 + i));
    result |= StepSequence(n1 + take) << 59;
    result |= (first | second) & kStepsChanged;
    if (take == n2)
        result |= second & kStepsEnded;
    return result;
}

int32_t AirFloodFill(int32_t x, int32_t y, int32_t originX, int32_t originY)
{
    if (!CCellWordGrid::Contains(originX, originY))
        return 0;
    int32_t world[4];
    GetPathWorldRect(x, y, world);
    uint16_t* distance = DistanceGrid.Data();
    DistanceGrid.Fill(kDistanceUnvisited);
    for (auto& bucket : buckets)
        bucket.clear();
    const int unit = CCellWordGrid::Contains(x, y) ? y * kMapSize + x : -1;
    distance[originY * kMapSize + originX] = 0;
    buckets[0].push_back({uint16_t(originY * kMapSize + originX), 0});
    size_t waiting = 1;
    int current = 0;
    int best = 0xFFFF;
    int lastCost = 0;
    while (waiting > 0) {
        while (buckets[current % kBuckets].empty())
            ++current;
        const AirEntry entry = buckets[current % kBuckets].back();
        buckets[current % kBuckets].pop_back();
        --waiting;
        if (distance[entry.cell] != entry.cost)
            continue; // moved to a lower cost since
        if (best != 0xFFFF && lastCost > best)
            break;
        const int px = entry.cell % kMapSize, py = entry.cell / kMapSize;
        const int e = entry.cost;
        const int o = AirGrid[entry.cell] >> 12;
        for (int direction = 0; direction < 8; ++direction) {
            const int nx = px + DirectionDx[direction];
            const int ny = py + DirectionDy[direction];
            if (nx < world[0] || nx >= world[2] || ny < world[1] || ny >= world[3]) {
                DistanceGrid.At(nx, ny) = kDistanceWall;
                continue;
            }
            const int index = ny * kMapSize + nx;
            if (distance[index] == kDistanceWall)
                continue;
            const int m = AirGrid[index] >> 12;
            if (m == 15 || std::abs(m - o) >= 8)
                continue;
            int cost = m + Climb(o, m) + e;
            if (AirMarkGrid[index] != 0)
                cost += 64;
            lastCost = cost;
            // A distance never takes a marker's value, so the walk cannot mistake one for the other.
            if (cost >= distance[index] || cost >= kDistanceWall)
                continue;
            distance[index] = uint16_t(cost);
            buckets[cost % kBuckets].push_back({uint16_t(index), uint16_t(cost)});
            ++waiting;
            if (index == unit)
                best = cost;
        }
    }
    return best == 0xFFFF ? 0 : best;
}

StepSequence AirFloodSteps(int32_t x, int32_t y)
{
    StepSequence steps = 0;
    int cx = x, cy = y;
    int a = AirClass(cx, cy);
    int f = DistanceGrid.Get(cx, cy);
    for (int i = 0; i < kMaxSteps; ++i) {
        if (a == 15)
            break;
        const int mark = AirMarkGrid.Get(cx, cy) != 0 ? 64 : 0;
        int chosen = -1, chosenDistance = f;
        for (int direction = 0; direction < 8; ++direction) {
            const int nx = cx + DirectionDx[direction];
            const int ny = cy + DirectionDy[direction];
            const int r = AirClass(nx, ny);
            const int value = DistanceGrid.Get(nx, ny);
            if (std::abs(a - r) >= 8 || value >= chosenDistance)
                continue;
            if (value + Climb(r, a) + mark + a == f) {
                chosen = direction;
                chosenDistance = value;
            }
        }
        if (chosen < 0)
            break;
        steps = AddStep(steps, chosen);
        cx += DirectionDx[chosen];
        cy += DirectionDy[chosen];
        a = AirClass(cx, cy);
        f = chosenDistance;
        if (f == 0) {
            steps |= kStepsEnded;
            break;
        }
    }
    return steps;
}
