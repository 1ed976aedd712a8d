// Missiles in flight (with their wave lists), object spawners and cell watchers come back from saved games made
// on other machines. The first byte picks the class; the harness writes the archive's object header and the part
// every object of the class starts with (the map-object part, or the counted base), and the rest of the input is
// read as the class's own fields through the archive's object reading. A loaded object is then ticked on a small
// world, so that the values read meet the code that uses them.
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "objectclasses/cell_watcher.h"
#include "objectclasses/missile.h"
#include "objectclasses/object_spawner.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "objects/type_names.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

CMesh* MissileLoadPlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    mesh->footprint[0] = mesh->footprint[1] = mesh->footprint[2] = mesh->footprint[3] = 0x8000;
    return mesh;
}

void MissileLoadInstallTypes()
{
    static const bool done = [] {
        std::string s = "class 1 1\n";
        s += "record \"Shot\"\n" +
             ParTypeWords(
                 0x10401, 36, "Meshes\\Thing",
                 {{21, "6"}, {22, "2"}, {27, "64"}, {28, "8"}, {30, "1"}, {31, "2"}, {33, "50"}, {34, "\"Fx\""}});
        s += "record \"Mine\"\n" + ParTypeWords(0x801, 24, "Meshes\\Thing", {{14, "50"}, {22, "1"}, {23, "80"}});
        s += "class 0 6\n";
        for (const char* name : {"Fx", "Fx1", "Fx2", "Fx3", "Fx4"})
            s += std::string("record \"") + name + "\"\n" + ParTypeWords(0x20401, 23, "Meshes\\Thing", {{21, "2"}});
        s += "class 0 6\n";
        s += "record \"Stages\"\n" +
             ParTypeWords(
                 0x10004, 57, "Meshes\\Thing",
                 {{17, "\"Fx\""}, {19, "1"}, {22, "\"Stages\""}, {24, "3"}, {27, "\"Fx\""}, {29, "2"}, {31, "4"}});
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource(s, "fuzz.txt", ParDatabase(), result);
        CMesh::SetLoader(&MissileLoadPlainMesh);
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MissileLoadInstallTypes();
    if (size < 1)
        return 0;
    const int pick = data[0] % 3;
    ResetSessionFlags();
    // A small world: every input builds and takes one down, which clears every cell it has.
    auto* world = new CWorld;
    world->CreateGrids(32, 32, 0, 0);
    AddWorld(world, 0, -1);
    GetSessionTables().currentWorld = world;
    CreatePlayer(0, 1, 0, 1, 0, "A");

    const uint32_t classIds[3] = {CMissile::kClassId, CCellWatcher::kClassId, CObjectSpawner::kClassId};
    const char* types[3] = {"Shot", "Mine", "Stages"};
    void* block = nullptr;
    int32_t length = 0;
    {
        CArchive writer(new CMemoryStream(&block, &length, kStreamWrite));
        writer.WriteU32(1).WriteU32(classIds[pick]);
        if (pick < 2) {
            auto* prefix = new CMapObject;
            prefix->InitFromType(ParDatabase().FindId(types[pick]));
            prefix->position = CPoint3{20 * 256 + 128, 20 * 256 + 128, 2300};
            prefix->CMapObject::Save(writer);
            prefix->Release();
        } else {
            writer.WriteU32(1).WriteU32(1);
        }
        writer.Write(data + 1, int32_t(size - 1));
        writer.Close();
    }
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        CStreamable* read = nullptr;
        reader.ReadObject(read, classIds[pick]);
        if (auto* missile = dynamic_cast<CMissile*>(read)) {
            missile->flags |= kGameObjectInPlay;
            missile->SetPosition(missile->position, missile->orientation, 1);
            missile->AddRef();
            for (int tick = 0; tick < 40 && (missile->flags & kGameObjectOnMap); ++tick) {
                ++GetSessionTables().tickCounter;
                missile->Tick(0);
            }
            if (missile->flags & kGameObjectOnMap)
                missile->RemoveFromMap(0);
            // The read's reference and the harness's; taking it down lets go of what it holds.
            missile->Uninit();
            missile->Release();
            missile->Release();
        } else if (auto* watcher = dynamic_cast<CCellWatcher*>(read)) {
            watcher->flags |= kGameObjectInPlay;
            watcher->RegisterOnMap();
            watcher->AddRef();
            for (int tick = 0; tick < 20 && (watcher->flags & kGameObjectInPlay); ++tick) {
                watcher->Tick(0);
                watcher->UpdateVisibility(0);
            }
            if (watcher->flags & kGameObjectOnMap)
                watcher->RemoveFromMap(0);
            // The read's reference and the harness's; taking it down lets go of what it holds.
            watcher->Uninit();
            watcher->Release();
            watcher->Release();
        } else if (auto* spawner = dynamic_cast<CObjectSpawner*>(read)) {
            for (int tick = 0; tick < 20 && spawner->Tick(*world); ++tick) {
            }
            // The read's reference; taking it down lets go of what it holds.
            spawner->Uninit();
            spawner->Release();
        }
        reader.Close();
    }
    std::free(block);
    ClearSectorGrid();
    RemoveWorld(nullptr, 1);
    DestroyPlayer(nullptr);
    return 0;
}
