// The world's archive form: what a saved game keeps of a world.
#include "foundation/archive.h"
#include "foundation/file_system.h"
#include "foundation/vfs_file.h"
#include "shell/loading_progress.h"
#include "shell/mission_script_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <string>

namespace {

// The level's name: its file's virtual name without folder and extension.
CString LevelNameOf(const plat::Guid& levelGuid)
{
    std::string name = CFileSystem::Global().GetNameByGuid(levelGuid);
    // Only the part after the last backslash is kept, and a name without one stays whole:
    // "Levels\Ice.Land.lnd" becomes "Ice.Land.lnd".
    size_t slash = name.rfind('\\');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // The folder is gone by now, so a dot in a folder's name cannot be taken for the extension's.
    // The last dot is the one that counts: "Ice.Land.lnd" gives "Ice.Land".
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return CString(name.c_str());
}

// Upper limit, 65536, for the point count that LoadFields reads from a save, checked before its
// loop runs.
constexpr uint32_t kMaxSavedPoints = 1u << 16;

} // namespace

// The parts carry no tags, so Load must read them in exactly this order. The rectangle comes first
// because the size of the grid planes and the number of sectors follow from it.
bool CWorld::Save(CStream& stream)
{
    // An empty name, as for a world without a level file, makes SaveGridChanges compare with an
    // all-zero level, which stores the cells as they stand.
    const CString levelName = LevelNameOf(descriptor.levelGuid);
    for (int32_t v : {left, top, right, bottom})
        stream.WriteI32(v);
    descriptor.Write(stream);
    WriteString(stream, levelName);
    if (!SaveGridChanges(stream, levelName.c_str()))
        return false;
    for (int32_t sy = SectorTop(); sy < SectorBottom(); ++sy)
        for (int32_t sx = SectorLeft(); sx < SectorRight(); ++sx) {
            CObjectArray* list = SectorGrid.Get(sx, sy);
            // One presence byte per sector, empty ones included: no sector position is stored, so
            // only the row-by-row order ties a list to its place.
            stream.WriteU8(list ? 1 : 0);
            if (list && !list->Save(stream))
                stream.SetState(kStreamMisuse);
        }
    return SaveFields(stream) && stream.GetState() == kStreamOk;
}

// Returns false at once on a stream that is no archive, since the mission script is written as an
// archive object. LoadFields mirrors this order field by field.
bool CWorld::SaveFields(CStream& stream)
{
    auto* archive = stream.AsArchive();
    if (!archive) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    WriteString(stream, name);
    archive->WriteObject(missionScript);
    for (int32_t v : {minimapScale, int32_t(worldFlags), waterLevel, depthStep, border, pocketSize, value5, tickCounter,
                      modified, temperature})
        stream.WriteI32(v);
    for (int32_t v : wind)
        stream.WriteI32(v);
    if (!weather.Save(stream))
        stream.SetState(kStreamMisuse);
    const std::vector<CNamedPointMap::Point> points = namedPoints.All();
    // Each point takes 8 bytes, key then value; LoadFields checks the count against that same
    // size.
    stream.WriteU32(uint32_t(points.size()));
    for (const CNamedPointMap::Point& point : points)
        stream.WriteU32(point.key).WriteU32(point.value);
    if (!pendingCreations.Save(stream) || !spawners.Save(stream))
        stream.SetState(kStreamMisuse);
    stream.WriteI32(value20);
    stream.WriteI32(value0);
    return stream.GetState() == kStreamOk;
}

bool CWorld::Load(CStream& stream)
{
    int32_t rect[4] = {};
    for (int32_t& v : rect)
        stream.ReadI32(v);
    // The rectangle drives every loop over the grids: a saved one that does not lie on the map is refused
    // before anything changes.
    if (stream.GetState() != kStreamOk || !IsValidWorldRect(rect[0], rect[1], rect[2], rect[3])) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    // Read into a local, so a descriptor that fails to read leaves the world's own untouched.
    CLevelInfo loaded;
    if (!loaded.Read(stream).IsUsable())
        return false;
    CString levelName;
    ReadString(stream, levelName);
    if (stream.GetState() != kStreamOk)
        return false;
    CString path = MakeFileName("Levels", "%s.lnd", levelName.c_str());
    CFileEntry entry;
    // The saved guid gives way to that of the file now found under the level's name, or to zero
    // when there is none.
    loaded.levelGuid = CFileSystem::Global().FindFile(path.c_str(), entry) && entry.guid ? *entry.guid : plat::Guid{};

    // LoadGridChanges takes its cell count and target position from these edges, so they must be
    // set before the call. It writes cells only after every plane has been read, so putting the
    // edges back undoes a failure completely.
    const int32_t was[4] = {left, top, right, bottom};
    left = rect[0];
    top = rect[1];
    right = rect[2];
    bottom = rect[3];
    if (!LoadGridChanges(stream, levelName.c_str())) {
        left = was[0];
        top = was[1];
        right = was[2];
        bottom = was[3];
        return false;
    }
    // From here on nothing is rolled back: a later failure returns false with the new rectangle,
    // descriptor and cells in place.
    descriptor = loaded;
    for (int32_t sy = SectorTop(); sy < SectorBottom(); ++sy)
        for (int32_t sx = SectorLeft(); sx < SectorRight(); ++sx) {
            CObjectArray* list = LoadOwnedObjectArray(stream);
            if (stream.GetState() != kStreamOk) {
                delete list;
                return false;
            }
            if (list) {
                // A list already in the slot (another world's stray objects) keeps its entries.
                if (CObjectArray* present = SectorGrid.Get(sx, sy)) {
                    for (CRefPersistentObject* object : *list)
                        present->Add(object);
                    delete list;
                } else {
                    // The slot takes over the array, so it is not deleted here as in the merging
                    // branch.
                    SectorGrid.At(sx, sy) = list;
                }
                NoteSightChange();
            }
            AdvanceProgress(4);
        }
    return LoadFields(stream);
}

bool CWorld::LoadFields(CStream& stream)
{
    auto* archive = stream.AsArchive();
    if (!archive) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    ReadString(stream, name);
    // The field is emptied before the old script is released, so it never points at a released
    // object, even if the read below fails.
    ReleaseRef(std::exchange(missionScript, nullptr));
    archive->ReadObjectAs<CMissionScript>(missionScript, CMissionScript::kClassId);
    // Null when the world was saved without a script; otherwise the script is tied to the world
    // being loaded.
    if (missionScript)
        missionScript->world = this;
    // ReadI32 needs a signed variable, so the unsigned flags pass through this one; the casts keep
    // all 32 bits.
    int32_t flagsWord = int32_t(worldFlags);
    for (int32_t* v : {&minimapScale, &flagsWord, &waterLevel, &depthStep, &border, &pocketSize, &value5, &tickCounter,
                       &modified, &temperature})
        stream.ReadI32(*v);
    worldFlags = uint32_t(flagsWord);
    for (int32_t& v : wind)
        stream.ReadI32(v);
    // The border band is added to and taken from the rectangle's edges in the loops over the map's cells.
    if (border < 0 || border > kMapSize) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    // The state is tested first, so weather is not read from a stream that has already failed.
    if (stream.GetState() != kStreamOk || !weather.Load(stream)) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    weather.SetWorld(this);
    uint32_t count = 0;
    stream.ReadU32(count);
    if (!stream.CheckReadCount(count, 8, kMaxSavedPoints))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t key = 0, value = 0;
        stream.ReadU32(key).ReadU32(value);
        namedPoints.Insert(key, value);
    }
    if (!pendingCreations.Load(stream) || !spawners.Load(stream)) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    stream.ReadI32(value20);
    stream.ReadI32(value0);
    return stream.GetState() == kStreamOk;
}
