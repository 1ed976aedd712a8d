// Object searches around an active object over a disc of sectors, seeing only what the searcher's side sees,
// and the one global found-objects list that area searches fill.
#include "buildings/building_ready.h"
#include "buildings/building_services.h"
#include "objects/active.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "platform/copy_arena.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "vehicles/angles.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kPassiveFlagsWord = 21;
constexpr int kMovementWord = 38;
constexpr uint16_t kNeutralBit = 0x8000;

// The bits up to 32 each let further objects through, while 64 is the one that keeps objects out.
enum : int32_t {
    kFilterMovement10 = 1,
    kFilterAirborne = 2,
    kFilterVehicles = 4,
    kFilterBuildings = 8,
    kFilterPassiveMarked = 16,
    kFilterPassiveSpecial = 32,
    kFilterNoPassages = 64,
};

int32_t Distance(const CGameObject& a, const CGameObject& b)
{
    return ApproxDistance3(b.position.x - a.position.x, b.position.y - a.position.y, b.position.z - a.position.z);
}

// An object without a type record reads as 0, so none of its flag bits count as set.
int32_t Word(const CGameObject& object, int n)
{
    const CRecordField* record = object.GetTypeRecord();
    return record ? record->Word(n) : 0;
}

bool IsPassive(const CGameObject& object)
{
    return IsKindOf(object.GetClassId(), kKindPassive);
}

// Each of the two bits admits its own group: one takes objects with either bit of 6 in the flags
// word, the other those with 0x80, except class 0x20201.
bool PassesPassiveFilters(const CGameObject& object, int32_t filter)
{
    if (!IsPassive(object))
        return false;
    const int32_t flagsWord = Word(object, kPassiveFlagsWord);
    if ((filter & kFilterPassiveMarked) && (flagsWord & 6))
        return true;
    return (filter & kFilterPassiveSpecial) && (flagsWord & 0x80) && object.GetClassId() != 0x20201;
}

bool IsPassageBuilding(CGameObject& object)
{
    const int32_t kind = GetCurrentBuildingKind(object);
    return kind == 25 || kind == 16;
}

// Rule 4 of the candidates: airborne objects, vehicles and buildings only when the filter admits them.
bool PassesKindFilters(CGameObject& object, int32_t filter, bool askBuildings)
{
    // An airborne object that is idle is treated like one on the ground and needs no airborne bit.
    if (object.IsAirborne() && !object.IsAirborneAndIdle() && !(filter & kFilterAirborne))
        return false;
    const uint32_t classId = object.GetClassId();
    if (IsKindOf(classId, kKindVehicle)) {
        if (!(filter & kFilterVehicles))
            return false;
        // This movement group needs its own bit on top of the vehicle bit.
        if ((Word(object, kMovementWord) & 0x38) == 0x10 && !(filter & kFilterMovement10))
            return false;
    }
    if (IsKindOf(classId, kKindBuilding)) {
        // Without askBuildings a building passes even when the filter lacks the building bit, but
        // the passage rule below still applies.
        if (askBuildings && !(filter & kFilterBuildings))
            return false;
        if ((filter & kFilterNoPassages) && IsPassageBuilding(object))
            return false;
    }
    return true;
}

// Gives exactly one class bit, the first match winning: a byte of 3 has both low bits set and
// yields 2, and a byte with none of the tested bits yields 1. Callers test the result against
// their classes mask.
int32_t ClassValue(CMapObject& object)
{
    const uint8_t bits = object.GetActiveByte();
    return (bits & 1) ? 2 : (bits & 2) ? 4 : (bits & 16) ? 8 : 1;
}

// Builds the mask from the sides asked for: 1 enemies, 2 allies, 4 neutrals, 8 the owner's own
// side.
uint16_t SideMaskFor(const CPlayer& owner, int32_t sides, int32_t filter)
{
    uint16_t mask = 0;
    if (sides & 1)
        mask |= owner.enemies;
    if (sides & 2)
        mask |= owner.allies;
    if (sides & 4)
        mask |= owner.neutrals;
    if (sides & 8)
        mask |= owner.sideMask;
    // The neutral bit depends on the passive filters alone, so it is removed even when one of the
    // side masks above brought it in.
    if (filter & (kFilterPassiveMarked | kFilterPassiveSpecial))
        mask |= kNeutralBit;
    else
        mask = uint16_t(mask & ~kNeutralBit);
    return mask;
}

// Walks the disc of sectors around the searcher (rows from the top, columns left to right, inside its world)
// whose presence meets the mask, and hands each live object (its carrier) to the visit.
template <class Visit> void WalkDisc(CActive& searcher, int32_t radius, uint16_t presence, Visit&& visit)
{
    // The radius is held between 0 and kMaxSightRadius before it is used to look up circle spans.
    if (radius < 0)
        radius = 0;
    if (radius > kMaxSightRadius)
        radius = kMaxSightRadius;
    // A searcher without a player or world walks the whole grid; otherwise the world's bounds
    // limit it.
    int left = 0, top = 0, right = kSectorGridSize - 1, bottom = kSectorGridSize - 1;
    if (const CWorld* world = searcher.player ? searcher.player->GetWorld() : nullptr) {
        left = world->left >> 2;
        top = world->top >> 2;
        // The right and bottom bounds are exclusive, hence the 1 taken off before the shift: a
        // right bound of 64 gives 63 >> 2 = 15 as the last sector column.
        right = (world->right - 1) >> 2;
        bottom = (world->bottom - 1) >> 2;
    }
    const int32_t sx = searcher.position.x >> kSectorShift;
    const int32_t sy = searcher.position.y >> kSectorShift;
    for (int32_t j = -radius; j <= radius; ++j) {
        const int32_t row = sy + j;
        if (row < top || row > bottom)
            continue;
        const CircleSpan& span = CircleSpans(radius, j);
        // The spans count columns around a centre of 32, so a first column of 30 seen from sector
        // 10 means column 8.
        for (int32_t column = sx - 32 + span.first; column <= sx - 32 + span.last; ++column) {
            // The presence grid passes over sectors holding none of the wanted sides. It speaks
            // for the whole sector, so objects of other sides may still be visited and each
            // visitor has to check the object itself.
            if (column < left || column > right || !(SectorMaskGrid.Get(column, row) & presence))
                continue;
            ForEachInSector(column, row, [&](CGameObject* entry) {
                // An entry may stand in for another object, so the visit gets its carrier, and the
                // same object can turn up several times.
                CGameObject* carrier = entry->GetCarrier();
                if (CMapObject* object = carrier ? carrier->AsMapObject() : nullptr)
                    visit(*object);
                return true;
            });
        }
    }
}

// Rules 1 to 3 of the candidates: a side in the mask (or a passive object the filter admits), seen by the
// searcher's side, not the searcher, on its layer.
bool IsSeenCandidate(CActive& searcher, CMapObject& object, uint16_t mask, int32_t filter)
{
    if (&object == &searcher)
        return false;
    CWorldPlayer* owner = object.GetPlayer();
    // A side in the mask is enough by itself; the passive filters are asked only when the owner is
    // absent or does not match.
    const bool sideOk = owner && owner->owner && (owner->owner->sideMask & mask);
    if (!sideOk && !PassesPassiveFilters(object, filter))
        return false;
    if (!object.IsVisibleTo(searcher.player ? searcher.player->sideMask : 0))
        return false;
    return object.GetLayer() == searcher.GetLayer();
}

// Objects seen once by a walk; a footprint object is met again in each sector its proxies stand in. The walks
// of a tick share one list, kept between them (a walk inside another's stacks on it), so that a search
// allocates nothing.
class SeenSet
{
public:
    // Remembers where the shared list ended. If an outer walk has 5 entries, an inner one uses
    // index 5 onwards and cuts the list back to 5 when it ends, so the sets must be destroyed in
    // the reverse order of their making.
    SeenSet() : m_first(Seen().size()) {}
    ~SeenSet() { Seen().resize(m_first); }
    SeenSet(const SeenSet&) = delete;
    SeenSet& operator=(const SeenSet&) = delete;

    // Returns true the first time an object is met. It searches this walk's own part alone, so an
    // object already seen by an outer walk still counts as new here.
    bool Add(const CGameObject* object)
    {
        List& seen = Seen();
        if (std::find(seen.begin() + std::ptrdiff_t(m_first), seen.end(), object) != seen.end())
            return false;
        seen.push_back(object);
        return true;
    }

private:
    using List = std::vector<const CGameObject*, plat::ArenaAllocator<const CGameObject*>>;
    static List& Seen()
    {
        // Each thread has its own list, so walks on different threads do not disturb one another.
        thread_local List seen;
        return seen;
    }

    size_t m_first;
};

} // namespace

// The found-objects list.

CFoundObjectList& GetFoundObjectList()
{
    // All searchers share this list, so an area search by one object replaces the results of
    // another that have not been read yet.
    static CFoundObjectList list;
    return list;
}

void CFoundObjectList::Clear()
{
    for (FoundObject& entry : m_entries)
        ReleaseRef(std::exchange(entry.object, nullptr));
    m_entries.clear();
}

// The entry holds a reference to the object until Clear releases it, so a found object cannot be
// freed while it is listed.
void CFoundObjectList::Append(CGameObject* object, int32_t distance)
{
    if (object)
        object->AddRef();
    m_entries.push_back(FoundObject{object, distance});
}

namespace {

// Sorts by ascending distance. Entries at equal distances may change their order among themselves.
void QuickSort(std::vector<FoundObject>& entries, int32_t first, int32_t last)
{
    while (first < last) {
        // The pivot is copied as a value, since the swaps below may move the entry it came from.
        const int32_t pivot = entries[size_t(first + (last - first) / 2)].distance;
        int32_t i = first, j = last;
        while (i <= j) {
            while (entries[size_t(i)].distance < pivot)
                ++i;
            while (pivot < entries[size_t(j)].distance)
                --j;
            // Whole entries are swapped, so each reference travels with its distance and no count
            // changes.
            if (i <= j)
                std::swap(entries[size_t(i++)], entries[size_t(j--)]);
        }
        // Recurse on the smaller part, loop on the larger, so the depth stays logarithmic.
        if (j - first < last - i) {
            QuickSort(entries, first, j);
            first = i;
        } else {
            QuickSort(entries, i, last);
            last = j;
        }
    }
}

} // namespace

void CFoundObjectList::Sort()
{
    if (m_entries.size() > 1)
        QuickSort(m_entries, 0, int32_t(m_entries.size()) - 1);
}

bool CFoundObjectList::Save(CStream& stream)
{
    // The cursor is not saved; Load sets it past the end instead.
    WriteInt32(stream, int32_t(m_entries.size()));
    WriteInt32(stream, growBy);
    for (const FoundObject& entry : m_entries) {
        WriteObjectRef(stream, entry.object);
        WriteInt32(stream, entry.distance);
    }
    return StreamOk(stream);
}

bool CFoundObjectList::Load(CStream& stream)
{
    int32_t count = 0, step = 0;
    if (!ReadInt32(stream, count) || !ReadInt32(stream, step))
        return false;
    // Each entry takes at least eight bytes: a count beyond what any array may hold is corrupt.
    if (count < 0 || uint32_t(count) > kMaxLoadedArraySize || step < -1 || step > kMaxLoadedGrowStep) {
        FailStream(stream);
        return false;
    }
    // The old entries go only after the header has passed its checks, so a corrupt header leaves
    // the list as it was.
    Clear();
    // A step of -1 is accepted but leaves growBy as it is.
    if (step != -1)
        growBy = step;
    // The loop ends as soon as the stream fails, so a large count in a short file does not fill
    // the list with empty entries.
    for (int32_t i = 0; i < count && StreamOk(stream); ++i) {
        FoundObject entry;
        // The reference read here belongs to the entry and is released by Clear, so Append with
        // its extra AddRef is not used.
        ReadObjectRefAs(stream, entry.object);
        ReadInt32(stream, entry.distance);
        m_entries.push_back(entry);
    }
    // This lies beyond the size of any list, so NextFoundObject returns null until
    // FirstFoundObject rewinds.
    cursor = 0x7FFFFFFF;
    return StreamOk(stream);
}

// Searches.

CGameObject* CActive::FindObjectsAround(int32_t filter, int32_t sides, int32_t criterion, int32_t classes,
                                        int32_t radius)
{
    // Returns the one object that scores best by the criterion, or null when nothing qualifies,
    // the searcher has no owner or the criterion is not one of the five single values.
    if (!player || !player->owner)
        return nullptr;
    if (criterion != 1 && criterion != 2 && criterion != 4 && criterion != 8 && criterion != 16)
        return nullptr;
    const uint16_t mask = SideMaskFor(*player->owner, sides, filter);
    CGameObject* best = nullptr;
    int64_t bestScore = 0;
    SeenSet seen;
    WalkDisc(*this, radius, mask, [&](CMapObject& object) {
        // The seen test comes last, so only objects that pass all the other tests enter the list
        // it has to search.
        if (!IsSeenCandidate(*this, object, mask, filter) || !PassesKindFilters(object, filter, true) ||
            !(ClassValue(object) & classes) || !seen.Add(&object))
            return;
        int64_t score = 0; // lower is better
        switch (criterion) {
        case 1:
            score = Distance(*this, object);
            break;
        case 2:
            score = object.GetHP();
            break;
        case 4:
            // The most hit points, starting from -1.
            if (object.GetHP() <= -1)
                return;
            // The score is negated because the lowest one wins: 80 hit points score -80 and beat
            // 50.
            score = -int64_t(object.GetHP());
            break;
        case 8: {
            CActive* active = object.AsActive();
            if (!active)
                return;
            // Looks for the object furthest above its disable threshold; one exactly at it still
            // counts. A charge of 120 over a threshold of 100 scores -20 and beats 110, which
            // scores -10.
            const int64_t over = int64_t(active->electronics) - Word(object, 18);
            if (over < 0)
                return;
            score = -over;
            break;
        }
        case 16: {
            const int32_t max = object.GetMaxHP();
            // Undamaged objects are passed over, and a maximum of zero would divide by zero below.
            if (max <= object.GetHP() || max == 0)
                return;
            // The share left decides, not the number: 30 of 120 is 25 percent and beats 20 of 40
            // at 50 percent.
            score = int64_t(object.GetHP()) * 100 / max;
            break;
        }
        }
        // Only a strictly better score replaces the best, so on a tie the object met first stays.
        if (!best || score < bestScore) {
            best = &object;
            bestScore = score;
        }
    });
    return best;
}

// Looks for the nearest visible enemy of any class; filter 15 admits vehicles, buildings, airborne
// objects and the separate movement group, but no passive objects.
CGameObject* CActive::FindAllAround(int32_t radius)
{
    return FindObjectsAround(15, 1, 1, 15, radius);
}

CGameObject* CActive::FindKindAround(int32_t filter, int32_t radius)
{
    return FindObjectsAround(filter, 1, 1, 15, radius);
}

// Collects matching objects in the order of the walk, not by distance; SortFoundObjects has to be
// called for that.
void CActive::FindObjectsInArea(int32_t filter, int32_t sides, int32_t classes, int32_t radius)
{
    CFoundObjectList& list = GetFoundObjectList();
    // The list is cleared even when the searcher has no owner, so a search that cannot run leaves
    // no earlier results behind.
    list.Clear();
    if (player && player->owner) {
        const uint16_t mask = SideMaskFor(*player->owner, sides, filter);
        SeenSet seen;
        WalkDisc(*this, radius, mask, [&](CMapObject& object) {
            if (IsSeenCandidate(*this, object, mask, filter) && PassesKindFilters(object, filter, true) &&
                (ClassValue(object) & classes) && seen.Add(&object))
                list.Append(&object, Distance(*this, object));
        });
    }
    list.cursor = 0x7FFFFFFF;
}

void CActive::SortFoundObjects()
{
    GetFoundObjectList().Sort();
}

int32_t CActive::GetFoundCount()
{
    return GetFoundObjectList().GetSize();
}

// Rewinds the list and returns 1, or returns 0 when it is empty. It has to come before the first
// NextFoundObject.
int32_t CActive::FirstFoundObject()
{
    CFoundObjectList& list = GetFoundObjectList();
    if (list.GetSize() == 0)
        return 0;
    list.cursor = 0;
    return 1;
}

// The returned pointer carries no reference of its own; the list's reference covers it until the
// list is cleared, which the next area search also does.
CGameObject* CActive::NextFoundObject()
{
    CFoundObjectList& list = GetFoundObjectList();
    if (list.cursor < 0 || list.cursor >= list.GetSize())
        return nullptr;
    return list[list.cursor++].object;
}

void CActive::ClearFoundObjects()
{
    GetFoundObjectList().Clear();
}

// Finds the nearest visible enemy, but any vehicle that passes the filter goes before a building,
// however much closer the building is.
CGameObject* CActive::FindAroundExtra(int32_t filter, int32_t radius)
{
    if (!player || !player->owner)
        return nullptr;
    const uint16_t mask = SideMaskFor(*player->owner, 1, filter);
    CGameObject* best = nullptr;
    int32_t bestDistance = 0;
    bool bestIsVehicle = false;
    SeenSet seen;
    WalkDisc(*this, radius, mask, [&](CMapObject& object) {
        // Here the object is marked as seen before the kind filters, which give the same answer at
        // a second meeting anyway.
        if (!IsSeenCandidate(*this, object, mask, filter) || !seen.Add(&object))
            return;
        const bool vehicle = IsKindOf(object.GetClassId(), kKindVehicle);
        const bool building = IsKindOf(object.GetClassId(), kKindBuilding);
        const int32_t distance = Distance(*this, object);
        if (!best) {
            if (!PassesKindFilters(object, filter, false))
                return;
            best = &object;
            bestDistance = distance;
            bestIsVehicle = vehicle;
            return;
        }
        if (vehicle) {
            if (!PassesKindFilters(object, filter, false))
                return;
            const bool bestIsBuilding = IsKindOf(best->GetClassId(), kKindBuilding);
            // A vehicle at distance 50 replaces a building at 10, but another vehicle has to be
            // nearer than the best one.
            if (bestIsBuilding || distance < bestDistance) {
                best = &object;
                bestDistance = distance;
                bestIsVehicle = true;
            }
            return;
        }
        // Once the best is a vehicle nothing else can displace it; otherwise only something nearer
        // goes on.
        if (bestIsVehicle || distance >= bestDistance)
            return;
        if (building && (filter & kFilterNoPassages) && IsPassageBuilding(object))
            return;
        best = &object;
        bestDistance = distance;
        bestIsVehicle = false;
    });
    return best;
}

CGameObject* CActive::FindNearestOwnObject(int32_t kind)
{
    // Objects with a building kind are the side's buildings, which its building list holds.
    if (!player || !player->buildings)
        return nullptr;
    CObjectArray& list = *player->buildings;
    // Dead entries are dropped first, so the search does not pick one of them.
    DropDeadObjects(list);
    CGameObject* best = nullptr;
    bool bestReady = false;
    int32_t bestDistance = 0;
    for (int32_t i = 0; i < list.GetSize(); ++i) {
        auto* object = dynamic_cast<CGameObject*>(list[i]);
        if (!object || object == this || !IsKindOf(object->GetClassId(), kKindBuilding) ||
            GetCurrentBuildingKind(*object) != kind)
            continue;
        const bool ready = IsBuildingReady(*object);
        if (bestReady && !ready)
            continue;
        const int32_t distance = ApproxDistance2(object->position.x - position.x, object->position.y - position.y);
        // A ready building wins over one that is not at any distance, and distance decides between
        // equals. With an unready one at 5, a ready one at 40 and an unready one at 3, the ready
        // one at 40 is the result.
        if (!best || (ready && !bestReady) || distance < bestDistance) {
            best = object;
            bestReady = ready;
            bestDistance = distance;
        }
    }
    return best;
}

// Spreads repeated requests over similar buildings: those at most half as far again as the nearest
// take turns.
CGameObject* CActive::FindNextOwnObject(int32_t kind)
{
    CGameObject* nearest = FindNearestOwnObject(kind);
    if (!nearest || !player || !player->buildings)
        return nullptr;
    const int32_t d = ApproxDistance2(nearest->position.x - position.x, nearest->position.y - position.y);
    const bool nearestReady = IsBuildingReady(*nearest);
    // The nearest is always a candidate, so the remainder at the end never divides by zero.
    std::vector<CGameObject*> candidates{nearest};
    CObjectArray& list = *player->buildings;
    for (int32_t i = 0; i < list.GetSize(); ++i) {
        auto* object = dynamic_cast<CGameObject*>(list[i]);
        if (!object || object == nearest || object == this || !object->IsInitialized() ||
            !IsKindOf(object->GetClassId(), kKindBuilding) || GetCurrentBuildingKind(*object) != kind)
            continue;
        // If the nearest is ready, unready buildings are left out of the rotation.
        if (nearestReady && !IsBuildingReady(*object))
            continue;
        // With the nearest at 40, buildings up to 60 away take part.
        if (ApproxDistance2(object->position.x - position.x, object->position.y - position.y) <= d + d / 2)
            candidates.push_back(object);
    }
    // The counter belongs to the player and moves on with each call that gets this far. It is made
    // unsigned so that a negative value cannot give a negative index.
    const uint32_t counter = uint32_t(player->objectCounter++);
    return candidates[counter % candidates.size()];
}

CGameObject* CActive::FindNearestMarkedPassive(int32_t radius)
{
    const uint16_t side = player ? player->sideMask : 0;
    CGameObject* best = nullptr;
    int32_t bestDistance = 0;
    // No seen list is needed: an object met again has the same distance, and the strict comparison
    // leaves the best as it is.
    WalkDisc(*this, radius, kNeutralBit, [&](CMapObject& object) {
        if (!IsPassive(object) || !(Word(object, kPassiveFlagsWord) & 0x20) || !object.IsVisibleTo(side) ||
            object.GetLayer() != GetLayer())
            return;
        const int32_t distance = Distance(*this, object);
        if (!best || distance < bestDistance) {
            best = &object;
            bestDistance = distance;
        }
    });
    return best;
}

// Accepts layers 0 and 1 and treats the right and bottom bounds as outside. Without a player or a
// world nothing counts as inside.
bool CActive::IsInsideMap(int32_t x, int32_t y, int32_t layer)
{
    const CWorld* world = player ? player->GetWorld() : nullptr;
    if (!world || layer < 0 || layer >= 2)
        return false;
    return x >= world->left && x < world->right && y >= world->top && y < world->bottom;
}
