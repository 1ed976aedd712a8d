// Altitude levels: the fifteen levels over each cell that fliers reserve in the world's level mask, the band
// arithmetic of the level plan (which levels a flier may use in the next cell), and a flier's own range of
// levels. Bands are 15-bit masks of 0-based levels; the stored form in AltitudeQueue is the level + 1.
#include "vehicles/vehicle.h"

#include "objects/map_object.h"
#include "world/world_grids.h"

#include <algorithm>

namespace {

// One bit for each level, 0 to 14; bit 15 stays clear in the bands built here.
constexpr uint16_t kAllLevels = 0x7FFF;

// Whether level l is the centre of 2 x margin + 1 free levels (levels outside 0-14 count as free).
bool FreeAround(uint16_t blocked, int32_t level, int32_t margin)
{
    // With margin 1, level 0 is tested at -1, 0 and 1; the index check drops -1, so the lowest and
    // highest levels need only one free neighbour.
    for (int32_t j = level - margin; j <= level + margin; ++j)
        if (j >= 0 && j < kAltitudeLevels && (blocked >> j) & 1)
            return false;
    return true;
}

} // namespace

// The ends may come in either order: 5 and 3 give 0x3F & ~0x07 = 0x38, levels 3 to 5. Each end is
// clamped separately, so a range wholly outside 0-14 still yields its nearest border level.
uint16_t LevelSpan(int32_t from, int32_t to)
{
    const int32_t lo = std::clamp(std::min(from, to), 0, kAltitudeLevels - 1);
    const int32_t hi = std::clamp(std::max(from, to), 0, kAltitudeLevels - 1);
    return uint16_t(((1u << (hi + 1)) - 1) & ~((1u << lo) - 1));
}

void HoldAltitudeLevels(int32_t set, int32_t x, int32_t y, int32_t from, int32_t to, int32_t margin)
{
    if (!CCellWordGrid::Contains(x, y))
        return;
    const int32_t lo = std::min(from, to) - margin;
    const int32_t hi = std::max(from, to) + margin;
    // LevelSpan would clamp a range wholly outside onto level 0 or 14, so such a range must end
    // here or it would mark a level nobody asked for.
    if (hi < 0 || lo >= kAltitudeLevels)
        return;
    const uint16_t bits = LevelSpan(lo, hi);
    uint16_t& mask = AirMarkGrid.At(x, y);
    // The mask keeps no count of holders: clearing a bit frees the level whoever set it, which is
    // why ReleaseAltitudeLevels looks for other fliers first.
    mask = set ? uint16_t(mask | bits) : uint16_t(mask & ~bits);
}

// Grows the band by at most one level at each edge per call, because neighbours are looked up in
// the band as passed in: 0x18 with nothing blocked becomes 0x3C. The changed flag is only ever
// raised, so a caller that loops on it must reset it.
uint16_t WidenLevelBand(uint16_t band, uint16_t blocked, int32_t& changed, int32_t margin)
{
    uint16_t added = 0;
    for (int32_t level = 0; level < kAltitudeLevels; ++level) {
        if ((band >> level) & 1)
            continue;
        const bool beside = (level > 0 && ((band >> (level - 1)) & 1)) || (level < 14 && ((band >> (level + 1)) & 1));
        if (beside && FreeAround(blocked, level, margin))
            added = uint16_t(added | (1u << level));
    }
    if (added)
        changed |= 1;
    return uint16_t(band | added);
}

uint16_t ReachableLevels(uint16_t previousBand, uint16_t blocked, int32_t rise, int32_t margin, int32_t step)
{
    uint16_t result = 0;
    for (int32_t level = 0; level < kAltitudeLevels; ++level) {
        if (!FreeAround(blocked, level, margin))
            continue;
        // Level l here lines up with level l + rise in the previous cell. With rise 2 and step 1,
        // level 4 is reachable if the previous band holds 5, 6 or 7.
        for (int32_t j = level + rise - step; j <= level + rise + step; ++j)
            if (j >= 0 && j < kAltitudeLevels && ((previousBand >> j) & 1)) {
                result = uint16_t(result | (1u << level));
                break;
            }
    }
    return result;
}

// Looks for the shortest unbroken run inside through that starts in from and ends in to, climbing
// first and then descending. From level 1 to level 4 with through 0x1E the result is 0x1E; with no
// such run it is 0.
uint16_t ShortestLevelSpan(uint16_t from, uint16_t through, uint16_t to)
{
    int32_t bestLength = kAltitudeLevels + 1;
    uint16_t best = 0;
    for (int32_t direction : {1, -1})
        for (int32_t start = 0; start < kAltitudeLevels; ++start) {
            if (!((from >> start) & 1))
                continue;
            uint16_t run = 0;
            for (int32_t level = start; level >= 0 && level < kAltitudeLevels; level += direction) {
                if (!((through >> level) & 1))
                    break;
                run = uint16_t(run | (1u << level));
                const int32_t length = (level - start) * direction + 1;
                // A run that only equals the best is dropped, so on a tie the climbing run with
                // the lowest start wins.
                if (length >= bestLength)
                    break;
                if ((to >> level) & 1) {
                    bestLength = length;
                    best = run;
                    break;
                }
            }
        }
    return best;
}

int32_t NearestLevel(uint16_t band, int32_t t)
{
    if ((band & kAllLevels) == 0)
        return -1;
    for (int32_t d = 0; d < 2 * kAltitudeLevels; ++d) {
        // The order is t, t + 1, t - 1, t + 2 and so on, so a tie goes to the higher level: t = 5
        // with levels 4 and 6 in the band gives 6.
        const int32_t level = d % 2 == 0 ? t - d / 2 : t + (d + 1) / 2;
        if (level >= 0 && level < kAltitudeLevels && ((band >> level) & 1))
            return level;
    }
    return -1;
}

uint16_t BlockedLevels(int32_t x, int32_t y)
{
    const int32_t floor = GetTallNibble(x, y);
    // Levels below the floor are blocked: floor 3 gives 0x07, levels 0 to 2, and 15 or more blocks
    // them all.
    const uint16_t floorBits = uint16_t(floor >= kAltitudeLevels ? kAllLevels : (1u << floor) - 1);
    return uint16_t((floorBits | AirMarkGrid.Get(x, y)) & kAllLevels);
}

int32_t FlightBaseHeight(int32_t x, int32_t y)
{
    return 2 * (AirGrid.Get(x, y) & 0xFFF);
}

int32_t AltitudeLevelHeight(int32_t x, int32_t y, int32_t level)
{
    // A flier stays on layer 0: its height keeps to the 13 height bits.
    return std::min(FlightBaseHeight(x, y) + 64 * level, 0x1FFF);
}

int32_t CVehicle::IsInAltitudeRange(int32_t level) const
{
    if (!IsFlyer() || altitudeQueue == 0)
        return 0;
    // With nothing but an entry level stored, every level from 0 up to it counts: a queue of 5
    // covers levels 0 to 4.
    if (altitudeQueue <= 15)
        return level >= 0 && level < int32_t(altitudeQueue) ? 1 : 0;
    const int32_t a = int32_t(altitudeQueue & 15) - 1;
    const int32_t stored = int32_t((altitudeQueue >> 4) & 15);
    const int32_t b = stored != 0 ? stored - 1 : a;
    // Only the lowest byte, the current cell's, counts here, widened by one level each way: 0x64
    // means levels 3 and 5 and covers 2 to 6.
    return level >= std::min(a, b) - 1 && level <= std::max(a, b) + 1 ? 1 : 0;
}

namespace {

// The cells of the path a flier's AltitudeQueue bytes belong to, with the levels of each byte, in order.
template <class Visit> void ForEachPlannedCell(const CVehicle& v, Visit visit)
{
    int32_t x = v.position.x >> 8;
    int32_t y = v.position.y >> 8;
    // A copy is popped, so the vehicle's own path is left as it was. Byte 0 belongs to the current
    // cell and byte i to the cell after i path steps.
    uint64_t queue = v.pathQueue;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t byte = int32_t((v.altitudeQueue >> (8 * i)) & 0xFF);
        if (byte == 0)
            return;
        if (i > 0) {
            if (PathCount(queue) < 1)
                return;
            x += DirectionDx[PathDirection(queue)];
            y += DirectionDy[PathDirection(queue)];
            queue = PopPath(queue);
        }
        const int32_t entry = (byte & 15) - 1;
        const int32_t exit = (byte >> 4) != 0 ? (byte >> 4) - 1 : entry;
        if (entry >= 0)
            visit(x, y, entry, exit);
    }
}

// Whether another flier standing over the cell covers the level.
bool OtherFlierHolds(const CVehicle& self, int32_t x, int32_t y, int32_t level)
{
    bool found = false;
    ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* entry) {
        auto* other = dynamic_cast<CVehicle*>(entry);
        if (other && other != &self && (other->position.x >> 8) == x && (other->position.y >> 8) == y &&
            other->IsInAltitudeRange(level)) {
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace

void CVehicle::ReserveAltitudeLevels()
{
    if (!IsFlyer())
        return;
    ForEachPlannedCell(
        *this, [](int32_t x, int32_t y, int32_t entry, int32_t exit) { HoldAltitudeLevels(1, x, y, entry, exit, 1); });
}

void CVehicle::ReleaseAltitudeLevels()
{
    if (!IsFlyer())
        return;
    // Retraces the cells from the current position, path and queue, so it must run before these
    // change or other cells would be freed than were reserved.
    ForEachPlannedCell(*this, [this](int32_t x, int32_t y, int32_t entry, int32_t exit) {
        const uint16_t span = LevelSpan(std::min(entry, exit) - 1, std::max(entry, exit) + 1);
        for (int32_t level = 0; level < kAltitudeLevels; ++level)
            if (((span >> level) & 1) && !OtherFlierHolds(*this, x, y, level))
                HoldAltitudeLevels(0, x, y, level, level, 0);
    });
}
