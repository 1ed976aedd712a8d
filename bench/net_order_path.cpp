// The network order path's hot work: a 200-unit selection and a 200-target upgrade list, encoded into a command
// and decoded by a receiving view.
#include "gameview/game_view.h"
#include "net/net_services.h"
#include "objects/active.h"
#include "objects/object_id_table.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times encoding and decoding of orders over a Game fixture: one world, two players with a view
// each, and 200 units owned by player 0. View 0 does the encoding. The decode benchmarks encode
// once, copy the message and feed the same bytes to view 1 through DecodeOnSecondView on every
// iteration. Session flags and the object id table are shared by the whole process, so two Game
// objects must not overlap: the second constructor would clear the ids of the first.
class CNetOrderPathUnit : public CActive
{
public:
    uint32_t GetClassId() const override { return 0xC00101; }
    void ReceiveOrder(COrder*) override {}
};

struct Game
{
    Game()
    {
        ResetSessionFlags();
        NetResetSession();
        ClearObjectIdTable();
        ResetObjectIds();
        NetSessionFlags = kNetGameOpen;
        auto* world = new CWorld;
        world->CreateGrids(64, 64, 0, 0);
        AddWorld(world, 0, -1);
        players[0] = CreatePlayer(0, 1, 0, 1, 0, "A");
        players[1] = CreatePlayer(1, 2, 0, 0, 0, "B");
        for (int v = 0; v < 2; ++v) {
            views[v] = new CGameView;
            views[v]->SetCurrentPlayer(players[v]->GetWorldPlayer(0));
            views[v]->allPlayersReady = 1;
        }
        for (int i = 0; i < 200; ++i) {
            auto* unit = new CNetOrderPathUnit;
            unit->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
            unit->SetPlayer(players[0]->GetWorldPlayer(0));
            // 70000 is 1 * 65536 + 4464, so the 200 ids share the high half 1 and have low halves
            // 4464 to 4663.
            unit->objectId = 70000 + i; // ids past 16 bits travel in both halves
            AssignObjectId(*unit);
            units.push_back(unit);
        }
    }
    ~Game()
    {
        // The views go first, while the world and the players they were given still exist.
        for (CGameView* view : views)
            delete view;
        RemoveWorld(nullptr, 1);
        DestroyPlayer(nullptr);
        for (CActive* unit : units) {
            // The id entry is removed before the release, so the table keeps no pointer to a unit
            // that may be gone.
            RemoveObjectId(*unit);
            unit->Release();
        }
        ClearObjectIdTable();
        NetResetSession();
        NetSessionFlags = 0;
    }
    CPlayer* players[2] = {};
    CGameView* views[2] = {};
    std::vector<CActive*> units;
};

void BM_EncodeFullSelection200(benchmark::State& state)
{
    Game game;
    CObjectArray& selection = game.views[0]->GetCurrentSelection();
    COrder* order = COrder::COrderWithCode(40);
    for (auto _ : state) {
        // Refilling the selection is setup, so the clock is stopped for it and the timed part is
        // the EncodeOrder call alone.
        state.PauseTiming();
        // The list last sent differs at its front, so every order carries the full list.
        selection.SetSize(0);
        for (CActive* unit : game.units)
            selection.Add(unit);
        game.views[0]->lastSent.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(game.views[0]->EncodeOrder(order, nullptr));
    }
    order->Release();
}
BENCHMARK(BM_EncodeFullSelection200);

// Times the second view decoding the first view's encoded command; the queued order is dropped untimed.
void DecodeOnSecondView(benchmark::State& state, Game& game, const std::vector<uint8_t>& bytes, int32_t length)
{
    // The command comes from view 0, whose current player is this one, so the decoded order lands
    // in this queue and not in that of view 1's own player.
    CWorldPlayer* part = game.players[0]->GetWorldPlayer(0);
    for (auto _ : state) {
        game.views[1]->ExecuteNetCommand(bytes.data(), length, 0);
        state.PauseTiming();
        // Left in place, the orders would pile up over the iterations and the queue would grow
        // during the measurement.
        part->orderQueue.clear();
        state.ResumeTiming();
    }
}

void BM_DecodeFullSelection200(benchmark::State& state)
{
    Game game;
    CObjectArray& selection = game.views[0]->GetCurrentSelection();
    for (CActive* unit : game.units)
        selection.Add(unit);
    COrder* order = COrder::COrderWithCode(40);
    // One encode on a fresh Game is enough here, so lastSent needs no clearing. It must run before
    // GetMessage is read, because it supplies the length.
    const int32_t length = game.views[0]->EncodeOrder(order, nullptr);
    const std::vector<uint8_t> bytes(game.views[0]->GetMessage(), game.views[0]->GetMessage() + length);
    DecodeOnSecondView(state, game, bytes, length);
    order->Release();
}
BENCHMARK(BM_DecodeFullSelection200);

void BM_EncodeUpgradeList200(benchmark::State& state)
{
    // Each unit gets its own order with a single target, and PostOrderList receives all 200 at
    // once.
    Game game;
    std::vector<COrder*> orders;
    for (CActive* unit : game.units) {
        COrder* order = COrder::COrderWithCode(249);
        order->SetTarget(unit);
        orders.push_back(order);
    }
    for (auto _ : state) {
        game.views[0]->PostOrderList(orders);
        state.PauseTiming();
        // Resetting untimed makes each post start from a reset session instead of adding to the
        // previous one.
        NetResetSession();
        state.ResumeTiming();
    }
    for (COrder* order : orders)
        order->Release();
}
BENCHMARK(BM_EncodeUpgradeList200);

void BM_DecodeUpgradeList200(benchmark::State& state)
{
    Game game;
    CObjectArray targets;
    for (CActive* unit : game.units)
        targets.Add(unit);
    COrder* order = COrder::COrderWithCode(249);
    // One order carries all 200 targets through the second argument, which is null in the
    // selection benchmarks; the order has no target of its own.
    const int32_t length = game.views[0]->EncodeOrder(order, &targets);
    const std::vector<uint8_t> bytes(game.views[0]->GetMessage(), game.views[0]->GetMessage() + length);
    DecodeOnSecondView(state, game, bytes, length);
    order->Release();
}
BENCHMARK(BM_DecodeUpgradeList200);

} // namespace
