// Buildings come back from saved games made on other machines. The harness writes the active-object part
// that every saved building starts with and reads the input's remainder as the rest of a saved building, in
// the version the input's first byte picks (an old one without the later fields, or the current one). The
// loaded building is then saved again, so that whatever the reader accepted also goes through the writer.
#include "buildings/building.h"
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <cstdint>
#include <cstdlib>

namespace {

CMesh* BuildingLoadPlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    return mesh;
}

int32_t PlantType()
{
    static const int32_t id = [] {
        ParSourceResult result;
        ParDatabase().Clear();
        std::string source = "class 1 3\nrecord \"Plant\"\n" +
                             ParTypeWords(0x10101, 82, "Meshes\\Plant", {{14, "500"}, {31, "1"}, {57, "40"}});
        source += "class 1 2\nrecord \"Missile\"\n" + ParTypeWords(0x102, 37, "Meshes\\Missile", {});
        CompileParSource(source, "fuzz.txt", ParDatabase(), result);
        CMesh::SetLoader(&BuildingLoadPlainMesh);
        return ParDatabase().FindId("Plant");
    }();
    return id;
}

// 0.4 (no later fields), 0.5 (the forward flag), 0.17 (everything).
constexpr uint32_t kVersions[] = {0x04005347, 0x05005347, 0x11005347};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int32_t type = PlantType();
    ResetSessionFlags();
    auto* world = new CWorld;
    world->CreateGrids(64, 64, 0, 0);
    AddWorld(world, 0, -1);
    CPlayer* side = CreatePlayer(0, 1, 0, 1, 0, "A");
    SetMissionFile(true, 0);

    void* block = nullptr;
    int32_t length = 0;
    {
        auto* prefix = new CBuilding;
        prefix->InitFromType(type);
        prefix->SetPlayer(side ? side->GetWorldPlayer(0) : nullptr);
        CArchive writer(new CMemoryStream(&block, &length, kStreamWrite));
        prefix->CActive::Save(writer);
        writer.Write(data + 1, int32_t(size - 1));
        writer.Close();
        prefix->Release();
    }
    GetSessionTables().loadingSaveVersion = kVersions[data[0] % 3];
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        auto* loaded = new CBuilding;
        if (loaded->Load(reader) && reader.IsUsable()) {
            void* again = nullptr;
            int32_t againLength = 0;
            {
                CArchive writer(new CMemoryStream(&again, &againLength, kStreamWrite));
                loaded->Save(writer);
                writer.Close();
            }
            std::free(again);
        }
        loaded->Release();
    }
    GetSessionTables().loadingSaveVersion = 0;
    std::free(block);
    SetMissionFile(false, 0);
    RemoveWorld(nullptr, 1);
    DestroyPlayer(nullptr);
    return 0;
}
