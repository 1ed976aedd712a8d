// The service aircraft come back from saved games made on other machines. The first input byte picks the class
// (hovering object, resource transporter, unit transporter); the harness writes the active-object part that each
// starts with and the rest of the input is read as the class's own fields. A loaded craft is registered again and
// ticked, so that bands, states, counters and references read from the file meet the code that uses them.
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "objectclasses/resource_transporter.h"
#include "objectclasses/transporter.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

struct ServiceCraftLoadKind
{
    uint32_t classId;
    int words;
    const char* name;
};
const ServiceCraftLoadKind kServiceCraftLoadKinds[] = {{CActive40101::kClassId, 33, "Hover"},
                       {CActive2040101::kClassId, 37, "Hauler"},
                       {CTransporter::kClassId, 43, "Ferry"}};

CMesh* ServiceCraftLoadPlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = (2u << 24) | (30u << 16) | (4u << 8) | 3u;
    return mesh;
}

void ServiceCraftLoadInstallTypes()
{
    static const bool done = [] {
        std::string source = "class 1 1\n";
        for (const ServiceCraftLoadKind& kind : kServiceCraftLoadKinds) {
            std::map<int, std::string> words;
            for (const auto& [word, text] : std::map<int, std::string>{
                     {14, "100"}, {31, "64"}, {32, "7"}, {33, "1"}, {34, "3"}, {36, "2"}})
                if (word < kind.words)
                    words[word] = text;
            source += std::string("record \"") + kind.name + "\"\n" +
                      ParTypeWords(kind.classId, kind.words, "Meshes\\Craft", words);
        }
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource(source, "fuzz.txt", ParDatabase(), result);
        CMesh::SetLoader(&ServiceCraftLoadPlainMesh);
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ServiceCraftLoadInstallTypes();
    if (size < 1)
        return 0;
    const ServiceCraftLoadKind& kind = kServiceCraftLoadKinds[data[0] % 3];
    ResetSessionFlags();
    auto* world = new CWorld;
    world->CreateGrids(64, 64, 0, 0);
    AddWorld(world, 0, -1);
    CreatePlayer(0, 1, 0, 1, 0, "A");
    SetMissionFile(true, 0);

    void* block = nullptr;
    int32_t length = 0;
    {
        auto* prefix = new CActive;
        prefix->InitFromType(ParDatabase().FindId(kind.name));
        prefix->position = CPoint3{20 * 256 + 128, 20 * 256 + 128, 2048};
        CArchive writer(new CMemoryStream(&block, &length, kStreamWrite));
        writer.WriteU32(1).WriteU32(kind.classId);
        prefix->CActive::Save(writer);
        writer.Write(data + 1, int32_t(size - 1));
        writer.Close();
        prefix->Release();
    }
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        CStreamable* read = nullptr;
        reader.ReadObject(read, kind.classId);
        if (auto* loaded = dynamic_cast<CActive40101*>(read)) {
            loaded->flags |= kGameObjectInPlay;
            loaded->AddRef();
            loaded->SetPosition(loaded->position, loaded->orientation, 1);
            loaded->RegisterObjectId();
            for (int tick = 0; tick < 30 && (loaded->flags & kGameObjectInPlay); ++tick) {
                ++GetSessionTables().tickCounter;
                loaded->Tick(0);
            }
            if (loaded->flags & kGameObjectOnMap)
                loaded->RemoveFromMap(0);
            // The read's reference and the harness's; taking it down lets go of what it holds.
            loaded->Uninit();
            loaded->Release();
            loaded->Release();
        }
        reader.Close();
    }
    std::free(block);
    ClearSectorGrid();
    SetMissionFile(false, 0);
    RemoveWorld(nullptr, 1);
    DestroyPlayer(nullptr);
    return 0;
}
