// Flying objects, effects, particle emitters, links, construction sites and artefacts come back from saved games and
// mission files made on other machines. The first byte picks the class; the harness writes the archive's object header
// and the map-object part every one of them starts with, and the rest of the input is read as the class's own fields,
// through the archive's object reading. A loaded object is then ticked, so that the values read meet the code
// that uses them.
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "objectclasses/artefact.h"
#include "objectclasses/effect.h"
#include "objectclasses/effect_variant.h"
#include "objectclasses/object_80401.h"
#include "objectclasses/object_link.h"
#include "objectclasses/passive_variant.h"
#include "objectclasses/scatter_effect.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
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

struct Kind
{
    uint32_t classId;
    int words;
    const char* name;
};
const Kind kKinds[] = {
    {CFlyingObject::kClassId, 21, "Flyer"},  {CEffect::kClassId, 23, "Boom"},    {CEffectVariant::kClassId, 23, "Glow"},
    {CScatterEffect::kClassId, 38, "Shard"}, {CConnector::kClassId, 21, "Beam"}, {CObjectLink::kClassId, 21, "Cable"},
    {CPassiveVariant::kClassId, 24, "Site"}, {CArtefact::kClassId, 27, "Crate"}, {CObject80401::kClassId, 33, "Puff"},
};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

CMesh* ObjectClassesLoadPlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    mesh->actionFrames = 4;
    mesh->secondFrames = 3;
    mesh->footprint[0] = mesh->footprint[1] = mesh->footprint[2] = mesh->footprint[3] = 0xC000;
    return mesh;
}

void ObjectClassesLoadInstallTypes()
{
    static const bool done = [] {
        std::string source = "class 1 1\n";
        for (const Kind& kind : kKinds) {
            std::map<int, std::string> words;
            if (kind.classId == CEffect::kClassId)
                words = {{10, "\"Boom\""}, {21, "3"}, {22, "0x12"}};
            if (kind.classId == CScatterEffect::kClassId)
                words = {{10, "\"Boom\""}, {22, "\"Shard\""}, {34, "20"}, {35, "2"}, {36, "3"}, {37, "20"}};
            if (kind.classId == CArtefact::kClassId)
                words = {{24, "0x1FF"}, {25, "1"}, {26, "100"}};
            if (kind.classId == CObject80401::kClassId)
                words = {{8, "\"Puff\""},
                         {21, "\"Meshes\\Thing\""},
                         {23, "\"Meshes\\Thing\""},
                         {24, "5"},
                         {25, "7"},
                         {26, "9"},
                         {27, "3"},
                         {28, "4"},
                         {29, "6"},
                         {30, "4"},
                         {31, "2"},
                         {32, "100"}};
            source += std::string("record \"") + kind.name + "\"\n" +
                      ParTypeWords(kind.classId, kind.words, "Meshes\\Thing", words);
        }
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource(source, "fuzz.txt", ParDatabase(), result);
        CMesh::SetLoader(&ObjectClassesLoadPlainMesh);
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ObjectClassesLoadInstallTypes();
    if (size < 1)
        return 0;
    const Kind& kind = kKinds[data[0] % kKindCount];
    ResetSessionFlags();
    auto* world = new CWorld;
    world->CreateGrids(64, 64, 0, 0);
    AddWorld(world, 0, -1);
    CreatePlayer(0, 1, 0, 1, 0, "A");
    SetMissionFile(true, 0);

    void* block = nullptr;
    int32_t length = 0;
    {
        auto* prefix = new CMapObject;
        prefix->InitFromType(ParDatabase().FindId(kind.name));
        prefix->position = CPoint3{20 * 256 + 128, 20 * 256 + 128, 2048};
        CArchive writer(new CMemoryStream(&block, &length, kStreamWrite));
        writer.WriteU32(1).WriteU32(kind.classId);
        prefix->CMapObject::Save(writer);
        writer.Write(data + 1, int32_t(size - 1));
        writer.Close();
        prefix->Release();
    }
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        CStreamable* read = nullptr;
        reader.ReadObject(read, kind.classId);
        if (auto* loaded = dynamic_cast<CMapObject*>(read)) {
            loaded->flags |= kGameObjectInPlay;
            loaded->AddRef();
            for (int tick = 0; tick < 30 && (loaded->flags & kGameObjectInPlay); ++tick) {
                ++GetSessionTables().tickCounter;
                loaded->Tick(0);
                loaded->UpdateVisibility(tick % 7 == 0);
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
