/*
 * Runs one world as a rectangle of cells within map grids that it shares and does not own, so the
 * loops here keep to its bounds and Uninit has to hand the area back. A tick moves the mission
 * script, the objects, the weather, the delayed creations and the spawners, in that order. When
 * terrain changes, UpdateArea derives the cells, path regions, minimap, flying altitudes and
 * shading from it. After a load RebuildCells does this for the whole rectangle, with weather and
 * objects put back in between. Named points are packed relative to the world's corner, and the
 * small hash map at the top keeps them.
 */
#include "world/world.h"

#include "foundation/class_registry.h"
#include "foundation/console_entry.h"
#include "objectclasses/artefact.h"
#include "objectclasses/object_spawner.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/type_names.h"
#include "players/player.h"
#include "scene/terrain_shading.h"
#include "shell/loading_progress.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "world/minimap.h"
#include "world/path_regions.h"
#include "world/terrain_derivation.h"
#include "world/terrain_file.h"
#include "world/world_map_services.h"

#include <algorithm>
#include <climits>
#include <vector>

REGISTER_CLASS(CWorld, 0x4004);

// The info layer the minimap and the renderers colour.
int32_t WorldMapInfoType = 0;

namespace {

// "WorldMap.Flags": a value of 0 or more becomes the current world's whole flags word, and the minimap that
// shows the world draws itself again with it; answers the word.
int32_t ConsoleWorldMapFlags(int32_t value)
{
    CWorld* world = GetSessionTables().currentWorld;
    if (!world)
        return 0;
    if (value >= 0) {
        world->worldFlags = uint32_t(value);
        // The rebuild needs a texture, a player and a window, so the minimap is left alone unless
        // all are there and it shows this very world.
        if (world == GetWorldMapWorld() && GetWorldMapTexture() && GetWorldMapPlayer() && GetWorldMapWindow())
            WorldMapRebuild();
    }
    return int32_t(world->worldFlags);
}

// Registers both console entries while the program's globals are initialised; if the first fails,
// the second is not tried.
const bool worldRegistered = CConsoleEntry::InitCommandIntInt("WorldMap.Flags", &ConsoleWorldMapFlags)
                            .SetRange(INT32_MIN, INT32_MAX)
                            .Register() &&
                        CConsoleEntry::InitIntVar("Private.InfoType", &WorldMapInfoType).Register();

} // namespace

// ---- pending creations -----------------------------------------------------------------------------------------

void PendingCreationKind::WriteItem(CStream& stream, const Item& item)
{
    // The type goes out as a name, not as its number. The six values after it have no tags, so
    // their order must match ReadItem.
    WriteTypeName(stream, item.typeId);
    for (int32_t v : {item.x, item.y, item.z, item.value1, item.value2, item.delay})
        stream.WriteI32(v);
}

void PendingCreationKind::ReadItem(CStream& stream, Item& item)
{
    // The same order as WriteItem; changing one alone mixes up the fields of saved records.
    ReadTypeName(stream, item.typeId);
    for (int32_t* v : {&item.x, &item.y, &item.z, &item.value1, &item.value2, &item.delay})
        stream.ReadI32(*v);
}

// ---- named points ----------------------------------------------------------------------------------------------

void CNamedPointMap::Set(uint32_t key, uint32_t value)
{
    // An existing key keeps its place and gets the new value.
    for (Point& point : buckets_[size_t(BucketOf(key))])
        if (point.key == key) {
            point.value = value;
            return;
        }
    // New points go to the back, and the iteration reads from the back, so the newest point of a
    // bucket comes first.
    buckets_[size_t(BucketOf(key))].push_back(Point{key, value});
}

// Unlike Set, leaves a key that is already there untouched and answers false.
bool CNamedPointMap::Insert(uint32_t key, uint32_t value)
{
    if (Find(key))
        return false;
    buckets_[size_t(BucketOf(key))].push_back(Point{key, value});
    return true;
}

// Later points in the bucket move up. An iterator holds a place and not a key, so removing points
// of its bucket during a walk can make it skip one.
bool CNamedPointMap::Remove(uint32_t key)
{
    std::vector<Point>& bucket = buckets_[size_t(BucketOf(key))];
    for (auto it = bucket.begin(); it != bucket.end(); ++it)
        if (it->key == key) {
            bucket.erase(it);
            return true;
        }
    return false;
}

// The pointer leads into the bucket's storage and goes stale once a point is added to or removed
// from that bucket.
const uint32_t* CNamedPointMap::Find(uint32_t key) const
{
    for (const Point& point : buckets_[size_t(BucketOf(key))])
        if (point.key == key)
            return &point.value;
    return nullptr;
}

int32_t CNamedPointMap::Count() const
{
    size_t n = 0;
    for (const auto& bucket : buckets_)
        n += bucket.size();
    return int32_t(n);
}

void CNamedPointMap::Clear()
{
    for (auto& bucket : buckets_)
        bucket.clear();
}

// The iterator of the first point in the next filled bucket, or 0 if there is none. The low half
// starts at 1, so bucket 0 is not mistaken for the end.
int32_t CNamedPointMap::FirstFrom(int32_t bucket) const
{
    for (; bucket < kBuckets; ++bucket)
        if (!buckets_[size_t(bucket)].empty())
            return bucket << 16 | 1;
    return 0;
}

// An iterator is bucket << 16 | (place from the head + 1).
int32_t CNamedPointMap::Next(int32_t iterator, Point& out) const
{
    // Pass -1 to begin. The answer is the iterator of the point after the one put in out, so the
    // last point comes together with a 0. In bucket 2 with two points, 0x20001 gives the newest
    // and answers 0x20002; that gives the other and moves on to the next filled bucket.
    if (iterator == -1)
        iterator = FirstFrom(0);
    int32_t bucket = iterator >> 16;
    int32_t place = (iterator & 0xFFFF) - 1;
    // An iterator that no longer fits answers 0 and leaves out as it was.
    if (iterator <= 0 || bucket >= kBuckets || place < 0 || size_t(place) >= buckets_[size_t(bucket)].size())
        return 0;
    const auto& list = buckets_[size_t(bucket)];
    out = list[list.size() - 1 - size_t(place)];
    if (size_t(place) + 1 < list.size())
        return bucket << 16 | (place + 2);
    return FirstFrom(bucket + 1);
}

// The same order as a walk with Next.
std::vector<CNamedPointMap::Point> CNamedPointMap::All() const
{
    std::vector<Point> all;
    for (int32_t bucket = 0; bucket < kBuckets; ++bucket)
        for (auto it = buckets_[size_t(bucket)].rbegin(); it != buckets_[size_t(bucket)].rend(); ++it)
            all.push_back(*it);
    return all;
}

// ---- construction ----------------------------------------------------------------------------------------------

bool IsValidWorldRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Bounds on multiples of 16 keep the rectangle made of whole sectors: 0 to 96 is accepted, 0
    // to 100 is not. An empty or reversed rectangle fails as well.
    auto onGrid = [](int32_t v) { return v >= 0 && v <= kMapSize && v % 16 == 0; };
    return onGrid(left) && onGrid(top) && onGrid(right) && onGrid(bottom) && right > left && bottom > top;
}

CWorld::CWorld() : CWorld(nullptr) {}

// The temperature starts at the first of the climate's two values, and the second is dropped. The
// first weather tick then brings it to the time of day.
CWorld::CWorld(const CLevelInfo* given)
{
    if (given)
        descriptor = *given;
    weather.SetWorld(this);
    int32_t hottest = 0;
    ClimateTemperatures(TerrainClimate(), temperature, hottest);
    missionScript = new CMissionScript(this);
}

CWorld::~CWorld()
{
    // The minimap keeps the world it shows; a world that goes leaves it nothing to reach.
    WorldMapForgetWorld(this);
    // Needs the bounds and the sector lists, so it comes before the members are emptied.
    Uninit();
    spawners.SetSize(0);
    pendingCreations.SetSize(0);
    namedPoints.Clear();
    // The member is null before the reference is given up, so nothing that runs during the release
    // can reach the script through the world.
    ReleaseRef(std::exchange(missionScript, nullptr));
}

// Sets the bounds and allocates nothing, since the grids are shared. A rectangle that fails the
// check leaves the old bounds in place.
bool CWorld::CreateGrids(int32_t width, int32_t height, int32_t x, int32_t y)
{
    if (!IsValidWorldRect(x, y, x + width, y + height))
        return false;
    left = x;
    top = y;
    right = x + width;
    bottom = y + height;
    return true;
}

// ---- players -----------------------------------------------------------------------------------------------------

void CWorld::AddPlayer(CPlayer*)
{
    // The new player is not looked at; the parts of all players are recorded afresh.
    CollectPlayers();
}

// Clears the leaving player's entry alone and leaves the others as recorded.
void CWorld::RemovePlayer(CPlayer* player)
{
    if (missionScript && player && player->index >= 0 && player->index < 16)
        missionScript->playerParts[player->index] = nullptr;
}

void CWorld::CollectPlayers()
{
    if (missionScript)
        missionScript->RecordPlayerParts();
}

void CWorld::ClearPlayers()
{
    if (missionScript)
        missionScript->ForgetPlayerParts();
}

// ---- named points ----------------------------------------------------------------------------------------------

int32_t CWorld::FindPoint(uint32_t key, int32_t& x, int32_t& y, int32_t& layer, int32_t& value) const
{
    // Unpacks what SetNamedPoint packed: x offset in bits 0 to 7, y offset in 8 to 15, layer in
    // 16, value in 17 to 28. An unknown key answers 0 and leaves the outputs untouched.
    const uint32_t* packed = namedPoints.Find(key);
    if (!packed)
        return 0;
    x = left + int32_t(*packed & 0xFF);
    y = top + int32_t(*packed >> 8 & 0xFF);
    layer = int32_t(*packed >> 16 & 1);
    value = int32_t(*packed >> 17 & 0xFFF);
    return 1;
}

// Takes offsets from the world's corner, each stored in a byte, whereas GetStartPoint answers map
// cells. A -1 in either coordinate switches the slot off through bit 0 and leaves its old position
// stored.
void CWorld::SetPoint(int32_t index, int32_t x, int32_t y)
{
    if (index < 0 || index >= 16)
        return;
    LevelSlot& slot = descriptor.slots[size_t(index)];
    if (x == -1 || y == -1) {
        slot.word &= ~1u;
        return;
    }
    slot.x = uint8_t(x);
    slot.y = uint8_t(y);
    slot.word |= 1u;
}

// A slot that is switched off answers false, and x and y keep what the caller had in them.
bool CWorld::GetStartPoint(int32_t index, int32_t& x, int32_t& y) const
{
    if (index < 0 || index >= 16)
        return false;
    const LevelSlot& slot = descriptor.slots[size_t(index)];
    if ((slot.word & 1) == 0)
        return false;
    x = left + slot.x;
    y = top + slot.y;
    return true;
}

// With x 8 and y 3 from the corner, layer 1 and value 5 the word is 8 + 0x300 + 0x10000 + (5 <<
// 17) = 0xB0308. Offsets are cut to 8 bits and the value to 12, so a value of -1 is read back as
// 4095.
void CWorld::SetNamedPoint(uint32_t key, int32_t x, int32_t y, int32_t layerFlag, int32_t value)
{
    uint32_t packed = uint32_t(x - left) & 0xFF;
    packed |= (uint32_t(y - top) & 0xFF) << 8;
    packed |= layerFlag ? 0x10000u : 0u;
    packed |= (uint32_t(value) & 0xFFF) << 17;
    namedPoints.Set(key, packed);
}

// Start with -1. As in the map's Next, the last point arrives with an answer of 0, so the outputs
// have to be used before the answer ends the loop. An empty map also answers 0, but sets nothing.
int32_t CWorld::NextPoint(int32_t iterator, uint32_t& key, int32_t& x, int32_t& y, int32_t& layer, int32_t& value) const
{
    CNamedPointMap::Point point{};
    int32_t first = iterator == -1 ? (namedPoints.Count() > 0 ? -1 : 0) : iterator;
    if (first == 0)
        return 0;
    int32_t next = namedPoints.Next(first, point);
    key = point.key;
    FindPoint(point.key, x, y, layer, value);
    return next;
}

// ---- tick --------------------------------------------------------------------------------------------------------

namespace {

// The upper sector bounds are exclusive. Objects that have a holder are passed over.
template <class Visit> void ForEachFreeObject(int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, Visit&& visit)
{
    for (int32_t sy = sy0; sy < sy1; ++sy)
        for (int32_t sx = sx0; sx < sx1; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* object) {
                if (object->holder == nullptr)
                    visit(object);
                return true;
            });
}

} // namespace

void CWorld::Tick(uint32_t tickFlags)
{
    ++tickCounter;
    if (missionScript)
        missionScript->Tick();
    // A pass of its own, so that visibility is brought up to date for all objects before the first
    // one acts. Bit 4 matters to this pass alone and is masked out of the flags the objects get.
    if (tickFlags & 2)
        ForEachFreeObject(SectorLeft(), SectorTop(), SectorRight(), SectorBottom(), [&](CGameObject* object) {
            if (auto* mapObject = dynamic_cast<CMapObject*>(object))
                mapObject->UpdateVisibility(int32_t(tickFlags & 4));
        });
    ForEachFreeObject(SectorLeft(), SectorTop(), SectorRight(), SectorBottom(),
                      [&](CGameObject* object) { object->Tick(int32_t(tickFlags & ~4u)); });
    weather.Tick();
    // Comes after the objects, so a creation they add with delay 0 appears in the same tick.
    TickPendingCreations();
    // Spawners: a step answering 0 is finished. One that a stage starts now is appended and steps from the
    // next tick on.
    for (int32_t i = 0, count = spawners.GetSize(); i < count && i < spawners.GetSize();) {
        auto* spawner = dynamic_cast<CObjectSpawner*>(spawners[i]);
        // An entry that is not initialised or is no object spawner is dropped without a step.
        if (!(spawners[i]->flags & kObjectInitialized) || !spawner || !spawner->Tick(*this)) {
            RemoveSectorListEntry(spawners, i);
            --count;
        } else {
            ++i;
        }
    }
}

void CWorld::AddPendingCreation(int32_t typeId, int32_t x, int32_t y, int32_t z, int32_t value1, int32_t value2,
                                int32_t delay)
{
    pendingCreations.Add(PendingCreation{typeId, x, y, z, value1, value2, delay});
}

// The delay is tested before it is lowered, so a delay of 3 waits three passes and spawns on the
// fourth; 0 or less spawns on the next pass.
void CWorld::TickPendingCreations()
{
    for (int32_t i = 0; i < pendingCreations.GetSize();) {
        PendingCreation& record = pendingCreations[i];
        if (record.delay-- > 0) {
            ++i;
            continue;
        }
        // The record is copied and taken out before the spawn, because the shift below overwrites
        // its place and a creation added by the spawn could move the array. One added that way
        // lands at the end and is still counted down in this pass.
        PendingCreation due = record;
        for (int32_t j = i + 1; j < pendingCreations.GetSize(); ++j)
            pendingCreations[j - 1] = pendingCreations[j];
        pendingCreations.SetSize(pendingCreations.GetSize() - 1, -1, false);
        SpawnArtefact(due.typeId, due.x, due.y, due.z, due.value1, due.value2, -1);
    }
}

void CWorld::AddSpawner(CRefPersistentObject* spawner)
{
    if (spawner)
        spawners.Add(spawner);
}

// Clouds do not notice that their cover is gone; they have to be painted again with the repaint
// form of the weather's ApplyCloud.
void CWorld::ClearCover()
{
    for (int32_t sy = SectorTop(); sy < SectorBottom(); ++sy)
        for (int32_t sx = SectorLeft(); sx < SectorRight(); ++sx)
            SectorByteGrid.Set(sx, sy, 0);
}

int32_t CWorld::ClimateTemperature() const
{
    // The leading :: reaches the free function; without it the name would mean this member.
    return ::ClimateTemperature(TerrainClimate(), GetSessionTables().tickCounter);
}

// Stores the value and passes it on to the map objects that have no holder.
void CWorld::SetTemperature(int32_t value)
{
    temperature = value;
    ForEachFreeObject(left / kSectorSize, top / kSectorSize, right / kSectorSize, bottom / kSectorSize,
                      [&](CGameObject* object) {
                          if (auto* mapObject = dynamic_cast<CMapObject*>(object))
                              mapObject->SetWorldTemperature(value);
                      });
}

// ---- the grids ---------------------------------------------------------------------------------------------------

void CWorld::Uninit()
{
    // A world that never got a valid rectangle has nothing in the shared grids to hand back.
    if (IsValidWorldRect(left, top, right, bottom)) {
        for (int32_t sy = SectorTop(); sy < SectorBottom(); ++sy)
            for (int32_t sx = SectorLeft(); sx < SectorRight(); ++sx) {
                ForEachInSector(sx, sy, [](CGameObject* object) {
                    // Objects whose class id has the top bit set just lose their initialised mark,
                    // and the others are detached. Both happen before the sector's list is
                    // deleted, since the walk runs over that list.
                    if (object->GetClassId() & 0x80000000u)
                        object->flags &= ~kObjectInitialized;
                    else
                        object->Detach();
                    return true;
                });
                DeleteSectorList(sx, sy);
            }
        const bool shown = GetWorldMapWorld() == this;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                uint32_t& cell = CellGrid.At(x, y);
                // Clearing the flag along with raising the floor keeps a second Uninit, as from
                // the destructor, from adding the 512 twice.
                if (!(cell & kCellTunnelLevel))
                    continue;
                cell &= ~kCellTunnelLevel;
                if (shown)
                    WorldMapRedraw(x, y, x + 1, y + 1, 1, 0);
                FloorGrid.At(1, x, y) = uint16_t(FloorGrid.Get(1, x, y) + 512);
            }
        // Unlinks the rectangle's regions from their neighbours and clears their labels.
        ClearRegions(left, top, right, bottom);
    }
    CPersistentObject::Uninit();
}

// Bit 1 resets the cells and sectors, and bit 2 leaves out the derivation. Answers 0 when an area
// update fails; a world without a valid rectangle answers 1 and is left alone.
int32_t CWorld::ComputeCellFlags(int32_t cellFlags)
{
    // Lifted first, because UpdateArea does nothing while it is set; it goes back on at the end if
    // the caller asked for it.
    worldFlags &= ~kHoldUpdates;
    if (!IsValidWorldRect(left, top, right, bottom))
        return 1;
    if (cellFlags & 1) {
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                if (TunnelGrid.Get(x, y) < 64) {
                    CellGrid.At(x, y) = kCellTunnelLevel;
                    FloorGrid.At(1, x, y) = kGroundLevel;
                } else {
                    CellGrid.At(x, y) = 0;
                }
                // Comes after the tunnel test, since the border's word replaces whatever that test
                // wrote. With left 0, right 64 and border 4, columns 0 to 3 and 60 to 63 belong to
                // it.
                if (x < left + border || x >= right - border || y < top + border || y >= bottom - border) {
                    FloorGrid.At(0, x, y) = kBorderFloor;
                    CellGrid.At(x, y) = kCellBorderWord;
                }
                AirGrid.At(x, y) = 0;
                AirMarkGrid.At(x, y) = 0;
                SetTallNibble(x, y, 0);
                EffectGrid.At(x, y) = 0;
                TileGrid.At(x, y) = 0;
            }
        RegionLabelGrid.ClearRect(left, top, right, bottom);
        for (int32_t sy = SectorTop(); sy < SectorBottom(); ++sy)
            for (int32_t sx = SectorLeft(); sx < SectorRight(); ++sx) {
                SectorPlayerGrid.At(sx, sy) = SectorPlayerCounts{};
                SectorMaskGrid.At(sx, sy) = 0;
                SectorByteGrid.At(sx, sy) = 0;
            }
    }
    if (!(cellFlags & 2)) {
        if (!UpdateArea(left, top, right, bottom, 0) || !UpdateArea(left, top, right, bottom, 1))
            return 0;
    }
    if (uint32_t(cellFlags) & kHoldUpdates)
        worldFlags |= kHoldUpdates;
    return 1;
}

// Brings everything derived from the terrain of one layer up to date for a rectangle of cells.
// While updates are held it answers 1 at once; otherwise the answer is that of the shading.
int32_t CWorld::UpdateArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer)
{
    if (worldFlags & kHoldUpdates)
        return 1;
    const int32_t changed = DeriveTerrainCells(*this, x0, y0, x1, y1, layer);
    // The regions are built on the derived cells, so they follow the derivation and are left alone
    // when it changed nothing.
    AdvanceProgress(8);
    if (changed)
        UpdateRegions(x0, y0, x1, y1, layer);
    AdvanceProgress(9);
    if (GetWorldMapWorld() == this)
        WorldMapRedraw(x0, y0, x1, y1, layer, 1);
    if (layer == 0) {
        // The flyers' altitude: the height smoothed over 5 by 5 cells, not far below the cell's own.
        auto inner = [&](int32_t x, int32_t y) { return left < x && x < right - 1 && top < y && y < bottom - 1; };
        // A changed height reaches two cells out through the 5 by 5 window, so the area grows by
        // two on each side. The world's outermost cells are left out.
        for (int32_t y = std::max(y0 - 2, top + 1); y < y1 + 2 && y < bottom - 1; ++y)
            for (int32_t x = std::max(x0 - 2, left + 1); x < x1 + 2 && x < right - 1; ++x) {
                const int32_t h = GetCellHeight(x, y);
                int32_t s = 0;
                for (int32_t dy = -2; dy <= 2; ++dy)
                    for (int32_t dx = -2; dx <= 2; ++dx)
                        s += inner(x + dx, y + dy) ? GetCellHeight(x + dx, y + dy) : h;
                int32_t c = s / 25;
                // Keeps the altitude of a lone peak from sinking too far: a cell of 1000 among
                // cells of 500 averages 520, is lifted to 904 and gives (904 + 384) / 2 = 644.
                if (c < h - 96)
                    c = h - 96;
                // The altitude keeps to its 12 bits so a tall cell cannot spill into the air class.
                const uint16_t altitude = uint16_t(((c + 384) >> 1) & 0xFFF);
                bool band = x < left + border || x >= right - border || y < top + border || y >= bottom - border;
                if (band) {
                    AirGrid.At(x, y) = uint16_t(altitude | 0xF000);
                    continue;
                }
                // The division truncates, so d is negative only from 64 below the water level.
                // Around the level d is 0, and the class is 3 if the cell stands above its
                // smoothed height and 1 if not; from 64 above it is 3.
                int32_t d = (h - waterLevel) / 64;
                int32_t airClass = d < 0 ? 1 : (d + (h > c ? 1 : 0)) != 0 ? 3 : 1;
                AirGrid.At(x, y) = uint16_t(altitude | airClass << 12);
            }
        AdvanceProgress(10);
    }
    int32_t result = UpdateTerrainShading(*this, x0, y0, x1, y1, layer);
    if (layer == 0)
        AdvanceProgress(11);
    return result;
}

// Handles either the vehicles or everything else in one call, so the caller decides which go
// first. Objects with a holder are not registered.
void CWorld::RegisterObjectsOnMap(bool vehicles)
{
    for (int32_t sy = SectorTop(); sy < SectorBottom(); ++sy)
        for (int32_t sx = SectorLeft(); sx < SectorRight(); ++sx) {
            ForEachInSector(sx, sy, [&](CGameObject* object) {
                bool vehicle = (object->GetClassId() & kKindVehicle) == kKindVehicle;
                if (object->holder == nullptr && vehicle == vehicles)
                    if (auto* mapObject = dynamic_cast<CMapObject*>(object))
                        mapObject->RegisterOnMap();
                return true;
            });
            AdvanceProgress(6);
        }
}

int32_t CWorld::RebuildCells()
{
    // The cells' diagonals (bit 7 of the texture bytes) come back as they were loaded. The running game derived
    // them rectangle by rectangle as the ground changed, each row's orientation starting afresh at the
    // rectangle's edge; the derivation over the whole map below carries it along whole rows and turns some of
    // them, so a game saved and loaded would differ from the one that went on.
    std::vector<uint8_t> diagonals;
    // Collected row by row; the loop at the end has to walk the cells in the same order to match
    // them up.
    if (IsValidWorldRect(left, top, right, bottom))
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                diagonals.push_back(uint8_t(TerrainGrid.Get(x, y) & 0x80));
    // Resets cells and sectors without deriving anything yet. It also zeroes the cover and the
    // cell words, so the weather and the objects have to come after it.
    ComputeCellFlags(int32_t(0x80000003u));
    AdvanceProgress(7);
    weather.AfterLoad();
    RegisterObjectsOnMap(false);
    RegisterObjectsOnMap(true);
    // The derivation proper, for both layers, once the objects are registered.
    const int32_t result = ComputeCellFlags(0);
    size_t i = 0;
    // Runs after the derivation, which would otherwise overwrite the diagonals again. With an
    // invalid rectangle nothing was collected, and the size test ends the loop at once.
    for (int32_t y = top; y < bottom && i < diagonals.size(); ++y)
        for (int32_t x = left; x < right; ++x, ++i) {
            uint8_t& type = TerrainGrid.At(x, y);
            type = uint8_t((type & 0x7F) | diagonals[i]);
            // The tile word's diagonal mirrors the byte's in the cells the derivation draws.
            if (x < right - 1 && y < bottom - 1) {
                uint32_t& tile = TileGrid.At(x, y);
                tile = diagonals[i] ? (tile | 0x8000u) : (tile & ~0x8000u);
            }
        }
    return result;
}
