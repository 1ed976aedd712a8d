/*
 * Tests smaller records kept around a player: orders, the report throttle, and the sums and lists
 * that follow units and buildings as they come and go. Orders and the throttle are also written to
 * a memory block and read back. The last two tests build worlds and a player in the session,
 * change them through the part's or the session's own calls, and then check the player's totals.
 * Units and orders are reference counted, so each test releases what it made.
 */
#include "fixtures/player_fixture.h"
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "objectclasses/report_throttle.h"
#include "players/player.h"
#include "shell/session_tables.h"
#include "shell/tick_services.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace records_test {

class Records : public SessionTest
{
};

// The given order stays with the caller, and the returned one is a new object that the caller must
// release as well.
COrder* RoundTrip(COrder* order)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        CArchive out(new CMemoryStream(&block, &size, kStreamWrite));
        out.WriteObject(order);
        EXPECT_TRUE(out.Close());
    }
    COrder* back = nullptr;
    {
        CArchive in(new CMemoryStream(&block, &size, kStreamRead));
        in.ReadObjectAs(back);
        EXPECT_EQ(in.GetState(), kStreamOk);
    }
    std::free(block);
    return back;
}

TEST_F(Records, OrdersRoundTripWithTheirArgumentForms)
{
    COrder* plain = new COrder;
    COrder* back = RoundTrip(plain);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->code, 2);
    EXPECT_EQ(back->value, 0);
    // -1 stands for no type. It has to survive as such, because 0 could be taken for a type.
    EXPECT_EQ(back->typeId, -1);
    EXPECT_EQ(back->secondTypeId, -1);
    EXPECT_EQ(back->GetTarget(), nullptr);
    back->Release();

    COrder* typed = COrder::COrderWithCode(292);
    const uint8_t args[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(typed->args, args, 6);
    typed->value = -7;
    typed->typeId = TypeIdOf("Cannon");
    typed->secondTypeId = 0x7FFF0000; // no such type: comes back as none
    back = RoundTrip(typed);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back->args, args, 6), 0);
    EXPECT_EQ(back->value, -7);
    EXPECT_EQ(back->typeId, TypeIdOf("Cannon"));
    EXPECT_EQ(back->secondTypeId, -1);
    back->Release();

    // Code 291 has a saved form of its own: a block of 16 bytes is kept and the second type is
    // not. The 5 set below is there to be lost.
    COrder* script = COrder::COrderWithCode(291);
    uint8_t guid[16];
    // Bytes from 0xA0 to 0xAF all have the top bit set, so a sign slip while packing them into
    // words would show.
    for (int i = 0; i < 16; ++i)
        guid[i] = uint8_t(0xA0 + i);
    script->SetArgumentBlock(guid);
    script->secondTypeId = 5;
    back = RoundTrip(script);
    ASSERT_NE(back, nullptr);
    uint8_t again[16];
    back->GetArgumentBlock(again);
    EXPECT_EQ(std::memcmp(again, guid, 16), 0) << "the four words come back unchanged";
    EXPECT_EQ(back->secondTypeId, -1) << "not part of the 291 form";
    back->Release();
    // The copies were released one by one above; these are the originals.
    for (COrder* order : {plain, typed, script})
        order->Release();

    CTestUnit* target = MakeUnit(nullptr, "Tank");
    COrder* first = COrder::COrderWithCode(8);
    first->SetTarget(target);
    auto* copy = new COrder(*first);
    first->Release();
    EXPECT_EQ(copy->GetTarget(), target) << "a copy keeps the target alive";
    // One reference is the test's and one the copy's. There were three until the first order went
    // and gave up its own.
    EXPECT_EQ(target->refCount, 2);
    copy->Release();
    EXPECT_EQ(target->refCount, 1);
    target->Release();
}

TEST_F(Records, ThrottleLetsAKindThroughOncePerInterval)
{
    // At 20 ticks a second, 5 seconds are 100 ticks and 500 seconds are 10000. A new throttle acts
    // as though the last report had passed 500 seconds before tick 0.
    SetGameRate(20);
    GetSessionTables().tickCounter = 0;
    CReportThrottle throttle;
    // Intervals: kinds 0..6 = 0, 5, 500, 501, 0, 0, 0 seconds; every talk 3 seconds.
    EXPECT_EQ(throttle.AllowReport(2), 1) << "500 s or less passes at tick 0";
    EXPECT_EQ(throttle.AllowReport(3), 0) << "501 s waits";
    EXPECT_EQ(throttle.AllowReport(0), 1);
    EXPECT_EQ(throttle.AllowReport(0), 1) << "an interval of 0 lets every request through";
    EXPECT_EQ(throttle.AllowReport(1), 1);
    GetSessionTables().tickCounter = 99;
    // A refused request must not restart the interval: if tick 99 were stamped, the request at
    // tick 100 would fail too.
    EXPECT_EQ(throttle.AllowReport(1), 0);
    GetSessionTables().tickCounter = 100;
    EXPECT_EQ(throttle.AllowReport(1), 1) << "5 s after the last one let through";
    EXPECT_EQ(throttle.AllowTalk(23), 1);
    // Still the same tick, and a talk needs 60 ticks between two passes.
    EXPECT_EQ(throttle.AllowTalk(23), 0);
    EXPECT_EQ(throttle.AllowTalk(0), 1) << "kinds do not hold each other back";
    // Kinds outside 0 to 6 are refused, as is talk 24 below, where the last kind is 23.
    for (int32_t wild : {-1, 7, 1000})
        EXPECT_EQ(throttle.AllowReport(wild), 0);
    EXPECT_EQ(throttle.AllowTalk(24), 0);

    void* block = nullptr;
    int32_t size = 0;
    {
        CMemoryStream out(&block, &size, kStreamWrite);
        throttle.Save(out);
        out.Close();
    }
    // Seven report stamps and 24 talk stamps make 31 words of 4 bytes.
    EXPECT_EQ(size, 124);
    CMemoryStream in(&block, &size, kStreamRead);
    CReportThrottle back;
    back.Load(in);
    in.Close();
    std::free(block);
    EXPECT_EQ(back.reportStamps[1], 100);
    // The tick is still 100, the moment talk 23 last passed.
    EXPECT_EQ(back.AllowTalk(23), 0) << "the stamps continue after a load";
    GetSessionTables().tickCounter = 0;
}

TEST_F(Records, LeavingTheFirstWorldGivesBackUnitsAndMovesResearchPayments)
{
    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
    CPlayer* player = CreatePlayer(0, 1, 0, 1, 1, "P");
    // Added after the player exists, so the player gets its second part by entering. The last
    // argument is the index of the player whose base this is.
    AddWorld(MakeWorld(64, 0, 128, 64), 1, 0); // the player's base world (role 1)
    CWorldPlayer* mission = player->GetWorldPlayer(0);
    CWorldPlayer* base = player->GetWorldPlayer(1);
    ASSERT_EQ(base->worldRole, 1);
    CTestUnit* unit = MakeUnit(mission, "Tank");
    unit->militaryFlags = 1;
    // Putting the unit into the part's lists is what charges its 100 points to the player.
    mission->InsertObject(unit, 0, 0);
    EXPECT_EQ(player->unitsLimitUsed, 100);
    CResearchOrder research;
    research.paidPerWorld[0] = 30;
    research.paidPerWorld[1] = 5;
    player->researchQueue.items.push_back(research);
    player->sitesPerWorld[0] = 2;
    // Two of these three sites belong to world 0, so one must remain when it goes.
    player->sitesInProgress = 3;
    COrder* order = COrder::COrderWithCode(292);
    // One order is queued for both parts. Only the entry of the part that leaves may be dropped.
    player->QueueConstructionOrder(order, mission);
    player->QueueConstructionOrder(order, base);
    order->Release();
    CTestUnit* scripted = MakeUnit(mission, "Tank");
    player->SetScriptUnit(0, scripted);

    RemoveWorld(GetSessionTables().worlds[0], 0);
    EXPECT_EQ(player->unitsLimitUsed, 0) << "the units of the first world give their points back";
    // 30 from world 0 join the 5 already paid by world 1.
    EXPECT_EQ(player->researchQueue.items[0].paidPerWorld[1], 35) << "payments move to the base world";
    EXPECT_EQ(player->researchQueue.items[0].paidPerWorld[0], 0);
    EXPECT_EQ(player->sitesInProgress, 1);
    ASSERT_EQ(player->constructionOrders.items.size(), 1u);
    EXPECT_EQ(player->constructionOrders.items[0].worldPlayer, base);
    // Read straight from the array, since GetScriptUnit could clear the slot itself and hide a
    // missed cleanup.
    EXPECT_EQ(player->scriptUnits[0], nullptr);
    EXPECT_EQ(player->GetWorldPlayer(0), nullptr);
    EXPECT_EQ(unit->forgotten, 0) << "the part's lists were emptied before the other parts forgot the world";
    unit->Release();
    scripted->Release();
}

TEST_F(Records, StationAndTransportCentreFollowTheBuildings)
{
    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
    CPlayer* player = CreatePlayer(0, 1, 0, 1, 1, "P");
    CWorldPlayer* part = player->GetWorldPlayer(0);
    CTestUnit* station = MakeUnit(part, "Station", 0x10101);
    CTestUnit* port1 = MakeUnit(part, "Port", 0x10101);
    CTestUnit* port2 = MakeUnit(part, "Port", 0x10101);
    part->AddBuilding(station);
    // The station is kept on the player, while the transport centre belongs to the part of one
    // world.
    EXPECT_EQ(player->spaceStation, station);
    part->AddBuilding(port1);
    part->AddBuilding(port2);
    EXPECT_EQ(part->transportCenter, port1) << "the first centre stays the centre";
    // The current centre is removed while another port stands, so the part has to look for a
    // successor among its buildings.
    part->RemoveBuilding(port1);
    EXPECT_EQ(part->transportCenter, port2) << "the next live one takes over";
    part->RemoveBuilding(station);
    EXPECT_EQ(player->spaceStation, nullptr);
    part->RemoveBuilding(port2);
    EXPECT_EQ(part->transportCenter, nullptr);
    for (CTestUnit* b : {station, port1, port2})
        b->Release();
}

} // namespace
