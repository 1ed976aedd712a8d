// Two machines of a network game run the same game from the same orders and the same random seed; they must
// reach the same state every tick. A scripted game of two sides (construction orders, carriers, shipments,
// supplies, area operations and talks, all chosen by the game's random numbers) runs twice in this process and
// once more in a child process, and the state hashes of every tick must agree.
#include "fixtures/child_process.h"
#include "fixtures/service_craft_fixture.h"
#include "objects/active.h"
#include "objects/par_database.h"
#include "players/area_operations.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/runtime_natives.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lockstep_test {

constexpr int kTicks = 2000;
constexpr const char* kHashFileVariable = "VANTREL_LOCKSTEP_HASHES";

// Folds values into one number byte by byte, low byte first: xor the byte in, then multiply. The
// arithmetic is unsigned, so overflow wraps by definition. Because every step depends on the one
// before, the same values added in another order give another hash.
struct Hash
{
    uint64_t value = 1469598103934665603ull;
    void Add(int64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            value ^= uint8_t(uint64_t(v) >> (8 * i));
            value *= 1099511628211ull;
        }
    }
};

// The result stays below n, and n must not be zero. Each call also moves the game's own generator
// on, so adding, dropping or reordering a draw changes everything the script chooses afterwards.
int32_t Random(int32_t n)
{
    return GameRandom() % n;
}

class Lockstep : public ServiceCraftTest
{
protected:
    std::vector<uint64_t> RunScriptedGame();

private:
    void SetUpGame();
    void Script(int32_t tick);
    void DriveCraft();
    std::vector<CActive2040101*> CarriersOnMap() const;
    uint64_t HashState() const;
    void HashPart(Hash& h, const CWorldPlayer* part) const;

    CBuilding* station = nullptr;
    std::vector<CBuilding*> bases;
    std::vector<CTestUnit*> units;
};

void Lockstep::SetUpGame()
{
    // The seed is set before the first draw below; positions, layers and hit points of the units
    // all come from it, so both runs start from the same map.
    GameRandomSeed() = 0x5EED1234u;
    GetSessionTables().tickCounter = 0;
    GetSessionTables().currentWorld = world;
    first->race = 2;
    second->race = 3;
    firstPart->money = 6000;
    secondPart->money = 3000;
    station = Place("Port", firstPart, 50, 50);
    station->active = 1;
    first->SetSpaceStation(station);
    for (int i = 0; i < 4; ++i)
        bases.push_back(Place("Pit", firstPart, 20 + 6 * i, 8));
    for (int i = 0; i < 3; ++i)
        firstPart->AddBuilding(Place("Supply", firstPart, 10 + 20 * i, 56));
    // Units 0, 3, 6 and so on go to the second side, which makes 20 for it and 40 for the first.
    for (int i = 0; i < 60; ++i) {
        CWorldPlayer* part = i % 3 == 0 ? secondPart : firstPart;
        auto* unit = MakeUnit(part, nullptr);
        // The three draws are separate initializers of one declaration, so they run left to right.
        // x and y fall in 17 to 46, and one unit in five or so goes to layer 1.
        const int x = 17 + Random(30), y = 17 + Random(30), layer = Random(5) == 0 ? 1 : 0;
        // A cell is 256 position units wide and 128 puts the unit at its centre: x = 17 gives 17 *
        // 256 + 128 = 4480. The layer sits in bit 13 of z, so layer 1 is 8192.
        unit->position = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), uint16_t(layer << 13)};
        unit->SetHitPoints(int16_t(50 + Random(200)));
        SectorGridAdd(unit, -1, -1);
        // The mask grid holds one entry for 4 by 4 cells, hence the shift by 2: x = 17 lands in
        // column 4, x = 46 in column 11.
        SectorMaskGrid.At(x >> 2, y >> 2) |= part->sideMask;
        units.push_back(unit);
    }
}

// The periods are mostly primes, so the actions seldom meet; when they do, the blocks run in
// source order. Nothing is drawn before tick 17, and tick 323 = 17 * 19 runs both the first order
// and the talk. Moving a block changes the draws of the blocks after it.
void Lockstep::Script(int32_t tick)
{
    // Kiosk stands twice, so Random(4) picks it half of the time, while Random(3) in the
    // cancelling block picks each name once.
    static const char* const kTypes[] = {"Kiosk", "Lab", "Tower", "Kiosk"};
    CObjectArray none;
    if (tick % 17 == 0) {
        COrder* order = COrder::COrderWithCode(292);
        order->args[0] = uint8_t(10 + Random(44));
        order->args[1] = uint8_t(10 + Random(44));
        order->args[3] = uint8_t(Random(4));
        order->typeId = ParDatabase().FindId(kTypes[Random(4)]);
        firstPart->QueueOrder(order, none);
        order->Release();
    }
    if (tick % 211 == 0) {
        COrder* line = COrder::COrderWithCode(293);
        // args[0] ends at 27 and args[3] starts at 30, so the first x always lies left of the
        // second.
        line->args[0] = uint8_t(18 + Random(10));
        line->args[1] = uint8_t(18 + Random(30));
        line->args[3] = uint8_t(30 + Random(16));
        line->args[4] = uint8_t(18 + Random(30));
        line->typeId = ParDatabase().FindId("Tower");
        firstPart->QueueOrder(line, none);
        line->Release();
    }
    if (tick % 127 == 0) {
        COrder* cancel = COrder::COrderWithCode(294);
        cancel->args[0] = 0;
        cancel->typeId = ParDatabase().FindId(kTypes[Random(3)]);
        firstPart->QueueOrder(cancel, none);
        cancel->Release();
    }
    if (tick % 23 == 0)
        first->RequestCarrier(bases[size_t(Random(int32_t(bases.size())))]);
    // 1 + Random(3) gives a mask of 1, 2 or 3: one of the two lowest bits, or both.
    if (tick % 29 == 0)
        WorldDamageArea(world, uint16_t(1 + Random(3)), 17 + Random(30), 17 + Random(30), Random(2), 2 + Random(6),
                        Random(101));
    if (tick % 151 == 0)
        WorldKillArea(world, uint16_t(1 + Random(3)), 17 + Random(30), 17 + Random(30), Random(2), 3 + Random(8));
    if (tick % 53 == 0) {
        const uint16_t mask = uint16_t(1 + Random(3));
        if (Random(2))
            WorldShowArea(world, mask, Random(64), Random(64), Random(2), Random(12));
        else
            WorldHideArea(world, mask, Random(64), Random(64), Random(2), Random(12));
    }
    if (tick % 300 == 0)
        first->orbitShipments.items.push_back(OrbitShipment{1000 + Random(5000), 2000, 20 + Random(40), 10});
    if (tick % 37 == 0) {
        CTestUnit* unit = units[size_t(Random(int32_t(units.size())))];
        // The script still holds a reference to a unit that has been destroyed, so the object can
        // be asked, but it may no longer have a player.
        if (unit->GetPlayer())
            unit->GetPlayer()->RequestSupply(unit, Random(3));
    }
    if (tick % 19 == 0)
        firstPart->PlayTalk(9 + Random(3), Random(2));
    if (tick % 250 == 0)
        firstPart->money += 2000;
}

// The craft's own flights: the flying builders and the carriers fly themselves, as the world's tick would run
// them, in the order of the sector lists.
void Lockstep::DriveCraft()
{
    // The craft are collected before any of them flies, because a flight can change the sector
    // lists that the loops are walking.
    std::vector<CActive*> craft;
    for (int sy = 0; sy < kSectorGridSize; ++sy)
        for (int sx = 0; sx < kSectorGridSize; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* object) {
                if (dynamic_cast<CActive1040101*>(object) || dynamic_cast<CActive2040101*>(object)) {
                    object->AddRef(); // a flight may end another craft of the pass
                    craft.push_back(static_cast<CActive*>(object));
                }
                return true;
            });
    for (CActive* one : craft) {
        // A craft ended earlier in this pass stays in memory through its reference but must not
        // fly any more. The Release below runs for it too and balances the AddRef.
        if (one->flags & kGameObjectInPlay)
            one->Tick(0);
        one->Release();
    }
}

// Sectors are walked row by row and each list in its own order, and HashState adds the carriers in
// that order. The returned pointers hold no reference, so use them before the game runs on.
std::vector<CActive2040101*> Lockstep::CarriersOnMap() const
{
    std::vector<CActive2040101*> carriers;
    for (int sy = 0; sy < kSectorGridSize; ++sy)
        for (int sx = 0; sx < kSectorGridSize; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* object) {
                if (auto* carrier = dynamic_cast<CActive2040101*>(object))
                    carriers.push_back(carrier);
                return true;
            });
    return carriers;
}

void Lockstep::HashPart(Hash& h, const CWorldPlayer* part) const
{
    h.Add(part->money);
    for (int i = 0; i < CPlayerCounters::kWords; ++i)
        h.Add(part->counters.Word(i));
    h.Add(part->supplyWaiting.GetSize());
    h.Add(part->pendingTalks.GetSize());
    h.Add(part->lastTalkTick);
    h.Add(int64_t(part->talksSpoken.size()));
}

// Gathers what the two sides and the map look like after a tick. When a new piece of state should
// be guarded against drift, add it here; state that is not added can differ without failing the
// test.
uint64_t Lockstep::HashState() const
{
    Hash h;
    // The seed shows a surplus or missing draw in the very tick it happens, even when nothing on
    // the map has changed yet.
    h.Add(GameRandomSeed());
    for (const CPlayer* player : {first, second}) {
        HashPart(h, player->GetWorldPlayer(0));
        for (const auto* list : {&player->constructionOrders, &player->constructionsRunning}) {
            // The size goes in ahead of the records, so a record that moves from one list to the
            // other changes the hash.
            h.Add(int64_t(list->items.size()));
            for (const CPlayerCommandRecord& r : list->items) {
                // Three bytes share one number: args 12, 34 and 2 give 12 + 34 * 256 + 2 * 65536 =
                // 139788.
                h.Add(r.order->args[0] | r.order->args[1] << 8 | r.order->args[3] << 16);
                h.Add(r.order->typeId);
                h.Add(r.paid | r.weight << 4 | r.moneyCategory << 8);
                h.Add(r.delay);
                h.Add(r.prevX | r.prevY << 8 | r.nextX << 16 | r.nextY << 24);
            }
        }
        h.Add(player->sitesInProgress);
        h.Add(player->carriersActive);
        h.Add(player->stationCarrierBusy | player->stationCarrierMade << 1);
        // A list that does not exist adds -1, which keeps it apart from an empty one, which adds
        // 0.
        h.Add(player->waitingForCarrier ? player->waitingForCarrier->GetSize() : -1);
        h.Add(player->servedByCarrier ? player->servedByCarrier->GetSize() : -1);
        h.Add(player->idleCarriers ? player->idleCarriers->GetSize() : -1);
        for (const OrbitShipment& s : player->orbitShipments.items)
            h.Add(int64_t(s.amount) << 32 | s.countdown);
        h.Add(player->moneySentToOrbit);
    }
    h.Add(station->resources);
    // Destroyed units stay in the hash, since the test keeps them. The cast to uint16_t keeps
    // negative hit points out of the upper half: -1 becomes 65535, and bit 32 and above still
    // carry only the flag.
    for (const CTestUnit* unit : units)
        h.Add(int64_t(unit->flags & kGameObjectInPlay) << 32 | uint16_t(unit->hitPoints));
    for (const CActive1040101* builder : Builders())
        h.Add(int64_t(builder->deliveryState) << 32 | builder->position.z);
    for (const CActive2040101* carrier : CarriersOnMap())
        h.Add(int64_t(carrier->carrierState) << 32 | carrier->position.z);
    h.Add(int64_t(Carriers().size()));
    for (int layer = 0; layer < 2; ++layer)
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 16; ++column)
                h.Add(SectorFogMask(layer, row, column));
    return h.value;
}

// Plays the whole game in a fresh fixture and returns one hash per tick, taken after both sides
// have ticked. The order within a tick (counter, script, craft, first side, second side) is part
// of what is compared.
std::vector<uint64_t> Lockstep::RunScriptedGame()
{
    SetUpGame();
    std::vector<uint64_t> hashes;
    hashes.reserve(kTicks);
    for (int32_t tick = 1; tick <= kTicks; ++tick) {
        ++GetSessionTables().tickCounter;
        Script(tick);
        DriveCraft();
        first->Tick(0);
        second->Tick(0);
        hashes.push_back(HashState());
    }
    // The units were held until here so that HashState could read them in every tick. Clearing the
    // vectors lets the next run fill them from empty.
    for (CTestUnit* unit : units)
        unit->Release();
    units.clear();
    bases.clear();
    return hashes;
}

// Reading stops at the first thing that is not a number, and a file that cannot be opened yields
// an empty vector; the caller's size check catches both.
std::vector<uint64_t> ReadHashes(const std::string& path)
{
    std::vector<uint64_t> hashes;
    std::ifstream in(path);
    for (uint64_t value = 0; in >> value;)
        hashes.push_back(value);
    return hashes;
}

// The child process's half: runs only when the parent names the file to write.
TEST_F(Lockstep, WritesTheHashesOfTheScriptedGame)
{
    const char* path = std::getenv(kHashFileVariable);
    if (!path)
        GTEST_SKIP() << "run by the two-process case";
    std::ofstream out(path);
    for (uint64_t value : RunScriptedGame())
        out << value << "\n";
}

TEST_F(Lockstep, TwoRunsAndTwoProcessesAgreeEveryTick)
{
    const std::vector<uint64_t> firstRun = RunScriptedGame();
    ASSERT_EQ(firstRun.size(), size_t(kTicks));
    // The fixture is taken down and set up by hand so that the second run starts from a new world.
    // The test framework's own TearDown then matches this second SetUp.
    TearDown();
    SetUp();
    const std::vector<uint64_t> secondRun = RunScriptedGame();
    for (int tick = 0; tick < kTicks; ++tick)
        ASSERT_EQ(firstRun[size_t(tick)], secondRun[size_t(tick)]) << "runs part at tick " << tick + 1;
    // Two games in which nothing happens would agree as well, so the end state of the second run
    // must show some construction or carrier activity.
    EXPECT_GT(first->constructionsRunning.items.size() + first->constructionOrders.items.size() +
                  size_t(first->orbitDeliveries) + Builders().size() + Carriers().size(),
              0u)
        << "the script did something";

    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lockstep-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string hashes = (dir / "hashes.txt").string();
    ChildProcess child;
    // The child is this same executable, limited to the writing case. Its memory addresses can
    // differ from the parent's, so an order that hangs on pointer values can show here even if
    // both runs in this process agree.
    ASSERT_TRUE(child.Start({std::filesystem::read_symlink("/proc/self/exe").string(),
                             "--gtest_filter=Lockstep.WritesTheHashesOfTheScriptedGame"},
                            {std::string(kHashFileVariable) + "=" + hashes}, (dir / "output.txt").string()));
    ASSERT_EQ(child.Wait(120000), 0) << child.Output();
    const std::vector<uint64_t> childRun = ReadHashes(hashes);
    // The exit code alone is not enough: a child that skipped its case would also end with 0 but
    // leave no hashes.
    ASSERT_EQ(childRun.size(), size_t(kTicks)) << child.Output();
    for (int tick = 0; tick < kTicks; ++tick)
        ASSERT_EQ(firstRun[size_t(tick)], childRun[size_t(tick)]) << "processes part at tick " << tick + 1;
    // Reached only when no ASSERT above has failed; otherwise the hashes and the child's output
    // stay on disk to look at.
    std::filesystem::remove_all(dir);
}

} // namespace lockstep_test
