// Network commands as another machine could send them, run by the game view of a network game: orders with
// every selection encoding, unit designs and player announcements, from any slot.
//
// Input: records of u8 slot (values above 15 stand for slots outside the table), u16 length, then that many
// bytes of the command (cut short at the end of the input). The sides' queues run at the end.
#include "gameview/game_view.h"
#include "net/net_services.h"
#include "objects/active.h"
#include "objects/object_id_table.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

class CFuzzUnit : public CActive
{
public:
    explicit CFuzzUnit(uint32_t id) : classId(id) {}
    uint32_t GetClassId() const override { return classId; }
    void ReceiveOrder(COrder*) override {}
    uint32_t classId;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetSessionFlags();
    NetResetSession();
    ClearObjectIdTable();
    ResetObjectIds();
    NetSessionFlags = kNetGameOpen;
    auto* world = new CWorld;
    world->CreateGrids(64, 64, 0, 0);
    AddWorld(world, 0, -1);
    CPlayer* players[3] = {CreatePlayer(0, 1, 0, 1, 0, "A"), CreatePlayer(1, 2, 0, 0, 0, "B"),
                           CreatePlayer(5, 3, 16, 0, 0, "C")};
    auto* view = new CGameView;
    GetSessionTables().gameView = view;
    view->SetCurrentPlayer(players[0]->GetWorldPlayer(0));
    view->Init();

    const uint32_t classes[] = {0xC00101, 0x10101, 0x400101, 0x101, 0xC00101, 0x2};
    std::vector<CActive*> units;
    for (int i = 0; i < 6; ++i) {
        auto* unit = new CFuzzUnit(classes[i]);
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        unit->SetPlayer(players[i % 3]->GetWorldPlayer(0));
        unit->objectId = i + 1;
        AssignObjectId(*unit);
        units.push_back(unit);
    }
    if (size > 0 && (data[0] & 0x80))
        units[2]->flags &= ~uint32_t(kGameObjectInitialized); // a dead unit among the selected

    for (size_t at = 0; at + 3 <= size;) {
        const int32_t slot = data[at] < 16 ? data[at] : int32_t(data[at]) - 256;
        const size_t length = std::min<size_t>(size_t(data[at + 1] | data[at + 2] << 8), size - at - 3);
        view->ExecuteNetCommand(data + at + 3, int32_t(length), slot);
        at += 3 + length;
    }
    for (CPlayer* player : players)
        player->Tick(0);

    GetSessionTables().gameView = nullptr;
    delete view;
    RemoveWorld(nullptr, 1);
    DestroyPlayer(nullptr);
    for (CActive* unit : units) {
        RemoveObjectId(*unit);
        unit->flags |= kGameObjectInitialized;
        unit->Release();
    }
    ClearObjectIdTable();
    NetResetSession();
    NetSessionFlags = 0;
    return 0;
}
