// Equipment, weapons among them, comes back from saved games made on other machines. The first input byte picks
// the class and the database type (weapons of several kinds, or the lifting arm); the harness writes the object
// header and the root part, and the rest of the input is read as the equipment's own saved form through
// CArchive::ReadObject. A weapon that loads is then driven for a while, so that values read from the file meet
// the state machine, the fire tests and the traces.
#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "foundation/memory_stream.h"
#include "objectclasses/equipment_1002.h"
#include "objectclasses/equipment_202.h"
#include "objectclasses/equipment_802.h"
#include "objectclasses/hold_equipment.h"
#include "objectclasses/weapon.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Stands in for the mesh loader once InstallTypes has set it: it builds a mesh from the name alone
// and fills two fields by hand. Each call hands the caller a new object.
CMesh* EquipmentLoadPlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    mesh->actionFrames = 3;
    return mesh;
}

// Each value becomes entry 26 of one weapon record and the end of its name, as in "Kind5". The
// order matters too: changing it changes which type an input's first byte selects.
constexpr int kWeaponKinds[] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 20};
constexpr int kWeaponTypes = int(sizeof kWeaponKinds / sizeof kWeaponKinds[0]);
// After the weapons: the lifting arm, the service device, the area effect and the exchange object.
constexpr const char* kOtherTypes[] = {"Arm", "Fixer", "Beacon", "Swap"};
// The 4 must equal the number of names in kOtherTypes, since the pick is taken modulo this total:
// 11 weapons and 4 others give picks 0 to 14.
constexpr int kTypes = kWeaponTypes + 4;

void InstallTypes()
{
    // The static makes this run once per process, so the database and the mesh loader stay in
    // place from one input to the next.
    static const bool done = [] {
        std::string s = "class 1 5\nrecord \"Shot\"\n" +
                        ParTypeWords(0x10401, 36, "Meshes\\Shot", {{21, "5"}, {28, "4"}, {29, "1"}, {33, "5"}});
        s += "class 1 2\n";
        // Apart from the name and entry 26, the records differ in two places: entry 21 is 1 just
        // for kind 11, and entry 32 is 1 just for kind 5.
        for (int kind : kWeaponKinds)
            s += "record \"Kind" + std::to_string(kind) + "\"\n" +
                 ParTypeWords(0x102, 37, "Meshes\\Gun",
                              {{14, "4"},
                               {17, "8"},
                               {18, "4"},
                               {19, "4"},
                               {20, "4"},
                               {21, kind == 11 ? "1" : "0"},
                               {22, "10"},
                               {23, "2"},
                               {24, "\"Shot\""},
                               {26, std::to_string(kind)},
                               {28, "4"},
                               {30, "2"},
                               {31, "5"},
                               {32, kind == 5 ? "1" : "0"},
                               {33, "3"},
                               {34, "6"}});
        s += "record \"Arm\"\n" + ParTypeWords(0x402, 23, "Meshes\\Arm", {{19, "1"}, {20, "3"}, {21, "3"}, {22, "5"}});
        s += "record \"Fixer\"\n" + ParTypeWords(0x202, 44, "Meshes\\Arm", {{19, "63"}, {27, "2"}, {30, "4"}});
        s += "record \"Beacon\"\n" + ParTypeWords(0x802, 25, "Meshes\\Arm", {{19, "63"}, {20, "31"}, {21, "3"}});
        s += "record \"Swap\"\n" + ParTypeWords(0x1002, 19, "Meshes\\Arm", {});
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource(s, "fuzz.txt", ParDatabase(), result);
        CMesh::SetLoader(&EquipmentLoadPlainMesh);
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    InstallTypes();
    ResetSessionFlags();
    auto* world = new CWorld;
    world->CreateGrids(64, 64, 0, 0);
    AddWorld(world, 0, -1);
    GetSessionTables().currentWorld = world;
    CreatePlayer(0, 1, 0, 1, 0, "A");

    // Byte 3 picks kWeaponKinds[3] and so "Kind5"; byte 26 gives 26 % 15 = 11, the first of the
    // other types, "Arm".
    const int pick = data[0] % kTypes;
    const std::string name =
        pick >= kWeaponTypes ? std::string(kOtherTypes[pick - kWeaponTypes]) : "Kind" + std::to_string(kWeaponKinds[pick]);
    void* block = nullptr;
    int32_t length = 0;
    {
        // This object exists just to write a header and root part that fit the picked type; it is
        // released before the input's bytes follow.
        CGameObject* prefix = CreateObjectByType(ParDatabase().FindId(name.c_str()));
        CArchive writer(new CMemoryStream(&block, &length, kStreamWrite));
        if (prefix) {
            writer.WriteU32(1);
            WriteClassId(writer, *prefix);
            // The qualified call bypasses any override, so only the root part is written and the
            // input supplies what the derived class reads next.
            prefix->CGameObject::Save(writer);
            prefix->Release();
        }
        writer.Write(data + 1, int32_t(size - 1));
        // The writer must be finished before the reader opens, because both work on the same block
        // and length.
        writer.Close();
    }
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        CStreamable* loaded = nullptr;
        reader.ReadObject(loaded, 0x2);
        // An object can be present although the archive failed partway; it is then not driven, but
        // is still released below.
        if (auto* weapon = dynamic_cast<CWeapon*>(loaded); weapon && reader.IsUsable()) {
            weapon->flags |= kGameObjectInPlay;
            // The attack order comes after tick 10, leaving 29 ticks to act on it, and the
            // ammunition arrives after tick 20.
            for (int tick = 0; tick < 40; ++tick) {
                ++GetSessionTables().tickCounter;
                weapon->Tick(0);
                if (tick == 10)
                    weapon->AttackPoint(20, 20, 0, 2, 0);
                if (tick == 20)
                    weapon->AddAmmunition(ParDatabase().FindId("Shot"), 3);
            }
            weapon->TestPoint(30, 30, 0);
            weapon->SetAutoFire(1);
            weapon->StopAttack();
        } else if (auto* arm = dynamic_cast<CHoldEquipment*>(loaded); arm && reader.IsUsable()) {
            arm->StartPickUp();
            // The condition does the stepping; the limit of 100 ends the loop whatever frame
            // values were loaded.
            for (int i = 0; i < 100 && arm->AdvanceFrame(); ++i) {
            }
            arm->StartPutDown();
            for (int i = 0; i < 100 && arm->RewindFrame(); ++i) {
            }
        } else if (auto* device = dynamic_cast<CEquipment202*>(loaded); device && reader.IsUsable()) {
            for (int i = 0; i < 100 && device->AdvancePhase(); ++i)
                device->Tick(0);
            device->CloseCapture();
            for (int i = 0; i < 100 && device->AdvancePhase(); ++i) {
            }
            device->CanFace(77);
            device->TurnTowards(uint8_t(200));
        } else if (auto* beacon = dynamic_cast<CEquipment802*>(loaded); beacon && reader.IsUsable()) {
            for (int i = 0; i < 25; ++i)
                beacon->Tick(0);
        } else if (auto* exchange = dynamic_cast<CEquipment1002*>(loaded); exchange && reader.IsUsable()) {
            // The extra reference keeps the object alive between calls if a Tick gives one up.
            exchange->AddRef();
            for (int i = 0; i < 50; ++i) {
                exchange->GetLinkedId();
                exchange->GetLinkedValue();
                if (!exchange->Tick(0))
                    break;
            }
            exchange->Release();
        }
        // This runs for every loaded game object, driven or not, and ends with the reference the
        // read gave.
        if (auto* object = dynamic_cast<CGameObject*>(loaded)) {
            object->Detach();
            object->Uninit(); // lets go of what it holds, which may hold it back
            object->Release();
        }
    }
    // Freed only after the reader's scope has ended, since its stream reads from this block.
    std::free(block);
    // The world and player are made anew for each input, so both go here.
    RemoveWorld(nullptr, 1);
    DestroyPlayer(nullptr);
    return 0;
}
