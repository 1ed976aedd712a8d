// Active objects come back from saved games and mission files made on other machines. The harness writes the
// map-object part that every saved active starts with and reads the input as the rest of a saved active in
// mission-file form: owner number, platoon, equipment and held slots, the fields, last attacker, next order,
// queue flags, the order queue and its index. The loaded object is then ticked, so that out-of-range values
// read from the file meet the code that uses them.
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "objects/active.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

CMesh* PlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    return mesh;
}

int32_t UnitType()
{
    static const int32_t id = [] {
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource("class 1 1\nrecord \"Unit\"\n" +
                             ParTypeWords(0x101, 31, "Meshes\\Unit",
                                          {{14, "100"}, {15, "2"}, {17, "50"}, {18, "300"}, {21, "4"}, {27, "1"}}),
                         "fuzz.txt", ParDatabase(), result);
        CMesh::SetLoader(&PlainMesh);
        return ParDatabase().FindId("Unit");
    }();
    return id;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t type = UnitType();
    ResetSessionFlags();
    auto* world = new CWorld;
    world->CreateGrids(64, 64, 0, 0);
    AddWorld(world, 0, -1);
    CreatePlayer(0, 1, 0, 1, 0, "A");
    CreatePlayer(1, 2, 0, 0, 0, "B");
    SetMissionFile(true, 0);

    void* block = nullptr;
    int32_t length = 0;
    {
        auto* prefix = new CActive;
        prefix->InitFromType(type);
        CArchive writer(new CMemoryStream(&block, &length, kStreamWrite));
        prefix->CMapObject::Save(writer);
        writer.Write(data, int32_t(size));
        writer.Close();
        prefix->Release();
    }
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        auto* loaded = new CActive;
        if (loaded->Load(reader) && reader.IsUsable()) {
            loaded->flags |= kGameObjectInPlay;
            for (int tick = 0; tick < 40; ++tick) {
                ++GetSessionTables().tickCounter;
                loaded->Tick(tick % 19 == 0 ? 1 : 0);
            }
            loaded->UpdateVisibility(0);
        }
        loaded->Release();
    }
    std::free(block);
    SetMissionFile(false, 0);
    RemoveWorld(nullptr, 1);
    DestroyPlayer(nullptr);
    return 0;
}
