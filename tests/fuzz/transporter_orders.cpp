// Orders 273 to 276 reach the transporter from the network: any code byte pair and argument bytes a peer could
// send, in any of its states, with the money of the account and the transporter's own state shaken in between,
// and the transporter and its side ticked after each record.
//
// Input: records of 4 bytes: u8 code (273 + value % 5, so one in five is a code that is not the transporter's),
// u8 first argument, u8 ticks to run (value % 16), u8 shake (bit 0: the account gets value x 40; bits 1-3: the
// state becomes (bits >> 1) % 6; bit 4: its cell holds a standing vehicle; bit 5: the transporter forgets world 1).
#include "objectclasses/transporter.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/campaign_services.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <cstdint>
#include <string>

namespace {

CMesh* TransporterOrdersPlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = (1u << 24) | (3u << 8) | 4u;
    return mesh;
}

void TransporterOrdersInstallTypes()
{
    static const bool done = [] {
        std::string source = "class 1 1\nrecord \"Ferry\"\n" +
                             ParTypeWords(CTransporter::kClassId, 43, "Meshes\\Ferry",
                                          {{14, "100"}, {31, "256"}, {32, "5"}, {33, "2"}, {34, "512"}, {35, "0"},
                                           {36, "3"}, {37, "3"}, {38, "0"}, {39, "1"}, {40, "2"}, {41, "2"}, {42, "1"}});
        source += "record \"Pad\"\n" + ParTypeWords(0x1, 21, "Meshes\\Pad", {{14, "100"}});
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource(source, "fuzz.txt", ParDatabase(), result);
        CMesh::SetLoader(&TransporterOrdersPlainMesh);
        return true;
    }();
    (void)done;
}

CMapObject* Pad(CWorldPlayer* part, int32_t x, int32_t y)
{
    auto* pad = new CMapObject;
    pad->InitFromType(ParDatabase().FindId("Pad"));
    pad->singleCell = 1;
    pad->MoveToCell(x, y, 0, 0, 1);
    part->SetTransportCenter(pad, 1);
    return pad;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TransporterOrdersInstallTypes();
    ResetSessionFlags();
    GetCampaignState().availableWorlds = 7;
    auto* w0 = new CWorld;
    w0->CreateGrids(64, 64, 0, 0);
    auto* w1 = new CWorld;
    w1->CreateGrids(64, 64, 64, 0);
    AddWorld(w0, 0, -1);
    AddWorld(w1, 1, 0);
    CPlayer* side = CreatePlayer(0, 1, 0, 1, 0, "A");
    side->EnterWorld(w1, 2);
    CWorldPlayer* home = side->GetWorldPlayer(0);
    home->worldRole = 1;
    CMapObject* pads[2] = {Pad(home, 20, 20), Pad(side->GetWorldPlayer(1), 90, 20)};

    auto* ferry = dynamic_cast<CTransporter*>(CreateObjectOfType(ParDatabase().FindId("Ferry"), home, true));
    if (ferry) {
        ferry->DockAtTransportCenter(*pads[0]);
        side->SetTransporter(ferry);
        for (size_t at = 0; at + 4 <= size; at += 4) {
            const uint8_t* r = data + at;
            CWorldPlayer* owner = ferry->GetPlayer();
            if (owner && (r[3] & 1))
                owner->money = r[3] * 40;
            if (r[3] & 0x0E)
                ferry->transporterState = ((r[3] >> 1) & 7) % 6;
            const int32_t x = ferry->position.x >> 8, y = ferry->position.y >> 8;
            if ((r[3] & 0x10) && CellGrid.Contains(x, y))
                CellGrid.At(x, y) = WithCellOccupancy(CellGrid.Get(x, y), 0, 2);
            if (r[3] & 0x20)
                ferry->ForgetObject(w1);
            COrder* order = COrder::COrderWithCode(uint16_t(273 + r[0] % 5));
            order->args[0] = r[1];
            ferry->ExecuteOrder(order);
            order->Release();
            for (int tick = 0; tick < r[2] % 16; ++tick) {
                ++GetSessionTables().tickCounter;
                if (ferry->flags & kGameObjectOnMap)
                    ferry->Tick(0);
                side->Tick(0);
            }
        }
        if (ferry->flags & kGameObjectOnMap)
            ferry->RemoveFromMap(1);
        ferry->Release();
    }
    for (CMapObject* pad : pads) {
        pad->RemoveFromMap(1);
        pad->Release();
    }
    ClearSectorGrid();
    RemoveWorld(nullptr, 1);
    DestroyPlayer(nullptr);
    return 0;
}
