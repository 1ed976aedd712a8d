// The world subsystem: the global grids of the map space (world/world_grids.h), the terrain footprint helpers
// (world/terrain_footprint.h), terrain sets (world/terrain_file.h), level files (world/level_file.h), the level
// descriptor (world/level_info.h), the weather (world/weather.h), the path regions and searches
// (world/path_regions.h, world/path_search.h), the placement marks and cell tests (world/placement_marks.h), the
// minimap (world/minimap.h), and the worlds that share the map space, each owning a rectangle of it.
#pragma once
#include "foundation/array.h"
#include "foundation/object_base.h"
#include "foundation/string.h"
#include "world/level_info.h"
#include "world/minimap.h"
#include "world/path_regions.h"
#include "world/path_search.h"
#include "world/placement_marks.h"
#include "world/point3.h"
#include "world/terrain_footprint.h"
#include "world/weather.h"
#include "world/world_grids.h"

#include <array>
#include <cstdint>
#include <vector>

class CMissionScript;
class CPlayer;
class CStream;

// An object the world creates after a delay (dropped artefacts, respawns).
struct PendingCreation
{
    int32_t typeId = -1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t delay = 0; // ticks
};

// Saved as the type by name and six u32; records made by growing start with no type.
struct PendingCreationKind : RecordKind<PendingCreation>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 4 + 6 * 4;
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
using CPendingCreationArray = CArray<PendingCreationKind>;

// Named points: a key to a packed value (bits 0-7 x - left, 8-15 y - top, bit 16 the layer, bits 17-28 a
// 12-bit value). 17 buckets by key / 16; a new key goes to the head of its bucket, and walks run bucket by
// bucket from the head, so the saved order is the walk's.
class CNamedPointMap
{
public:
    static constexpr int32_t kBuckets = 17;
    struct Point
    {
        uint32_t key;
        uint32_t value;
    };

    // Enters or replaces.
    void Set(uint32_t key, uint32_t value);
    // Enters only when the key is new; answers whether it was.
    bool Insert(uint32_t key, uint32_t value);
    const uint32_t* Find(uint32_t key) const;
    // Takes the point out; false when there was none.
    bool Remove(uint32_t key);
    int32_t Count() const;
    void Clear();
    // The walk: -1 the first point; answers the following point's iterator, 0 after the last. An iterator
    // that designates no point fills nothing and answers 0.
    int32_t Next(int32_t iterator, Point& out) const;
    // Every point in walk order.
    std::vector<Point> All() const;

private:
    static int32_t BucketOf(uint32_t key) { return int32_t((key / 16) % kBuckets); }
    int32_t FirstFrom(int32_t bucket) const;
    // Each bucket keeps its head last, so a new head is a push_back.
    std::array<std::vector<Point>, kBuckets> buckets_;
};

// A world on the shared map space: its rectangle of cells, its level and terrain, weather, named points,
// pending creations, spawners and the mission object that drives it.
class CWorld : public CPersistentObject
{
public:
    // Flags word: bit 31 holds area updates back; the rest are the minimap's display flags.
    static constexpr uint32_t kHoldUpdates = 0x80000000u;
    static constexpr uint32_t kStartFlags = 0x80001F3Au;

    CWorld();
    // The descriptor is copied when given, else cleared.
    explicit CWorld(const CLevelInfo* descriptor);
    ~CWorld() override;
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    uint32_t GetClassId() const override { return 0x4004; }
    // The archive form: rectangle, descriptor, level name, the grids as changes against the level file, the
    // sector lists, then the world's own fields. Load refuses a rectangle that does not lie on the map space
    // in multiples of 16 cells, before anything is changed.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // Takes the world off the grids: its objects, regions and tunnel bits.
    void Uninit() override;

    // Places the rectangle (x, y in cells); false when a size is not positive, not a multiple of 16, or the
    // map would leave the 256 by 256 cells.
    virtual bool CreateGrids(int32_t width, int32_t height, int32_t x, int32_t y);
    // flags bit 0 resets the derived grids of the rectangle, bit 1 skips the area update, bit 31 holds area
    // updates back afterwards. 1, or 0 when an area update failed.
    virtual int32_t ComputeCellFlags(int32_t flags);
    // One world tick with the update flags (bit 0 every 19th tick, bit 1 every 21st, bit 2 a full refresh).
    virtual void Tick(uint32_t flags);
    // Recomputes what depends on the terrain of a rectangle (right and bottom exclusive) on a layer.
    int32_t UpdateArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer);
    // Rebuilds the derived grids of a loaded world from its objects.
    int32_t RebuildCells();

    // The players' parts on this world, in the mission object's table.
    virtual void AddPlayer(CPlayer* player);
    virtual void RemovePlayer(CPlayer* player);
    void CollectPlayers();
    void ClearPlayers();

    // Named points; x and y in cells of the map space.
    int32_t FindPoint(uint32_t key, int32_t& x, int32_t& y, int32_t& layer, int32_t& value) const;
    void SetNamedPoint(uint32_t key, int32_t x, int32_t y, int32_t layerFlag, int32_t value);
    int32_t HasPoints() const { return namedPoints.Count() > 0 ? -1 : 0; }
    int32_t NextPoint(int32_t iterator, uint32_t& key, int32_t& x, int32_t& y, int32_t& layer, int32_t& value) const;

    // Start points (the descriptor's 16 slots, relative to the rectangle's corner): SetPoint sets the slot's cell
    // and its set bit, x or y of -1 clears the bit; an index outside 0 to 15 changes nothing. GetStartPoint
    // answers the cell on the map space, false when the point is not set.
    void SetPoint(int32_t index, int32_t x, int32_t y);
    bool GetStartPoint(int32_t index, int32_t& x, int32_t& y) const;

    void AddPendingCreation(int32_t typeId, int32_t x, int32_t y, int32_t z, int32_t value1, int32_t value2,
                            int32_t delay);
    void TickPendingCreations();
    // Takes a reference to the spawner.
    void AddSpawner(CRefPersistentObject* spawner);
    // Zeroes the cloud cover of the world's sectors.
    void ClearCover();

    // The weather operations; positions in cells. They pass their numbers to the weather unchanged.
    void Rain(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level);
    void Snow(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level);
    void AddStorm(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level,
                  int32_t strikeLevel);
    // A rain cloud and a thunderstorm sharing one id.
    void Storm(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t rainLevel,
               int32_t stormLevel, int32_t strikeLevel);
    void MeteorRain(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level,
                    int32_t strikeLevel, int32_t direction, int32_t angle);
    void Wind(int32_t rise, int32_t hold, int32_t fall, int32_t level, int32_t direction);
    void RemoveCloud(int32_t x, int32_t y);
    void Lightning(int32_t x, int32_t y, int32_t strength);
    void Meteor(int32_t x, int32_t y, int32_t strength);
    // Rain, snow or a thunderstorm.
    bool HasWeather() const;
    bool IsRaining() const { return weather.IsRaining(); }
    bool IsSnowing() const { return weather.IsSnowing(); }
    bool IsUnderCloud(int32_t x, int32_t y) const { return weather.IsUnderCloud(x, y); }
    // Heavy snow over the sector shortens sight on the surface.
    bool IsSightReduced(int32_t sx, int32_t sy, int32_t layer) const;
    // Heavy rain over the cell's sector slows movement on the surface.
    bool IsRainingHeavily(int32_t x, int32_t y, int32_t layer) const;
    // The temperature of the terrain's climate at the session's time of day.
    int32_t ClimateTemperature() const;
    // The world's temperature, told to every object on the map without a holder.
    void SetTemperature(int32_t value);

    // Level files. LoadLevel reads a level body whose width and height the caller has read already (the stream
    // stands after them); the chunk word names the version (high half 0x0400: version 4). Everything is read
    // and checked before the grids change, so a refused file leaves them as they were.
    int32_t LoadLevel(CStream& stream, const plat::Guid& levelGuid, int32_t width, int32_t height, uint32_t versionWord,
                      int32_t x, int32_t y, int32_t worldIndex);
    int32_t InitEmpty(int32_t width, int32_t height, int32_t x, int32_t y);
    // Writes "Levels\<name>.lnd"; a zero GUID asks for a new one.
    int32_t SaveLevel(const char* levelName, const plat::Guid& levelGuid, uint32_t versionWord);
    // The grids of a saved world: the level file's, then the saved changes against it.
    int32_t LoadLevelGrids(const char* levelName);
    int32_t LoadGridChanges(CStream& stream, const char* levelName);
    int32_t SaveGridChanges(CStream& stream, const char* levelName);
    // The world's section of a mission file. flags bits 0-3: the resource level (15 unchanged).
    int32_t LoadMissionPart(CStream& stream, int32_t flags);
    int32_t SaveMissionPart(CStream& stream, uint32_t versionWord);

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }

    // Fields, in order. The rectangle on the map, in cells; right and bottom exclusive.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    CString name;                            // the level's title
    CMissionScript* missionScript = nullptr; // counted
    int32_t minimapScale = 0;
    uint32_t worldFlags = kStartFlags;
    int32_t waterLevel = 2048; // separates the low from the high air class
    int32_t depthStep = 16;
    int32_t border = 16; // width of the impassable band along the rectangle's edges
    int32_t pocketSize = 2;
    int32_t value5 = 5;
    int32_t tickCounter = 0;
    int32_t modified = 0;  // the grids differ from the level file
    CLevelInfo descriptor; // liquidKind 2: the liquid is lava
    int32_t temperature = 0;
    int32_t wind[6] = {}; // base x, y, length; current x, y, length
    CWeather weather;
    CNamedPointMap namedPoints;
    CPendingCreationArray pendingCreations;
    CObjectArray spawners;
    int32_t value20 = 20;
    int32_t value0 = 0;

private:
    bool SaveFields(CStream& stream);
    bool LoadFields(CStream& stream);
    // The sectors covering the rectangle.
    int32_t SectorLeft() const { return left / kSectorSize; }
    int32_t SectorTop() const { return top / kSectorSize; }
    int32_t SectorRight() const { return right > left ? (right - 1) / kSectorSize + 1 : SectorLeft(); }
    int32_t SectorBottom() const { return bottom > top ? (bottom - 1) / kSectorSize + 1 : SectorTop(); }
    void RegisterObjectsOnMap(bool vehicles);
};

// Whether the world section of a mission file for a world of that size reads whole, its object lines to the end
// mark, without touching any world: a mission is checked so before it replaces the world in its slot.
int32_t MissionPartReads(CStream& stream, int32_t width, int32_t height);

// The climate tests of the loaded terrain, by which buildings offer their weather commands.
bool IsClimate0();
bool IsClimate1To3();
bool IsClimate5To7();
bool IsNotClimate7();

// Whether a rectangle lies on the map space with every side a multiple of 16 and a positive size.
bool IsValidWorldRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The mission data the map choice dialogs and the editor show.
struct MissionInfo
{
    CLevelInfo descriptor;
    CString title;
    plat::Guid terrainGuid;
    CString terrainName;
    uint8_t climate = 0;
};
// Reads them from the mission file with that GUID; 1 on success. A version word with a non-zero high half must
// be the file's.
int32_t ReadMissionInfo(const plat::Guid& missionGuid, MissionInfo& out, uint32_t versionWord);

// The GUID a level's terrain reference resolves to: version 3 by name through "Terrains\%s.dat", version 4 the
// GUID itself when a file has it, else "Terrains\Zezoz1.dat"; zero when nothing is registered.
plat::Guid ResolveLevelTerrain(bool version3, const CString& terrainName, const plat::Guid& terrainGuid);

// The "slot value" a mission stores for each player's start point.
uint32_t PlayerSlotValue(const CPlayer* player);
