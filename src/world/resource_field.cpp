#include "world/resource_field.h"

#include "world/world_grids.h"

#include <vector>

namespace {

// Visited marks stamped with a call number, so a call never clears the map-sized table (a field is a few cells,
// the table 65,536).
struct VisitMarks
{
    std::vector<uint32_t> stamps = std::vector<uint32_t>(size_t(kMapSize) * kMapSize, 0);
    uint32_t current = 0;
    std::vector<int32_t> stack;

    void NextCall()
    {
        if (++current == 0) {
            std::fill(stamps.begin(), stamps.end(), 0);
            current = 1;
        }
        stack.clear();
    }
};

} // namespace

int32_t SumResourceField(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The rectangle is the world's, inside the map space; the grid bounds keep a bad one from reaching outside.
    left = left < 0 ? 0 : left;
    top = top < 0 ? 0 : top;
    right = right > kMapSize ? kMapSize : right;
    bottom = bottom > kMapSize ? kMapSize : bottom;
    auto inside = [&](int32_t cx, int32_t cy) { return cx >= left && cx < right && cy >= top && cy < bottom; };
    if (!inside(x, y) || DetailGrid.Get(x, y) == 0)
        return 0;
    thread_local VisitMarks marks;
    marks.NextCall();
    int32_t sum = 0;
    marks.stamps[size_t(y) * kMapSize + size_t(x)] = marks.current;
    marks.stack.push_back(y * kMapSize + x);
    while (!marks.stack.empty()) {
        const int32_t cell = marks.stack.back();
        marks.stack.pop_back();
        const int32_t cx = cell % kMapSize, cy = cell / kMapSize;
        sum += DetailGrid.Get(cx, cy);
        const int32_t next[4][2] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
        for (const auto& n : next) {
            if (!inside(n[0], n[1]) || DetailGrid.Get(n[0], n[1]) == 0)
                continue;
            uint32_t& stamp = marks.stamps[size_t(n[1]) * kMapSize + size_t(n[0])];
            if (stamp == marks.current)
                continue;
            stamp = marks.current;
            marks.stack.push_back(n[1] * kMapSize + n[0]);
        }
    }
    return sum;
}
