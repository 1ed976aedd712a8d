// The level plan of a flier: which altitude level it takes over each cell of its queued path. A forward pass
// narrows each cell's band to the levels reachable from the previous cell (widening bands behind it when the
// path is blocked), the last cell takes the level nearest its goal height, and a backward pass follows the
// straight line toward it. The first six cells ahead are written to AltitudeQueue and reserved.
#include "vehicles/vehicle.h"

#include "world/world_grids.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kMaxCells = 19;
// Widening steps of one plan before it gives up; far above what any path of 18 cells needs.
constexpr int kWideningLimit = 4096;

struct PlanCells
{
    int32_t count = 0;
    int32_t x[kMaxCells] = {};
    int32_t y[kMaxCells] = {};
    int32_t base[kMaxCells] = {}; // H: twice the flight base
    uint16_t band[kMaxCells] = {};
    bool change[kMaxCells] = {};
    bool rising[kMaxCells] = {};

    // How many levels higher cell to lies than cell from.
    int32_t Rise(int32_t from, int32_t to) const { return (base[to] - base[from]) / 64; }
    uint16_t Blocked(int32_t i) const { return BlockedLevels(x[i], y[i]); }
};

int32_t ByteOf(uint64_t queue, int32_t i)
{
    return int32_t((queue >> (8 * i)) & 0xFF);
}

} // namespace

uint8_t AltitudeByteOfBand(uint16_t band, bool rising)
{
    if ((band & 0x7FFF) == 0)
        return 0;
    const int32_t lo = std::countr_zero(uint16_t(band & 0x7FFF));
    const int32_t hi = 15 - std::countl_zero(uint16_t(band & 0x7FFF));
    const int32_t entry = rising ? lo : hi;
    const int32_t exit = rising ? hi : lo;
    return uint8_t(((exit + 1) << 4) | (entry + 1));
}

int32_t CVehicle::PlanAltitudeLevels(int32_t x, int32_t y, bool& ownCellFull)
{
    ownCellFull = false;
    PlanCells p;
    p.count = std::min(PathCount(pathQueue), kMaxCells - 1);
    p.x[0] = x;
    p.y[0] = y;
    uint64_t queue = pathQueue;
    for (int32_t i = 1; i <= p.count; ++i) {
        p.x[i] = p.x[i - 1] + DirectionDx[PathDirection(queue)];
        p.y[i] = p.y[i - 1] + DirectionDy[PathDirection(queue)];
        queue = PopPath(queue);
    }
    for (int32_t i = 0; i <= p.count; ++i)
        p.base[i] = FlightBaseHeight(p.x[i], p.y[i]);

    const bool landed = altitudeQueue == 0;
    const int32_t a = int32_t(altitudeQueue & 15) - 1;
    const int32_t storedNext = int32_t((altitudeQueue >> 4) & 15);
    const int32_t b = storedNext != 0 ? storedNext - 1 : a;

    // Cells with a byte already keep its band; first is the first without one.
    int32_t first = 1;
    auto loadPlannedCells = [&] {
        first = 1;
        for (int32_t i = 1; i <= p.count && i < 8; ++i) {
            const int32_t byte = ByteOf(altitudeQueue, i);
            if (byte == 0)
                break;
            const int32_t entry = (byte & 15) - 1;
            const int32_t exit = (byte >> 4) != 0 ? (byte >> 4) - 1 : entry;
            p.band[i] = LevelSpan(entry, exit);
            p.change[i] = entry != exit;
            p.rising[i] = entry < exit;
            first = i + 1;
        }
    };
    auto initOwnCell = [&](bool widening) {
        p.rising[0] = !landed && a < b;
        if (!widening) {
            p.band[0] = LevelSpan(a, b);
            p.change[0] = a != b;
        } else if (!landed) {
            HoldAltitudeLevels(0, x, y, a, a, 1);
            int32_t changed = 0;
            p.band[0] = WidenLevelBand(LevelSpan(a, b), p.Blocked(0), changed, 1);
            p.change[0] = changed != 0;
            HoldAltitudeLevels(1, x, y, a, a, 1);
        } else {
            const uint16_t blocked = p.Blocked(0);
            uint16_t band = 0;
            for (int32_t level = 0; level < kAltitudeLevels; ++level) {
                if (blocked & LevelSpan(0, level + 1))
                    break;
                band = uint16_t(band | (1u << level));
            }
            p.band[0] = band;
            p.change[0] = band != 0;
        }
    };

    bool widening = landed;
    int32_t cut = -1;
    int32_t effort = 0;
    loadPlannedCells();
    initOwnCell(widening);
    for (int32_t passes = 0;; ++passes) {
        const int32_t end = cut >= 0 ? std::min(cut, p.count) : p.count;
        int32_t i = first;
        bool stopped = false;
        bool failed = false;
        while (i <= end) {
            p.band[i] = ReachableLevels(p.band[i - 1], p.Blocked(i), p.Rise(i - 1, i), 1, 1);
            p.change[i] = false;
            p.rising[i] = false;
            if (p.band[i] != 0) {
                ++i;
                continue;
            }
            if (!widening) {
                stopped = true;
                break;
            }
            int32_t k = i - 1;
            for (; k >= 0; --k) {
                if (p.change[k]) {
                    p.change[k] = false;
                    continue;
                }
                int32_t changed = 0;
                p.band[k] = WidenLevelBand(p.band[k], p.Blocked(k), changed, 1);
                if (changed) {
                    p.change[k] = true;
                    break;
                }
            }
            if (k < 0 || ++effort > kWideningLimit) {
                failed = true;
                break;
            }
            i = k + 1;
        }
        if (!stopped && !failed)
            break;
        if (passes > 2 * kMaxCells + 4) {
            cut = 0;
            break;
        }
        if (stopped) {
            if (first > 1) {
                // The planned cells ahead do not join the rest of the path: plan them anew from the own cell.
                ReleasePlannedLevels(x, y);
                loadPlannedCells();
            } else {
                widening = true;
            }
            initOwnCell(widening);
            continue;
        }
        cut = i - 1;
        if (!landed)
            widening = false;
        initOwnCell(widening);
    }
    const int32_t last = cut >= 0 ? std::min(cut, p.count) : p.count;
    if (last == 0) {
        ownCellFull = p.band[0] == 0;
        return 0;
    }

    // The last cell: the level nearest the goal's height.
    int32_t target = 4;
    if ((pathQueue & kPathReachesGoal) && last == p.count) {
        const int32_t goalLevel = goalFlags & 3;
        target = goalLevel == 3 ? 14 : goalLevel != 0 ? 0 : 4;
    }
    const int32_t lastLevel = NearestLevel(p.band[last], target);
    p.band[last] = lastLevel >= 0 ? uint16_t(1u << lastLevel) : 0;

    // Backward along the straight line from the cell before first to the last cell.
    const int32_t before = first - 1;
    const int32_t beforeEntry = before == 0 ? (landed ? 0 : a) : (ByteOf(altitudeQueue, before) & 15) - 1;
    const int32_t s = beforeEntry + p.base[before] / 64;
    const int32_t e = lastLevel + p.base[last] / 64;
    for (int32_t k = last - 1; k >= first; --k) {
        const uint16_t blocked = p.Blocked(k);
        const uint16_t fromAhead = ReachableLevels(p.band[k + 1], blocked, p.Rise(k + 1, k), 1, 1);
        if (p.change[k]) {
            const uint16_t fromBehind = ReachableLevels(p.band[k - 1], blocked, p.Rise(k - 1, k), 1, 1);
            p.band[k] = ShortestLevelSpan(fromBehind, p.band[k], fromAhead);
        } else {
            const int32_t t = std::clamp(s + (k - first + 1) * (e - s) / (last - first + 1) - p.base[k] / 64, 0, 14);
            const int32_t level = NearestLevel(uint16_t(p.band[k] & fromAhead), t);
            p.band[k] = level >= 0 ? uint16_t(1u << level) : 0;
        }
    }

    // The cell before first leaves toward first's band.
    if (first >= 1 && p.change[before]) {
        int32_t byte = ByteOf(altitudeQueue, before);
        if (byte != 0) {
            const int32_t exit = (byte >> 4) != 0 ? (byte >> 4) - 1 : (byte & 15) - 1;
            HoldAltitudeLevels(0, p.x[before], p.y[before], (byte & 15) - 1, exit, 1);
        } else {
            byte = 1;
        }
        const int32_t entry = (byte & 15) - 1;
        const uint16_t reach = ReachableLevels(p.band[first], p.Blocked(before), p.Rise(first, before), 1, 1);
        const int32_t nearest = NearestLevel(reach, entry);
        const int32_t exit = nearest >= 0 ? nearest : entry;
        byte = ((exit + 1) << 4) | (entry + 1);
        altitudeQueue = (altitudeQueue & ~(uint64_t(0xFF) << (8 * before))) | (uint64_t(byte) << (8 * before));
        HoldAltitudeLevels(1, p.x[before], p.y[before], entry, exit, 1);
    }

    // The cells ahead, as far as byte 6.
    for (int32_t i = first; i <= std::min(last, 6); ++i) {
        const uint16_t band = p.band[i];
        if (band == 0)
            break;
        const uint64_t byte = AltitudeByteOfBand(band, p.rising[i]);
        altitudeQueue = (altitudeQueue & ~(uint64_t(0xFF) << (8 * i))) | (byte << (8 * i));
        HoldAltitudeLevels(1, p.x[i], p.y[i], int32_t(byte & 15) - 1, int32_t(byte >> 4) - 1, 1);
    }
    return last;
}
