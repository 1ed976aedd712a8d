// The world's section of a mission file, and the mission data the map choice dialogs show.
#include "buildings/building_services.h"
#include "foundation/archive.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "foundation/vfs_file.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/object_lines.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/loading_progress.h"
#include "shell/session_services.h"
#include "world/level_file.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The word of a building's type record that names the add-on type it takes; LinkLoadedObjects
// compares it with the type id of the object to attach.
constexpr int kAddOnTypeWord = 55;
constexpr uint32_t kClassCellWatcher = 0x801;
// Active objects of this class do not mark their owner's slot as having objects when a mission is
// saved.
constexpr uint32_t kClassNotCounted = 0x80101;
// The first word of a mission file whose directory entry has no tag. Its upper half is the version
// that ReadMissionInfo compares.
constexpr uint32_t kMissionChunkV6 = 0x0600444D;

// An object made from a mission line that names a building to link with.
struct LineLink
{
    CMapObject* object; // counted
    // The cell of the building to link with. A line that gives a negative layer is stored here
    // with layer 0.
    int32_t x, y, layer;
};

// The changes a mission carries against its level, read aside before any grid changes.
struct MissionChanges
{
    // Differences from the level, one for each cell in row order, added modulo 65536. A level
    // height of 100 saved as 90 is stored as 65526, and 100 + 65526 wraps back to 90. The three
    // byte arrays below work the same way modulo 256.
    std::vector<uint16_t> heights;
    std::vector<uint8_t> tunnels, terrain, resources;
    // The water level and the liquid cells are full values that replace the world's own; they are
    // not differences.
    uint32_t waterLevel = 0;
    std::vector<uint16_t> liquid;
};

// Sets the session's current world for the object-line reader and writer, which place objects relative to it.
class CurrentWorldScope
{
public:
    // The destructor puts the earlier world back, so an early return inside the scope cannot leave
    // this one as the current world.
    explicit CurrentWorldScope(CWorld* world) : saved_(GetSessionTables().currentWorld)
    {
        GetSessionTables().currentWorld = world;
    }
    ~CurrentWorldScope() { GetSessionTables().currentWorld = saved_; }

private:
    CWorld* saved_;
};

// Runs after the last line was read, because a line may name a building that a later line creates.
// A link needs a building of the same player at the named cell; when none is there, the object
// simply stays unlinked.
void LinkLoadedObjects(const std::vector<LineLink>& links)
{
    for (const LineLink& link : links) {
        CMapObject* found = nullptr;
        GetObjectAtCell(link.x, link.y, link.layer, found);
        if (found && IsKindOf(found->GetClassId(), kKindBuilding) && found->GetPlayer() == link.object->GetPlayer()) {
            const int32_t kind = GetCurrentBuildingKind(*link.object);
            const CRecordField* foundRecord = found->GetTypeRecord();
            // Kind 16 links with another building of kind 16. Kinds 20 to 23 are add-ons: they
            // attach when the found building's type record names their type and the building still
            // has room.
            if (kind == 16 && GetCurrentBuildingKind(*found) == 16) {
                SetLinkedBuilding(*link.object, found);
            } else if (kind >= 20 && kind <= 23 && foundRecord &&
                       link.object->GetTypeId() == foundRecord->Word(kAddOnTypeWord)) {
                if (!IsBuildingFull(*found))
                    AttachAddOn(*link.object, *found);
            }
        }
        ReleaseRef(found);
    }
}

// After the sector lists of a saved mission were read: objects carried by others stay only when their holder
// is an active object with a player; free active objects without a player, cell watchers without an owner,
// and everything flagged to be dropped (flag bit 4) leave.
void CleanLoadedSectorLists(int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1)
{
    for (int32_t sy = sy0; sy < sy1; ++sy)
        for (int32_t sx = sx0; sx < sx1; ++sx) {
            CObjectArray* list = SectorGrid.Get(sx, sy);
            // The index stays where it is after a removal, because the next entry to check then
            // sits at the same place. The size is read again on each pass for the same reason.
            for (int32_t i = 0; list && i < list->GetSize();) {
                auto* object = dynamic_cast<CGameObject*>((*list)[i]);
                bool drop = object == nullptr;
                if (object && object->holder) {
                    CGameObject* holder = object->holder;
                    // A carried object goes when its holder is of the active kind and either the
                    // holder has no player or the object is flagged. With a holder of another kind
                    // the entry stays, whatever the flag says. Carried objects are taken off the
                    // list without Detach, unlike the free ones below.
                    drop = IsKindOf(holder->GetClassId(), kKindActive) &&
                           !(holder->GetPlayer() && !(object->flags & 0x10));
                } else if (object) {
                    const uint32_t classId = object->GetClassId();
                    const bool flagged = (object->flags & 0x10) != 0;
                    if (IsKindOf(classId, kKindActive) && (!object->GetPlayer() || flagged)) {
                        object->Detach();
                        drop = true;
                    } else if (IsKindOf(classId, kClassCellWatcher) && (!object->GetPlayer() || flagged)) {
                        object->Detach();
                        drop = true;
                    }
                }
                if (drop)
                    RemoveSectorListEntry(*list, i);
                else
                    ++i;
            }
            // A sector left without objects goes back to having no list, which a later save writes
            // as a single 0 byte.
            if (list && list->GetSize() == 0)
                DeleteSectorList(sx, sy);
        }
}

// Whether a packed named point lies inside a world of that size.
bool PointFits(uint32_t packed, int32_t width, int32_t height)
{
    // Bits 0-7 hold x and bits 8-15 hold y, both counted from the world's corner: 0x0205 is x 5, y
    // 2. Higher bits are not looked at.
    return int32_t(packed & 0xFF) < width && int32_t(packed >> 8 & 0xFF) < height;
}

// The grid changes and named points in front of a mission's objects, checked against the world's size.
bool ReadMissionHead(CStream& stream, int32_t width, int32_t height, uint16_t& changed, MissionChanges& changes,
                     std::vector<CNamedPointMap::Point>& points)
{
    // The caller must have checked width and height, since they size the reads below. Nothing here
    // touches a world: the results go to the output arguments, so a false return leaves the grids
    // as they were. MissionPartReads uses the same function, which keeps the check and the real
    // load in step.
    const size_t n = size_t(width) * size_t(height);
    changed = 0;
    stream.ReadU16(changed);
    if (stream.GetState() != kStreamOk || changed > 1)
        return false;
    if (changed == 1) {
        // This order of the grids is the one SaveMissionPart writes; the two must change together.
        ReadCells(stream, changes.heights, n);
        ReadCells(stream, changes.tunnels, n);
        ReadCells(stream, changes.terrain, n);
        ReadCells(stream, changes.resources, n);
        stream.ReadU32(changes.waterLevel);
        ReadCells(stream, changes.liquid, n);
        if (stream.GetState() != kStreamOk)
            return false;
    }
    uint16_t pointCount = 0;
    stream.ReadU16(pointCount);
    // Each point takes 8 bytes, the two words read below. The count is checked before the vector
    // is sized from it.
    if (!stream.CheckReadCount(pointCount, 8, 0xFFFF))
        return false;
    points.resize(pointCount);
    for (CNamedPointMap::Point& point : points) {
        stream.ReadU32(point.key).ReadU32(point.value);
        // An offset outside the world would place the point on another world's cells.
        if (stream.GetState() != kStreamOk || !PointFits(point.value, width, height))
            return false;
    }
    return true;
}

} // namespace

uint32_t PlayerSlotValue(const CPlayer* player)
{
    // A side's slot value is its race: whoever opens the map (the editor, a skirmish set-up) reads bits 2-3 of
    // the slot word back as the race. A side without one of the three races keeps the slot's value 0.
    return player && player->race >= 1 && player->race <= 3 ? uint32_t(player->race) : 0;
}

// Applies the mission to a world that already holds its level: grid changes first, then named
// points, the resource setting and the objects. The head is read and checked in full before the
// first cell changes, so a bad head leaves the world alone. A failure among the objects returns 0
// with the grids already changed.
int32_t CWorld::LoadMissionPart(CStream& stream, int32_t missionFlags)
{
    if (!IsValidWorldRect(left, top, right, bottom))
        return 0;
    uint16_t changed = 0;
    MissionChanges changes;
    std::vector<CNamedPointMap::Point> points;
    if (!ReadMissionHead(stream, Width(), Height(), changed, changes, points))
        return 0;
    AdvanceProgress(3);

    if (changed == 1) {
        // The index follows the cells row by row, i = (y - top) * Width() + (x - left). In a world
        // 64 wide, the cell 3 right and 2 down from the corner has i = 131.
        size_t i = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x, ++i) {
                const uint16_t h = uint16_t(HeightGrid.Get(x, y) + changes.heights[i]);
                HeightGrid.At(x, y) = h;
                // Floor 0 has to follow the ground height, and floor 1 is reset below because the
                // tunnel value under it may have changed.
                FloorGrid.At(0, x, y) = h;
                TunnelGrid.At(x, y) = uint8_t(TunnelGrid.Get(x, y) + changes.tunnels[i]);
                FloorGrid.At(1, x, y) = kNoTunnelFloor;
                TerrainGrid.At(x, y) = uint8_t(TerrainGrid.Get(x, y) + changes.terrain[i]);
                DetailGrid.At(x, y) = uint8_t(DetailGrid.Get(x, y) + changes.resources[i]);
                LiquidGrid.At(x, y) = changes.liquid[i];
            }
        waterLevel = int32_t(changes.waterLevel);
        // The world now differs from its level: a later mission save must write the changes again.
        modified = 1;
    }
    for (const CNamedPointMap::Point& point : points)
        namedPoints.Set(point.key, point.value);

    // The low four bits give the share of resources in fifteenths; 15 leaves the cells and the
    // stored total alone. The division rounds down: at level 5 a cell of 200 becomes 1000 / 15 =
    // 66 and a cell of 2 becomes 0. It runs after the mission's changes, so those are scaled too,
    // and the total is summed from the scaled cells.
    const int32_t level = missionFlags & 15;
    if (level != 15) {
        uint32_t total = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                uint8_t& cell = DetailGrid.At(x, y);
                cell = uint8_t(cell * level / 15);
                total += cell;
            }
        descriptor.totalResources = total;
    }

    // Objects come in one of two forms: text lines, from which they are created anew, or saved
    // sector lists that hold the objects themselves. SaveMissionPart makes the same choice.
    if (InMissionFile()) {
        ComputeCellFlags(int32_t(0x80000001u));
        AdvanceProgress(7);
        CurrentWorldScope scope(this);
        std::vector<LineLink> links;
        // An empty line ends the objects. A stream failure leaves the loop in the same way and is
        // told apart by the state check further down, once the references taken here have been
        // given back.
        for (;;) {
            CString line;
            ReadString(stream, line);
            if (stream.GetState() != kStreamOk || line.IsEmpty())
                break;
            // The -1 values survive when the line names no building to link with, and such an
            // object needs no entry in links.
            int32_t lx = -1, ly = -1, ll = -1;
            CMapObject* object = CreateObjectFromLineV3(line.c_str(), false, lx, ly, ll);
            if (object && lx != -1 && ly != -1) {
                // Keeps the object alive until the linking is done; the matching Release follows
                // LinkLoadedObjects.
                object->AddRef();
                links.push_back(LineLink{object, lx, ly, ll < 0 ? 0 : ll});
            }
        }
        LinkLoadedObjects(links);
        for (const LineLink& link : links)
            link.object->Release();
        AdvanceProgress(4);
        ComputeCellFlags(0);
        if (stream.GetState() != kStreamOk)
            return 0;
    } else {
        for (int32_t sy = SectorTop(); sy < SectorBottom(); ++sy)
            for (int32_t sx = SectorLeft(); sx < SectorRight(); ++sx) {
                CObjectArray* list = LoadOwnedObjectArray(stream);
                if (stream.GetState() != kStreamOk) {
                    delete list;
                    return 0;
                }
                if (!list)
                    continue;
                // A sector has one list. If the grid already holds one, the loaded entries join it
                // and the loaded list is deleted; otherwise the grid takes the loaded list over.
                if (CObjectArray* present = SectorGrid.Get(sx, sy)) {
                    for (CRefPersistentObject* object : *list)
                        present->Add(object);
                    delete list;
                } else {
                    SectorGrid.At(sx, sy) = list;
                }
            }
        // Cleaning comes first, so that the cells are rebuilt from the lists that remain.
        CleanLoadedSectorLists(SectorLeft(), SectorTop(), SectorRight(), SectorBottom());
        RebuildCells();
    }
    return 1;
}

// A trial read of a mission's text form: it takes the same head and the same lines up to the empty
// one as LoadMissionPart, but creates no object and changes no world. What the lines say is not
// checked.
int32_t MissionPartReads(CStream& stream, int32_t width, int32_t height)
{
    if (!IsValidWorldRect(0, 0, width, height))
        return 0;
    uint16_t changed = 0;
    MissionChanges changes;
    std::vector<CNamedPointMap::Point> points;
    if (!ReadMissionHead(stream, width, height, changed, changes, points))
        return 0;
    for (;;) {
        CString line;
        ReadString(stream, line);
        // The state is tested before the line, because an empty string left by a failed read must
        // not pass for the end mark.
        if (stream.GetState() != kStreamOk)
            return 0;
        if (line.IsEmpty())
            return 1;
    }
}

// Writes what LoadMissionPart reads, with the descriptor in front. The slot words and the resource
// total have to be final before the descriptor is written, so the objects are walked first and
// their lines are written from the collected list later.
int32_t CWorld::SaveMissionPart(CStream& stream, uint32_t)
{
    if (!IsValidWorldRect(left, top, right, bottom))
        return 0;
    SessionTables& session = GetSessionTables();
    for (int32_t slot = 0; slot < 16; ++slot) {
        // Clears bits 1 to 3 and puts the race into bits 2-3; the other bits stay. A word of 0x0F
        // with race 2 becomes 1 | 8 = 9.
        uint32_t& word = descriptor.slots[size_t(slot)].word;
        // Bit 1 is set again below for the players with objects here.
        word = (word & ~0xEu) | PlayerSlotValue(session.players[slot]) << 2;
    }
    uint32_t total = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            total += DetailGrid.Get(x, y);
    std::vector<CMapObject*> freeObjects;
    for (int32_t sy = SectorTop(); sy < SectorBottom(); ++sy)
        for (int32_t sx = SectorLeft(); sx < SectorRight(); ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* object) {
                // A carried object marks no slot and gets no line of its own. Returning true goes
                // on to the next object.
                if (object->holder != nullptr)
                    return true;
                const uint32_t classId = object->GetClassId();
                if (IsKindOf(classId, kKindActive) && !IsKindOf(classId, kClassNotCounted))
                    if (CWorldPlayer* part = object->GetPlayer())
                        if (CPlayer* owner = part->GetOwner(); owner && owner->index >= 0 && owner->index < 16)
                            descriptor.slots[size_t(owner->index)].word |= 2;
                if (auto* mapObject = dynamic_cast<CMapObject*>(object)) {
                    // The reference is given back in the loop at the end. No return lies between,
                    // so this also holds when the save fails.
                    mapObject->AddRef();
                    freeObjects.push_back(mapObject);
                }
                return true;
            });
    descriptor.totalResources = total;
    descriptor.Write(stream);

    bool ok = true;
    // An unchanged world writes just the 0, and the reader then keeps the level's own grids.
    if (!modified) {
        stream.WriteU16(0);
    } else {
        stream.WriteU16(1);
        LevelFileData level;
        CFileEntry entry;
        std::string path = CFileSystem::Global().GetNameByGuid(descriptor.levelGuid);
        std::unique_ptr<CVfsFile> file;
        if (!path.empty() && CFileSystem::Global().FindFile(path, entry))
            file.reset(CVfsFile::CreateOpenByGuid(descriptor.levelGuid, kStreamRead));
        // The differences need the level's original cells, so its file is read again. The sizes
        // must agree, because the level's arrays are indexed with this world's cell count.
        ok = file && (entry.tag == kLevelChunk || entry.tag == 0) && ReadLevelBody(*file, entry.tag, level) &&
             int32_t(level.width) == Width() && int32_t(level.height) == Height();
        if (ok) {
            auto each = [&](auto write) {
                size_t i = 0;
                for (int32_t y = top; y < bottom; ++y)
                    for (int32_t x = left; x < right; ++x, ++i)
                        write(x, y, i);
            };
            // Each grid goes out whole before the next one starts, in the order ReadMissionHead
            // expects.
            each([&](int32_t x, int32_t y, size_t i) {
                stream.WriteU16(uint16_t(HeightGrid.Get(x, y) - level.heights[i]));
            });
            each([&](int32_t x, int32_t y, size_t i) {
                stream.WriteU8(uint8_t(TunnelGrid.Get(x, y) - level.tunnels[i]));
            });
            each([&](int32_t x, int32_t y, size_t i) {
                stream.WriteU8(uint8_t(TerrainGrid.Get(x, y) - level.terrain[i]));
            });
            each([&](int32_t x, int32_t y, size_t i) {
                stream.WriteU8(uint8_t(DetailGrid.Get(x, y) - level.resources[i]));
            });
            stream.WriteU32(uint32_t(waterLevel));
            each([&](int32_t x, int32_t y, size_t) { stream.WriteU16(LiquidGrid.Get(x, y)); });
        } else {
            // The descriptor and the change mark are already in the stream here, so it is put in
            // the error state to show that what was written is incomplete.
            stream.SetState(kStreamError);
        }
    }

    if (ok) {
        const std::vector<CNamedPointMap::Point> points = namedPoints.All();
        stream.WriteU16(uint16_t(points.size()));
        for (const CNamedPointMap::Point& point : points)
            stream.WriteU32(point.key).WriteU32(point.value);
        if (InMissionFile()) {
            CurrentWorldScope scope(this);
            for (CMapObject* object : freeObjects) {
                CString line;
                // An object that yields an empty line is skipped, since an empty line would end
                // the list for the reader.
                if (WriteObjectLine(*object, left, top, line) && !line.IsEmpty())
                    WriteString(stream, line);
            }
            WriteString(stream, CString());
        } else {
            for (int32_t sy = SectorTop(); sy < SectorBottom(); ++sy)
                for (int32_t sx = SectorLeft(); sx < SectorRight(); ++sx) {
                    CObjectArray* list = SectorGrid.Get(sx, sy);
                    // Each sector writes this byte, also one without a list, because the reader
                    // walks the same sectors in the same order.
                    stream.WriteU8(list ? 1 : 0);
                    if (list && !list->Save(stream))
                        stream.SetState(kStreamMisuse);
                }
        }
    }
    for (CMapObject* object : freeObjects)
        object->Release();
    return ok && stream.GetState() == kStreamOk ? 1 : 0;
}

// Follows the chain from mission to level to terrain and gathers what a dialog shows. It returns 0
// at the first file that is missing, of the wrong kind or unreadable; out may then be partly
// filled and should not be used.
int32_t ReadMissionInfo(const plat::Guid& missionGuid, MissionInfo& out, uint32_t versionWord)
{
    CFileSystem& fs = CFileSystem::Global();
    CFileEntry entry;
    std::string missionName = fs.GetNameByGuid(missionGuid);
    if (missionName.empty() || !fs.FindFile(missionName, entry))
        return 0;
    std::unique_ptr<CVfsFile> mission(CVfsFile::CreateOpenByGuid(missionGuid, kStreamRead));
    uint32_t chunk = entry.tag;
    // A tagged entry gives the chunk word itself. An untagged one carries it as the first word of
    // the file, which has to be read off before the descriptor.
    if (chunk != kTagMission) {
        if (chunk != 0)
            return 0;
        mission->ReadU32(chunk);
        if (mission->GetState() != kStreamOk || chunk != kMissionChunkV6)
            return 0;
    }
    // Only the upper halves are compared, and an upper half of 0 accepts any version: 0x06000000
    // matches 0x0600444D.
    if ((versionWord >> 16) != 0 && (versionWord & 0xFFFF0000u) != (chunk & 0xFFFF0000u))
        return 0;
    if (!out.descriptor.Read(*mission, chunk).IsUsable())
        return 0;

    CFileEntry levelEntry;
    std::string levelName = fs.GetNameByGuid(out.descriptor.levelGuid);
    if (levelName.empty() || !fs.FindFile(levelName, levelEntry) ||
        (levelEntry.tag != kLevelChunk && levelEntry.tag != 0))
        return 0;
    std::unique_ptr<CVfsFile> level(CVfsFile::CreateOpenByGuid(out.descriptor.levelGuid, kStreamRead));
    // An untagged level is the version 3 form, which starts with its chunk word and names its
    // terrain by a string instead of a GUID.
    const bool version3 = levelEntry.tag != kLevelChunk;
    if (version3) {
        uint32_t word = 0;
        level->ReadU32(word);
        if (word != kLevelChunkV3)
            return 0;
    }
    uint32_t width = 0, height = 0, border = 0;
    level->ReadU32(width).ReadU32(height).ReadU32(border);
    // The level must have the size the mission was made for, as the mission's cell data is laid
    // out by it.
    if (level->GetState() != kStreamOk || width != out.descriptor.width || height != out.descriptor.height ||
        !IsValidLevelSize(width, height, border))
        return 0;
    ReadString(*level, out.title);
    CString terrainName;
    plat::Guid terrainGuid;
    if (version3) {
        ReadString(*level, terrainName);
    } else {
        uint8_t bytes[16] = {};
        level->Read(bytes, 16);
        terrainGuid = plat::Guid::FromBytes(bytes);
    }
    if (level->GetState() != kStreamOk)
        return 0;
    out.terrainGuid = ResolveLevelTerrain(version3, terrainName, terrainGuid);
    std::string terrainFile = fs.GetNameByGuid(out.terrainGuid);
    out.terrainName = terrainFile.c_str();
    CFileEntry terrainEntry;
    if (terrainFile.empty() || !fs.FindFile(terrainFile, terrainEntry) || terrainEntry.tag != kTerrainChunk)
        return 0;
    std::unique_ptr<CVfsFile> terrain(CVfsFile::CreateOpenByGuid(out.terrainGuid, kStreamRead));
    // The climate is the first byte of the terrain file's body, so the rest need not be read.
    terrain->ReadU8(out.climate);
    return terrain->GetState() == kStreamOk ? 1 : 0;
}
