// The little world the unit and platoon fuzz targets and their seed writers share: a database with a plain
// vehicle type, the special entries every database carries, and meshes made on request; and the targets'
// common round trip through the object archive.
#pragma once
#include "fuzz/fuzz_archive.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

inline CMesh* FuzzPlainMesh(const char* name)
{
    CMesh* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    return mesh;
}

inline std::string FuzzVehicleParSource()
{
    std::string s = "class 1 1\n";
    s += "record \"Truck\"\n" +
         ParTypeWords(0xC00101, 49, "Meshes\\Truck", {{14, "200"}, {31, "40"}, {32, "40"}, {33, "40"}, {38, "0"}});
    s += "class 0 10\n";
    s += "record \"Level0\"\nword 0 0 0 0 0 0\n";
    s += "record \"ReportIntervals\"\nword 0 5 500 501 0 0 0\n";
    s += "record \"TalkIntervals\"\nword";
    for (int k = 0; k < 24; ++k)
        s += " 3";
    s += "\n";
    s += "class 0 9\n";
    s += "record \"__SPECIAL_UPDATES_FIRST__\"\nword \"Truck\" 0\n";
    s += "record \"FirstList\"\nword \"Level0\" 0\n";
    s += "record \"SecondList\"\nword \"Level0\" 0\n";
    for (int k = 3; k < 13; ++k)
        s += "record \"Special" + std::to_string(k) + "\"\nword \"Truck\" 0\n";
    s += "record \"Special13\"\nword \"ReportIntervals\" 0\n";
    s += "record \"Special14\"\nword \"TalkIntervals\" 0\n";
    return s;
}

// Answers whether the database compiled.
inline bool InstallVehicleFuzzWorld()
{
    ParSourceResult result;
    if (!CompileParSource(FuzzVehicleParSource(), "fuzz", ParDatabase(), result))
        return false;
    CMesh::SetLoader(&FuzzPlainMesh);
    return true;
}

// An object handed over is the harness's, even when its read failed part way. Read alone, an object that names
// a player's part (or a player, a world, a view) names one that no table of a saved game holds: it is refused as
// a saved game refuses it, taken down while what it points to still stands.
template <class T> T* FuzzLoadObject(const uint8_t* data, size_t size, uint32_t classId)
{
    void* block = nullptr;
    int32_t length = 0;
    {
        CArchive writer(new CMemoryStream(&block, &length, kStreamWrite));
        writer.Write(data, int32_t(size));
        writer.Close();
    }
    T* object = nullptr;
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        reader.ReadObjectAs(object, classId);
        if (object && reader.HasObjectsWithoutOwner()) {
            FuzzDrop(std::exchange(object, nullptr));
            reader.SetState(kStreamMisuse);
        }
    }
    std::free(block);
    return object;
}

// `held(object)` names everything the object holds by reference, so it can be released after the object.
template <class T, class HeldFn> void FuzzRelease(T* object, HeldFn held)
{
    std::set<CRefPersistentObject*> objects = held(object);
    objects.erase(nullptr);
    objects.erase(object);
    for (CRefPersistentObject* item : objects)
        item->AddRef();
    FuzzDrop(object);
    for (CRefPersistentObject* item : objects)
        FuzzDrop(item);
}

// Whatever loads is saved, loaded and saved again, and both saves must be the same bytes.
template <class T, class HeldFn> int FuzzRoundTrip(const uint8_t* data, size_t size, uint32_t classId, HeldFn held)
{
    static const bool ready = InstallVehicleFuzzWorld();
    if (!ready)
        std::abort();
    if (size < 1)
        return 0;
    T* object = FuzzLoadObject<T>(data, size, classId);
    if (!object)
        return 0;
    const std::vector<uint8_t> first = FuzzSaveObject(object);
    T* again = FuzzLoadObject<T>(first.data(), first.size(), classId);
    if (!again)
        std::abort();
    const std::vector<uint8_t> second = FuzzSaveObject(again);
    if (first != second)
        std::abort();
    FuzzRelease(again, held);
    FuzzRelease(object, held);
    return 0;
}
