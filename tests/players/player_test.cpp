/*
 * Checks a player and its parts, one per world, against the session tables, then the saved form of
 * both. The first tests drive the player directly: start values, the ring of report positions,
 * script units, alliances, entering and leaving worlds. The later ones send objects through
 * MemoryArchive, whose writer must be closed before its reader opens the same block. RoundTrip
 * does this for a whole player and sets the session's save version only while reading, so an old
 * version makes the loader treat newer fields as absent.
 */
#include "ai/ai_player.h"
#include "dialogs/player_profile.h"
#include "fixtures/player_fixture.h"
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "shell/session_tables.h"
#include "shell/tick_services.h"
#include "vehicles/order.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace player_test {

class Players : public SessionTest
{
};

// A block of memory written through one archive and read back through another.
class MemoryArchive
{
public:
    ~MemoryArchive() { std::free(block); }
    CArchive& Writer()
    {
        // The stream gets the addresses of block and size, so what is written lands in this
        // object's fields. The archive is handed a raw pointer that nothing here deletes.
        writer = std::make_unique<CArchive>(new CMemoryStream(&block, &size, kStreamWrite));
        return *writer;
    }
    CArchive& Reader()
    {
        // The reader takes block and size as they stand, so the writer has to be finished first.
        // EXPECT is used because ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(writer->Close());
        reader = std::make_unique<CArchive>(new CMemoryStream(&block, &size, kStreamRead));
        return *reader;
    }
    void* block = nullptr;
    int32_t size = 0;
    std::unique_ptr<CArchive> writer, reader;
};

TEST_F(Players, InitNamesMasksAndParts)
{
    PlayerProfile.playerName = "Profile";
    // The world must be in the table before Init, which makes a part for each world it finds
    // there.
    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
    CPlayer human;
    human.Init(0x20, 2, 1, 1, nullptr);
    EXPECT_STREQ(human.GetNameText(), "Profile");
    // The mask 0x20 has only bit 5 set, so the index is 5. A player starts as its own friend and
    // the enemy of the other fifteen sides: 0xFFFF without 0x20 is 0xFFDF.
    EXPECT_EQ(human.index, 5);
    EXPECT_EQ(human.friends, 0x20);
    EXPECT_EQ(human.enemies, 0xFFDF);
    ASSERT_NE(human.GetWorldPlayer(0), nullptr) << "a part for every world present";
    EXPECT_EQ(human.GetWorldPlayer(1), nullptr);
    EXPECT_EQ(human.GetWorldPlayer(0)->worldRole, 0);
    CPlayer computer;
    computer.Init(0, 1, 2, 0, nullptr);
    // No name is passed and the name stays empty, although the profile still holds one.
    EXPECT_STREQ(computer.GetNameText(), "");
    EXPECT_EQ(computer.index, 0) << "an empty mask gives index 0";
}

TEST_F(Players, ReportPositionsRingAndExpire)
{
    CPlayer player;
    // A rate of 2 gives a life of 60 ticks, few enough to step through singly.
    SetGameRate(2);
    player.AddReportPosition(CPoint3{1, 1, 0});
    player.AddReportPosition(CPoint3{1, 1, 0});
    EXPECT_EQ(player.reportNext, 1) << "the same point twice takes one slot";
    player.AddReportPosition(CPoint3{2, 2, 0});
    player.AddReportPosition(CPoint3{3, 3, 0});
    player.AddReportPosition(CPoint3{4, 4, 0});
    // Three slots: points 1, 2 and 3 fill slots 0, 1 and 2, then point 4 wraps round onto slot 0
    // and leaves 1 as the next slot.
    EXPECT_EQ(player.reportNext, 1);
    EXPECT_EQ(player.reportPositions[0], (CPoint3{4, 4, 0}));
    for (int tick = 0; tick < 59; ++tick)
        player.Tick(0);
    EXPECT_EQ(player.reportPositions[0], (CPoint3{4, 4, 0}));
    player.Tick(0);
    // An expired slot is marked by 0xFFFF in its third coordinate, not by zeros alone.
    EXPECT_EQ(player.reportPositions[0], (CPoint3{0, 0, 0xFFFF})) << "valid GameRate x 30 ticks";
}

TEST_F(Players, ScriptUnitsTakeOnlyVehiclesOnTheMap)
{
    CPlayer player;
    CTestUnit* tank = MakeUnit(nullptr, "Tank");
    // Made with 0x102 instead of the default the tank gets, so it does not count as a vehicle and
    // its slot stays empty.
    CTestUnit* cannon = MakeUnit(nullptr, "Cannon", 0x102);
    player.SetScriptUnit(3, cannon);
    EXPECT_EQ(player.GetScriptUnit(3), nullptr);
    // Indices outside the slots on either side are ignored, and reading such an index gives null.
    player.SetScriptUnit(20, tank);
    player.SetScriptUnit(-1, tank);
    EXPECT_EQ(player.GetScriptUnit(20), nullptr);
    player.SetScriptUnit(3, tank);
    EXPECT_EQ(player.GetScriptUnit(3), tank);
    tank->flags &= ~kGameObjectInPlay; // destroyed
    // The slot is cleaned up by the getter, not at the moment the unit goes out of play, so this
    // call has to come before the look at scriptUnits below.
    EXPECT_EQ(player.GetScriptUnit(3), nullptr);
    EXPECT_EQ(player.scriptUnits[3], nullptr) << "the slot is freed";
    tank->Release();
    cannon->Release();
}

TEST_F(Players, LeavingAWorldEndsEveryAlliance)
{
    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
    CPlayer* a = CreatePlayer(0, 1, 0, 0, 1, "A");
    CPlayer* b = CreatePlayer(1, 1, 0, 0, 1, "B");
    CPlayer* c = CreatePlayer(2, 1, 0, 0, 1, "C");
    // Each side adds its own half of the alliance. The masks are 1, 2 and 4, so the friends of the
    // first player, itself included, come to 7.
    a->AddAllies(b->sideMask | c->sideMask);
    b->AddAllies(a->sideMask);
    c->AddAllies(a->sideMask);
    EXPECT_EQ(a->GetWorldPlayer(0)->friends, 7) << "friends reach the parts";
    a->LeaveWorld(GetSessionTables().worlds[0], 0);
    EXPECT_EQ(a->allies, 0);
    // All sixteen bits except its own bit 0.
    EXPECT_EQ(a->enemies, 0xFFFE);
    EXPECT_EQ(b->allies, 0);
    EXPECT_EQ(c->enemies & 1, 1) << "every former ally treats it as an enemy";
    EXPECT_EQ(a->GetWorldPlayer(0), nullptr);
    CWorld stray;
    b->LeaveWorld(&stray, 0); // not in the table: only the alliances end
    EXPECT_NE(b->GetWorldPlayer(0), nullptr);
}

TEST_F(Players, EnteringAWorldCoversItAndRefusesStrangers)
{
    // The cover grid is the game's one fog table; start from an uncovered map whatever ran before.
    for (int layer = 0; layer < 2; ++layer)
        SectorCoverGrid[layer].Fill(0);
    // With four map units to a sector, this rectangle covers columns 4 to 11 and rows 8 to 15. The
    // fog calls take the layer, then the row, then the column: (8, 4) and (15, 11) are opposite
    // corners and (8, 12) is one column too far. Bit 8 is the mask of player 3.
    CWorld* world = MakeWorld(16, 32, 48, 64);
    CPlayer* a = CreatePlayer(3, 1, 0, 0, 1, "A");
    AddWorld(world, 1, 3);
    ASSERT_NE(a->GetWorldPlayer(1), nullptr);
    EXPECT_EQ(a->GetWorldPlayer(1)->worldRole, 1) << "the local player's base world";
    EXPECT_NE(SectorFogMask(0, 8, 4) & 8, 0) << "covered for the new player";
    EXPECT_NE(SectorFogMask(1, 15, 11) & 8, 0) << "on both layers";
    EXPECT_EQ(SectorFogMask(0, 8, 12) & 8, 0) << "only inside the rectangle";
    CWorld stray;
    a->EnterWorld(&stray, 0);
    EXPECT_EQ(a->GetWorldPlayer(0), nullptr);
}

// Writes the player in the current layout whatever the version; the version only changes how the
// bytes are read. The caller owns the result, which can be null after a refused load.
CPlayer* RoundTrip(CPlayer& player, uint32_t version, int32_t* state = nullptr, bool corruptRing = false)
{
    MemoryArchive memory;
    CArchive& out = memory.Writer();
    out.WriteObject(&player);
    CArchive& in = memory.Reader();
    if (corruptRing) {
        // The ring index is the last word but the script units and switches; find it by its known value.
        auto* bytes = static_cast<uint8_t*>(memory.block);
        // The four bytes are the marker 0x0DF0AD0B in little-endian order. The word before it is
        // the ring index, and putting 7 in its low byte takes it out of the range 0 to 2.
        for (int32_t i = 0; i + 4 <= memory.size; ++i)
            if (bytes[i] == 0x0B && bytes[i + 1] == 0xAD && bytes[i + 2] == 0xF0 && bytes[i + 3] == 0x0D)
                bytes[i - 4] = 7;
    }
    GetSessionTables().loadingSaveVersion = version;
    CPlayer* loaded = nullptr;
    in.ReadObjectAs(loaded);
    // Back to 0, the value under which every current field is read, so later loads are not
    // affected.
    GetSessionTables().loadingSaveVersion = 0;
    if (state)
        *state = in.GetState();
    return loaded;
}

TEST_F(Players, SavedFormRoundTrips)
{
    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
    CPlayer* player = CreatePlayer(4, 3, 16, 0, 1, "Saved");
    CWorldPlayer* part = player->GetWorldPlayer(0);
    player->AddAllies(1);
    player->unitsLimitUsed = 1234;
    player->scriptData[19] = -9;
    player->reportNext = 2;
    player->reportPositions[1] = CPoint3{5, 6, 7};
    // Every number differs, so a field that is lost or swapped shows up: the four worlds' payments
    // are 4 to 7 and the display number is 11.
    player->researchQueue.items.push_back(CResearchOrder{1, 2, 3, {4, 5, 6, 7}, 8, 9, 10, 11});
    player->currentResearch = 0;
    player->orbitShipments.items.push_back(OrbitShipment{2000, 2000, 600, 5});
    player->giveMoneyToAllies = 0;
    player->requestQueue.Add(9);
    CUnitDesign design;
    design.number = 3;
    design.chassis = TypeIdOf("Tank");
    player->GetTechnology()->designLists[1].designs.push_back(design);
    part->money = 4321;
    part->counters.Word(15) = 12;
    part->counters.playerName = "Snapshot";
    CTestUnit* numbered = MakeUnit(part, "Tank");
    part->AssignBuildingNumber(numbered);
    // A second number for the same unit joins the first one's record; after loading there is one
    // record with two numbers.
    part->AssignBuildingNumber(numbered);
    numbered->Release();
    COrder* order = COrder::COrderWithCode(278);
    order->value = 1;
    CObjectArray none;
    part->QueueOrder(order, none);
    // The queue holds a reference of its own, so the order lives on until it is saved.
    order->Release();
    part->QueueDesignAdded(design);

    int32_t state = -1;
    CPlayer* loaded = RoundTrip(*player, 0, &state);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(state, kStreamOk);
    EXPECT_STREQ(loaded->GetNameText(), "Saved");
    EXPECT_EQ(loaded->index, 4);
    EXPECT_EQ(loaded->race, 3);
    EXPECT_EQ(loaded->kind, 2);
    EXPECT_EQ(loaded->allies, 1);
    EXPECT_EQ(loaded->unitsLimitUsed, 1234);
    EXPECT_EQ(loaded->scriptData[19], -9);
    EXPECT_EQ(loaded->reportNext, 2);
    EXPECT_EQ(loaded->reportPositions[1], (CPoint3{5, 6, 7}));
    ASSERT_EQ(loaded->researchQueue.items.size(), 1u);
    EXPECT_EQ(loaded->researchQueue.items[0].paidPerWorld[3], 7);
    EXPECT_EQ(loaded->researchQueue.items[0].displayNumber, 11);
    ASSERT_EQ(loaded->orbitShipments.items.size(), 1u);
    EXPECT_EQ(loaded->orbitShipments.items[0].period, 600);
    EXPECT_EQ(loaded->giveMoneyToAllies, 0);
    EXPECT_EQ(loaded->GetFirstAllianceRequest(), 9);
    ASSERT_EQ(loaded->GetTechnology()->designLists[1].designs.size(), 1u);
    EXPECT_EQ(loaded->GetTechnology()->designLists[1].designs[0].chassis, TypeIdOf("Tank"));
    CWorldPlayer* loadedPart = loaded->GetWorldPlayer(0);
    ASSERT_NE(loadedPart, nullptr);
    // Links back to the owner, and below from the controller to its part, must lead to the loaded
    // objects and not to the originals still in memory.
    EXPECT_EQ(loadedPart->owner, loaded);
    EXPECT_EQ(loadedPart->money, 4321);
    EXPECT_EQ(loadedPart->counters.Word(15), 12);
    EXPECT_STREQ(loadedPart->counters.playerName.c_str(), "Snapshot");
    ASSERT_EQ(loadedPart->buildingNumbers.size(), 1u);
    EXPECT_EQ(loadedPart->buildingNumbers[0]->numbers.GetSize(), 2);
    ASSERT_EQ(loadedPart->orderQueue.size(), 2u);
    EXPECT_EQ(loadedPart->orderQueue[0].order->code, 278);
    // The added design shares the queue with the orders as an entry of kind 1 and keeps its place
    // behind the order.
    EXPECT_EQ(loadedPart->orderQueue[1].kind, 1);
    EXPECT_EQ(loadedPart->orderQueue[1].design.number, 3);
    ASSERT_NE(loadedPart->GetController(), nullptr);
    EXPECT_EQ(loadedPart->GetController()->worldPlayer, loadedPart);
    EXPECT_EQ(loadedPart->objectCounter, 0);
    // The part brings a world of its own out of the archive, separate from the one in the session
    // table.
    EXPECT_NE(loadedPart->world, nullptr);
    delete loadedPart->world; // the session would own the world it reads
    delete loaded;
}

TEST_F(Players, OlderSavesFillTheFieldsTheyLack)
{
    CPlayer* player = CreatePlayer(1, 1, 0, 0, 1, "Old");
    // Both are set to 0 because a missing switch is filled with 1; the value then tells whether it
    // was read or filled in.
    player->giveUnitsToAllies = 0;
    player->giveMoneyToAllies = 0;
    // A 0.6 game has neither switch; the bytes a current save writes for them are left unread.
    CPlayer* loaded = RoundTrip(*player, 0x06005347);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->giveUnitsToAllies, 1);
    EXPECT_EQ(loaded->giveMoneyToAllies, 1);
    delete loaded;
    // One version later the first switch is read and the second is still filled in.
    loaded = RoundTrip(*player, 0x07005347);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->giveUnitsToAllies, 0);
    EXPECT_EQ(loaded->giveMoneyToAllies, 1);
    delete loaded;

    // The versions lie around two thresholds: the first lacks both fields, the second has the
    // counter only, the third has the counter and the towers.
    for (uint32_t version : {0x05005347u, 0x08005347u, 0x09005347u}) {
        CWorldPlayer part;
        part.objectCounter = 5;
        // An empty array is enough, since the check is only whether the pointer comes back set.
        part.laserWallTowers = new CObjectArray;
        MemoryArchive memory;
        memory.Writer().WriteObject(&part);
        CArchive& in = memory.Reader();
        GetSessionTables().loadingSaveVersion = version;
        CWorldPlayer* back = nullptr;
        in.ReadObjectAs(back);
        // Reset before the assertion, which would leave the test at once and carry the old version
        // along.
        GetSessionTables().loadingSaveVersion = 0;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->objectCounter, version >= 0x06005347u ? 5 : 0);
        EXPECT_EQ(back->laserWallTowers != nullptr, version >= 0x09005347u);
        delete back;
    }
}

TEST_F(Players, ABadRingIndexIsRefused)
{
    CPlayer player;
    player.scriptData[0] = 0x0DF0AD0B; // a marker just after the ring index
    int32_t state = 0;
    CPlayer* loaded = RoundTrip(player, 0, &state, true);
    EXPECT_NE(state, kStreamOk);
    // Either outcome is accepted, a null player or one with a usable index, as long as the stream
    // reports the failure.
    if (loaded) {
        EXPECT_GE(loaded->reportNext, 0);
        EXPECT_LE(loaded->reportNext, 2);
    }
    delete loaded;
}

TEST_F(Players, APartTwiceOrOfAnotherOwnerIsRefused)
{
    CPlayer player;
    auto* part = new CWorldPlayer;
    part->SetOwner(&player);
    player.worldPlayers[0] = part;
    player.worldPlayers[2] = part; // a file that names one part for two worlds
    // Starts as the good value, so only the load itself can turn it into a failure.
    int32_t state = kStreamOk;
    CPlayer* loaded = RoundTrip(player, 0, &state);
    // The player frees its parts, so the second mention must go before the player does.
    player.worldPlayers[2] = nullptr;
    EXPECT_NE(state, kStreamOk);
    EXPECT_EQ(loaded, nullptr) << "refused, and nothing is freed twice";
}

TEST(PlayerCounters, FreshRecordIs332ZeroBytesAndRoundTrips)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        CMemoryStream out(&block, &size, kStreamWrite);
        CPlayerCounters fresh;
        EXPECT_TRUE(fresh.Save(out));
        out.Close();
    }
    ASSERT_EQ(size, 332);
    // Stops at the first byte that is not zero and prints its position.
    for (int i = 0; i < size; ++i)
        ASSERT_EQ(static_cast<uint8_t*>(block)[i], 0) << i;
    std::free(block);
    block = nullptr;
    size = 0;
    CPlayerCounters full;
    // The values run from -50 upward in steps of 3 and never hit 0 (-2 is followed by 1), so a
    // word that is skipped cannot pass for a saved one.
    for (int n = 0; n < CPlayerCounters::kWords; ++n)
        full.Word(n) = n * 3 - 50;
    full.playerName = "Name";
    full.moneyLeft = -4;
    full.bannerGuid[15] = 0xAB;
    {
        CMemoryStream out(&block, &size, kStreamWrite);
        full.Save(out);
        out.Close();
    }
    // The name adds just its four characters; there is no terminator, and its length already has
    // room in the 332 bytes.
    EXPECT_EQ(size, 332 + 4);
    CMemoryStream in(&block, &size, kStreamRead);
    CPlayerCounters back;
    EXPECT_TRUE(back.Load(in));
    for (int n = 0; n < CPlayerCounters::kWords; ++n)
        EXPECT_EQ(back.Word(n), n * 3 - 50);
    EXPECT_STREQ(back.playerName.c_str(), "Name");
    EXPECT_EQ(back.moneyLeft, -4);
    EXPECT_EQ(back.bannerGuid[15], 0xAB);
    in.Close();
    std::free(block);
}

} // namespace
