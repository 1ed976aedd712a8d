// Sight: the periodic scan of the sectors around an active object, which uncovers them for its side and the
// sides that share its vision, announces newly found detail fields and marks the non-allied objects it sees
// along an unblocked line; the line tests; and the visibility marks of one period.
#include "objects/active.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/active_player_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "vehicles/angles.h"
#include "world/minimap_services.h"
#include "world/world.h"
#include "world/world_climate.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSightRangeWord = 21;

struct SpanTable
{
    CircleSpan spans[kMaxSightRadius + 1][65];

    SpanTable()
    {
        for (int r = 0; r <= kMaxSightRadius; ++r)
            for (int j = -32; j <= 32; ++j) {
                CircleSpan& span = spans[r][j + 32];
                if (r == 1) {
                    span = j >= -1 && j <= 1 ? CircleSpan{31, 33} : CircleSpan{0, -1};
                } else if (r < std::abs(j)) {
                    span = {0, -1};
                } else {
                    // Integer square root, exact for these small values.
                    int b = 0;
                    while ((b + 1) * (b + 1) <= r * r - j * j)
                        ++b;
                    span = {int8_t(32 - b), int8_t(32 + b)};
                }
            }
    }
};

const SpanTable& Spans()
{
    static const SpanTable table;
    return table;
}

struct SectorRect
{
    int left = 0, top = 0, right = kSectorGridSize - 1, bottom = kSectorGridSize - 1; // inclusive
};

SectorRect WorldSectors(const CWorldPlayer* part)
{
    SectorRect rect;
    const CWorld* world = part ? part->GetWorld() : nullptr;
    if (world && world->right > world->left && world->bottom > world->top) {
        rect.left = world->left >> 2;
        rect.top = world->top >> 2;
        rect.right = (world->right - 1) >> 2;
        rect.bottom = (world->bottom - 1) >> 2;
    }
    return rect;
}

int32_t LayerOf(const CGameObject& object)
{
    return (object.position.z & 0xE000) >> 13;
}

// Clears the sides of the mask from the sector's unexplored bits; answers the bits cleared.
uint16_t Explore(int32_t layer, int32_t sx, int32_t sy, uint16_t sides)
{
    uint16_t& unexplored = UnexploredSectorMask(layer, sx, sy);
    const uint16_t cleared = uint16_t(unexplored & sides);
    if (cleared)
        unexplored = uint16_t(unexplored & ~sides);
    return cleared;
}

// The sides known to see everything in a sector's list, and the count of sight changes they hold for. With
// thousands of units in sight of each other, each scan walked some ninety entries that its side saw already;
// a walk that would only pass such entries changes nothing, and is not made again while the count stands.
struct SectorSeen
{
    uint64_t changes = 0;
    uint16_t sides = 0;
};
SectorSeen sectorsSeen[kSectorGridSize * kSectorGridSize];

bool SeenAlready(const SectorSeen& known, uint64_t changes, uint16_t side)
{
    return known.changes == changes && (known.sides & side) == side;
}

// The masks of columns first to last of a row of sectors or'ed together, four at a time, for two grids in one
// pass: every unit's scan asks this of some twenty rows.
[[gnu::always_inline]] inline void OrOfColumns(const uint16_t* rowA, const uint16_t* rowB, int32_t first, int32_t last,
                                               uint16_t& anyA, uint16_t& anyB)
{
    uint64_t a = 0, b = 0;
    int32_t column = first;
    for (; column + 3 <= last; column += 4) {
        uint64_t four = 0;
        std::memcpy(&four, rowA + column, sizeof four);
        a |= four;
        std::memcpy(&four, rowB + column, sizeof four);
        b |= four;
    }
    for (; column <= last; ++column) {
        a |= rowA[column];
        b |= rowB[column];
    }
    anyA = uint16_t(a | a >> 16 | a >> 32 | a >> 48);
    anyB = uint16_t(b | b >> 16 | b >> 32 | b >> 48);
}

// A crowded map's scan waits mostly on memory: the lists and objects of thousands of sectors. Asking for them a
// step ahead lets those waits overlap; it changes nothing else.
void Warm(const void* address)
{
    __builtin_prefetch(address);
}

// The parts of an object a scan reads: its head (type, flags, position) and its visibility masks.
void WarmObject(const CRefPersistentObject* object)
{
    Warm(object);
    Warm(reinterpret_cast<const char*>(object) + 128);
}

// The entries of a sector's list and the first objects in it.
void WarmSector(int sx, int sy)
{
    const CObjectArray* list = SectorGrid.Get(sx, sy);
    if (!list || list->GetSize() == 0)
        return;
    Warm(list->GetData());
    WarmObject(list->GetData()[0]);
}

// ForEachInSector for a walk that passes over most objects: `skip(CGameObject*)` answers, by reading alone, the
// objects that the visit would leave at once; those need not be held alive or the list looked up again, which
// was most of the cost of a scan in a crowded sector. Dead entries leave as they are met, as in ForEachInSector.
template <class Skip, class Visit> void ForEachUnskippedInSector(int sx, int sy, Skip&& skip, Visit&& visit)
{
    CObjectArray* list = SectorGrid.Get(sx, sy);
    for (int32_t i = 0; list && i < list->GetSize();) {
        CRefPersistentObject* raw = (*list)[i];
        if (i + 1 < list->GetSize())
            WarmObject((*list)[i + 1]);
        // LiveSectorEntry, written out: this is the walk's innermost step.
        CGameObject* entry = raw && raw->IsInitialized() ? raw->AsGameObject() : nullptr;
        if (!entry) {
            RemoveSectorListEntry(*list, i);
            continue;
        }
        if (skip(entry)) {
            ++i;
            continue;
        }
        AddRefEntry(entry);
        visit(entry);
        list = SectorGrid.Get(sx, sy);
        const bool stayed = list && i < list->GetSize() && (*list)[i] == raw;
        ReleaseEntry(entry);
        if (stayed)
            ++i;
    }
}

} // namespace

const CircleSpan& CircleSpans(int32_t radius, int32_t row)
{
    static const CircleSpan empty{0, -1};
    if (radius < 0 || radius > kMaxSightRadius || row < -32 || row > 32)
        return empty;
    return Spans().spans[radius][row + 32];
}

bool HasLineOfSight(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2)
{
    const int32_t dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    const int32_t d = ApproxDistance3(dx, dy, dz);
    int16_t sx = 0, sy = 0, sz = 0;
    if (d >= 1) {
        sx = int16_t(dx * 256 / d);
        sy = int16_t(dy * 256 / d);
        sz = int16_t(dz * 256 / d);
    }
    const int32_t steps = d / 256 - 1;
    uint16_t x = uint16_t(x1), y = uint16_t(y1), z = uint16_t(z1);
    for (int32_t i = 0; i < steps; ++i) {
        x = uint16_t(x + sx);
        y = uint16_t(y + sy);
        z = uint16_t(z + sz);
        if (z < HeightGrid.Get(x >> 8, y >> 8))
            return false;
    }
    return true;
}

bool HasTunnelLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int32_t dx = x2 - x1, dy = y2 - y1;
    const int32_t d = ApproxDistance2(dx, dy);
    int16_t sx = 0, sy = 0;
    if (d >= 1) {
        sx = int16_t(dx * 192 / d);
        sy = int16_t(dy * 192 / d);
    }
    const int32_t steps = d / 192 - 1;
    uint16_t x = uint16_t(x1), y = uint16_t(y1);
    for (int32_t i = 0; i < steps; ++i) {
        x = uint16_t(x + sx);
        y = uint16_t(y + sy);
        if (!(CellGrid.Get(x >> 8, y >> 8) & kCellTunnelLevel))
            return false;
    }
    return true;
}

int32_t CActive::GetSightRange()
{
    int32_t range = typeRecord ? typeRecord->Word(kSightRangeWord) : 0;
    for (CGameObject* item : equipment)
        if (item && item->GetSightRange() > range)
            range = item->GetSightRange();
    range += ExperienceTable[size_t(GetExperienceLevel())][4];
    // A radius beyond the circle table would read outside it: data and bonuses are held to 0..31.
    return range < 0 ? 0 : range > kMaxSightRadius ? kMaxSightRadius : range;
}

void CActive::UpdateByLayer()
{
    if (LayerOf(*this) == 0)
        ScanSightSurface();
    else
        ScanSightUnderground();
    AfterSightScan();
}

namespace {

// What one scan needs of the scanning object's side.
struct ScanSides
{
    uint16_t side = 0;    // the owner's side bit
    uint16_t hostile = 0; // every side but the owner player's own
    uint16_t shared = 0;  // the sides that share the owner's vision (its friends)
    uint16_t enemies = 0;
};

bool GetScanSides(CWorldPlayer* part, ScanSides& out)
{
    if (!part || !part->owner)
        return false;
    out.side = part->sideMask;
    out.hostile = uint16_t(~part->owner->sideMask);
    out.shared = part->owner->friends;
    out.enemies = part->owner->enemies;
    return true;
}

} // namespace

void CActive::ScanSightSurface()
{
    ScanSides sides;
    if (!GetScanSides(player, sides))
        return;
    const int32_t eye = GetBaseHeight() & 0x1FFF;
    const int32_t sx = position.x >> kSectorShift;
    const int32_t sy = position.y >> kSectorShift;
    int32_t range = GetSightRange();
    const int32_t t = TimeOfDay();
    const bool dark = t < 81 || t > 194;
    if (dark && range > 1)
        --range;
    if (IsWorldSightReduced(player->GetWorld(), sx, sy, 0) && range > 1)
        --range;
    const SectorRect rect = WorldSectors(player);
    // Columns outside the sector grids read as unexplored by nobody and empty: nothing happens there.
    const int32_t left = std::max(rect.left, 0), right = std::min(rect.right, kSectorGridSize - 1);
    // A range within the table's radii, as the sight range is held, has its rows read directly.
    const CircleSpan* spans = range >= 0 && range <= kMaxSightRadius ? Spans().spans[range] + 32 : nullptr;
    for (int32_t j = -range; j <= range; ++j) {
        const int32_t row = sy + j;
        if (row < rect.top || row > rect.bottom || row < 0 || row >= kSectorGridSize)
            continue;
        const CircleSpan& span = spans ? spans[j] : CircleSpans(range, j);
        const int32_t first = std::max(sx - 32 + span.first, left), last = std::min(sx - 32 + span.last, right);
        if (first > last)
            continue;
        // Most rows of most scans have nothing left to explore and no one else's object: eight thousand units
        // looked at some hundred sectors each on the scan's tick, most of them for nothing. A row is passed over
        // only when no sector of it would do anything, read just before the row, as the walk below reads them.
        const uint16_t* unexplored = UnexploredSectorRow(0, row);
        const uint16_t* present = SectorMaskGrid.Data() + row * kSectorGridSize;
        uint16_t anyUnexplored = 0, anyPresent = 0;
        OrOfColumns(unexplored, present, first, last, anyUnexplored, anyPresent);
        const uint16_t toExplore = uint16_t(anyUnexplored & sides.shared);
        const uint16_t toWalk = uint16_t(anyPresent & sides.hostile);
        if (!toExplore && !toWalk)
            continue;
        // A crowded row's lists and their first objects are asked for before the walks, so that the waits on
        // memory overlap. Only for the sectors that will be walked: nearly all the others are known seen, and
        // asking for their lists cost more than the whole rest of the scan.
        if (toWalk) {
            const uint64_t changes = SightChanges.load(std::memory_order_relaxed);
            for (int32_t column = first; column <= last; ++column)
                if ((present[column] & sides.hostile) &&
                    !SeenAlready(sectorsSeen[row * kSectorGridSize + column], changes, sides.side))
                    WarmSector(column, row);
        }
        for (int32_t column = first; column <= last; ++column) {
            // Walks uncover nothing: a row with nothing to explore at its start has nothing all along.
            const uint16_t cleared = toExplore ? Explore(0, column, row, sides.shared) : uint16_t(0);
            if (cleared) {
                if (cleared & WorldMapPlayerMask)
                    MarkSector(*player->owner, column, row, 0);
                CheckNewDetailField(column, row, 0);
            }
            if (!(SectorMaskGrid.Get(column, row) & sides.hostile))
                continue;
            const auto carried = [](CGameObject* entry) {
                CGameObject* carrier = entry->GetCarrier();
                return carrier ? carrier->AsMapObject() : nullptr;
            };
            SectorSeen& known = sectorsSeen[row * kSectorGridSize + column];
            const uint64_t changes = SightChanges.load(std::memory_order_relaxed);
            if (SeenAlready(known, changes, sides.side))
                continue;
            bool allSeen = true;
            // Already seen, hidden or out of sight: the tests only read.
            const auto skip = [&](CGameObject* entry) {
                CMapObject* seen = carried(entry);
                if (!seen || seen->IsVisibleToAll(sides.side))
                    return true;
                allSeen = false;
                if (seen->IsSeenBy(sides.side) || LayerOf(*seen) != 0)
                    return true;
                if (!HasLineOfSight(position.x, position.y, eye, seen->position.x, seen->position.y,
                                    seen->GetBaseHeight() & 0x1FFF))
                    return true;
                CActive* active = seen->AsActive();
                return dark && active && active->lightMode == 2 &&
                       ApproxDistance2(seen->position.x - position.x, seen->position.y - position.y) > range * 1024 / 2;
            };
            ForEachUnskippedInSector(column, row, skip, [&](CGameObject* entry) {
                CMapObject* seen = carried(entry);
                CActive* active = seen->AsActive();
                CWorldPlayer* seenOwner = seen->GetPlayer();
                if (!seen->IsVisibleTo(sides.side) && seenOwner && seenOwner->owner &&
                    (seenOwner->owner->sideMask & sides.enemies) && !IsKindOf(seen->GetClassId(), kKindBuilding) &&
                    (!dark || active))
                    PlayVoiceAt(4, seen->position);
                seen->AddVisibleTo(sides.side);
            });
            // Only a walk that met nothing but what the side saw, and changed nothing on its way (a dead entry
            // taken out), holds for the next scans of the side.
            if (allSeen && SightChanges.load(std::memory_order_relaxed) == changes) {
                if (known.changes != changes)
                    known = SectorSeen{changes, 0};
                known.sides = uint16_t(known.sides | sides.side);
            }
        }
    }
}

void CActive::ScanSightUnderground()
{
    ScanSides sides;
    if (!GetScanSides(player, sides))
        return;
    const int32_t sx = position.x >> kSectorShift;
    const int32_t sy = position.y >> kSectorShift;
    const SectorRect rect = WorldSectors(player);
    for (int32_t row = sy - 1; row <= sy + 1; ++row) {
        if (row < rect.top || row > rect.bottom)
            continue;
        for (int32_t column = sx - 1; column <= sx + 1; ++column) {
            if (column < rect.left || column > rect.right)
                continue;
            const uint16_t cleared = Explore(1, column, row, sides.shared);
            if (cleared & WorldMapPlayerMask)
                MarkSector(*player->owner, column, row, 1);
            if (!(SectorMaskGrid.Get(column, row) & sides.hostile))
                continue;
            ForEachInSector(column, row, [&](CGameObject* entry) {
                CGameObject* carrier = entry->GetCarrier();
                CMapObject* seen = carrier ? carrier->AsMapObject() : nullptr;
                if (!seen || seen->IsVisibleToAll(sides.side) || seen->IsSeenBy(sides.side) ||
                    (seen->position.z & 0xE000) != 0x2000)
                    return true;
                if (!HasTunnelLine(position.x, position.y, seen->position.x, seen->position.y))
                    return true;
                CWorldPlayer* seenOwner = seen->GetPlayer();
                if (!seen->IsVisibleTo(sides.side) && seenOwner && seenOwner->owner &&
                    (seenOwner->owner->sideMask & sides.enemies) && !IsKindOf(seen->GetClassId(), kKindBuilding))
                    PlayVoiceAt(4, seen->position);
                seen->AddVisibleTo(sides.side);
                return true;
            });
        }
    }
}

void CActive::CheckNewDetailField(int32_t sx, int32_t sy, int32_t layer)
{
    if (layer != 0 || !player || !player->owner)
        return;
    const CWorld* world = player->GetWorld();
    const uint16_t ownSides = player->owner->sideMask;
    auto knownAcross = [&](int32_t x, int32_t y) {
        if (world && (x < world->left || x >= world->right || y < world->top || y >= world->bottom))
            return false;
        if (!CMapGrid<uint8_t, kMapSize, kMapSize>::Contains(x, y) || DetailGrid.Get(x, y) == 0)
            return false;
        return (UnexploredSectorMask(0, x >> 2, y >> 2) & ownSides) == 0;
    };
    bool found = false;
    for (int32_t y = 4 * sy; y < 4 * sy + 4; ++y)
        for (int32_t x = 4 * sx; x < 4 * sx + 4; ++x) {
            if (DetailGrid.Get(x, y) == 0)
                continue;
            found = true;
            if ((x == 4 * sx && knownAcross(x - 1, y)) || (x == 4 * sx + 3 && knownAcross(x + 1, y)) ||
                (y == 4 * sy && knownAcross(x, y - 1)) || (y == 4 * sy + 3 && knownAcross(x, y + 1)))
                return;
        }
    if (found)
        AnnounceDetailField(sx, sy);
}

void CActive::AnnounceDetailField(int32_t sx, int32_t sy)
{
    if (!player)
        return;
    CPoint3 where;
    where.x = uint16_t((sx + 1) * 1024);
    where.y = uint16_t((sy + 1) * 1024);
    where.z = 0;
    PlayTalkAt(*player, 21, where, 0);
    if (!player->owner)
        return;
    const uint16_t allies = player->owner->allies;
    for (int32_t n = 0; n < 16; ++n) {
        if (!(allies & (1u << n)))
            continue;
        CPlayer* ally = GetSessionTables().players[n];
        CWorldPlayer* part = ally ? ally->GetWorldPlayer(player->GetWorldIndex()) : nullptr;
        if (part)
            PlayTalkAt(*part, 21, where, 0);
    }
}

// Visibility marks of one period.

void CActive::UpdateVisibility(int32_t)
{
    if ((previousVisibilityMask & WorldMapPlayerMask) && !(visibilityMask & WorldMapPlayerMask))
        ShowOnMinimap(0);
    previousVisibilityMask = visibilityMask;
    visibilityMask = player ? player->sideMask : 0;
    NoteSightChange();
    previousDetectionMask = detectionMask;
    detectionMask = 0;
    boostFlags = uint8_t(boostFlags << 4);
}

int32_t CActive::CanBeSeenBy(uint16_t mask)
{
    const uint16_t detected = uint16_t(detectionMask | previousDetectionMask);
    const uint16_t ownSide = player ? player->sideMask : 0;
    const uint16_t seenBy = uint16_t((visibilityMask | previousVisibilityMask) & ~ownSide);
    return detected != 0 && !(detected & mask) && seenBy == 0 ? 1 : 0;
}

void CActive::AddVisibleTo(uint16_t mask)
{
    const bool showNow = (mask & WorldMapPlayerMask) && !(previousVisibilityMask & mask);
    visibilityMask = uint16_t(visibilityMask | mask);
    if (showNow)
        ShowOnMinimap(1);
}

void CActive::AddSeenBy(uint16_t mask)
{
    if (alpha == 0)
        detectionMask = uint16_t(detectionMask | mask);
}
